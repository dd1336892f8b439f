#include "intake/JournaledRetag.h"

#include "db/SongDatabase.h"
#include "db/Statements.h"
#include "db/TextCodec.h"
#include "db/Transaction.h"
#include "db/UQuery.h"
#include "platform/Errors.h"
#include "platform/Home.h"
#include "platform/PosixFile.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>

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

// The rows of the songs `ids` as the table holds them now, by ID.
QHash<QString, Song> rowsOf(SongDatabase& database, const QStringList& ids)
{
    QHash<QString, Song> rows;
    rows.reserve(ids.size());
    database.forEachRow(
        Statements::selectTagsByIds(ids), [&rows](const SongDatabase::ColumnText& text) {
            Song song;
            int c = 0;
            song.id = text(c++);
            for (QString* field : {&song.artist, &song.title, &song.genre, &song.filename,
                                   &song.album, &song.comment, &song.year})
                *field = text(c++);
            rows.insert(song.id, std::move(song));
        });
    return rows;
}

// The first exception of work shared between threads, carried to the thread that waits for it.
class FirstFailure
{
public:
    void keep()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::current_exception();
    }
    void rethrow()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::mutex m_mutex;
    std::exception_ptr m_failure;
};

// Runs work(0) to work(count - 1), each once, on this thread and on one more where the machine
// has a second core: the files of a batch are read and written two at a time, as most of a
// re-tag's time is waiting for the system's file calls. An exception of `work` is carried over.
// `first`, when given, runs on this thread before it joins the work.
template <typename Work>
void shareOut(qsizetype count, const Work& work, const std::function<void()>& first = {})
{
    std::atomic<qsizetype> next{0};
    FirstFailure failure;
    const auto loop = [&] {
        for (qsizetype i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                failure.keep();
            }
        }
    };
    std::thread helper;
    if (count > 1 && std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread(loop);
        } catch (const std::system_error&) {
            // No thread to be had: this one does it all.
        }
    }
    if (first) {
        try {
            first();
        } catch (...) {
            failure.keep();
        }
    }
    loop();
    if (helper.joinable())
        helper.join();
    failure.rethrow();
}

// How many files a batch may keep open from their reading to their writing: half of what the
// process may still open, after a margin for everything else it holds (the song table, sockets,
// the windows). A desktop session often allows only 1,024.
qsizetype keptFilesBudget()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return defaultBatchSize;
    constexpr rlim_t margin = 256;
    return limit.rlim_cur > margin ? qsizetype((limit.rlim_cur - margin) / 2) : 0;
}

// The rows of a batch as they are, and the tags of their files: what the journal keeps before
// anything of the batch changes. The files that can be written stay open in `files` for the
// writes that follow, as many as the process can afford; the others are read and closed, and
// written the reader's way.
void readBefore(SongDatabase& database, QList<Entry>& batch, std::vector<PosixFile>& files)
{
    const qsizetype budget = keptFilesBudget();
    std::atomic<qsizetype> kept{0};
    QStringList ids;
    for (const Entry& e : batch)
        ids << e.id;
    const QHash<QString, Song> rows = rowsOf(database, ids);
    Entry* entries = batch.data(); // detached here, before the threads share it
    shareOut(batch.size(), [&](qsizetype i) {
        Entry& e = entries[i];
        const auto row = rows.constFind(e.id);
        e.hasRow = row != rows.cend();
        if (!e.hasRow)
            return;
        e.row = *row;
        e.path = TextCodec::filter(row->filename);
        PosixFile& file = files[std::size_t(i)];
        try {
            if (kept++ < budget)
                file = PosixFile::open(e.path, O_RDWR);
            e.before = file.isOpen() ? TagSnapshot::take(file, e.path, &e.audioFirst)
                                     : TagSnapshot::take(e.path, &e.audioFirst);
        } catch (const EInOutError& error) {
            // A file whose tags cannot be kept for the undo is not written: the run stops at it.
            e.before = {};
            e.audioFirst = false;
            e.readError = error.message();
        }
        if (!e.before.exists)
            file = PosixFile();
    });
}

// The rows of a batch changed one by one, inside the batch's transaction and before any of its
// tags: a row deleted since the batch was read is told then, and its song is skipped as if it
// had been gone before.
void updateEachRow(const Change& change, QList<Entry>& batch, UQuery& update)
{
    for (Entry& e : batch) {
        if (!e.hasRow)
            continue;
        update.setSql(change.statement(e.id));
        update.execSQL();
        e.hasRow = update.rowsAffected() > 0;
    }
}

// The rows of a batch changed by the one statement of the change, inside the batch's
// transaction. Returns, by song, whether its row was found gone then (deleted since the batch
// was read).
std::vector<char> updateAllRows(SongDatabase& database, const Change& change,
                                const QList<Entry>& batch)
{
    std::vector<char> gone(static_cast<std::size_t>(batch.size()), 0);
    QStringList ids;
    for (const Entry& e : batch) {
        if (e.hasRow)
            ids << e.id;
    }
    if (ids.isEmpty())
        return gone;
    QSqlQuery query = database.execute(change.batchStatement(ids));
    const bool all = query.numRowsAffected() == ids.size();
    database.recycle(std::move(query));
    if (all)
        return gone;
    const QHash<QString, Song> rows = rowsOf(database, ids);
    for (qsizetype i = 0; i < batch.size(); ++i)
        gone[std::size_t(i)] = batch.at(i).hasRow && !rows.contains(batch.at(i).id);
    return gone;
}

// What the run left in the file: what the save knew it left, else what the file holds now.
void takeAfter(Entry& e, const TagSave::Result& saved)
{
    TagSnapshot::Snapshot after;
    if (saved.after) {
        after = *saved.after;
    } else if (!saved.onlyBlockSaved.isEmpty() && e.before.exists && e.before.version2.isEmpty()) {
        after = e.before;
        after.version1 = saved.onlyBlockSaved;
    } else {
        try {
            after = TagSnapshot::take(e.path);
        } catch (const EInOutError&) {
        }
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

// The tag of one song whose row is in hand: through the file opened for its snapshot where
// that can be done, else through the tag reader; not at all when its snapshot failed.
TagSave::Result writeTag(PosixFile& file, const Entry& e, const TagSave::TagValues& values)
{
    if (!e.readError.isEmpty())
        return {TagOutcome::Failed, e.readError};
    if (std::optional<TagSave::Result> known =
            TagSave::writeKnownTags(file, e.path, e.before, e.audioFirst, values))
        return std::move(*known);
    file = PosixFile();
    return TagSave::writeTag(e.path, values);
}

// Whether a save changed the file's bytes.
bool touched(const TagSave::Result& saved)
{
    return saved.tag != TagOutcome::Failed || saved.version1Saved;
}

// The tags of a batch written in parallel: each song whose row is in hand, until one fails. A
// song after the failing one may have been written meanwhile; `tried` tells which were.
std::vector<TagSave::Result> writeTags(const QList<Entry>& batch, std::vector<PosixFile>& files,
                                       const TagSave::TagValues& values, std::vector<char>& tried,
                                       const std::function<void()>& meanwhile)
{
    const qsizetype count = batch.size();
    std::vector<TagSave::Result> saved(static_cast<std::size_t>(count));
    tried.assign(std::size_t(count), 0);
    std::atomic<qsizetype> failedAt{count};
    const Entry* entries = batch.constData();
    shareOut(
        count,
        [&](qsizetype i) {
            const Entry& e = entries[i];
            if (!e.hasRow || i > failedAt)
                return;
            TagSave::Result& result = saved[std::size_t(i)];
            result = writeTag(files[std::size_t(i)], e, values);
            tried[std::size_t(i)] = 1;
            if (result.tag == TagOutcome::Failed) {
                qsizetype first = failedAt;
                while (i < first && !failedAt.compare_exchange_weak(first, i)) {
                }
            }
        },
        meanwhile);
    return saved;
}

// Runs the songs `entries` of the journal that are not done yet, batch by batch.
Result continueRun(SongDatabase& database, RetagJournal& journal, const Change& change,
                   QList<Entry> entries, const Progress& progress, const SongSink& sink)
{
    std::map<int, QList<Entry>> batches;
    for (Entry& e : entries) {
        if (!e.done)
            batches[e.batch].append(std::move(e));
    }
    entries.clear();
    Result result;
    for (const auto& [batch, songs] : batches)
        result.total += int(songs.size());
    const int maximum = result.total - 1;
    const int step = std::max(1, result.total / gaugeSteps);
    if (progress)
        progress(0, maximum, QString());

    UQuery update(database);
    int index = 0;
    for (auto& [number, batch] : batches) {
        std::vector<PosixFile> files(static_cast<std::size_t>(batch.size()));
        // A batch in hand when the run was killed keeps the old state it recorded then.
        if (!batch.first().journaled) {
            readBefore(database, batch, files);
            journal.recordBefore(batch);
        }
        qsizetype handled = 0;
        std::vector<TagSave::Result> saved;
        std::vector<char> tried;
        try {
            Transaction transaction(database);
            // One statement for all rows runs while the files are written; its songs whose
            // rows were gone get their tags back.
            std::vector<char> gone;
            if (change.batchStatement) {
                saved = writeTags(batch, files, change.tag, tried,
                                  [&] { gone = updateAllRows(database, change, batch); });
            } else {
                updateEachRow(change, batch, update);
                saved = writeTags(batch, files, change.tag, tried, {});
            }
            for (std::size_t i = 0; i < gone.size(); ++i) {
                if (!gone[i])
                    continue;
                Entry& e = batch[qsizetype(i)];
                e.hasRow = false;
                if (tried[i] && touched(saved[i]))
                    restoreTags(batch.sliced(qsizetype(i), 1));
                saved[i] = {};
                tried[i] = 0;
            }
            for (Entry& e : batch) {
                SongReport song;
                song.id = e.id;
                song.filename = e.path;
                const std::size_t i = std::size_t(handled);
                // Passed over for a failure of a song whose row then proved gone: written now.
                if (e.hasRow && !tried[i]) {
                    saved[i] = writeTag(files[i], e, change.tag);
                    tried[i] = 1;
                }
                const TagSave::Result& tag = saved[i];
                ++handled;
                if (!e.hasRow) {
                    song.tag = TagOutcome::LeftAlone;
                    song.reason = rowGoneText;
                } else {
                    song.tag = tag.tag;
                    song.reason = tag.reason;
                    song.version1Saved = tag.version1Saved;
                    const bool rowStays = touched(tag) || change.keepRowWhenTagFails;
                    if (rowStays) {
                        ++result.changed;
                        if (song.tag == TagOutcome::LeftAlone)
                            ++result.tagsLeftAlone;
                        else if (touched(tag))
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
            // The songs after the one the run stopped at: their rows changed with the batch's,
            // and their tags may have been written beside it. Both go back.
            for (qsizetype i = handled; i < batch.size(); ++i) {
                const Entry& e = batch.at(i);
                if (!e.hasRow)
                    continue;
                update.setSql(Statements::updateTags(e.id, e.row));
                update.execSQL();
                if (tried[std::size_t(i)] && touched(saved[std::size_t(i)]) &&
                    !restoreTags(batch.sliced(i, 1)))
                    result.error +=
                        QStringLiteral(" The tag of \"%1\" was changed all the same.").arg(e.path);
            }
            transaction.commit();
        } catch (...) {
            // The song table took none of the batch: its files get their old tags back, and
            // the run ends with the batches before it.
            QList<Entry> written;
            for (std::size_t i = 0; i < tried.size(); ++i) {
                if (tried[i])
                    written << batch.at(qsizetype(i));
            }
            if (restoreTags(written))
                journal.finish();
            throw;
        }
        batch.resize(handled);
        for (qsizetype i = 0; i < handled; ++i)
            takeAfter(batch[i], saved.at(std::size_t(i)));
        journal.recordAfter(batch);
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
    QList<Entry> entries = journal.begin(change.kind, change.wanted, ids, batchSize);
    Result result = continueRun(database, journal, change, std::move(entries), progress, sink);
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
    return continueRun(database, journal, changeOf(*run), journal.entries(), progress, sink);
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
