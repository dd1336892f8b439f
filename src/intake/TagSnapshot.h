#pragma once

#include <QByteArray>
#include <QString>

class PosixFile;
class QFile;

// The bytes of a file's tags as they stand: what an undo puts back and what it compares with to
// tell whether a file was changed by someone else since. Only the tags are kept, never audio.
namespace TagSnapshot {

struct Snapshot
{
    bool exists = false;
    qint64 size = 0;
    QByteArray version1{}; // the last 128 bytes when they are an ID3v1 tag, else empty
    QByteArray version2{}; // the ID3v2 tag the file starts with, header to padding; else empty

    bool operator==(const Snapshot&) const = default;
};

// The snapshot of `filename`; a missing file (or no regular file) gives exists false. Throws
// EInOutError when the file exists but cannot be read. `audioFirst`, when given, tells whether
// the file starts with an MPEG frame header (Id3v2Tag::startsWithAudio): then it has no ID3v2
// tag of any kind, readable or not.
Snapshot take(const QString& filename, bool* audioFirst = nullptr);
// The same of the file open as `file` (`filename` names it in messages).
Snapshot take(PosixFile& file, const QString& filename, bool* audioFirst = nullptr);

// A short fingerprint of an ID3v2 tag: the journal keeps only this of the tags a run left.
QByteArray digest(const QByteArray& version2);

// Puts the tags of `old` back into `filename` byte for byte: the ID3v1 block over the last 128
// bytes (which must be a tag now), and the ID3v2 tag in place of the one the file starts with
// (the file is rewritten beside itself and renamed over when the size differs). Throws
// EInOutError when the file cannot be written; the audio is never touched.
void restore(const QString& filename, const Snapshot& old);

} // namespace TagSnapshot
