#include "intake/RetagJournal.h"

#include "platform/Errors.h"
#include "platform/Home.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

const QString journalName = QStringLiteral("retag-journal");
const QString lockName = QStringLiteral("retag-journal.lock");

// The file is a header and a sequence of records, each appended with one write: its payload's
// length, a checksum of it, the payload. A record cut short by a kill (or a disk that filled)
// fails the length or the checksum; it and anything after it are not part of the journal.
constexpr char magic[4] = {'T', '3', 'R', 'J'};
constexpr quint32 formatVersion = 1;
constexpr qint64 headerSize = 8;
constexpr qint64 recordHeaderSize = 8;
// A batch of 500 songs with ID3v2 tags of a few kilobytes is well below this; a larger length
// can only be damage.
constexpr quint32 maxRecordSize = 256u << 20;

enum class Kind : quint8 { Run = 1, Before = 2, After = 3, Finish = 4 };

constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

[[noreturn]] void failWrite(const QString& why)
{
    throw EDatabaseError(QStringLiteral("The re-tag journal cannot be written: %1").arg(why));
}

quint32 checksum(QByteArrayView payload)
{
    // FNV-1a over eight bytes at a time: enough to tell a torn or stale record, and cheap over
    // the megabytes of a large run.
    quint64 hash = 14695981039346656037ull;
    const qsizetype words = payload.size() / 8;
    for (qsizetype i = 0; i < words; ++i) {
        quint64 word = 0;
        std::memcpy(&word, payload.data() + i * 8, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (qsizetype i = words * 8; i < payload.size(); ++i)
        hash = (hash ^ quint8(payload[i])) * 1099511628211ull;
    return quint32(hash ^ hash >> 32);
}

struct Contents
{
    std::optional<RetagJournal::Run> run;
    int batchSize = 1;
    QStringList ids;
    std::map<int, RetagJournal::Entry> changed; // by seq: entries with a Before or After record
    qint64 validLength = 0;                     // where the last whole record ends
};

void readRow(QDataStream& in, RetagJournal::Entry& e)
{
    for (QString* text : {&e.row.artist, &e.row.title, &e.row.genre, &e.row.filename, &e.row.album,
                          &e.row.comment, &e.row.year})
        in >> *text;
}

// Reads the songs of a Before or After record into copies of their entries, which replace the
// entries only when the whole record reads.
template <typename Read> bool readSongs(QDataStream& in, Contents& contents, const Read& read)
{
    qint32 count = 0;
    in >> count;
    std::vector<std::pair<int, RetagJournal::Entry>> songs;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 seq = 0;
        in >> seq;
        const auto kept = contents.changed.find(seq);
        RetagJournal::Entry& e =
            songs
                .emplace_back(seq,
                              kept != contents.changed.end() ? kept->second : RetagJournal::Entry())
                .second;
        read(in, e);
    }
    if (in.status() != QDataStream::Ok || !contents.run)
        return false;
    for (auto& [seq, e] : songs)
        contents.changed[seq] = std::move(e);
    return true;
}

// Applies one record's payload; false when it does not read as one. The songs of Before and
// After records are read only `withSongs`.
bool apply(QByteArrayView record, Contents& contents, bool withSongs)
{
    if (record.isEmpty())
        return false;
    const Kind kind = Kind(quint8(record.front()));
    if (!withSongs && (kind == Kind::Before || kind == Kind::After))
        return contents.run.has_value();
    const QByteArray payload = QByteArray::fromRawData(record.data(), record.size());
    QDataStream in(payload);
    in.setVersion(streamVersion);
    in.setByteOrder(QDataStream::LittleEndian);
    in.skipRawData(1);
    switch (kind) {
    case Kind::Run: {
        RetagJournal::Run run;
        QByteArray wanted;
        qint32 batchSize = 0;
        in >> run.kind >> wanted >> batchSize >> contents.ids;
        run.wanted = QJsonDocument::fromJson(wanted).object();
        run.total = int(contents.ids.size());
        contents.run = run;
        contents.batchSize = std::max(1, int(batchSize));
        contents.changed.clear();
        break;
    }
    case Kind::Before:
        return readSongs(in, contents, [](QDataStream& in, RetagJournal::Entry& e) {
            e.journaled = true;
            in >> e.hasRow;
            readRow(in, e);
            in >> e.path >> e.before.exists >> e.before.size >> e.before.version1 >>
                e.before.version2;
        });
    case Kind::After:
        return readSongs(in, contents, [](QDataStream& in, RetagJournal::Entry& e) {
            e.done = true;
            in >> e.afterExists >> e.afterSize >> e.afterVersion1 >> e.afterDigest;
        });
    case Kind::Finish:
        if (contents.run)
            contents.run->finished = true;
        break;
    default:
        return false;
    }
    return in.status() == QDataStream::Ok && contents.run.has_value();
}

// What the journal file holds, up to its last whole record; the songs only `withSongs`. Nothing
// for a file of another kind or none at all. Throws EInOutError when it exists but cannot be
// read.
Contents load(const QString& fileName, bool withSongs)
{
    Contents contents;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return contents;
        throw EInOutError(QStringLiteral("The re-tag journal \"%1\" cannot be read: %2")
                              .arg(fileName, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < headerSize || !bytes.startsWith(QByteArrayView(magic, 4)))
        return contents;
    qint64 at = headerSize;
    contents.validLength = at;
    const auto word = [&bytes](qint64 offset) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | quint8(bytes.at(offset + i));
        return value;
    };
    if (word(4) != formatVersion)
        return {};
    while (at + recordHeaderSize <= bytes.size()) {
        const quint32 length = word(at);
        if (length > maxRecordSize || at + recordHeaderSize + length > bytes.size())
            break;
        const QByteArrayView payload(bytes.constData() + at + recordHeaderSize, length);
        if (checksum(payload) != word(at + 4) || !apply(payload, contents, withSongs))
            break;
        at += recordHeaderSize + length;
        contents.validLength = at;
    }
    return contents;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i) & 0xFF);
    return bytes;
}

} // namespace

struct RetagJournal::State
{
    QString fileName;
    QFile file;
    Contents contents;
    bool withSongs = false; // whether `contents` holds the songs' records
};

RetagJournal::RetagJournal(const QString& home)
    : m_lock(std::make_unique<QLockFile>(Home::file(home, lockName)))
    , m_state(std::make_unique<State>())
{
    if (!m_lock->tryLock(0))
        throw TamboroError(QStringLiteral("Another re-tag or undo is running on this song table; "
                                          "try again when it is over."));
    m_state->fileName = fileName(home);
    // The songs' records are read when asked for: a new run only needs to know the last one
    // is over.
    m_state->contents = load(m_state->fileName, false);
}

RetagJournal::~RetagJournal() = default;

QString RetagJournal::fileName(const QString& home)
{
    return Home::file(home, journalName);
}

std::optional<RetagJournal::Run> RetagJournal::peek(const QString& home)
{
    try {
        return load(fileName(home), false).run;
    } catch (const TamboroError&) {
        return std::nullopt;
    }
}

std::optional<RetagJournal::Run> RetagJournal::run()
{
    return m_state->contents.run;
}

QList<RetagJournal::Entry> RetagJournal::entries()
{
    if (!m_state->withSongs) {
        m_state->contents = load(m_state->fileName, true);
        m_state->withSongs = true;
    }
    const Contents& contents = m_state->contents;
    QList<Entry> entries;
    if (!contents.run)
        return entries;
    entries.reserve(contents.ids.size());
    for (int seq = 0; seq < contents.ids.size(); ++seq) {
        const auto changed = contents.changed.find(seq);
        Entry& e =
            entries.emplace_back(changed != contents.changed.end() ? changed->second : Entry());
        e.seq = seq;
        e.id = contents.ids.at(seq);
        e.row.id = e.id;
        e.batch = seq / contents.batchSize;
    }
    return entries;
}

void RetagJournal::append(const QByteArray& payload)
{
    State& state = *m_state;
    QFile& file = state.file;
    if (!file.isOpen()) {
        file.setFileName(state.fileName);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            failWrite(file.errorString());
        // A record cut short by a kill goes before anything is added after it.
        const qint64 end = std::max(state.contents.validLength, headerSize);
        if (state.contents.validLength < headerSize) {
            QByteArray header(magic, 4);
            header += littleEndian(formatVersion);
            if (!file.resize(0) || file.write(header) != header.size())
                failWrite(file.errorString());
        } else if (file.size() != end && !file.resize(end)) {
            failWrite(file.errorString());
        }
        state.contents.validLength = end;
    }
    const QByteArray record =
        littleEndian(quint32(payload.size())) + littleEndian(checksum(payload)) + payload;
    if (!file.seek(state.contents.validLength) || file.write(record) != record.size()) {
        const QString why = file.errorString();
        // Whatever part of it went in is cut off again, so the next record follows the last
        // whole one.
        file.resize(state.contents.validLength);
        failWrite(why);
    }
    state.contents.validLength += record.size();
}

namespace {

QByteArray payloadOf(Kind kind, const std::function<void(QDataStream&)>& write = {})
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    // The machine's own order: texts go in as they are held, without a swap of every character.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8(kind);
    if (write)
        write(out);
    return payload;
}

} // namespace

QList<RetagJournal::Entry> RetagJournal::begin(const QString& kind, const QJsonObject& wanted,
                                               const QStringList& ids, int batchSize)
{
    const int size = std::max(1, batchSize);
    // The new run starts a new file: whatever the journal held goes.
    m_state->file.close();
    m_state->contents = Contents();
    m_state->withSongs = true;
    append(payloadOf(Kind::Run, [&](QDataStream& out) {
        out << kind << QJsonDocument(wanted).toJson(QJsonDocument::Compact) << qint32(size) << ids;
    }));
    Run run;
    run.kind = kind;
    run.wanted = wanted;
    run.total = int(ids.size());
    m_state->contents.run = run;
    m_state->contents.batchSize = size;
    m_state->contents.ids = ids;
    return entries();
}

void RetagJournal::recordBefore(const QList<Entry>& batch)
{
    append(payloadOf(Kind::Before, [&](QDataStream& out) {
        out << qint32(batch.size());
        for (const Entry& e : batch) {
            out << qint32(e.seq) << e.hasRow;
            for (const QString* text : {&e.row.artist, &e.row.title, &e.row.genre, &e.row.filename,
                                        &e.row.album, &e.row.comment, &e.row.year})
                out << *text;
            out << e.path << e.before.exists << e.before.size << e.before.version1
                << e.before.version2;
        }
    }));
    for (const Entry& e : batch) {
        Entry& kept = m_state->contents.changed[e.seq];
        kept = e;
        kept.journaled = true;
    }
}

void RetagJournal::recordAfter(const QList<Entry>& batch)
{
    append(payloadOf(Kind::After, [&](QDataStream& out) {
        out << qint32(batch.size());
        for (const Entry& e : batch)
            out << qint32(e.seq) << e.afterExists << e.afterSize << e.afterVersion1
                << e.afterDigest;
    }));
    for (const Entry& e : batch) {
        Entry& kept = m_state->contents.changed[e.seq];
        kept.done = true;
        kept.afterExists = e.afterExists;
        kept.afterSize = e.afterSize;
        kept.afterVersion1 = e.afterVersion1;
        kept.afterDigest = e.afterDigest;
    }
}

void RetagJournal::finish()
{
    append(payloadOf(Kind::Finish));
    if (m_state->contents.run)
        m_state->contents.run->finished = true;
}

void RetagJournal::clear()
{
    m_state->file.close();
    m_state->contents = Contents();
    m_state->withSongs = true;
    if (QFileInfo::exists(m_state->fileName) && !QFile::remove(m_state->fileName))
        failWrite(QStringLiteral("the file %1 cannot be removed").arg(m_state->fileName));
}
