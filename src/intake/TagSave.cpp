#include "intake/TagSave.h"

#include "db/RQuery.h"
#include "db/Song.h"
#include "db/Statements.h"
#include "db/TextCodec.h"
#include "db/UQuery.h"
#include "intake/GenreLists.h"
#include "intake/Id3v1Block.h"
#include "intake/Id3v2Tag.h"
#include "intake/JournaledRetag.h"
#include "intake/TMP3Info.h"
#include "platform/Errors.h"
#include "platform/Home.h"
#include "platform/PosixFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <fcntl.h>

namespace TagSave {

namespace {

const QString noGenreText =
    QStringLiteral("No genre is chosen. Pick the song's genre; nothing was saved.");

// What the ID3v2 tag of a file without an ID3v1 tag gets: the values whole.
Id3v2Tag::Mirror wholeMirror(const TagValues& values)
{
    Id3v2Tag::Mirror mirror;
    mirror.title = values.title;
    mirror.artist = values.artist;
    mirror.album = values.album;
    mirror.comment = values.comment;
    mirror.year = values.year;
    if (values.genreID)
        mirror.genreID = *values.genreID;
    mirror.codePage = TMP3Info::defaultCodePage();
    mirror.wholeTexts = true;
    return mirror;
}

// A file without an ID3v1 tag: its ID3v2 tag, where it has one, gets the values whole.
Result writeVersion2Only(const QString& filename, const TagValues& values)
{
    if (!Id3v2Tag::mirror(filename, wholeMirror(values)))
        return {TagOutcome::LeftAlone, noTagText()};
    return {};
}

void setValues(TMP3Info& reader, const TagValues& values)
{
    if (values.title)
        reader.setTitle(*values.title);
    if (values.artist)
        reader.setArtist(*values.artist);
    if (values.comment)
        reader.setComment(*values.comment);
    if (values.album)
        reader.setAlbum(*values.album);
    if (values.year)
        reader.setYear(*values.year);
    if (values.genreID)
        reader.setGenreID(*values.genreID);
}

} // namespace

std::optional<Result> writeKnownTags(PosixFile& file, const QString& filename,
                                     const TagSnapshot::Snapshot& before, bool audioFirst,
                                     const TagValues& values)
{
    if (!file.isOpen() || !before.exists)
        return std::nullopt;
    const bool version1 = before.version1.size() == Id3v1Block::Size;
    const bool version2 = !before.version2.isEmpty();
    // After an ID3v1 tag alone, a file that starts with neither audio nor a tag read: the reader
    // looks for an ID3v2 tag there itself.
    if (!version2 && (!version1 || !audioFirst))
        return std::nullopt;

    TagSnapshot::Snapshot after = before;
    Id3v2Tag::Mirror mirror = wholeMirror(values);
    if (version1) {
        TMP3Info reader;
        reader.adoptBlock(filename, before.version1);
        setValues(reader, values);
        after.version1 = reader.block();
        mirror = reader.mirror();
    }
    if (version2) {
        std::optional<QByteArray> tag = Id3v2Tag::mirrored(before.version2, before.size, mirror);
        if (!tag)
            return std::nullopt;
        after.version2 = std::move(*tag);
    }

    Result result;
    const auto failed = [&] {
        result.tag = TagOutcome::Failed;
        result.reason =
            QStringLiteral("Cannot write the tag of \"%1\": %2").arg(filename, file.error());
        return result;
    };
    if (version1 &&
        !file.writeAt(after.version1.constData(), Id3v1Block::Size, before.size - Id3v1Block::Size))
        return failed();
    result.version1Saved = version1;
    if (after.version2 != before.version2 &&
        !file.writeAt(after.version2.constData(), after.version2.size(), 0))
        return failed();
    if (!file.close()) {
        result.version1Saved = false;
        return failed();
    }
    if (!version2)
        result.onlyBlockSaved = after.version1;
    result.after = std::move(after);
    return result;
}

QString noTagText()
{
    return QStringLiteral("the file has no tag to change");
}

Result writeTag(const QString& filename, const TagValues& values)
{
    // A fresh reader: a file without a tag must not be given the values of a file read before.
    TMP3Info reader;
    Result result;
    try {
        reader.openForUpdate(filename);
        if (!reader.valid()) {
            if (!QFileInfo(filename).isFile())
                return {TagOutcome::LeftAlone, reader.error()};
            return writeVersion2Only(filename, values);
        }
        setValues(reader, values);
        reader.save();
        // Refused although the read found a tag: the file was replaced in between.
        if (!reader.valid())
            result = {TagOutcome::LeftAlone, reader.error()};
    } catch (const TamboroError& e) {
        result = {TagOutcome::Failed, e.message()};
    }
    result.version1Saved = reader.version1Saved();
    result.onlyBlockSaved = reader.onlyBlockSaved();
    return result;
}

quint8 tagGenreID(const QString& genre)
{
    const qsizetype last = GenreLists::intake().lastIndexOf(genre);
    return last < 0 ? 0 : static_cast<quint8>(last);
}

QString statement(const Fields& fields)
{
    Song song;
    song.artist = TextCodec::reFilter(fields.artist);
    song.title = TextCodec::reFilter(fields.title);
    song.genre = TextCodec::reFilter(fields.genre);
    song.filename = TextCodec::reFilter(fields.filename);
    song.album = TextCodec::reFilter(fields.album);
    song.comment = TextCodec::reFilter(fields.comment);
    song.year = fields.year;
    return Statements::updateTags(fields.id, song);
}

JournaledRetag::Change change(const Fields& fields)
{
    JournaledRetag::Change change;
    change.kind = QStringLiteral("edit");
    change.wanted = QJsonObject{
        {QStringLiteral("id"), fields.id},       {QStringLiteral("artist"), fields.artist},
        {QStringLiteral("title"), fields.title}, {QStringLiteral("filename"), fields.filename},
        {QStringLiteral("album"), fields.album}, {QStringLiteral("comment"), fields.comment},
        {QStringLiteral("year"), fields.year},   {QStringLiteral("genre"), fields.genre}};
    change.statement = [fields](const QString&) { return statement(fields); };
    change.tag.artist = fields.artist;
    change.tag.title = fields.title;
    change.tag.comment = fields.comment;
    change.tag.album = fields.album;
    change.tag.year = fields.year;
    change.tag.genreID = tagGenreID(fields.genre);
    change.keepRowWhenTagFails = true;
    return change;
}

Fields fieldsOf(const QJsonObject& wanted)
{
    const auto text = [&wanted](const char* name) {
        return wanted.value(QLatin1String(name)).toString();
    };
    Fields fields;
    fields.id = text("id");
    fields.artist = text("artist");
    fields.title = text("title");
    fields.filename = text("filename");
    fields.album = text("album");
    fields.comment = text("comment");
    fields.year = text("year");
    fields.genre = text("genre");
    return fields;
}

Result save(UQuery& update, const QString& home, const Fields& fields)
{
    if (fields.genre.isEmpty())
        throw TamboroError(noGenreText);
    // A statement the engine cannot take fails here, before anything is written.
    statement(fields);

    Result result;
    const JournaledRetag::Result run =
        JournaledRetag::run(update.database(), home, {fields.id}, change(fields), {},
                            [&result](const JournaledRetag::SongReport& song) {
                                result = {song.tag, song.reason, song.version1Saved};
                            });
    // The cache of the parameter dialog is made again from the table when it is missing. A
    // file that cannot be deleted leaves the old cache, as a cache it only costs freshness.
    if (run.changed == 0)
        QFile::remove(Home::file(home, QStringLiteral("Artists.dat")));
    return result;
}

QString failureText(const Fields& fields, const Result& result)
{
    if (result.tag != TagOutcome::Failed)
        return QString();
    return QStringLiteral("The changes are saved in the song table, but the tag of \"%1\" could "
                          "not be written:\n%2")
        .arg(fields.filename, result.reason);
}

QString statusText(const Result& result)
{
    switch (result.tag) {
    case TagOutcome::Written:
        return QStringLiteral("the song table and the file's tag changed");
    case TagOutcome::LeftAlone:
        return QStringLiteral("the song table changed; ") +
               (result.reason == noTagText() ? noTagText()
                                             : QStringLiteral("the file was not found"));
    case TagOutcome::Failed:
        break;
    }
    return QStringLiteral("the song table changed; the file's tag could not be written");
}

std::optional<Fields> load(SongDatabase& database, const QString& id)
{
    RQuery query(database);
    query.setSql(Statements::selectById(id));
    query.open();
    query.first();
    if (query.eof())
        return std::nullopt;
    Fields fields;
    fields.id = query.field(SongColumn::ID);
    fields.artist = TextCodec::filter(query.field(SongColumn::Artist));
    fields.title = TextCodec::filter(query.field(SongColumn::Title));
    fields.filename = TextCodec::filter(query.field(SongColumn::Filename));
    fields.album = TextCodec::filter(query.field(SongColumn::Album));
    fields.comment = TextCodec::filter(query.field(SongColumn::Comment));
    fields.year = query.field(SongColumn::SYear);
    fields.genre = query.field(SongColumn::Genre);
    query.close();
    return fields;
}

} // namespace TagSave
