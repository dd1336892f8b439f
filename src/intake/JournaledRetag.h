#pragma once

#include "intake/RetagJournal.h"
#include "intake/TagSave.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class SongDatabase;

// Changing the rows and tags of songs so that it can be taken back: the mass re-tag and the
// tag editor's save both run here, through the journal of the home (RetagJournal). The songs
// go in batches: a batch's old rows and tag bytes are committed to the journal, then its rows
// are changed and its tags written in one transaction of the song table, then what the files
// now hold is added to the journal. A process killed half-way leaves a journal that says which
// batch was in hand; rollBack() and complete() finish the job either way at the next start.
namespace JournaledRetag {

// What became of one song.
struct SongReport
{
    QString id;
    QString filename; // as the table names it, decoded; empty when the row is gone
    TagSave::TagOutcome tag = TagSave::TagOutcome::Written;
    QString reason{}; // LeftAlone: why the tag was left as it was; Failed: the error
    bool version1Saved = false;
};

struct Result
{
    int total = 0;         // songs asked for
    int changed = 0;       // rows committed
    int tagsWritten = 0;   // of those, files whose tag now holds the values
    int tagsLeftAlone = 0; // of those, files without a tag, missing or WMA
    // Why the run stopped before its end; empty when it ran through. The songs before the one
    // it stopped at are changed in both table and tag, the ones after it in neither.
    QString error{};

    bool stopped() const { return !error.isEmpty(); }
};

// How far the run got, in the gauge's shape; called from the thread the run runs on.
using Progress = std::function<void(int position, int maximum, const QString& text)>;
// Each song once it is done with. Its batch may still be in hand.
using SongSink = std::function<void(const SongReport& song)>;

// One run's change of every song: its kind and what it sets (kept in the journal, to complete
// the run later), the update statement of a song's row, and the values of its tag.
struct Change
{
    QString kind;
    QJsonObject wanted{};
    std::function<QString(const QString& id)> statement;
    // Where every song gets the same values: the one update statement of the rows `ids`, which
    // then stands for `statement` of each.
    std::function<QString(const QStringList& ids)> batchStatement{};
    TagSave::TagValues tag{};
    // Whether a song whose tag cannot be written keeps its new row (the editor's save) rather
    // than its old one; the run stops there either way.
    bool keepRowWhenTagFails = false;
};

// Songs per batch: a transaction of the song table and two of the journal each.
constexpr int defaultBatchSize = 500;

// Changes the songs `ids` in this order. Throws TamboroError when another run or undo holds the
// journal, or the journal holds a run that was stopped before its end (roll it back or
// complete it first). A song whose row is gone is reported and skipped. Once rows changed,
// "Artists.dat" of `home` is deleted.
Result run(SongDatabase& database, const QString& home, const QStringList& ids,
           const Change& change, const Progress& progress = {}, const SongSink& sink = {},
           int batchSize = defaultBatchSize);

// What the journal of `home` offers to do now.
enum class Pending {
    Nothing,
    Undo,       // the last run ran to its end (or stopped at a song): it can be undone
    Unfinished, // the last run was killed: roll it back or complete it
};
struct State
{
    Pending pending = Pending::Nothing;
    QString kind{};
    int total = 0;
};
State state(const QString& home);

// Completes a run that was killed: the songs not yet committed are changed as the run would
// have. `changeOf` rebuilds the change from what the journal kept. Throws TamboroError when
// there is no such run.
Result complete(SongDatabase& database, const QString& home,
                const std::function<Change(const RetagJournal::Run& run)>& changeOf,
                const Progress& progress = {}, const SongSink& sink = {});

// What an undo did with one song.
struct UndoReport
{
    QString id;
    QString filename;
    bool restored = false;
    QString reason{}; // why it was skipped
};
struct UndoResult
{
    bool rolledBack = false; // the run undone had been killed half-way
    int restored = 0;
    int skipped = 0;
};
using UndoSink = std::function<void(const UndoReport& song)>;

// Puts every row and tag the last run changed back as it was, or rolls back a killed run, and
// empties the journal. A song whose file was changed since the run (its tags or size are not
// what the run left) is skipped, row and file, and reported. Throws TamboroError when there is
// nothing to undo.
UndoResult undo(SongDatabase& database, const QString& home, const Progress& progress = {},
                const UndoSink& sink = {});

// The texts the user meets.
QString nothingToUndoText();
QString unfinishedText();
QString changedSinceText();

} // namespace JournaledRetag
