// The downloads window and "Download" on a row, in the running main window.

#include "app/ui/AppHarness.h"
#include "app/ui/MainWindow.h"
#include "db/Song.h"
#include "db/SongDatabase.h"
#include "db/Statements.h"
#include "db/UQuery.h"
#include "lists/ui/ListWindow.h"
#include "net/DownloadQueue.h"
#include "net/TNMMSGServ.h"
#include "net/TNMMsg.h"
#include "net/ui/DownloadsCommand.h"
#include "net/ui/DownloadsWindow.h"
#include "testsupport/Eventually.h"
#include "testsupport/Loopback.h"
#include "testsupport/ShareHome.h"

#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A personal server whose sending the test paces: it queues and offers every file asked for at
// once, and when told to send, the test hands it the bytes piece by piece.
struct PacedShare
{
    PacedShare()
    {
        inbox.BindAddress = address;
        inbox.Port = 6710;
        QObject::connect(&inbox, &TNMMSGServ::OnMSG, &inbox,
                         [this](const QString&, const QString& text, const QString& peer) {
                             QTimer::singleShot(0, &inbox, [this, text, peer] {
                                 if (text.startsWith(QStringLiteral("DOWNLOAD$"))) {
                                     const QString name = text.mid(9);
                                     post(peer, QStringLiteral("ENQUEUED$") + name);
                                     post(peer, QStringLiteral("INCOMING$") + name);
                                 } else if (text.startsWith(QStringLiteral("GETIT$"))) {
                                     asker = peer;
                                 }
                             });
                         });
        EXPECT_TRUE(inbox.listen());
    }
    QString name() const { return address.toString(); }

    void post(const QString& peer, const QString& text)
    {
        TNMMsg client;
        client.Host = peer;
        client.Port = 6711;
        client.LocalAddress = address;
        client.PostText(text);
    }
    // Connects to the asker's stream port and sends the frame's head for `size` bytes.
    bool begin(qint64 size)
    {
        if (!eventually([this] { return !asker.isEmpty(); }))
            return false;
        stream = std::make_unique<QTcpSocket>();
        stream->bind(address);
        stream->connectToHost(asker, 6712);
        if (!stream->waitForConnected(5000))
            return false;
        return send("0000" + QByteArray::number(size).rightJustified(10, '0'));
    }
    bool send(const QByteArray& bytes)
    {
        stream->write(bytes);
        return eventually([this] { return stream->bytesToWrite() == 0; });
    }

    QHostAddress address = uniqueLoopback();
    TNMMSGServ inbox;
    QString asker;
    std::unique_ptr<QTcpSocket> stream;
};

class DownloadsFlowTest : public ::testing::Test, protected AppHarness
{
protected:
    DownloadsFlowTest()
    {
        // The client's servers keep to an address of this test's own.
        settings.setText(QLatin1String(SettingsStore::SharingAddress), uniqueLoopback().toString());
        SongDatabase::createSongTable(home.file(QStringLiteral("tamboro.db")));
        SongDatabase db(home.path());
        UQuery uq(db);
        Song song{.artist = QStringLiteral("Abba"),
                  .title = QStringLiteral("Waterloo"),
                  .filename = QStringLiteral("/music/Don't stop.mp3"),
                  .location = QStringLiteral("127.0.0.9R")};
        uq.setSql(Statements::insertSong(song.storedForm()));
        uq.execSQL();
    }

    // A song of `server`'s in the song table, as a results row names it.
    void addRemoteSong(const QString& server, const QString& filename)
    {
        SongDatabase db(home.path());
        UQuery uq(db);
        Song song{.artist = QStringLiteral("Blondie"),
                  .title = QStringLiteral("Atomic"),
                  .filename = filename,
                  .location = server + QStringLiteral("R")};
        uq.setSql(Statements::insertSong(song.storedForm()));
        uq.execSQL();
    }

    static QString text(QWidget& window, const char* name)
    {
        auto* label = window.findChild<QLabel*>(QLatin1String(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
};

} // namespace

TEST_F(DownloadsFlowTest, TheWindowShowsNothingYetAndIsReachedFromTheViewMenu)
{
    auto window = start();
    tick(*window, "OtherThingsTimer");
    DownloadsWindow* downloads = window->downloads()->window();
    EXPECT_FALSE(downloads->isVisible());
    act(*window, "Downloadswindow1")->trigger();
    EXPECT_TRUE(downloads->isVisible());
    EXPECT_EQ(downloads->windowTitle(), QStringLiteral("Downloads window"));
    EXPECT_EQ(downloads->size(), QSize(340, 193));
    EXPECT_TRUE(downloads->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Always on top, so it keeps clear of the menus and the tool bar.
    EXPECT_TRUE(window->frameGeometry().contains(downloads->frameGeometry()));
    auto* toolBar = window->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_GT(downloads->frameGeometry().top(),
              toolBar->mapToGlobal(QPoint(0, toolBar->height())).y());
    for (const char* value : {"Label4", "Label5", "Label6", "Label7"})
        EXPECT_EQ(text(*downloads, value), QStringLiteral("n/a")) << value;
    auto* gauge = downloads->findChild<QProgressBar*>(QStringLiteral("Gauge1"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->text(), QStringLiteral("0%"));
    QTreeWidget* queue = downloads->queueView();
    EXPECT_EQ(queue->headerItem()->text(0), QStringLiteral("Download"));
    EXPECT_EQ(queue->headerItem()->text(1), QStringLiteral("From"));
    EXPECT_EQ(queue->headerItem()->text(2), QStringLiteral("To file"));
    EXPECT_EQ(queue->columnWidth(0), 125);
    EXPECT_EQ(queue->columnWidth(1), 75);
    EXPECT_EQ(queue->columnWidth(2), 175);
    // The carried animation is loaded and stands still until a file arrives.
    auto* animation = downloads->findChild<QLabel*>(QStringLiteral("Animate1"));
    ASSERT_NE(animation, nullptr);
    EXPECT_NE(animation->movie(), nullptr);
    EXPECT_FALSE(downloads->animationRunning());
}

TEST_F(DownloadsFlowTest, DownloadQueuesTheServersNameForTheFileAndItsHost)
{
    auto window = start();
    ListWindow* list = openWholeDatabase(*window, {0});
    dialogs.queueSaveFile(home.file(QStringLiteral("Waterloo")));
    list->findChild<QAction*>(QStringLiteral("Download1"))->trigger();

    DownloadQueue& queue = window->downloads()->queue();
    const QList<DownloadEntry> expected{{QStringLiteral("/music/Don`1t stop.mp3"),
                                         QStringLiteral("127.0.0.9"),
                                         home.file(QStringLiteral("Waterloo.mp3"))}};
    EXPECT_EQ(queue.entries(), expected);
    EXPECT_TRUE(queue.RequestDl()->isActive());
    EXPECT_TRUE(window->sharing()->isListening());
    // The queue shows the name as the user reads it.
    EXPECT_EQ(window->downloads()->window()->queueView()->topLevelItem(0)->text(0),
              QStringLiteral("/music/Don't stop.mp3"));
}

TEST_F(DownloadsFlowTest, ACancelledSaveDialogAddsNothingButTheWaitingGoOn)
{
    auto window = start();
    ListWindow* list = openWholeDatabase(*window, {0});
    DownloadQueue& queue = window->downloads()->queue();
    dialogs.queueSaveFile(std::nullopt);
    list->findChild<QAction*>(QStringLiteral("Download1"))->trigger();
    EXPECT_TRUE(queue.entries().isEmpty());
    EXPECT_FALSE(queue.RequestDl()->isActive());

    dialogs.queueSaveFile(home.file(QStringLiteral("a.mp3")));
    list->findChild<QAction*>(QStringLiteral("Download1"))->trigger();
    queue.RequestDl()->stop();
    dialogs.queueSaveFile(std::nullopt);
    list->findChild<QAction*>(QStringLiteral("Download1"))->trigger();
    EXPECT_EQ(queue.entries().size(), 1);
    EXPECT_TRUE(queue.RequestDl()->isActive());
}

// While a file arrives the window shows how much has come, how far that is and how fast; when
// it has ended, a line says so (saved, or failed and why) until the user clears the lines.
TEST_F(DownloadsFlowTest, TheWindowShowsTheTransferWhileItRunsAndALinePerEndedDownload)
{
    PacedShare share;
    addRemoteSong(share.name(), QStringLiteral("/music/Atomic.mp3"));
    auto window = start();
    // After the fixture's own song of another server.
    ListWindow* list = openWholeDatabase(*window, {1});
    ASSERT_EQ(list->model()->entry(1).caption, QStringLiteral("Blondie"));
    DownloadsWindow* downloads = window->downloads()->window();
    auto* gauge = downloads->findChild<QProgressBar*>(QStringLiteral("Gauge1"));
    ASSERT_NE(gauge, nullptr);
    auto* clear = downloads->findChild<QAction*>(QStringLiteral("ClearEnded"));
    ASSERT_NE(clear, nullptr);
    QTreeWidget* queue = downloads->queueView();
    EXPECT_TRUE(queue->actions().contains(clear));

    const QByteArray data = patternBytes(640000);
    dialogs.queueSaveFile(home.file(QStringLiteral("Atomic.mp3")));
    list->findChild<QAction*>(QStringLiteral("Download1"))->trigger();
    ASSERT_TRUE(share.begin(data.size()));
    // Pieces far enough apart in time for the window to be told of them.
    qsizetype sent = 0;
    for (int piece = 0; piece < 3; ++piece) {
        ASSERT_TRUE(share.send(data.mid(sent, 64000)));
        sent += 64000;
        spinFor(150ms);
    }
    ASSERT_TRUE(eventually([&] { return gauge->value() > 0; }));
    EXPECT_TRUE(downloads->isVisible());
    EXPECT_EQ(text(*downloads, "Label7"), QStringLiteral("Downloading..."));
    EXPECT_LT(gauge->value(), 100);
    const QRegularExpression bytes(QStringLiteral("^(\\d+)% \\(\\d+\\.\\d of 625\\.0 KB\\)$"));
    EXPECT_TRUE(bytes.match(gauge->text()).hasMatch()) << gauge->text().toStdString();
    const QRegularExpression speed(QStringLiteral("^\\d+\\.\\d (KB|MB)/s$"));
    EXPECT_TRUE(speed.match(text(*downloads, "Label6")).hasMatch())
        << text(*downloads, "Label6").toStdString();

    ASSERT_TRUE(share.send(data.mid(sent)));
    DownloadQueue& downloadQueue = window->downloads()->queue();
    ASSERT_TRUE(eventually([&] { return downloadQueue.entries().isEmpty(); }));
    EXPECT_EQ(text(*downloads, "Label7"), QStringLiteral("n/a"));
    EXPECT_EQ(gauge->text(), QStringLiteral("0%"));
    ASSERT_EQ(queue->topLevelItemCount(), 1);
    EXPECT_TRUE(queue->topLevelItem(0)->toolTip(0).startsWith(
        QStringLiteral("Finished: Atomic.mp3 (625.0 KB")))
        << queue->topLevelItem(0)->toolTip(0).toStdString();

    // The same file again, its sender gone half way: a second line, and the first one stays.
    share.asker.clear();
    dialogs.queueSaveFile(home.file(QStringLiteral("Again.mp3")));
    list->findChild<QAction*>(QStringLiteral("Download1"))->trigger();
    ASSERT_TRUE(share.begin(data.size()));
    ASSERT_TRUE(share.send(data.left(1000)));
    share.stream->abort();
    // The waiting entry is listed above the ended ones while it waits.
    EXPECT_EQ(queue->topLevelItem(0)->text(2), home.file(QStringLiteral("Again.mp3")));
    ASSERT_TRUE(eventually([&] { return downloadQueue.entries().isEmpty(); }));
    ASSERT_EQ(queue->topLevelItemCount(), 2);
    EXPECT_TRUE(queue->topLevelItem(0)->toolTip(0).startsWith(QStringLiteral("Finished: ")));
    EXPECT_TRUE(
        queue->topLevelItem(1)->toolTip(0).startsWith(QStringLiteral("Failed: Atomic.mp3: ")))
        << queue->topLevelItem(1)->toolTip(0).toStdString();

    clear->trigger();
    EXPECT_EQ(queue->topLevelItemCount(), 0);
}
