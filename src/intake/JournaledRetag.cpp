#include "intake/JournaledRetag.h"

#include "db/RQuery.h"
#include "db/SongDatabase.h"
#include "db/Statements.h"
#include "db/TextCodec.h"
#include "db/Transaction.h"
#include "db/UQuery.h"
#include "platform/Errors.h"
#include "platform/Home.h"

#include <QFile>
#include <QHash>

#include <map>

namespace JournaledRetag {

namespace {

using Entry = RetagJournal::Entry;
using TagSave::TagOutcome;

// The gauge moves in at most this many steps: each step crosses to the window's thread.
constexpr int gaugeSteps = 200;

const QString rowGoneText = QStringLiteral("The song is no longer in the song table");

QString failureText(const SongReport& song)
{
    return QStringLiteral("The mass re-tag stopped at \"%1\" (ID %2): %3")
        .arg(song.filename, song.id, song.reason);
}

// The rows of a batch as they are, and the tags of their files: what the journal keeps before
// anything of the batch changes.
void readBefore(SongDatabase& database, QList<Entry>& batch)
{
    QStringList ids;
    for (const Entry& e : batch)
        ids << e.id;
    QHash<QString, Song> rows;
    RQuery query(database);
    query.setSql(Statements::selectByIds(ids));
    query.open();
    for (query.first(); !query.eof(); query.next()) {
        const Song song = songFromRecord(query);
        rows.insert(song.id, song);
    }
    query.close();
    for (Entry& e : batch) {
        const auto row = rows.constFind(e.id);
        e.hasRow = row != rows.cend();
        if (!e.hasRow)
            continue;
        e.row = *row;
        e.path = TextCodec::filter(row->filename);
        try {
            e.before = TagSnapshot::take(e.path);
        } catch (const EInOutError&) {
            // A file that cannot be read cannot be written either: the run stops at it.
            e.before = {};
        }
    }
}

// What the run left in the file: the block it wrote when that was all it changed, else what the
// file holds now.
void takeAfter(Entry& e, const QByteArray& onlyBlockSaved)
{
    if (!onlyBlockSaved.isEmpty() && e.before.exists && e.before.version2.isEmpty()) {
        e.afterExists = true;
        e.afterSize = e.before.size;
        e.afterVersion1 = onlyBlockSaved;
        e.afterDigest.clear();
        return;
    }
    TagSnapshot::Snapshot after;
    try {
        after = TagSnapshot::take(e.path);
    } catch (const EInOutError&) {
    }
    e.afterExists = after.exists;
    e.afterSize = after.size;
    e.afterVersion1 = after.version1;
    e.afterDigest = TagSnapshot::digest(after.version2);
}

bool asLeft(const Entry& e, const TagSnapshot::Snapshot& now)
{
    return now.exists == e.afterExists && (!now.exists || now.size == e.afterSize) &&
           now.version1 == e.afterVersion1 && TagSnapshot::digest(now.version2) == e.afterDigest;
}

// The tags of the songs of a batch the song table did not take are put back.
bool restoreTags(const QList<Entry>& handled)
{
    bool all = true;
    for (const Entry& e : handled) {
        try {
            if (e.before.exists)
                TagSnapshot::restore(e.path, e.before);
        } catch (const TamboroError&) {
            all = false;
        }
    }
    return all;
}

// Runs the songs of the journal that are not done yet, batch by batch.
Result continueRun(SongDatabase& database, RetagJournal& journal, const Change& change,
                   const Progress& progress, const SongSink& sink)
{
    std::map<int, QList<Entry>> batches;
    for (const Entry& e : journal.entries()) {
        if (!e.done)
            batches[e.batch] << e;
    }
    Result result;
    for (const auto& [batch, entries] : batches)
        result.total += int(entries.size());
    const int maximum = result.total - 1;
    const int step = std::max(1, result.total / gaugeSteps);
    if (progress)
        progress(0, maximum, QString());

    UQuery update(database);
    int index = 0;
    for (auto& [number, batch] : batches) {
        // A batch in hand when the run was killed keeps the old state it recorded then.
        if (!batch.first().journaled) {
            readBefore(database, batch);
            journal.recordBefore(batch);
        }
        QList<Entry> handled;
        QList<QByteArray> blocks; // of the handled songs, TagSave::Result::onlyBlockSaved
        try {
            Transaction transaction(database);
            for (Entry& e : batch) {
                SongReport song;
                song.id = e.id;
                song.filename = e.path;
                handled << e;
                blocks << QByteArray();
                update.setSql(change.statement(e.id));
                if (e.hasRow)
                    update.execSQL();
                if (!e.hasRow || update.rowsAffected() == 0) {
                    // Deleted since it was chosen (another window, the command line).
                    song.tag = TagOutcome::LeftAlone;
                    song.reason = rowGoneText;
                } else {
                    const TagSave::Result tag = TagSave::writeTag(e.path, change.tag);
                    song.tag = tag.tag;
                    song.reason = tag.reason;
                    song.version1Saved = tag.version1Saved;
                    blocks.last() = tag.onlyBlockSaved;
                    const bool rowStays = song.tag != TagOutcome::Failed || tag.version1Saved ||
                                          change.keepRowWhenTagFails;
                    if (rowStays) {
                        ++result.changed;
                        if (song.tag == TagOutcome::LeftAlone)
                            ++result.tagsLeftAlone;
                        else if (song.tag == TagOutcome::Written || tag.version1Saved)
                            ++result.tagsWritten;
                    } else {
                        // The file kept its bytes: its row goes back to what it was.
                        update.setSql(Statements::updateTags(e.id, e.row));
                        update.execSQL();
                    }
                    if (song.tag == TagOutcome::Failed)
                        result.error = failureText(song);
                }
                if (sink)
                    sink(song);
                if (progress && (index % step == 0 || index == maximum))
                    progress(index, maximum, QString());
                ++index;
                if (result.stopped())
                    break;
            }
            transaction.commit();
        } catch (...) {
            // The song table took none of the batch: its files get their old tags back, and
            // the run ends with the batches before it.
            if (restoreTags(handled))
                journal.finish();
            throw;
        }
        for (qsizetype i = 0; i < handled.size(); ++i)
            takeAfter(handled[i], blocks.at(i));
        journal.recordAfter(handled);
        if (result.stopped())
            break;
    }
    journal.finish();
    // The parameter dialog's artist cache is made again from the table when it is missing.
    if (result.changed > 0)
        QFile::remove(Home::file(database.home(), QStringLiteral("Artists.dat")));
    return result;
}

} // namespace

QString nothingToUndoText()
{
    return QStringLiteral("There is no re-tag to undo.");
}

QString unfinishedText()
{
    return QStringLiteral("The last re-tag was stopped before its end. Roll it back or complete "
                          "it first (Utility, \"Undo last re-tag\", or tamboro3-cli undo).");
}

QString changedSinceText()
{
    return QStringLiteral("the file was changed since the re-tag");
}

Result run(SongDatabase& database, const QString& home, const QStringList& ids,
           const Change& change, const Progress& progress, const SongSink& sink, int batchSize)
{
    if (ids.isEmpty())
        return {};
    RetagJournal journal(home);
    if (const auto previous = journal.run(); previous && !previous->finished)
        throw TamboroError(unfinishedText());
    journal.begin(change.kind, change.wanted, ids, batchSize);
    Result result = continueRun(database, journal, change, progress, sink);
    result.total = int(ids.size());
    return result;
}

State state(const QString& home)
{
    const std::optional<RetagJournal::Run> run = RetagJournal::peek(home);
    if (!run)
        return {};
    return {run->finished ? Pending::Undo : Pending::Unfinished, run->kind, run->total};
}

Result complete(SongDatabase& database, const QString& home,
                const std::function<Change(const RetagJournal::Run& run)>& changeOf,
                const Progress& progress, const SongSink& sink)
{
    RetagJournal journal(home);
    const std::optional<RetagJournal::Run> run = journal.run();
    if (!run || run->finished)
        throw TamboroError(QStringLiteral("There is no stopped re-tag to complete."));
    return continueRun(database, journal, changeOf(*run), progress, sink);
}

UndoResult undo(SongDatabase& database, const QString& home, const Progress& progress,
                const UndoSink& sink)
{
    RetagJournal journal(home);
    const std::optional<RetagJournal::Run> run = journal.run();
    if (!run)
        throw TamboroError(nothingToUndoText());
    UndoResult result;
    result.rolledBack = !run->finished;

    QList<Entry> entries;
    for (const Entry& e : journal.entries()) {
        // Songs of a finished run that were never reached (it stopped) changed nothing; of a
        // killed run, the batch in hand may have changed tags but no row.
        if (e.journaled && e.hasRow && (e.done || result.rolledBack))
            entries << e;
    }
    const int maximum = int(entries.size()) - 1;
    const int step = std::max(1, int(entries.size()) / gaugeSteps);
    if (progress)
        progress(0, maximum, QString());

    Transaction transaction(database);
    UQuery update(database);
    for (int index = 0; index < entries.size(); ++index) {
        const Entry& e = entries.at(index);
        UndoReport song{e.id, e.path};
        try {
            const TagSnapshot::Snapshot now = TagSnapshot::take(e.path);
            const bool asBefore = now == e.before;
            if (asBefore || !e.done || asLeft(e, now)) {
                if (!asBefore && e.before.exists && now.exists)
                    TagSnapshot::restore(e.path, e.before);
                update.setSql(Statements::updateTags(e.id, e.row));
                update.execSQL();
                song.restored = true;
            } else {
                song.reason = changedSinceText();
            }
        } catch (const EInOutError& error) {
            song.reason = error.message();
        }
        ++(song.restored ? result.restored : result.skipped);
        if (sink)
            sink(song);
        if (progress && (index % step == 0 || index == maximum))
            progress(index, maximum, QString());
    }
    transaction.commit();
    journal.clear();
    if (result.restored > 0)
        QFile::remove(Home::file(home, QStringLiteral("Artists.dat")));
    return result;
}

} // namespace JournaledRetag
