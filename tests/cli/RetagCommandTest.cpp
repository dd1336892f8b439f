#include "db/RQuery.h"
#include "db/Song.h"
#include "db/SongDatabase.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "db/UQuery.h"
#include "intake/TagTestFiles.h"
#include "intake/TaggedFixture.h"
#include "testsupport/CaseNames.h"
#include "testsupport/CliOutput.h"
#include "testsupport/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The fixture "tagged.mp3" holds title "Silent Night", artist "The Testers", album "Fixtures",
// year "1999", comment "one second", genre 17 (Rock).
const QByteArray taggedFixture = fixtureBytes(QStringLiteral("tagged.mp3"));

// `retag` on a home whose songs are files of a temporary folder, stored as intake stores the
// fixture; the songs are numbered from 1 in the order they are added.
class RetagCommandTest : public ::testing::Test
{
protected:
    RetagCommandTest() { SongDatabase::createSongTable(home.file(QStringLiteral("tamboro.db"))); }

    // Adds songs for the files `paths` in one transaction: the kill test adds a thousand.
    void addSongs(const QStringList& filePaths, const QString& artist = "The Testers")
    {
        SongDatabase db(home.path());
        Transaction transaction(db);
        UQuery uq(db);
        for (const QString& file : filePaths) {
            Song song = taggedFixtureSong(file);
            song.artist = artist;
            uq.setSql(Statements::insertSong(song.storedForm()));
            uq.execSQL();
            paths << file;
        }
        transaction.commit();
    }

    // Tagged copies of the fixture with their songs.
    void addTaggedSongs(int count, const QString& artist = "The Testers")
    {
        QStringList added;
        for (int i = 0; i < count; ++i)
            added << files.copy(QStringLiteral("tagged.mp3"),
                                QStringLiteral("song%1.mp3").arg(paths.size() + i + 1));
        addSongs(added, artist);
    }

    // Every row, by ID.
    QList<Song> rows()
    {
        SongDatabase db(home.path());
        RQuery rq(db);
        rq.setSql(Statements::selectAllById());
        rq.open();
        QList<Song> songs;
        for (rq.first(); !rq.eof(); rq.next())
            songs << songFromRecord(rq);
        rq.close();
        return songs;
    }

    CliRun run(const QStringList& args) { return runCli(home.path(), QStringList{"retag"} + args); }

    TempHome home;
    TagTestFiles files;
    QStringList paths; // of songs 1, 2, ...
};

// ---- The songs chosen, by IDs or by a select statement ----

struct SelectionCase
{
    const char* name;
    QStringList args; // choosing songs 3 and 1 of the three, in this order
};

void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class RetagCommandSelects : public RetagCommandTest,
                            public ::testing::WithParamInterface<SelectionCase>
{};

// Song 1 has a file without a tag, song 2 is by another artist and not chosen, song 3 is tagged.
// The chosen songs change in the statement's order, in the table in stored form and in the tag
// as typed; fields not given keep their values in both; the audio stays.
TEST_P(RetagCommandSelects, ChangesTheGivenFieldsOfTheChosenSongs)
{
    const QByteArray untagged = bytes(testDataPath(QStringLiteral("id3v1/untagged.mp3")));
    addSongs({files.write(QStringLiteral("untagged.mp3"), untagged)});
    addTaggedSongs(1, QStringLiteral("Someone Else"));
    addTaggedSongs(1);
    const QList<Song> before = rows();
    writeTestFile(home.file(QStringLiteral("Artists.dat")), "The Testers\r\n");

    const CliRun result =
        run(GetParam().args + QStringList{"--json", "--artist", "Guns N' Roses", "--album",
                                          "\"Live\"", "--genre", "Jazz", "--year", "2020"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QJsonObject> out = records(result.out);
    ASSERT_EQ(out.size(), 3) << result.out.toStdString();
    EXPECT_EQ(out[0]["id"].toString(), "3");
    EXPECT_EQ(out[0]["file"].toString(), paths[2]);
    EXPECT_EQ(out[0]["tag"].toString(), "written");
    EXPECT_EQ(out[0]["reason"].toString(), "");
    EXPECT_EQ(out[1]["id"].toString(), "1");
    EXPECT_EQ(out[1]["file"].toString(), paths[0]);
    EXPECT_EQ(out[1]["tag"].toString(), "left alone");
    EXPECT_FALSE(out[1]["reason"].toString().isEmpty());
    EXPECT_EQ(out[2]["songs"].toInt(), 2);
    EXPECT_EQ(out[2]["changed"].toInt(), 2);
    EXPECT_EQ(out[2]["tags written"].toInt(), 1);
    EXPECT_EQ(out[2]["tags left alone"].toInt(), 1);

    const QList<Song> after = rows();
    ASSERT_EQ(after.size(), 3);
    for (const int chosen : {0, 2}) {
        Song expected = before[chosen];
        expected.artist = QStringLiteral("Guns N|1 Roses");
        expected.album = QStringLiteral("|2Live|2");
        expected.genre = QStringLiteral("Jazz");
        expected.year = QStringLiteral("2020");
        EXPECT_EQ(after[chosen], expected);
    }
    EXPECT_EQ(after[1], before[1]);

    EXPECT_EQ(bytes(paths[0]), untagged);
    EXPECT_EQ(bytes(paths[1]), taggedFixture);
    const QByteArray retagged = bytes(paths[2]);
    ASSERT_EQ(retagged.size(), taggedFixture.size());
    EXPECT_EQ(retagged.chopped(128), taggedFixture.chopped(128)) << "audio";
    EXPECT_EQ(retagged.right(128),
              makeTagBlock("Silent Night", "Guns N' Roses", "\"Live\"", "2020", "one second", 8));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Artists.dat"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetagCommandSelects,
    ::testing::Values(SelectionCase{"IDs", {"--ids", "3, 1"}},
                      SelectionCase{"select statement",
                                    {"--query", "select * from tamboro where artist=\"The "
                                                "Testers\" order by ID desc"}}),
    RowName());

// ---- Refused before the first song ----

struct RefusedCase
{
    const char* name;
    QStringList args;
    int exitCode;
    const char* error; // a part of the error text
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RetagCommandRefused : public RetagCommandTest,
                            public ::testing::WithParamInterface<RefusedCase>
{};

TEST_P(RetagCommandRefused, WritesNothing)
{
    const RefusedCase& c = GetParam();
    addTaggedSongs(2);
    const QList<Song> before = rows();

    const CliRun result = run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_TRUE(result.err.contains(c.error)) << result.err.toStdString();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(rows(), before);
    for (const QString& path : paths)
        EXPECT_EQ(bytes(path), taggedFixture);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetagCommandRefused,
    ::testing::Values(
        RefusedCase{"no field given", {"--ids", "1,2"}, 2, "at least one parameter"},
        RefusedCase{"IDs and a query",
                    {"--ids", "1", "--query", "select * from tamboro", "--album", "X"},
                    2,
                    "retag takes --ids"},
        RefusedCase{"neither IDs nor a query", {"--album", "X"}, 2, "retag takes --ids"},
        RefusedCase{"song ID as a plain argument", {"1", "--album", "X"}, 2, "retag takes --ids"},
        RefusedCase{"genre the re-tagger does not offer",
                    {"--ids", "1,2", "--genre", "Folk-Rock"},
                    2,
                    "Folk-Rock is not one of the re-tagger's genres"},
        RefusedCase{"title, which the re-tagger does not set",
                    {"--ids", "1,2", "--title", "X"},
                    2,
                    "--title"},
        RefusedCase{"query that deletes",
                    {"--query", "delete from tamboro", "--album", "X"},
                    2,
                    "--query must be a select statement"},
        RefusedCase{
            "ID that is no number", {"--ids", "1,two", "--album", "X"}, 2, "two is no song ID"},
        RefusedCase{
            "year with a double quote", {"--ids", "1,2", "--year", "19\"9"}, 1, "double quote"}),
    RowName());

// ---- A tag that cannot be written ----

// The run stops at the read-only file: the songs before it are changed in table and tag, it and
// the songs after it in neither, and the figures say so before the error.
TEST_F(RetagCommandTest, ReadOnlyFileStopsTheRunWithEverySongWholeOnEitherSide)
{
    addTaggedSongs(4);
    ReadOnlyFile readOnly(paths[2]);
    if (readOnly.stillWritable())
        GTEST_SKIP() << "the file system lets this user write a read-only file";

    const CliRun result = run({"--json", "--ids", "1,2,3,4", "--album", "Gold"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("stopped at")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(paths[2].toUtf8())) << result.err.toStdString();
    const QList<QJsonObject> out = records(result.out);
    ASSERT_EQ(out.size(), 4) << result.out.toStdString();
    EXPECT_EQ(out[1]["tag"].toString(), "written");
    EXPECT_EQ(out[2]["id"].toString(), "3");
    EXPECT_EQ(out[2]["tag"].toString(), "failed");
    EXPECT_FALSE(out[2]["reason"].toString().isEmpty());
    EXPECT_EQ(out[3]["songs"].toInt(), 4);
    EXPECT_EQ(out[3]["changed"].toInt(), 2);
    EXPECT_EQ(out[3]["tags written"].toInt(), 2);

    const QList<Song> after = rows();
    ASSERT_EQ(after.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const bool changed = i < 2;
        EXPECT_EQ(after[i].album, changed ? "Gold" : "Fixtures");
        EXPECT_EQ(bytes(paths[i]).right(128), changed
                                                  ? makeTagBlock("Silent Night", "The Testers",
                                                                 "Gold", "1999", "one second", 17)
                                                  : taggedFixture.right(128));
    }
}

// ---- Killed half-way, then rolled back or completed ----

struct RecoveryCase
{
    const char* name;
    QStringList undoArgs;
    bool changed; // every song afterwards: changed, or as before the run
};

void PrintTo(const RecoveryCase& c, std::ostream* os)
{
    *os << c.name;
}

class RetagCommandRecovers : public RetagCommandTest,
                             public ::testing::WithParamInterface<RecoveryCase>
{};

// The run is killed with SIGKILL in the middle of its second batch (the first is committed).
// Until the run is rolled back or completed no other re-tag starts; afterwards every song is
// whole again, all as before or all changed, in both its row and its tag.
TEST_P(RetagCommandRecovers, KilledRunIsRolledBackOrCompletedByUndo)
{
    constexpr int songs = 700;
    addTaggedSongs(songs);

    ASSERT_TRUE(killRetagAfter(
        home.path(),
        {"retag", "--query", "select * from tamboro order by ID", "--album", "Changed"}, 600));

    const QByteArray changedSlot = QByteArray("Changed").leftJustified(30, ' ');
    const auto tagChanged = [&](int i) {
        return bytes(paths[i]).right(128).mid(63, 30) == changedSlot;
    };
    EXPECT_EQ(rows()[0].album, "Changed") << "the first batch was committed";
    EXPECT_EQ(rows()[550].album, "Fixtures") << "the second batch was in hand";
    EXPECT_TRUE(tagChanged(550));

    const CliRun refused = run({"--ids", "1,2", "--year", "2001"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("stopped before its end")) << refused.err.toStdString();

    const CliRun undone = runCli(home.path(), QStringList{"undo", "--json"} + GetParam().undoArgs);
    EXPECT_EQ(undone.exitCode, 0) << undone.err.toStdString();
    const QList<Song> after = rows();
    ASSERT_EQ(after.size(), songs);
    QList<int> wrong;
    for (int i = 0; i < songs; ++i) {
        const bool rowChanged = after[i].album == "Changed";
        const bool fileAsBefore = bytes(paths[i]) == taggedFixture;
        if (rowChanged != GetParam().changed || tagChanged(i) != GetParam().changed ||
            fileAsBefore == GetParam().changed)
            wrong << i + 1;
    }
    EXPECT_TRUE(wrong.isEmpty()) << ::testing::PrintToString(wrong);
    // Nothing is left to roll back; a completed run can still be undone.
    const CliRun again = runCli(home.path(), {"undo"});
    EXPECT_EQ(again.exitCode, GetParam().changed ? 0 : 1) << again.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, RetagCommandRecovers,
                         ::testing::Values(RecoveryCase{"rolled back", {}, false},
                                           RecoveryCase{"completed", {"--complete"}, true}),
                         RowName());

// ---- undo after a run ----

TEST_F(RetagCommandTest, UndoPutsTheSongsBackAndSkipsAFileChangedSince)
{
    addTaggedSongs(3);
    const QList<Song> before = rows();
    ASSERT_EQ(run({"--ids", "1,2,3", "--album", "Gold"}).exitCode, 0);
    QByteArray theirs = bytes(paths[2]);
    theirs.append("more audio"); // rewritten by another program since: another size
    writeTestFile(paths[2], theirs);

    const CliRun undone = runCli(home.path(), {"undo", "--json"});
    EXPECT_EQ(undone.exitCode, 1);
    EXPECT_TRUE(undone.err.contains(paths[2].toUtf8())) << undone.err.toStdString();
    const QList<QJsonObject> out = records(undone.out);
    ASSERT_EQ(out.size(), 4) << undone.out.toStdString();
    EXPECT_EQ(out[0]["undone"].toString(), "yes");
    EXPECT_EQ(out[2]["undone"].toString(), "skipped");
    EXPECT_EQ(out[2]["reason"].toString(), "the file was changed since the re-tag");
    EXPECT_EQ(out[3]["restored"].toInt(), 2);
    EXPECT_EQ(out[3]["skipped"].toInt(), 1);
    const QList<Song> after = rows();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2].album, "Gold");
    EXPECT_EQ(bytes(paths[0]), taggedFixture);
    EXPECT_EQ(bytes(paths[2]), theirs);
}

struct UndoRefusedCase
{
    const char* name;
    QStringList args;
    bool afterARun;
    int exitCode;
    const char* error;
};

void PrintTo(const UndoRefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UndoCommandRefused : public RetagCommandTest,
                           public ::testing::WithParamInterface<UndoRefusedCase>
{};

TEST_P(UndoCommandRefused, SaysWhyAndChangesNothing)
{
    addTaggedSongs(2);
    if (GetParam().afterARun) {
        ASSERT_EQ(run({"--ids", "1,2", "--album", "Gold"}).exitCode, 0);
    }
    const QList<Song> before = rows();
    const CliRun result = runCli(home.path(), QStringList{"undo"} + GetParam().args);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_TRUE(result.err.contains(GetParam().error)) << result.err.toStdString();
    EXPECT_EQ(rows(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoCommandRefused,
    ::testing::Values(
        UndoRefusedCase{"nothing to undo", {}, false, 1, "There is no re-tag to undo."},
        UndoRefusedCase{"nothing to complete", {"--complete"}, true, 1, "nothing to complete"},
        UndoRefusedCase{"an argument", {"7"}, true, 2, "undo takes no arguments"}),
    RowName());

} // namespace
