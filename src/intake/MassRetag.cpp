#include "intake/MassRetag.h"

#include "db/Statements.h"
#include "db/TextCodec.h"
#include "platform/Errors.h"

#include <QJsonValue>

#include <array>
#include <optional>

namespace MassRetag {

namespace {

const char* const fieldNames[] = {"artist", "genre", "album", "comment", "year"};

// The fields of `values` in the order of fieldNames.
std::array<std::optional<QString>*, 5> fieldsOf(Values& values)
{
    return {&values.artist, &values.genre, &values.album, &values.comment, &values.year};
}

QJsonObject wantedOf(Values values)
{
    QJsonObject wanted;
    const auto fields = fieldsOf(values);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (*fields[i])
            wanted.insert(QLatin1String(fieldNames[i]), **fields[i]);
    }
    return wanted;
}

Values valuesOf(const QJsonObject& wanted)
{
    Values values;
    const auto fields = fieldsOf(values);
    for (size_t i = 0; i < fields.size(); ++i) {
        const QJsonValue value = wanted.value(QLatin1String(fieldNames[i]));
        if (value.isString())
            *fields[i] = value.toString();
    }
    return values;
}

} // namespace

QString nothingChosenText()
{
    return QStringLiteral("You must have at least one parameter selected to change!");
}

namespace {

QStringList assignmentsOf(const Values& values)
{
    QStringList assignments;
    const auto assign = [&](const char* column, const std::optional<QString>& value, bool encode) {
        if (value)
            assignments << Statements::retagAssignment(
                QLatin1String(column), encode ? TextCodec::reFilter(*value) : *value);
    };
    assign("artist", values.artist, true);
    assign("genre", values.genre, true);
    assign("album", values.album, true);
    assign("comment", values.comment, true);
    assign("syear", values.year, false);
    return assignments;
}

} // namespace

QString statement(const QString& id, const Values& values)
{
    return Statements::updateRetag(id, assignmentsOf(values));
}

JournaledRetag::Change change(const Values& values)
{
    JournaledRetag::Change change;
    change.kind = QStringLiteral("retag");
    change.wanted = wantedOf(values);
    change.statement = [values](const QString& id) { return statement(id, values); };
    change.batchStatement = [assignments = assignmentsOf(values)](const QStringList& ids) {
        return Statements::updateRetagIds(ids, assignments);
    };
    // The chosen fields go into the tag; the others keep what the file holds.
    change.tag.artist = values.artist;
    change.tag.album = values.album;
    change.tag.comment = values.comment;
    change.tag.year = values.year;
    if (values.genre)
        change.tag.genreID = TagSave::tagGenreID(*values.genre);
    return change;
}

Result run(SongDatabase& database, const QString& home, const QStringList& ids,
           const Values& values, const Progress& progress, const SongSink& sink, int batchSize)
{
    if (!values.anyChosen())
        throw TamboroError(nothingChosenText());
    if (ids.isEmpty())
        return {};
    // A value the engine cannot take fails here, before the first song, not half-way through.
    statement(ids.first(), values);
    Result result =
        JournaledRetag::run(database, home, ids, change(values), progress, sink, batchSize);
    return result;
}

JournaledRetag::Change changeOf(const RetagJournal::Run& run)
{
    if (run.kind == QLatin1String("edit"))
        return TagSave::change(TagSave::fieldsOf(run.wanted));
    return change(valuesOf(run.wanted));
}

} // namespace MassRetag
