#include "intake/TagSnapshot.h"

#include "intake/Id3v1Block.h"
#include "intake/Id3v2Reader.h"
#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace TagSnapshot {

namespace {

[[noreturn]] void fail(const QString& what, const QFileDevice& file)
{
    throw EInOutError(
        QStringLiteral("%1 \"%2\": %3").arg(what, file.fileName(), file.errorString()));
}

// The ID3v2 tag at the start of an open file, whole: header, frames, padding and footer.
QByteArray readVersion2(QFile& file)
{
    if (!file.seek(0))
        return {};
    const QByteArray header = file.read(Id3v2Reader::HeaderSize);
    const std::optional<qsizetype> body = Id3v2Reader::bodySize(header);
    if (!body)
        return {};
    // A 2.4 tag may close with a footer of another ten bytes (flag bit 4).
    const qsizetype footer = header.at(3) == 4 && (header.at(5) & 0x10) ? 10 : 0;
    const qint64 whole = Id3v2Reader::HeaderSize + *body + footer;
    if (whole > file.size())
        return {};
    if (!file.seek(0))
        fail(QStringLiteral("Cannot read"), file);
    const QByteArray tag = file.read(whole);
    if (tag.size() != whole)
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

Snapshot take(const QString& filename)
{
    Snapshot snapshot;
    if (filename.isEmpty() || !QFileInfo(filename).isFile())
        return snapshot;
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Cannot open"), file);
    snapshot.exists = true;
    snapshot.size = file.size();
    if (snapshot.size >= Id3v1Block::Size) {
        const QByteArray block = Id3v1Block::readTagBlock(file, filename);
        if (Id3v1Block::hasTag(block))
            snapshot.version1 = block;
    }
    snapshot.version2 = readVersion2(file);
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
