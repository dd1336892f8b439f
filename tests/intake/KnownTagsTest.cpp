// A batch of a re-tag reads each file's tags once and writes the new ones through the same open
// file: on every kind of file it takes, the bytes must be those the tag reader's own save
// writes, and what it says it left must be what the file holds.
#include "Id3v2Files.h"
#include "TagTestFiles.h"

#include "intake/TagSave.h"
#include "intake/TagSnapshot.h"
#include "platform/PosixFile.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>

namespace {

using TagSave::TagValues;

struct KnownCase
{
    const char* name;
    const char* fixture; // of tests/data/id3v1
    int version2 = 0;    // the major version of an ID3v2 tag given to it; 0: none
    QString longTitle{}; // the ID3v2 tag's title, when it has one
    TagValues values{};
};

void PrintTo(const KnownCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString longTitle = QStringLiteral("Silent Night, a title longer than an ID3v1 field");

const KnownCase knownCases[] = {
    {"ID3v1 tag after audio",
     "tagged.mp3",
     0,
     {},
     TagValues{.album = QStringLiteral("Gold"), .year = QStringLiteral("2024")}},
    // A tag whose text shrinks may end with more padding than TagLib keeps: it then writes a
    // smaller tag, which is the reader's to do; the same length keeps the size.
    {"ID3v1 and ID3v2.3, the long title kept", "tagged.mp3", 3, longTitle,
     TagValues{.artist = QStringLiteral("The Singers"), .genreID = 8}},
    {"ID3v1 and ID3v2.4, an artist longer than the ID3v1 field", "tagged.mp3", 4, longTitle,
     TagValues{.artist = QStringLiteral("An artist with a name longer than thirty")}},
    {"ID3v2.3 alone, whole texts", "untagged.mp3", 3, longTitle,
     TagValues{.artist = QStringLiteral("Abba"), .comment = QStringLiteral("live")}},
    {"ID3v2.4 alone, a year", "untagged.mp3", 4, longTitle,
     TagValues{.year = QStringLiteral("1977")}},
    {"ID3v2.4 alone, nothing to change", "untagged.mp3", 4, longTitle,
     TagValues{.title = longTitle}},
};

class KnownTags : public ::testing::TestWithParam<KnownCase>
{
protected:
    QString make(const QString& name)
    {
        const QString path = files.copy(QString::fromLatin1(GetParam().fixture), name);
        if (GetParam().version2) {
            Id3v2Files::Tag tag;
            tag.title = GetParam().longTitle;
            tag.artist = QStringLiteral("The Testers");
            tag.album = QStringLiteral("Fixtures");
            tag.genre = QStringLiteral("Rock");
            tag.year = 1999;
            tag.composer = QStringLiteral("Gruber");
            Id3v2Files::addTag(path, GetParam().version2, tag);
        }
        return path;
    }

    TagTestFiles files;
};

TEST_P(KnownTags, WritesWhatTheReaderWritesAndSaysWhatItLeft)
{
    const QString quick = make(QStringLiteral("quick.mp3"));
    const QString slow = make(QStringLiteral("slow.mp3"));
    ASSERT_EQ(readFileBytes(quick), readFileBytes(slow));

    PosixFile file = PosixFile::open(quick, O_RDWR);
    ASSERT_TRUE(file.isOpen()) << file.error().toStdString();
    bool audioFirst = false;
    const TagSnapshot::Snapshot before = TagSnapshot::take(file, quick, &audioFirst);
    const std::optional<TagSave::Result> known =
        TagSave::writeKnownTags(file, quick, before, audioFirst, GetParam().values);
    ASSERT_TRUE(known.has_value()) << "the quick way takes this file";
    const TagSave::Result reader = TagSave::writeTag(slow, GetParam().values);

    EXPECT_EQ(readFileBytes(quick), readFileBytes(slow));
    EXPECT_EQ(known->tag, reader.tag);
    EXPECT_EQ(known->version1Saved, reader.version1Saved);
    EXPECT_EQ(known->onlyBlockSaved, reader.onlyBlockSaved);
    ASSERT_TRUE(known->after.has_value());
    EXPECT_EQ(*known->after, TagSnapshot::take(quick));
}

INSTANTIATE_TEST_SUITE_P(Files, KnownTags, ::testing::ValuesIn(knownCases), RowName());

// Files the quick way leaves to the reader, untouched.
struct DeclinedCase
{
    const char* name;
    std::function<QString(TagTestFiles& files)> make;
    TagValues values;
};

void PrintTo(const DeclinedCase& c, std::ostream* os)
{
    *os << c.name;
}

const DeclinedCase declinedCases[] = {
    {"no tag at all",
     [](TagTestFiles& f) { return f.copy(QStringLiteral("untagged.mp3"), QStringLiteral("a")); },
     TagValues{.album = QStringLiteral("Gold")}},
    {"ID3v1 tag after bytes that are neither audio nor a tag",
     [](TagTestFiles& f) {
         return f.write(QStringLiteral("b"),
                        QByteArray(600, 'x') +
                            fixtureBytes(QStringLiteral("tagged.mp3")).right(128));
     },
     TagValues{.album = QStringLiteral("Gold")}},
    {"ID3v2 tag that outgrows its place",
     [](TagTestFiles& f) {
         const QString path = f.copy(QStringLiteral("untagged.mp3"), QStringLiteral("c"));
         Id3v2Files::Tag tag;
         tag.title = QStringLiteral("Silent Night");
         Id3v2Files::addTag(path, 3, tag);
         return path;
     },
     TagValues{.comment = QString(3000, QLatin1Char('c'))}},
};

class KnownTagsDeclined : public ::testing::TestWithParam<DeclinedCase>
{};

TEST_P(KnownTagsDeclined, NothingIsWritten)
{
    TagTestFiles files;
    const QString path = GetParam().make(files);
    const QByteArray before = readFileBytes(path);
    PosixFile file = PosixFile::open(path, O_RDWR);
    bool audioFirst = false;
    const TagSnapshot::Snapshot snapshot = TagSnapshot::take(file, path, &audioFirst);
    EXPECT_FALSE(
        TagSave::writeKnownTags(file, path, snapshot, audioFirst, GetParam().values).has_value());
    EXPECT_EQ(readFileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Files, KnownTagsDeclined, ::testing::ValuesIn(declinedCases), RowName());

} // namespace
