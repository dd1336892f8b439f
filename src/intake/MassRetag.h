#pragma once

#include "intake/JournaledRetag.h"
#include "intake/TagSave.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SongDatabase;

// The mass re-tagger's run: chosen fields set to one value for many songs, in the song table
// and in the ID3v1 tags of their files. The window and the command-line `retag` collect the
// values and call run().
namespace MassRetag {

// The fields to change, each with its value as typed (not encoded); a field left empty
// (nothing) is not changed. Genre is a name of the pick list.
struct Values
{
    std::optional<QString> artist{}, genre{}, album{}, comment{}, year{};

    bool anyChosen() const { return artist || genre || album || comment || year; }
    bool operator==(const Values&) const = default;
};

// The update statement of one song: the chosen fields in the order artist, genre, album,
// comment, year, their texts in stored form (the text codec), the year as it stands. Throws
// EDatabaseError when `id` is no number or the year holds a double quote.
QString statement(const QString& id, const Values& values);

using SongReport = JournaledRetag::SongReport;
using Result = JournaledRetag::Result;
using Progress = JournaledRetag::Progress;
using SongSink = JournaledRetag::SongSink;

// The journal's change for `values`: its statement, tag values and what it sets, kept to complete
// it.
JournaledRetag::Change change(const Values& values);

// Changes the songs `ids` in this order, in batches (JournaledRetag::run): each batch's rows are
// committed together once their tags are written, so that a failure or a kill never leaves a
// committed row without its tag. A song whose tag fails keeps its old row and the run stops
// there; a file whose ID3v1 tag went in but whose ID3v2 tag failed keeps the new row, as the
// catalogue goes by the ID3v1 tag. Nothing is written when no field is chosen or the statement
// cannot be built (TamboroError, thrown before the first song). Once songs were changed,
// "Artists.dat" of `home` is deleted.
Result run(SongDatabase& database, const QString& home, const QStringList& ids,
           const Values& values, const Progress& progress = {}, const SongSink& sink = {},
           int batchSize = JournaledRetag::defaultBatchSize);

// The change a killed run of the journal was making: a mass re-tag's or the tag editor's.
JournaledRetag::Change changeOf(const RetagJournal::Run& run);

// The message a user gets when nothing is chosen.
QString nothingChosenText();

} // namespace MassRetag
