#pragma once

#include "db/Song.h"

#include <QString>

// ReadWMA: the values the song table takes from a WMA file, through TagLib's ASF reader.
namespace WmaReader {

// Why the file must not be read (AsfShape: its header is damaged in a way that would keep
// TagLib busy far beyond the file's size); empty when it may. A file that cannot be opened
// gives no reason here: `read` reports it.
QString headerProblem(const QString& fileName);

// The stream values a WMA file may have: above these (or at 0) its header is damaged.
constexpr int maxSampleRate = 192000; // Hz
constexpr int maxBitrate = 10000;     // kbit/s

// Artist, title, album, comment and genre from the tag, length, bit rate and sampling rate
// from the stream; no year. The file is opened for reading only. Throws EInOutError when it
// cannot be opened, is no WMA file, or its stream's sampling rate, byte rate or play duration
// is 0 or beyond what a stream can have (the length's own limit of 24 hours is TrackLength's).
Song read(const QString& fileName);

} // namespace WmaReader
