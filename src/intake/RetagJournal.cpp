#include "intake/RetagJournal.h"

#include "db/Statements.h"
#include "platform/Errors.h"
#include "platform/Home.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString journalName = QStringLiteral("retag-journal.db");
const QString lockName = QStringLiteral("retag-journal.lock");

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("retag-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

[[noreturn]] void fail(const QSqlError& error)
{
    throw EDatabaseError(
        QStringLiteral("The re-tag journal cannot be written: %1").arg(error.text()));
}

QVariant blob(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

} // namespace

namespace {

std::optional<RetagJournal::Run> runOf(QSqlQuery& query)
{
    if (!query.next())
        return std::nullopt;
    RetagJournal::Run run;
    run.kind = query.value(0).toString();
    run.wanted = QJsonDocument::fromJson(query.value(1).toByteArray()).object();
    run.total = query.value(2).toInt();
    run.finished = query.value(3).toInt() != 0;
    return run;
}

} // namespace

// One connection of the engine for the life of the journal object, removed with it.
class RetagJournal::Connection
{
public:
    explicit Connection(const QString& file)
        : m_name(nextConnectionName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            fail(db.lastError());
        // A write-ahead log synced at checkpoints: a commit is on the disk for any process that
        // comes after, however this one ends, without a sync of its own for every batch.
        QSqlQuery pragma(db);
        for (const QString& sql : Statements::Journal::settings())
            pragma.exec(sql);
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    QSqlQuery exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(db());
        if (!query.prepare(sql))
            fail(query.lastError());
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            fail(query.lastError());
        return query;
    }

    // Runs `work` as one transaction of the journal: all of it is on the disk, or none.
    template <typename Work> void transaction(Work&& work)
    {
        QSqlDatabase database = db();
        if (!database.transaction())
            fail(database.lastError());
        try {
            work();
        } catch (...) {
            database.rollback();
            throw;
        }
        if (!database.commit())
            fail(database.lastError());
    }

    void createTables()
    {
        for (const QString& sql : Statements::Journal::createTables())
            exec(sql);
    }

private:
    QString m_name;
};

RetagJournal::RetagJournal(const QString& home)
    : m_lock(std::make_unique<QLockFile>(Home::file(home, lockName)))
{
    if (!m_lock->tryLock(0))
        throw TamboroError(QStringLiteral("Another re-tag or undo is running on this song table; "
                                          "try again when it is over."));
    m_connection = std::make_unique<Connection>(fileName(home));
    m_connection->createTables();
}

RetagJournal::~RetagJournal() = default;

QString RetagJournal::fileName(const QString& home)
{
    return Home::file(home, journalName);
}

std::optional<RetagJournal::Run> RetagJournal::peek(const QString& home)
{
    if (!QFileInfo(fileName(home)).isFile())
        return std::nullopt;
    try {
        // A journal that was never written has no tables yet: that is no run either.
        Connection connection(fileName(home));
        QSqlQuery query = connection.exec(Statements::Journal::selectRun());
        return runOf(query);
    } catch (const TamboroError&) {
        return std::nullopt;
    }
}

std::optional<RetagJournal::Run> RetagJournal::run()
{
    QSqlQuery query = m_connection->exec(Statements::Journal::selectRun());
    return runOf(query);
}

QList<RetagJournal::Entry> RetagJournal::entries()
{
    QSqlQuery query = m_connection->exec(Statements::Journal::selectSongs());
    QList<Entry> entries;
    while (query.next()) {
        Entry e;
        int c = 0;
        e.seq = query.value(c++).toInt();
        e.id = query.value(c++).toString();
        e.batch = query.value(c++).toInt();
        e.journaled = query.value(c++).toInt() != 0;
        e.done = query.value(c++).toInt() != 0;
        e.hasRow = query.value(c++).toInt() != 0;
        e.row.id = e.id;
        for (QString* text : {&e.row.artist, &e.row.title, &e.row.genre, &e.row.filename,
                              &e.row.album, &e.row.comment, &e.row.year})
            *text = query.value(c++).toString();
        e.path = query.value(c++).toString();
        const QVariant oldSize = query.value(c++);
        e.before.exists = !oldSize.isNull();
        e.before.size = oldSize.toLongLong();
        e.before.version1 = query.value(c++).toByteArray();
        e.before.version2 = query.value(c++).toByteArray();
        const QVariant newSize = query.value(c++);
        e.afterExists = !newSize.isNull();
        e.afterSize = newSize.toLongLong();
        e.afterVersion1 = query.value(c++).toByteArray();
        e.afterDigest = query.value(c++).toByteArray();
        entries << e;
    }
    return entries;
}

void RetagJournal::begin(const QString& kind, const QJsonObject& wanted, const QStringList& ids,
                         int batchSize)
{
    const int size = std::max(1, batchSize);
    m_connection->transaction([&] {
        m_connection->exec(Statements::Journal::deleteRuns());
        m_connection->exec(Statements::Journal::deleteSongs());
        m_connection->exec(
            Statements::Journal::insertRun(),
            {kind, QJsonDocument(wanted).toJson(QJsonDocument::Compact), int(ids.size())});
        QSqlQuery insert(m_connection->db());
        insert.prepare(Statements::Journal::insertSong());
        for (int seq = 0; seq < ids.size(); ++seq) {
            insert.addBindValue(seq);
            insert.addBindValue(ids.at(seq));
            insert.addBindValue(seq / size);
            if (!insert.exec())
                fail(insert.lastError());
        }
    });
}

void RetagJournal::recordBefore(const QList<Entry>& batch)
{
    m_connection->transaction([&] {
        QSqlQuery update(m_connection->db());
        update.prepare(Statements::Journal::recordBefore());
        for (const Entry& e : batch) {
            update.addBindValue(e.hasRow ? 1 : 0);
            for (const QString* text : {&e.row.artist, &e.row.title, &e.row.genre, &e.row.filename,
                                        &e.row.album, &e.row.comment, &e.row.year})
                update.addBindValue(*text);
            update.addBindValue(e.path);
            update.addBindValue(e.before.exists ? QVariant(e.before.size)
                                                : QVariant(QMetaType(QMetaType::LongLong)));
            update.addBindValue(blob(e.before.version1));
            update.addBindValue(blob(e.before.version2));
            update.addBindValue(e.seq);
            if (!update.exec())
                fail(update.lastError());
        }
    });
}

void RetagJournal::recordAfter(const QList<Entry>& batch)
{
    m_connection->transaction([&] {
        QSqlQuery update(m_connection->db());
        update.prepare(Statements::Journal::recordAfter());
        for (const Entry& e : batch) {
            update.addBindValue(e.afterExists ? QVariant(e.afterSize)
                                              : QVariant(QMetaType(QMetaType::LongLong)));
            update.addBindValue(blob(e.afterVersion1));
            update.addBindValue(blob(e.afterDigest));
            update.addBindValue(e.seq);
            if (!update.exec())
                fail(update.lastError());
        }
    });
}

void RetagJournal::finish()
{
    m_connection->exec(Statements::Journal::finishRun());
}

void RetagJournal::clear()
{
    m_connection->transaction([&] {
        m_connection->exec(Statements::Journal::deleteRuns());
        m_connection->exec(Statements::Journal::deleteSongs());
    });
}
