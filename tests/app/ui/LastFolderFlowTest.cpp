// Each kind of file dialog starts in the folder the last dialog of that kind went to, which
// the settings store keeps, and not in the folder of another kind.
#include "app/ui/AppHarness.h"
#include "db/SongDatabase.h"
#include "settings/SettingsStore.h"
#include "testsupport/CaseNames.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct FolderCase
{
    const char* name;
    const char* setting;
    ScriptedDialogs::Call call;
    // Queues the answer (a path in `folder`) and runs the command through its control.
    std::function<void(MainWindow&, ScriptedDialogs&, const QString& folder)> run;
};

void openUserList(MainWindow& window, ScriptedDialogs& dialogs, const QString& folder)
{
    const QString file = writeTestFile(QDir(folder).filePath(QStringLiteral("mine.tb3")));
    dialogs.queueOpenFile(file);
    AppHarness::act(window, "OpenUserList1")->trigger();
}

void saveHtmlPage(MainWindow& window, ScriptedDialogs& dialogs, const QString& folder)
{
    dialogs.queueSaveFile(QDir(folder).filePath(QStringLiteral("list.htm")));
    ListWindow* list = AppHarness::openWholeDatabase(window, {});
    ASSERT_NE(list, nullptr);
    list->action(ListWindow::Command::HtmlPage)->trigger();
    auto* options = window.findChild<QDialog*>(QStringLiteral("Form7"));
    ASSERT_NE(options, nullptr);
    options->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
}

void copyFiles(MainWindow& window, ScriptedDialogs& dialogs, const QString& folder)
{
    dialogs.queueFolder(folder);
    ListWindow* list = AppHarness::openWholeDatabase(window, {});
    ASSERT_NE(list, nullptr);
    list->action(ListWindow::Command::CopyFiles)->trigger();
}

const FolderCase folderCases[] = {
    {"user list", SettingsStore::UserListFolder, ScriptedDialogs::Call::OpenFile, openUserList},
    {"HTML page", SettingsStore::HtmlFolder, ScriptedDialogs::Call::SaveFile, saveHtmlPage},
    {"copy target", SettingsStore::CopyFolder, ScriptedDialogs::Call::PickFolder, copyFiles},
};

class LastFolderFlowTest : public ::testing::TestWithParam<FolderCase>, protected AppHarness
{
protected:
    LastFolderFlowTest() { SongDatabase::createSongTable(home.file(QStringLiteral("tamboro.db"))); }

    QString folder(const char* name) const
    {
        const QString path = QDir(places.path()).filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    }
    QString stored() const { return settings.text(QLatin1String(GetParam().setting)); }

    QTemporaryDir places;
};

TEST_P(LastFolderFlowTest, StartsWhereTheLastOfItsKindWentAndRemembersTheNewFolder)
{
    const QString before = folder("before");
    const QString after = folder("after");
    settings.setText(QLatin1String(GetParam().setting), before);
    // Another kind's folder is no start for this one.
    for (const char* other :
         {SettingsStore::UserListFolder, SettingsStore::HtmlFolder, SettingsStore::CopyFolder}) {
        if (QLatin1String(other) != QLatin1String(GetParam().setting))
            settings.setText(QLatin1String(other), folder("other"));
    }
    auto window = start();

    GetParam().run(*window, dialogs, after);

    const QList<ScriptedDialogs::Record> asked = dialogs.records(GetParam().call);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, before);
    EXPECT_EQ(stored(), after);
}

TEST_P(LastFolderFlowTest, AFolderThatIsGoneGivesTheHomeFolder)
{
    settings.setText(QLatin1String(GetParam().setting), folder("gone"));
    ASSERT_TRUE(QDir(folder("gone")).removeRecursively());
    auto window = start();

    GetParam().run(*window, dialogs, folder("after"));

    const QList<ScriptedDialogs::Record> asked = dialogs.records(GetParam().call);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QDir::homePath());
}

INSTANTIATE_TEST_SUITE_P(App, LastFolderFlowTest, ::testing::ValuesIn(folderCases), RowName());

} // namespace
