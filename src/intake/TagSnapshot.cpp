#include "intake/TagSnapshot.h"

#include "intake/Id3v1Block.h"
#include "intake/Id3v2Reader.h"
#include "intake/Id3v2Tag.h"
#include "platform/Errors.h"
#include "platform/PosixFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>

namespace TagSnapshot {

namespace {

[[noreturn]] void fail(const QString& what, const QFileDevice& file)
{
    throw EInOutError(
        QStringLiteral("%1 \"%2\": %3").arg(what, file.fileName(), file.errorString()));
}

// The size of the whole ID3v2 tag whose header (a file's first bytes) is `header`: header,
// frames, padding and footer; nothing when it is no tag header or the file is too short for it.
std::optional<qint64> version2Size(const QByteArray& header, qint64 fileSize)
{
    const std::optional<qsizetype> body = Id3v2Reader::bodySize(header);
    if (!body)
        return std::nullopt;
    // A 2.4 tag may close with a footer of another ten bytes (flag bit 4).
    const qsizetype footer = header.at(3) == 4 && (header.at(5) & 0x10) ? 10 : 0;
    const qint64 whole = Id3v2Reader::HeaderSize + *body + footer;
    if (whole > fileSize)
        return std::nullopt;
    return whole;
}

// The ID3v2 tag at the start of an open file, whole.
QByteArray readVersion2(QFile& file)
{
    if (!file.seek(0))
        return {};
    const std::optional<qint64> whole =
        version2Size(file.read(Id3v2Reader::HeaderSize), file.size());
    if (!whole)
        return {};
    if (!file.seek(0))
        fail(QStringLiteral("Cannot read"), file);
    const QByteArray tag = file.read(*whole);
    if (tag.size() != *whole)
        fail(QStringLiteral("Cannot read"), file);
    return tag;
}

void restoreVersion2(const QString& filename, const QByteArray& old)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadWrite))
        fail(QStringLiteral("Cannot open"), file);
    const QByteArray current = readVersion2(file);
    if (current == old)
        return;
    if (current.size() == old.size()) {
        if (!file.seek(0) || file.write(old) != old.size() || !file.flush())
            fail(QStringLiteral("Cannot write the ID3v2 tag of"), file);
        return;
    }
    // Another size: a new copy of the file with the old tag in front replaces it only when
    // whole, so that a kill on the way never ruins the audio.
    if (!file.seek(current.size()))
        fail(QStringLiteral("Cannot read"), file);
    QSaveFile copy(filename);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(old) != old.size())
        fail(QStringLiteral("Cannot write the ID3v2 tag of"), copy);
    QByteArray chunk;
    while (!(chunk = file.read(1 << 20)).isEmpty()) {
        if (copy.write(chunk) != chunk.size())
            fail(QStringLiteral("Cannot write the ID3v2 tag of"), copy);
    }
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read"), file);
    file.close();
    if (!copy.commit())
        fail(QStringLiteral("Cannot write the ID3v2 tag of"), copy);
}

} // namespace

Snapshot take(const QString& filename, bool* audioFirst)
{
    // Descriptor calls rather than QFile: an undo or a re-tag takes thousands of these.
    if (audioFirst)
        *audioFirst = false;
    PosixFile file = PosixFile::open(filename, O_RDONLY);
    if (!file.isOpen()) {
        if (filename.isEmpty() || file.missing())
            return {};
        throw EInOutError(QStringLiteral("Cannot open \"%1\": %2").arg(filename, file.error()));
    }
    return take(file, filename, audioFirst);
}

Snapshot take(PosixFile& file, const QString& filename, bool* audioFirst)
{
    Snapshot snapshot;
    if (audioFirst)
        *audioFirst = false;
    const std::optional<qint64> size = file.regularSize();
    if (!size)
        return snapshot; // a folder, a device or a pipe carries no tag
    const auto readAt = [&](qint64 length, qint64 offset) {
        QByteArray bytes(length, Qt::Uninitialized);
        if (file.readAt(bytes.data(), length, offset) != length)
            throw EInOutError(QStringLiteral("Cannot read \"%1\": %2")
                                  .arg(filename, file.error().isEmpty()
                                                     ? QStringLiteral("the file ended early")
                                                     : file.error()));
        return bytes;
    };
    snapshot.exists = true;
    snapshot.size = *size;
    if (snapshot.size >= Id3v1Block::Size) {
        QByteArray block = readAt(Id3v1Block::Size, snapshot.size - Id3v1Block::Size);
        if (Id3v1Block::hasTag(block))
            snapshot.version1 = std::move(block);
    }
    if (snapshot.size < Id3v2Reader::HeaderSize)
        return snapshot;
    const QByteArray header = readAt(Id3v2Reader::HeaderSize, 0);
    if (audioFirst)
        *audioFirst = Id3v2Tag::startsWithAudio(header);
    if (const std::optional<qint64> whole = version2Size(header, snapshot.size))
        snapshot.version2 = readAt(*whole, 0);
    return snapshot;
}

QByteArray digest(const QByteArray& version2)
{
    return version2.isEmpty() ? QByteArray()
                              : QCryptographicHash::hash(version2, QCryptographicHash::Sha1);
}

void restore(const QString& filename, const Snapshot& old)
{
    if (!old.version2.isEmpty())
        restoreVersion2(filename, old.version2);
    if (old.version1.isEmpty())
        return;
    QFile file(filename);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        fail(QStringLiteral("Cannot open"), file);
    if (!Id3v1Block::writeTagBlock(file, old.version1, filename))
        throw EInOutError(QStringLiteral("The file \"%1\" no longer ends in a tag").arg(filename));
}

} // namespace TagSnapshot
