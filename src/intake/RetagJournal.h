#pragma once

#include "db/Song.h"
#include "intake/TagSnapshot.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLockFile;

// The journal of the last change of tags (a mass re-tag, or a save of the tag editor), in the
// file "retag-journal" of the home, apart from the catalogue. Before a batch of songs is
// changed, their rows as they were and the bytes of their tags are appended to it in one
// record; once the batch is committed to the song table, what the run left in each file is
// appended. That is enough to undo the run later, and to roll back or complete a run that was
// killed: a record a kill cut short is told by its checksum and left out. The records are
// written, not synced: like the song table's own commits, they survive a kill of the program,
// and a power cut may lose the last of them.
//
// Only one journal object may be open for a home at a time, across processes: the
// constructor takes the lock file "retag-journal.lock" and throws TamboroError when another
// program holds it (a run or an undo in progress). The lock of a killed process is stale and
// taken over.
class RetagJournal
{
public:
    struct Run
    {
        QString kind;       // "retag" or "edit"
        QJsonObject wanted; // what the run sets, for completing it
        int total = 0;      // songs in the run
        bool finished = false;
    };

    struct Entry
    {
        int seq = 0; // the song's place in the run
        QString id;
        int batch = 0;
        bool journaled = false; // its old state is recorded (its batch was started)
        bool done = false;      // its batch was committed
        bool hasRow = false;    // the song table had its row when the batch started
        Song row{};             // the row as it was, stored form (tag columns only)
        QString path{};         // the file, decoded
        TagSnapshot::Snapshot before{};
        qint64 afterSize = 0;       // what the run left in the file
        QByteArray afterVersion1{}; // ...its ID3v1 block (empty: none)
        QByteArray afterDigest{};   // ...TagSnapshot::digest() of its ID3v2 tag
        bool afterExists = false;
        // Not kept in the journal: the file started with audio when its snapshot was taken;
        // why the snapshot could not be taken (the file is then not written).
        bool audioFirst = false;
        QString readError{};
    };

    explicit RetagJournal(const QString& home);
    ~RetagJournal();
    RetagJournal(const RetagJournal&) = delete;
    RetagJournal& operator=(const RetagJournal&) = delete;

    static QString fileName(const QString& home);
    // The run the journal of `home` holds, if any, without taking the lock; nothing when there is
    // no journal or it cannot be read.
    static std::optional<Run> peek(const QString& home);

    std::optional<Run> run();
    QList<Entry> entries();

    // A new run over `ids` in batches of `batchSize`; whatever the journal held goes. Returns
    // the run's entries, as entries() would.
    QList<Entry> begin(const QString& kind, const QJsonObject& wanted, const QStringList& ids,
                       int batchSize);
    // The old state of the entries of one batch, committed at once.
    void recordBefore(const QList<Entry>& batch);
    // What the run left in the files of a batch that was committed to the song table.
    void recordAfter(const QList<Entry>& batch);
    void finish();
    // Nothing to undo any more.
    void clear();

private:
    struct State;
    void append(const QByteArray& payload);

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<State> m_state;
};
