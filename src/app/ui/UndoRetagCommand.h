#pragma once

#include "ui/BackgroundRunner.h"

#include <QObject>
#include <QString>

class Dialogs;
class Gauge;
class QAction;
class QWidget;

// "Undo last re-tag" of the Utility menu: takes back the last mass re-tag or save of the tag
// editor from the journal of the home (JournaledRetag), on a worker thread while the main
// window stays painted, and says what it did. At start it asks whether a re-tag that was
// killed before its end is rolled back or completed. The menu item is enabled only while
// there is something to undo.
class UndoRetagCommand : public QObject
{
    Q_OBJECT
public:
    UndoRetagCommand(QString home, Dialogs& dialogs, QWidget* mainWindow, Gauge* gauge,
                     QAction* action);

    // Enables the menu item when the journal holds a run; called after every run and save.
    void refresh();
    // A run killed half-way: "Roll back" or "Complete"; a closed box leaves it for later.
    void askAtStart();
    void undo();

signals:
    // Around the work: the main window lets go of the song table meanwhile.
    void runStarting();
    void runFinished();
    void refreshListsRequested();

private:
    void complete();
    // Runs `job` on a worker thread with the gauge; false when it threw (the error is shown).
    bool inBackground(const BackgroundRunner::Job& job);

    QString m_home;
    Dialogs& m_dialogs;
    QWidget* m_mainWindow;
    Gauge* m_gauge;
    QAction* m_action;
};
