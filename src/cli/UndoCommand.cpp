#include "cli/Commands.h"

#include "db/SongDatabase.h"
#include "intake/JournaledRetag.h"
#include "intake/MassRetag.h"
#include "platform/Errors.h"

namespace {

int complete(CliContext& context, SongDatabase& database, bool json)
{
    const JournaledRetag::Result result = JournaledRetag::complete(
        database, context.home, &MassRetag::changeOf, {},
        [&](const JournaledRetag::SongReport& song) { printRetagSong(context, song, json); });
    return printRetagFigures(context, QStringLiteral("completed"), result, json);
}

} // namespace

// Takes back the last mass re-tag or tag editor save, or rolls back (or with --complete
// completes) one that was killed before its end.
int runUndoCommand(CliContext& context, const QStringList& args)
{
    const QString completeFlag = QStringLiteral("--complete");
    const CliArgs parsed = parseCliArgs(args, {QStringLiteral("--json"), completeFlag}, {});
    if (!parsed.positional.isEmpty())
        throw CliUsageError(QStringLiteral("undo takes no arguments"));
    const bool json = parsed.has(QStringLiteral("--json"));

    const JournaledRetag::State state = JournaledRetag::state(context.home);
    if (state.pending == JournaledRetag::Pending::Nothing)
        throw TamboroError(JournaledRetag::nothingToUndoText());
    SongDatabase database(context.home);
    if (parsed.has(completeFlag)) {
        if (state.pending != JournaledRetag::Pending::Unfinished)
            throw TamboroError(QStringLiteral("The last re-tag ran to its end; there is nothing "
                                              "to complete."));
        return complete(context, database, json);
    }

    QStringList skipped;
    const JournaledRetag::UndoResult result = JournaledRetag::undo(
        database, context.home, {}, [&](const JournaledRetag::UndoReport& song) {
            CliRecord()
                .add(QStringLiteral("id"), song.id)
                .add(QStringLiteral("file"), song.filename)
                .add(QStringLiteral("undone"),
                     song.restored ? QStringLiteral("yes") : QStringLiteral("skipped"))
                .add(QStringLiteral("reason"), song.reason)
                .print(context.out, json);
            if (!song.restored)
                skipped
                    << QStringLiteral("%1 (ID %2): %3").arg(song.filename, song.id, song.reason);
        });
    CliRecord()
        .add(QStringLiteral("rolled back"), result.rolledBack)
        .add(QStringLiteral("restored"), result.restored)
        .add(QStringLiteral("skipped"), result.skipped)
        .print(context.out, json);
    if (skipped.isEmpty())
        return 0;
    context.err << "Skipped, left as they are:\n  " << skipped.join(QStringLiteral("\n  ")) << '\n';
    context.err.flush();
    return 1;
}
