// The servers under peers that do not keep to the protocol: floods, silence, noise.

#include "net/MessageFrame.h"
#include "net/TNMMSGServ.h"
#include "net/TNMMsg.h"
#include "net/TNMStrmServ.h"
#include "testsupport/Eventually.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <random>

using namespace std::chrono_literals;

namespace {

// Opens `count` connections without waiting for any of them; closes them when it goes.
class Flood
{
public:
    // From `from` when it is given, else from the address the system picks.
    Flood(const QHostAddress& address, quint16 port, int count, const QHostAddress& from = {})
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(address.toIPv4Address());
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from.toIPv4Address());
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (!from.isNull())
                ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
            m_fds.push_back(fd);
        }
    }
    ~Flood()
    {
        for (const int fd : m_fds)
            ::close(fd);
    }

private:
    std::vector<int> m_fds;
};

QString post(const QHostAddress& address, quint16 port, const QString& text,
             const QHostAddress& from = {})
{
    TNMMsg client;
    client.Host = address.toString();
    client.Port = port;
    client.LocalAddress = from;
    return client.PostText(text);
}

// Sends `frame` a byte every `pause` from a thread of its own; returns how long the server let
// it go on before it closed the connection (or the whole time, when it never did).
std::chrono::milliseconds trickle(const QHostAddress& address, quint16 port, QByteArray frame,
                                  std::chrono::milliseconds pause)
{
    const auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async, [=] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(address.toIPv4Address());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            for (const char byte : frame) {
                if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1)
                    break;
                pollfd closed{fd, POLLIN, 0};
                if (::poll(&closed, 1, int(pause.count())) > 0)
                    break; // the server closed (or answered) meanwhile
            }
        }
        ::close(fd);
    });
    while (run.wait_for(5ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

} // namespace

TEST(HostilePeers, AFloodOfConnectionsLeavesTheServerAnsweringOnFewThreads)
{
    const QHostAddress address = uniqueLoopback();
    const int threadsBefore = processThreadCount();
    TNMMSGServ server;
    server.BindAddress = address;
    server.Port = 6711;
    server.limits.maxConnections = 100;
    ASSERT_TRUE(server.listen());
    int delivered = 0;
    QObject::connect(&server, &TNMMSGServ::OnMSG, &server,
                     [&delivered](const QString&, const QString& text, const QString&) {
                         delivered += text == QStringLiteral("still here");
                     });
    {
        Flood flood(address, 6711, 200);
        ASSERT_TRUE(eventually(
            [&] { return server.activeConnections() + server.refusedConnections() >= 200; },
            std::chrono::milliseconds(15000)));
        EXPECT_LE(server.activeConnections(), 100);
        EXPECT_GE(server.refusedConnections(), 100);
        EXPECT_LE(processThreadCount(), threadsBefore + server.limits.threads + 2);
    }
    ASSERT_TRUE(eventually([&] { return server.activeConnections() == 0; },
                           std::chrono::milliseconds(5000)));
    EXPECT_EQ(post(address, 6711, QStringLiteral("still here")).left(2), QStringLiteral("OK"));
    ASSERT_TRUE(eventually([&] { return delivered == 1; }, std::chrono::milliseconds(3000)));
}

TEST(HostilePeers, NoiseAndWrongLengthsOnBothServersBreakNothing)
{
    TempHome home;
    const QHostAddress address = uniqueLoopback();
    TNMMSGServ messages;
    messages.BindAddress = address;
    messages.Port = 6711;
    messages.limits.idleTimeout = 300ms;
    TNMStrmServ streams;
    streams.BindAddress = address;
    streams.Port = 6712;
    streams.limits.idleTimeout = 300ms;
    ASSERT_TRUE(messages.listen());
    ASSERT_TRUE(streams.listen());
    // Every stream is offered a target, so the noise reaches the frame reader.
    QObject::connect(&streams, &TNMStrmServ::OnClientContact, &streams,
                     [&home](ServedConnection* connection) {
                         TNMStrmServ::setTarget(connection, home.file(QStringLiteral("in.mp3")));
                     });

    std::mt19937 random(20261211);
    std::vector<QByteArray> inputs = {"9999",
                                      "99999999",
                                      "0000"
                                      "9999",
                                      "0000"
                                      "0000000000",
                                      "0000"
                                      "9999999999",
                                      "0003ab",
                                      "00000005abc",
                                      QByteArray(70000, '7'),
                                      QByteArray("\0\0\0\0\0\0\0\0", 8),
                                      "0000-000000001",
                                      "00001234567890xyz"};
    for (int i = 0; i < 40; ++i) {
        QByteArray noise(static_cast<int>(random() % 300), '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        inputs.push_back(noise);
    }
    for (const QByteArray& input : inputs) {
        for (const quint16 port : {quint16(6711), quint16(6712)})
            rawExchange(address, port, input, random() % 2 == 0, 1500ms);
    }
    ASSERT_TRUE(
        eventually([&] { return messages.activeConnections() + streams.activeConnections() == 0; },
                   std::chrono::milliseconds(5000)));
    EXPECT_EQ(post(address, 6711, QStringLiteral("after the noise")).left(2), QStringLiteral("OK"));
    // Nothing half-written is left behind; only a frame that was whole (a stream of 0 bytes)
    // may have been stored.
    const QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("in.mp3")})
        << left.join(' ').toStdString();
}

// A peer that sends its frame a byte at a time, never falling silent for the idle time, still
// gives its slot up at the frame time, and nothing of it is delivered.
TEST(HostilePeers, ASlowSenderGivesItsSlotUpAtTheFrameTime)
{
    const QHostAddress address = uniqueLoopback();
    TNMMSGServ server;
    server.BindAddress = address;
    server.Port = 6711;
    server.limits.idleTimeout = 5s;
    server.limits.frameTimeout = 300ms;
    ASSERT_TRUE(server.listen());
    QStringList delivered;
    QObject::connect(
        &server, &TNMMSGServ::OnMSG, &server,
        [&delivered](const QString&, const QString& text, const QString&) { delivered << text; });
    const QByteArray frame = MessageFrame::message(QString(), QStringLiteral("slowly, slowly"));
    const auto held = trickle(address, 6711, frame, 100ms);
    EXPECT_LT(held, 1000ms) << "the whole frame would take " << frame.size() * 100 << " ms";
    EXPECT_EQ(post(address, 6711, QStringLiteral("honest")).left(2), QStringLiteral("OK"));
    ASSERT_TRUE(eventually([&] { return delivered.size() == 1; }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("honest")});
}

// One address cannot take every slot: its connections beyond a few are refused at once, and a
// peer from another address is served.
TEST(HostilePeers, OnePeerAddressHoldsAFewConnectionsAtTheMost)
{
    const QHostAddress address = uniqueLoopback();
    const QHostAddress attacker = uniqueLoopback();
    const QHostAddress honest = uniqueLoopback();
    TNMMSGServ server;
    server.BindAddress = address;
    server.Port = 6711;
    ASSERT_TRUE(server.listen());
    int delivered = 0;
    QObject::connect(&server, &TNMMSGServ::OnMSG, &server,
                     [&delivered](const QString&, const QString&, const QString&) { ++delivered; });
    Flood flood(address, 6711, 20, attacker);
    ASSERT_TRUE(
        eventually([&] { return server.activeConnections() + server.refusedConnections() >= 20; },
                   std::chrono::milliseconds(5000)));
    EXPECT_EQ(server.activeConnections(), server.limits.maxPerPeer);
    EXPECT_EQ(post(address, 6711, QStringLiteral("honest"), honest).left(2), QStringLiteral("OK"));
    ASSERT_TRUE(eventually([&] { return delivered == 1; }, std::chrono::milliseconds(3000)));
}
