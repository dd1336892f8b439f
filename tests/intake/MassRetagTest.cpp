#include "Id3v2Files.h"
#include "TagTestFiles.h"
#include "intake/TaggedFixture.h"

#include "db/RQuery.h"
#include "db/Song.h"
#include "db/SongDatabase.h"
#include "db/Statements.h"
#include "db/UQuery.h"
#include "intake/JournaledRetag.h"
#include "intake/MassRetag.h"
#include "intake/RetagJournal.h"
#include "intake/TagSave.h"
#include "platform/Errors.h"
#include "testsupport/CaseNames.h"
#include "testsupport/TempHome.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>

namespace {

using MassRetag::Values;
using TagSave::TagOutcome;

// ---- The statement of one song ----

struct StatementCase
{
    const char* name;
    Values values;
    const char* sql;
};

void PrintTo(const StatementCase& c, std::ostream* os)
{
    *os << c.name;
}

const StatementCase statementCases[] = {
    {"year only, no separator line", Values{.year = QStringLiteral("1999")},
     "update tamboro\nset \nsyear=\"1999\"\nwhere ID=7"},
    {"artist and album, a separator line between",
     Values{.artist = QStringLiteral("Abba"), .album = QStringLiteral("Gold")},
     "update tamboro\nset \nartist=\"Abba\"\n, \nalbum=\"Gold\"\nwhere ID=7"},
    {"every field in the order artist, genre, album, comment, year",
     Values{.artist = QStringLiteral("A"),
            .genre = QStringLiteral("Folk/Rock"),
            .album = QStringLiteral("B"),
            .comment = QStringLiteral("C"),
            .year = QStringLiteral("2001")},
     "update tamboro\nset \nartist=\"A\"\n, \ngenre=\"Folk/Rock\"\n, \nalbum=\"B\"\n, \n"
     "comment=\"C\"\n, \nsyear=\"2001\"\nwhere ID=7"},
    {"apostrophe and double quote in stored form",
     Values{.artist = QStringLiteral("Guns N' Roses"), .comment = QStringLiteral("the \"best\"")},
     "update tamboro\nset \nartist=\"Guns N|1 Roses\"\n, \ncomment=\"the |2best|2\"\nwhere ID=7"},
    {"an empty value is a chosen value", Values{.comment = QString()},
     "update tamboro\nset \ncomment=\"\"\nwhere ID=7"},
};

class RetagStatement : public ::testing::TestWithParam<StatementCase>
{};

TEST_P(RetagStatement, LinesAsBuilt)
{
    EXPECT_EQ(MassRetag::statement(QStringLiteral("7"), GetParam().values).toStdString(),
              GetParam().sql);
}

INSTANTIATE_TEST_SUITE_P(Cases, RetagStatement, ::testing::ValuesIn(statementCases), RowName());

// ---- Runs over real files ----

// The fixture "tagged.mp3" holds title "Silent Night", artist "The Testers", album "Fixtures",
// year "1999", comment "one second", genre 17 (Rock).
class MassRetagTest : public ::testing::Test
{
protected:
    MassRetagTest() { SongDatabase::createSongTable(home.file(QStringLiteral("tamboro.db"))); }

    // Adds a song for `path` as intake stores the fixture and returns its ID.
    QString addSong(const QString& path)
    {
        const Song song = taggedFixtureSong(path);
        uq.setSql(Statements::insertSong(song.storedForm()));
        uq.execSQL();
        rq.setSql(Statements::selectAllById());
        rq.open();
        rq.last();
        const QString id = rq.field(SongColumn::ID);
        rq.close();
        return id;
    }

    // Tagged copies of the fixture with their songs; returns the IDs in order.
    QStringList addTaggedSongs(int count)
    {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString path =
                files.copy(QStringLiteral("tagged.mp3"), QStringLiteral("song%1.mp3").arg(i));
            paths << path;
            ids << addSong(path);
        }
        return ids;
    }

    Song row(const QString& id)
    {
        rq.setSql(Statements::selectById(id));
        rq.open();
        rq.first();
        const Song song = songFromRecord(rq);
        rq.close();
        return song;
    }

    MassRetag::Result run(const QStringList& ids, const Values& values,
                          int batchSize = JournaledRetag::defaultBatchSize)
    {
        return MassRetag::run(
            db, home.path(), ids, values, {},
            [this](const MassRetag::SongReport& song) { reports << song; }, batchSize);
    }

    JournaledRetag::UndoResult undo()
    {
        return JournaledRetag::undo(
            db, home.path(), {},
            [this](const JournaledRetag::UndoReport& song) { undoReports << song; });
    }

    TempHome home;
    SongDatabase db{home.path()};
    RQuery rq{db};
    UQuery uq{db};
    TagTestFiles files;
    QStringList paths;
    QList<MassRetag::SongReport> reports;
    QList<JournaledRetag::UndoReport> undoReports;
};

const QByteArray untouchedBlock = fixtureBytes(QStringLiteral("tagged.mp3")).right(128);

struct RunCase
{
    const char* name;
    Values values;
    // The row's artist, genre, album, comment and year afterwards (stored form).
    const char *artist, *genre, *album, *comment, *year;
    QByteArray block; // every file's last 128 bytes afterwards
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

const RunCase runCases[] = {
    {"short year padded in the tag", Values{.year = QStringLiteral("99")}, "The Testers", "Rock",
     "Fixtures", "one second", "99",
     makeTagBlock("Silent Night", "The Testers", "Fixtures", "99  ", "one second", 17)},
    {"artist and album", Values{.artist = QStringLiteral("Abba"), .album = QStringLiteral("Gold")},
     "Abba", "Rock", "Gold", "one second", "1999",
     makeTagBlock("Silent Night", "Abba", "Gold", "1999", "one second", 17)},
    {"Folk/Rock stored as named, genre 0 in the tag", Values{.genre = QStringLiteral("Folk/Rock")},
     "The Testers", "Folk/Rock", "Fixtures", "one second", "1999",
     makeTagBlock("Silent Night", "The Testers", "Fixtures", "1999", "one second", 0)},
    {"Fast-Fusion stored as named, genre 0 in the tag",
     Values{.genre = QStringLiteral("Fast-Fusion")}, "The Testers", "Fast-Fusion", "Fixtures",
     "one second", "1999",
     makeTagBlock("Silent Night", "The Testers", "Fixtures", "1999", "one second", 0)},
    {"Jazz gives its number", Values{.genre = QStringLiteral("Jazz")}, "The Testers", "Jazz",
     "Fixtures", "one second", "1999",
     makeTagBlock("Silent Night", "The Testers", "Fixtures", "1999", "one second", 8)},
    {"long comment whole in the table, cut in the tag",
     Values{.comment = QStringLiteral("recorded live at the harbour, second night")}, "The Testers",
     "Rock", "Fixtures", "recorded live at the harbour, second night", "1999",
     makeTagBlock("Silent Night", "The Testers", "Fixtures", "1999",
                  "recorded live at the harbour, ", 17)},
    {"apostrophe and double quote stored as codes, written as themselves",
     Values{.artist = QStringLiteral("Guns N' Roses"), .album = QStringLiteral("\"Live\"")},
     "Guns N|1 Roses", "Rock", "|2Live|2", "one second", "1999",
     makeTagBlock("Silent Night", "Guns N' Roses", "\"Live\"", "1999", "one second", 17)},
};

class MassRetagWrites : public MassRetagTest, public ::testing::WithParamInterface<RunCase>
{};

TEST_P(MassRetagWrites, EverySongInTableAndTagOnlyTheChosenFields)
{
    const RunCase& c = GetParam();
    const QStringList ids = addTaggedSongs(3);
    const QByteArray before = readFileBytes(paths.first());
    writeTestFile(home.file(QStringLiteral("Artists.dat")), "A\r\n");

    const MassRetag::Result result = run(ids, c.values);
    EXPECT_FALSE(result.stopped()) << result.error.toStdString();
    EXPECT_EQ(result.total, 3);
    EXPECT_EQ(result.changed, 3);
    EXPECT_EQ(result.tagsWritten, 3);
    ASSERT_EQ(reports.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        EXPECT_EQ(reports[i].id, ids[i]);
        EXPECT_EQ(reports[i].filename, paths[i]);
        EXPECT_EQ(reports[i].tag, TagOutcome::Written);
        const Song stored = row(ids[i]);
        EXPECT_EQ(stored.artist, QString::fromUtf8(c.artist));
        EXPECT_EQ(stored.title, "Silent Night");
        EXPECT_EQ(stored.genre, QString::fromUtf8(c.genre));
        EXPECT_EQ(stored.album, QString::fromUtf8(c.album));
        EXPECT_EQ(stored.comment, QString::fromUtf8(c.comment));
        EXPECT_EQ(stored.year, QString::fromUtf8(c.year));
        const QByteArray after = readFileBytes(paths[i]);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.chopped(128), before.chopped(128)) << "audio";
        EXPECT_EQ(after.right(128), c.block);
    }
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Artists.dat"))));
}

INSTANTIATE_TEST_SUITE_P(Cases, MassRetagWrites, ::testing::ValuesIn(runCases), RowName());

// ---- Files whose tag is left alone: the row changes, the file keeps its bytes ----

struct LeftAloneCase
{
    const char* name;
    std::function<QString(const TagTestFiles& files)> make;
};

void PrintTo(const LeftAloneCase& c, std::ostream* os)
{
    *os << c.name;
}

const LeftAloneCase leftAloneCases[] = {
    {"file without a tag",
     [](const TagTestFiles& f) { return f.copy(QStringLiteral("untagged.mp3"), "u.mp3"); }},
    {"file that vanished",
     [](const TagTestFiles& f) { return f.path(QStringLiteral("gone.mp3")); }},
    {"WMA file",
     [](const TagTestFiles& f) {
         return f.write(QStringLiteral("w.wma"),
                        readFileBytes(testDataPath(QStringLiteral("intake/tagged.wma"))));
     }},
};

class MassRetagLeavesTheFile : public MassRetagTest,
                               public ::testing::WithParamInterface<LeftAloneCase>
{};

TEST_P(MassRetagLeavesTheFile, RowChangesAndTheRunGoesOn)
{
    const QString odd = GetParam().make(files);
    const bool existed = QFile::exists(odd);
    const QByteArray before = existed ? readFileBytes(odd) : QByteArray();
    QStringList ids = addTaggedSongs(1);
    ids.insert(0, addSong(odd));

    const MassRetag::Result result = run(ids, Values{.artist = QStringLiteral("Abba")});
    EXPECT_FALSE(result.stopped()) << result.error.toStdString();
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.tagsLeftAlone, 1);
    EXPECT_EQ(result.tagsWritten, 1);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].tag, TagOutcome::LeftAlone);
    EXPECT_FALSE(reports[0].reason.isEmpty());
    EXPECT_EQ(row(ids[0]).artist, "Abba");
    EXPECT_EQ(row(ids[1]).artist, "Abba");
    EXPECT_EQ(QFile::exists(odd), existed);
    if (existed) {
        EXPECT_EQ(readFileBytes(odd), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MassRetagLeavesTheFile, ::testing::ValuesIn(leftAloneCases),
                         RowName());

// A file whose tag cannot be written stops the run there: the songs before it are changed in
// table and tag, it and the songs after it in neither.
// The files of a batch are written two at a time: songs after the failing one that were
// written meanwhile get their old tags back.
TEST_F(MassRetagTest, UnwritableTagStopsTheRunWithEverySongWholeOnEitherSide)
{
    const QStringList ids = addTaggedSongs(24);
    ReadOnlyFile readOnly(paths[2]);
    if (readOnly.stillWritable())
        GTEST_SKIP() << "the file system lets this user write a read-only file";

    const MassRetag::Result result = run(ids, Values{.album = QStringLiteral("Gold")});
    ASSERT_TRUE(result.stopped());
    EXPECT_NE(result.error.indexOf(paths[2]), -1) << result.error.toStdString();
    EXPECT_EQ(result.changed, 2);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[2].tag, TagOutcome::Failed);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const bool changed = i < 2;
        EXPECT_EQ(row(ids[i]).album, changed ? "Gold" : "Fixtures");
        EXPECT_EQ(
            readFileBytes(paths[i]).right(128),
            changed ? makeTagBlock("Silent Night", "The Testers", "Gold", "1999", "one second", 17)
                    : untouchedBlock);
    }
}

TEST_F(MassRetagTest, RowDeletedMeanwhileIsReportedAndSkipped)
{
    QStringList ids = addTaggedSongs(2);
    uq.setSql(Statements::deleteById(ids[0]));
    uq.execSQL();

    const MassRetag::Result result = run(ids, Values{.year = QStringLiteral("2020")});
    EXPECT_FALSE(result.stopped());
    EXPECT_EQ(result.changed, 1);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].tag, TagOutcome::LeftAlone);
    EXPECT_EQ(readFileBytes(paths[0]).right(128), untouchedBlock);
    EXPECT_EQ(row(ids[1]).year, "2020");
}

// Refused before the first song: nothing in the table or the files changes.
struct RefusedCase
{
    const char* name;
    Values values;
    const char* error; // a part of the error text
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedCase refusedCases[] = {
    {"no field chosen", Values{}, "You must have at least one parameter selected to change!"},
    {"double quote in the year",
     Values{.artist = QStringLiteral("A"), .year = QStringLiteral("1\"9")}, "double quote"},
};

class MassRetagRefuses : public MassRetagTest, public ::testing::WithParamInterface<RefusedCase>
{};

TEST_P(MassRetagRefuses, NothingIsWritten)
{
    const QStringList ids = addTaggedSongs(2);
    try {
        run(ids, GetParam().values);
        ADD_FAILURE() << "no error";
    } catch (const TamboroError& e) {
        EXPECT_NE(e.message().indexOf(QString::fromUtf8(GetParam().error)), -1)
            << e.message().toStdString();
    }
    EXPECT_TRUE(reports.isEmpty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(row(ids[i]).artist, "The Testers");
        EXPECT_EQ(readFileBytes(paths[i]).right(128), untouchedBlock);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MassRetagRefuses, ::testing::ValuesIn(refusedCases), RowName());

// ---- Files of today: the ID3v2 tag gets the chosen fields too ----

struct VersionCase
{
    const char* name;
    int version;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

const VersionCase versionCases[] = {{"ID3v2.3", 3}, {"ID3v2.4", 4}};

class MassRetagId3v2 : public MassRetagTest, public ::testing::WithParamInterface<VersionCase>
{};

TEST_P(MassRetagId3v2, ChosenFieldsGoIntoBothTagsAndTheAudioStays)
{
    const QStringList ids = addTaggedSongs(2);
    Id3v2Files::Tag tag;
    tag.title = QStringLiteral("Silent Night, the long title of the second tag");
    tag.artist = QStringLiteral("The Testers");
    tag.album = QStringLiteral("Fixtures");
    tag.comment = QStringLiteral("one second");
    tag.genre = QStringLiteral("Rock");
    tag.year = 1999;
    tag.composer = QStringLiteral("Gruber");
    Id3v2Files::addTag(paths[1], GetParam().version, tag);
    const QByteArray audio = Id3v2Files::audioOf(readFileBytes(paths[1]));

    const MassRetag::Result result =
        run(ids, Values{.artist = QStringLiteral("Abba"), .genre = QStringLiteral("Jazz")});
    ASSERT_FALSE(result.stopped()) << result.error.toStdString();

    const std::optional<Id3v2Files::ReadTag> read = Id3v2Files::readTag(paths[1]);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->version, GetParam().version);
    EXPECT_EQ(read->tag.artist, "Abba");
    EXPECT_EQ(read->tag.genre, "Jazz");
    EXPECT_EQ(read->tag.title, tag.title) << "a field not chosen keeps its longer text";
    EXPECT_EQ(read->tag.album, "Fixtures");
    EXPECT_EQ(read->tag.year, 1999u);
    EXPECT_EQ(read->tag.composer, "Gruber");
    EXPECT_EQ(Id3v2Files::audioOf(readFileBytes(paths[1])), audio);
    EXPECT_EQ(readFileBytes(paths[1]).right(128),
              makeTagBlock("Silent Night", "Abba", "Fixtures", "1999", "one second", 8));
    // No second tag is made for a file that had one only.
    EXPECT_FALSE(Id3v2Files::readTag(paths[0]).has_value());
}

INSTANTIATE_TEST_SUITE_P(Versions, MassRetagId3v2, ::testing::ValuesIn(versionCases), RowName());

// ---- Taking a run back ----

// Songs of every kind the run meets, over several batches: each file and row is put back byte
// for byte, the ID3v2 tag too (grown by the run, so rewritten at another size).
TEST_F(MassRetagTest, UndoPutsBackEveryRowAndEveryByteOfEveryFile)
{
    QStringList ids = addTaggedSongs(4);
    Id3v2Files::Tag tag;
    tag.title = QStringLiteral("Silent Night");
    tag.artist = QStringLiteral("The Testers");
    Id3v2Files::addTag(paths[1], 3, tag);
    ids << addSong(files.copy(QStringLiteral("untagged.mp3"), QStringLiteral("plain.mp3")));
    paths << files.path(QStringLiteral("plain.mp3"));
    QList<QByteArray> before;
    QList<Song> rowsBefore;
    for (int i = 0; i < ids.size(); ++i) {
        before << readFileBytes(paths[i]);
        rowsBefore << row(ids[i]);
    }
    EXPECT_EQ(JournaledRetag::state(home.path()).pending, JournaledRetag::Pending::Nothing);

    const MassRetag::Result result =
        run(ids,
            Values{.artist = QStringLiteral("A new artist with a name longer than thirty"),
                   .album = QStringLiteral("Gold")},
            2);
    ASSERT_FALSE(result.stopped()) << result.error.toStdString();
    EXPECT_EQ(result.changed, 5);
    EXPECT_NE(readFileBytes(paths[1]), before[1]);
    EXPECT_EQ(JournaledRetag::state(home.path()).pending, JournaledRetag::Pending::Undo);

    const JournaledRetag::UndoResult undone = undo();
    EXPECT_FALSE(undone.rolledBack);
    EXPECT_EQ(undone.restored, 5);
    EXPECT_EQ(undone.skipped, 0);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readFileBytes(paths[i]), before[i]);
        EXPECT_EQ(row(ids[i]), rowsBefore[i]);
    }
    EXPECT_EQ(JournaledRetag::state(home.path()).pending, JournaledRetag::Pending::Nothing);
    EXPECT_THROW(undo(), TamboroError) << "one level: nothing is left to undo";
}

// A batch keeps its files open from their reading to their writing only as far as the process
// may open files: under a low limit (a desktop session's is often 1,024) every file's old tag is
// still read and kept, so that the run can be undone whole.
TEST_F(MassRetagTest, ARunOverMoreFilesThanTheProcessMayOpenGoesThrough)
{
    const QStringList ids = addTaggedSongs(200);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    low.rlim_cur = 128;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto restore = qScopeGuard([&before] { ::setrlimit(RLIMIT_NOFILE, &before); });

    const MassRetag::Result result = run(ids, Values{.year = QStringLiteral("2021")});
    EXPECT_FALSE(result.stopped()) << result.error.toStdString();
    EXPECT_EQ(result.tagsWritten, 200);
    EXPECT_EQ(readFileBytes(paths.last()).right(128).mid(93, 4), "2021");
    // Every file's old tag was kept: the undo puts back each one.
    EXPECT_EQ(undo().restored, 200);
    for (const QString& path : std::as_const(paths))
        ASSERT_EQ(readFileBytes(path).right(128), untouchedBlock) << path.toStdString();
}

// A kill in the middle of writing the journal leaves a record cut short: it is not part of the
// journal, and what comes after the last whole record replaces it.
TEST_F(MassRetagTest, ARecordCutShortIsLeftOutAndTheRunGoesOnFromTheLastWholeOne)
{
    const QStringList ids = addTaggedSongs(3);
    QList<QByteArray> before;
    for (const QString& path : std::as_const(paths))
        before << readFileBytes(path);
    ASSERT_FALSE(run(ids, Values{.year = QStringLiteral("2020")}, 1).stopped());
    // The end of the last batch's record of what it left, and the run's end, are lost.
    const QString journal = RetagJournal::fileName(home.path());
    const QByteArray whole = readFileBytes(journal);
    writeTestFile(journal, whole.first(whole.size() - 20));
    EXPECT_EQ(JournaledRetag::state(home.path()).pending, JournaledRetag::Pending::Unfinished);

    const JournaledRetag::Result completed =
        JournaledRetag::complete(db, home.path(), &MassRetag::changeOf);
    EXPECT_EQ(completed.total, 1) << "only the last song was not done";
    EXPECT_EQ(completed.changed, 1);
    EXPECT_EQ(JournaledRetag::state(home.path()).pending, JournaledRetag::Pending::Undo);

    // Bytes of no record at all after the end change nothing either.
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray("\x05\x00\x00\x00garbage", 11));
    file.close();
    EXPECT_EQ(JournaledRetag::state(home.path()).pending, JournaledRetag::Pending::Undo);

    EXPECT_EQ(undo().restored, 3);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readFileBytes(paths[i]), before[i]);
        EXPECT_EQ(row(ids[i]).year, "1999");
    }
}

// A file changed by someone else since the run keeps that change: its song is skipped, row
// and file, and named; the others go back.
TEST_F(MassRetagTest, UndoSkipsAndReportsASongWhoseFileChangedSince)
{
    const QStringList ids = addTaggedSongs(3);
    ASSERT_FALSE(run(ids, Values{.year = QStringLiteral("2020")}).stopped());
    const QByteArray theirs =
        makeTagBlock("Silent Night", "Someone Else", "Fixtures", "2020", "one second", 17);
    QByteArray changed = readFileBytes(paths[1]);
    changed.replace(changed.size() - 128, 128, theirs);
    writeTestFile(paths[1], changed);

    const JournaledRetag::UndoResult undone = undo();
    EXPECT_EQ(undone.restored, 2);
    EXPECT_EQ(undone.skipped, 1);
    ASSERT_EQ(undoReports.size(), 3);
    EXPECT_FALSE(undoReports[1].restored);
    EXPECT_EQ(undoReports[1].filename, paths[1]);
    EXPECT_EQ(undoReports[1].reason, JournaledRetag::changedSinceText());
    EXPECT_EQ(readFileBytes(paths[1]).right(128), theirs);
    EXPECT_EQ(row(ids[1]).year, "2020");
    for (int i : {0, 2}) {
        EXPECT_EQ(readFileBytes(paths[i]).right(128), untouchedBlock) << i;
        EXPECT_EQ(row(ids[i]).year, "1999") << i;
    }
}

// ---- A file with only an ID3v2 tag gets that tag written ----

struct Version2OnlyCase
{
    const char* name;
    // Changes the song `id` of `path` to the artist "Abba".
    std::function<TagOutcome(MassRetagTest& test, const QString& id, const QString& path)> change;
};

void PrintTo(const Version2OnlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class Version2Only : public MassRetagTest, public ::testing::WithParamInterface<Version2OnlyCase>
{
public:
    TagOutcome retag(const QString& id)
    {
        run({id}, Values{.artist = QStringLiteral("Abba")});
        return reports.value(0).tag;
    }
    TagSave::Result save(const QString& id, const QString& path)
    {
        TagSave::Fields fields{.id = id,
                               .artist = QStringLiteral("Abba"),
                               .title = QStringLiteral("Silent Night"),
                               .filename = path,
                               .album = QStringLiteral("Fixtures"),
                               .comment = QString(),
                               .year = QStringLiteral("1999"),
                               .genre = QStringLiteral("Rock")};
        return TagSave::save(uq, home.path(), fields);
    }
};

const Version2OnlyCase version2OnlyCases[] = {
    {"tag editor save",
     [](MassRetagTest& t, const QString& id, const QString& path) {
         return static_cast<Version2Only&>(t).save(id, path).tag;
     }},
    {"mass re-tag", [](MassRetagTest& t, const QString& id,
                       const QString&) { return static_cast<Version2Only&>(t).retag(id); }},
};

TEST_P(Version2Only, TheID3v2TagIsRewrittenAndNoID3v1TagIsMade)
{
    const QString path = files.copy(QStringLiteral("untagged.mp3"), QStringLiteral("v2.mp3"));
    Id3v2Files::Tag tag;
    tag.title = QStringLiteral("Silent Night");
    tag.artist = QStringLiteral("The Testers");
    tag.album = QStringLiteral("Fixtures");
    tag.composer = QStringLiteral("Gruber");
    Id3v2Files::addTag(path, 4, tag);
    const QByteArray before = readFileBytes(path);
    const QString id = addSong(path);

    EXPECT_EQ(GetParam().change(*this, id, path), TagOutcome::Written);

    const std::optional<Id3v2Files::ReadTag> read = Id3v2Files::readTag(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->tag.artist, "Abba");
    EXPECT_EQ(read->tag.title, "Silent Night");
    EXPECT_EQ(read->tag.composer, "Gruber");
    EXPECT_EQ(Id3v2Files::audioOf(readFileBytes(path)), Id3v2Files::audioOf(before));
    EXPECT_EQ(readFileBytes(path).right(128), before.right(128)) << "no ID3v1 tag is made";
    EXPECT_EQ(row(id).artist, "Abba");

    // And back.
    EXPECT_EQ(undo().restored, 1);
    EXPECT_EQ(readFileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Version2Only, ::testing::ValuesIn(version2OnlyCases), RowName());

} // namespace
