#include "app/ui/UndoRetagCommand.h"

#include "db/SongDatabase.h"
#include "intake/JournaledRetag.h"
#include "intake/MassRetag.h"
#include "ui/BackgroundRunner.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBoundary.h"
#include "ui/Gauge.h"

#include <QAction>

namespace {

// At most this many skipped songs are named; the rest are counted.
constexpr int namedSkips = 20;

QString songsText(int count)
{
    return count == 1 ? QStringLiteral("1 song") : QStringLiteral("%1 songs").arg(count);
}

} // namespace

UndoRetagCommand::UndoRetagCommand(QString home, Dialogs& dialogs, QWidget* mainWindow,
                                   Gauge* gauge, QAction* action)
    : QObject(mainWindow)
    , m_home(std::move(home))
    , m_dialogs(dialogs)
    , m_mainWindow(mainWindow)
    , m_gauge(gauge)
    , m_action(action)
{
    connect(m_action, &QAction::triggered, this,
            [this] { ErrorBoundary::run([this] { undo(); }, m_dialogs); });
    refresh();
}

void UndoRetagCommand::refresh()
{
    m_action->setEnabled(JournaledRetag::state(m_home).pending != JournaledRetag::Pending::Nothing);
}

void UndoRetagCommand::askAtStart()
{
    const JournaledRetag::State state = JournaledRetag::state(m_home);
    if (state.pending != JournaledRetag::Pending::Unfinished)
        return;
    const QString what =
        state.kind == QLatin1String("edit")
            ? QStringLiteral("The last save of the tag editor")
            : QStringLiteral("The last mass re-tag of %1").arg(songsText(state.total));
    const std::optional<int> choice = m_dialogs.choose(
        QStringLiteral("Tamboro 3"),
        what + QStringLiteral(" was stopped before its end. Roll it back, so that every song is "
                              "as it was before, or complete it?"),
        {QStringLiteral("Roll back"), QStringLiteral("Complete")});
    if (choice == 0)
        undo();
    else if (choice == 1)
        complete();
}

bool UndoRetagCommand::inBackground(const BackgroundRunner::Job& job)
{
    emit runStarting();
    const std::optional<QString> error = BackgroundRunner::run(
        m_mainWindow, job,
        [this](int position, int maximum, const QString& text) {
            if (!m_gauge)
                return;
            if (m_gauge->isHidden() || m_gauge->maximum() != qMax(maximum, 1))
                m_gauge->start(text, maximum);
            m_gauge->setValue(position);
        },
        QStringLiteral("The undo stopped because of an unknown error."));
    if (m_gauge)
        m_gauge->finish();
    emit runFinished();
    refresh();
    if (error)
        m_dialogs.message(Dialogs::Kind::Error, *error);
    emit refreshListsRequested();
    return !error;
}

void UndoRetagCommand::undo()
{
    const QString home = m_home;
    JournaledRetag::UndoResult result;
    QStringList skipped;
    const bool done = inBackground([&](const BackgroundRunner::Progress& progress) {
        SongDatabase database(home);
        result = JournaledRetag::undo(
            database, home, progress, [&skipped](const JournaledRetag::UndoReport& song) {
                if (!song.restored)
                    skipped << QStringLiteral("%1: %2").arg(song.filename, song.reason);
            });
    });
    if (!done)
        return;
    QString text =
        (result.rolledBack ? QStringLiteral("The stopped re-tag is rolled back: %1 "
                                            "as they were before.")
                           : QStringLiteral("The last re-tag is undone: %1 as they "
                                            "were before."))
            .arg(songsText(result.restored) +
                 (result.restored == 1 ? QStringLiteral(" is") : QStringLiteral(" are")));
    if (!skipped.isEmpty()) {
        text += result.skipped == 1
                    ? QStringLiteral("\n\n1 song was skipped and left as it is:\n")
                    : QStringLiteral("\n\n%1 songs were skipped and left as they are:\n")
                          .arg(result.skipped);
        text += skipped.mid(0, namedSkips).join(QLatin1Char('\n'));
        if (skipped.size() > namedSkips)
            text += QStringLiteral("\n... and %1 more").arg(skipped.size() - namedSkips);
    }
    m_dialogs.message(Dialogs::Kind::Information, text);
}

void UndoRetagCommand::complete()
{
    const QString home = m_home;
    JournaledRetag::Result result;
    const bool done = inBackground([&](const BackgroundRunner::Progress& progress) {
        SongDatabase database(home);
        result = JournaledRetag::complete(database, home, &MassRetag::changeOf, progress);
    });
    if (done && result.stopped())
        m_dialogs.message(Dialogs::Kind::Error, result.error);
}
