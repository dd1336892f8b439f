#pragma once

#include "intake/TagSnapshot.h"

#include <QString>

#include <functional>
#include <optional>

class PosixFile;
class QJsonObject;
class SongDatabase;
class UQuery;
namespace JournaledRetag {
struct Change;
}

// "Save changes" of the tag editor: the song's row of the song table first, then the ID3v1 tag
// of its file through TMP3Info, then the artist cache of the parameter dialog is dropped. The
// window collects the texts and refreshes the lists; the command-line `edit` does the same
// with texts of its own.
namespace TagSave {

// What the editor holds when the user saves: its texts as they stand, not encoded.
struct Fields
{
    QString id; // the row's ID; "n/a" while nothing was loaded
    QString artist{}, title{}, filename{}, album{}, comment{}, year{};
    QString genre{}; // the chosen genre name; empty when none is chosen

    bool operator==(const Fields&) const = default;
};

// What became of the file's tag. The song table was changed in every case.
enum class TagOutcome {
    Written,
    // The file has no tag (ID3v1 or ID3v2) or does not exist: tags are only ever rewritten in
    // place, never made.
    LeftAlone,
    // Opening, reading or writing the file failed: its bytes are as they were.
    Failed,
};

struct Result
{
    TagOutcome tag = TagOutcome::Written;
    QString reason{}; // LeftAlone: why it was left; Failed: the input/output error
    bool version1Saved = false;
    // The ID3v1 block written, when it was the only change to the file (TMP3Info).
    QByteArray onlyBlockSaved{};
    // The file's tags as the save left them, where known without reading them again.
    std::optional<TagSnapshot::Snapshot> after{};
};

// The values a save puts into a file's tag, as typed (not encoded); a field left empty keeps
// what the file holds.
struct TagValues
{
    std::optional<QString> title{}, artist{}, album{}, comment{}, year{};
    std::optional<quint8> genreID{};
};

// Writes the tag of `filename` in place: the ID3v1 tag through TMP3Info (and the ID3v2 tag the
// file has too); a file with only an ID3v2 tag gets that one, with the whole texts. LeftAlone
// when the file has no tag or is gone, Failed with the input/output error.
// `version1Saved` of the result tells whether the ID3v1 tag went in: it may have although the
// ID3v2 tag then failed.
Result writeTag(const QString& filename, const TagValues& values);

// writeTag() for a file whose tags were just read as `before` from `file`, open for reading and
// writing (`audioFirst` as TagSnapshot::take told it): the same bytes go into the file through
// that descriptor, which is closed, when its new ID3v2 tag keeps the old one's size. The result
// then holds what the file was left with. Nothing, and nothing written, when it cannot be done
// so; writeTag() then does it the long way.
std::optional<Result> writeKnownTags(PosixFile& file, const QString& filename,
                                     const TagSnapshot::Snapshot& before, bool audioFirst,
                                     const TagValues& values);

// The text of a LeftAlone tag of a file that has none to change.
QString noTagText();

// The genre number the tag gets for a genre name: its last equal entry in GenreLists::intake(),
// 0 when none is equal (the pick list's "Folk/Rock" and "Fast-Fusion").
quint8 tagGenreID(const QString& genre);

// The update statement of the row: artist, title, genre, file name, album and comment encoded,
// year and ID as they stand. Throws EDatabaseError when the ID is no number or the year holds a
// double quote.
QString statement(const Fields& fields);

// Saves the fields, through the journal (JournaledRetag), so that the save can be undone.
// Before anything is written it throws TamboroError when no genre is chosen or the journal
// holds a run that was killed, and EDatabaseError when the statement cannot be built or the
// engine refuses it. Once the row is updated, a failure of the tag is reported in the result,
// not thrown, and "Artists.dat" of `home` is deleted whatever became of the tag: the table
// changed either way. The row is changed on the connection of `update`.
Result save(UQuery& update, const QString& home, const Fields& fields);

// The journal's change of a save of `fields`, and the fields back from what it keeps.
JournaledRetag::Change change(const Fields& fields);
Fields fieldsOf(const QJsonObject& wanted);

// The text the user is shown when the tag could not be written; empty otherwise.
QString failureText(const Fields& fields, const Result& result);

// What a save did, in a few words for the editor's status line.
QString statusText(const Result& result);

// The row `id` as the editor shows it: texts decoded, genre and year as stored. Nothing when
// the table has no such row; EDatabaseError when `id` is no number.
std::optional<Fields> load(SongDatabase& database, const QString& id);

} // namespace TagSave
