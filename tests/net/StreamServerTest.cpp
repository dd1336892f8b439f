// The stream server: bytes written as they arrive, renamed into place only when whole.

#include "net/MessageFrame.h"
#include "net/SockError.h"
#include "net/StreamSender.h"
#include "net/TNMStrmServ.h"
#include "testsupport/CaseNames.h"
#include "testsupport/Eventually.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct StreamFixture
{
    StreamFixture()
    {
        server.BindAddress = address;
        server.Port = 6712;
        server.limits.idleTimeout = 500ms;
        QObject::connect(
            &server, &TNMStrmServ::OnMSG, &server,
            [this](const QString&, const QString& target, qint64 size, const QString&) {
                stored.push_back({target, size});
            });
        QObject::connect(&server, &TNMStrmServ::failed, &server,
                         [this](const QString&, const QString& target, const QString& reason) {
                             failed.push_back({target, reason});
                         });
        QObject::connect(&server, &TNMStrmServ::OnClientContact, &server,
                         [this](ServedConnection* connection) {
                             ++contacts;
                             if (!target.isEmpty())
                                 TNMStrmServ::setTarget(connection, target);
                         });
        EXPECT_TRUE(server.listen());
    }

    QStringList leftInFolder() const
    {
        return QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    }

    TempHome home;
    QHostAddress address = uniqueLoopback();
    TNMStrmServ server;
    QString target;
    int contacts = 0;
    // What the server raised, received on this thread: the signals come from its serving
    // threads, and a spy recording there would race with the test reading it here.
    struct Stored
    {
        QString target;
        qint64 size;
    };
    struct Failed
    {
        QString target, reason;
    };
    std::vector<Stored> stored;
    std::vector<Failed> failed;
};

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

} // namespace

TEST(StreamServer, StoresAStreamByteForByteAtItsTarget)
{
    StreamFixture fixture;
    fixture.target = fixture.home.file(QStringLiteral("song.mp3"));
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 17);
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    StreamSender sender;
    sender.Host = fixture.address.toString();
    sender.Port = 6712;
    EXPECT_EQ(sender.send(source, bytes.size()), QStringLiteral("OK              "));

    ASSERT_TRUE(
        eventually([&] { return fixture.stored.size() == 1; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(fixture.contacts, 1);
    EXPECT_EQ(fixture.stored[0].target, fixture.target);
    EXPECT_EQ(fixture.stored[0].size, bytes.size());
    QFile stored(fixture.target);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll() == bytes);
    EXPECT_EQ(fixture.leftInFolder(), QStringList{QStringLiteral("song.mp3")});
    EXPECT_TRUE(fixture.failed.empty());
}

TEST(StreamServer, AnUnaskedStreamIsAnsweredAndDropped)
{
    StreamFixture fixture; // no target named
    const QByteArray frame = MessageFrame::streamHeader(QString(), 5) + "abcde";
    const RawExchange exchange = rawExchange(fixture.address, 6712, frame, true);
    EXPECT_EQ(exchange.received, QByteArrayLiteral("OK              "));
    spinFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(fixture.stored.empty());
    EXPECT_TRUE(fixture.leftInFolder().isEmpty());
}

struct CutRow
{
    std::string name;
    QByteArray bytes;
    bool closes; // else falls silent
};

class StreamServerCut : public ::testing::TestWithParam<CutRow>
{};

TEST_P(StreamServerCut, LeavesNothingOnDisk)
{
    StreamFixture fixture;
    fixture.target = fixture.home.file(QStringLiteral("song.mp3"));
    writeTestFile(fixture.target, "the file that was there");
    rawExchange(fixture.address, 6712, GetParam().bytes, GetParam().closes, 2s);
    ASSERT_TRUE(
        eventually([&] { return fixture.failed.size() == 1; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(fixture.failed[0].target, fixture.target);
    EXPECT_TRUE(fixture.stored.empty());
    EXPECT_EQ(fixture.leftInFolder(), QStringList{QStringLiteral("song.mp3")});
    QFile kept(fixture.target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("the file that was there"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamServerCut,
    ::testing::Values(CutRow{"sender closes half way", "00000000000010abcde", true},
                      CutRow{"sender falls silent half way", "00000000000010abcde", false},
                      CutRow{"size not digits", "0000000000001x", true},
                      CutRow{"closes before the size", "000000", true}),
    RowName());

// Qt's complaints while it lives, such as "QIODevice::read (QTcpSocket): device not open".
class QtComplaints
{
public:
    QtComplaints()
    {
        {
            const std::lock_guard lock(mutex());
            texts().clear();
        }
        previous() = qInstallMessageHandler(&collect);
    }
    ~QtComplaints() { qInstallMessageHandler(previous()); }
    QtComplaints(const QtComplaints&) = delete;
    QtComplaints& operator=(const QtComplaints&) = delete;

    static QStringList taken()
    {
        const std::lock_guard lock(mutex());
        return texts();
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        const std::lock_guard lock(mutex());
        texts() << text;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static std::mutex& mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static QStringList& texts()
    {
        static QStringList list;
        return list;
    }
};

// A sender that resets the connection at once, not waiting for the reply (as a share that gave
// up waiting for it does): the stream ends stored or failed as far as it came, and nothing reads
// from the socket the reset closed, which Qt answers with "QIODevice::read (QTcpSocket): device
// not open" on stderr.
struct ResetRow
{
    std::string name;
    QByteArray bytes;
};

void PrintTo(const ResetRow& row, std::ostream* os)
{
    *os << row.name;
}

class StreamServerReset : public ::testing::TestWithParam<ResetRow>
{};

TEST_P(StreamServerReset, EndsWithoutAComplaint)
{
    const QtComplaints complaints;
    StreamFixture fixture;
    fixture.target = fixture.home.file(QStringLiteral("song.mp3"));
    resetAfter(fixture.address, 6712, GetParam().bytes, 0ms);
    ASSERT_TRUE(eventually([&] { return fixture.stored.size() + fixture.failed.size() == 1; },
                           std::chrono::milliseconds(5000)));
    spinFor(100ms);
    EXPECT_EQ(complaints.taken(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamServerReset,
                         ::testing::Values(ResetRow{"whole stream", "00000000000005abcde"},
                                           ResetRow{"half way", "00000000000010abcde"}),
                         RowName());

// A receiver on a slow link takes the stream a little at a time, and answers once it has it
// all. Listens on address:6712 with a small receive buffer, reads `step` bytes every `pause`,
// `reads` times at the most.
qint64 slowReceiver(quint32 address, qint64 expected, qint64 step, std::chrono::milliseconds pause,
                    int reads)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 64 * 1024;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(6712);
    at.sin_addr.s_addr = htonl(address);
    qint64 got = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::listen(listener, 1) == 0) {
        pollfd waiting{listener, POLLIN, 0};
        const int connection =
            ::poll(&waiting, 1, 5000) > 0 ? ::accept(listener, nullptr, nullptr) : -1;
        QByteArray buffer(step, '\0');
        for (int read = 0; connection >= 0 && got < expected && read < reads; ++read) {
            const ssize_t n =
                ::recv(connection, buffer.data(), std::min<qint64>(step, expected - got), 0);
            if (n <= 0)
                break;
            got += n;
            std::this_thread::sleep_for(pause);
        }
        if (connection >= 0) {
            ::send(connection, "OK              ", 16, MSG_NOSIGNAL);
            ::close(connection);
        }
    }
    ::close(listener);
    return got;
}

// A link slower than a chunk per reply wait still gets its file: the sender gives up only when
// the receiver takes nothing for the stall time.
struct SlowRow
{
    std::string name;
    std::chrono::milliseconds pause; // between the receiver's reads of 64 KB
    int reads;                       // the receiver's reads at the most
    bool served;
};

void PrintTo(const SlowRow& row, std::ostream* os)
{
    *os << row.name;
}

class StreamSenderSlowReceiver : public ::testing::TestWithParam<SlowRow>
{};

TEST_P(StreamSenderSlowReceiver, IsServedWhileItTakesBytes)
{
    const QHostAddress address = uniqueLoopback();
    const QByteArray bytes = pattern(3 * 1024 * 1024);
    const QByteArray header = MessageFrame::streamHeader(QString(), bytes.size());
    auto receiver = std::async(std::launch::async, slowReceiver, address.toIPv4Address(),
                               qint64(header.size() + bytes.size()), 64 * 1024, GetParam().pause,
                               GetParam().reads);
    spinFor(100ms); // listening
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    StreamSender sender;
    sender.Host = address.toString();
    sender.Port = 6712;
    // Each wait for room alone would have to see a chunk taken within 20 ms.
    sender.replyTimeout = 20ms;
    sender.stallTimeout = 500ms;
    if (GetParam().served) {
        EXPECT_EQ(sender.send(source, bytes.size()), QStringLiteral("OK              "));
        EXPECT_EQ(receiver.get(), header.size() + bytes.size());
    } else {
        EXPECT_THROW(sender.send(source, bytes.size()), ESockError);
        receiver.get();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, StreamSenderSlowReceiver,
                         ::testing::Values(SlowRow{"takes a little at a time", 10ms, 1000, true},
                                           SlowRow{"stops taking", 1000ms, 1, false}),
                         RowName());

TEST(StreamServer, RefusesAStreamLargerThanTheFreeSpace)
{
    StreamFixture fixture;
    fixture.target = fixture.home.file(QStringLiteral("huge.mp3"));
    if (QStorageInfo(fixture.home.path()).bytesAvailable() >= MessageFrame::MaxStream)
        GTEST_SKIP() << "the temporary folder has room for the largest stream";
    const QByteArray header = MessageFrame::streamHeader(QString(), MessageFrame::MaxStream);
    rawExchange(fixture.address, 6712, header + QByteArray(1000, 'x'), false, 2s);
    ASSERT_TRUE(
        eventually([&] { return fixture.failed.size() == 1; }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(fixture.failed[0].reason.contains(QStringLiteral("free")));
    EXPECT_TRUE(fixture.leftInFolder().isEmpty());
}
