#include "net/StreamSender.h"

#include "net/MessageFrame.h"
#include "net/SockError.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QTcpSocket>

#include <algorithm>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace {

constexpr qint64 kChunk = 256 * 1024;

// Bytes sent and not yet taken by the receiver: those in the socket's buffer and those the
// system holds for it, sent or not, until the receiver acknowledges them. The system's buffer
// takes megabytes, and makes room for more only in large steps: the socket's buffer alone
// would show a slow receiver as stalled.
qint64 notYetTaken(QTcpSocket& socket)
{
    int queued = 0;
    if (::ioctl(int(socket.socketDescriptor()), SIOCOUTQ, &queued) != 0)
        queued = 0;
    return socket.bytesToWrite() + queued;
}
// Bytes handed to the socket and not yet on the wire; more would only grow the send buffer.
constexpr qint64 kInFlight = 1024 * 1024;

} // namespace

QString StreamSender::send(QIODevice& data, qint64 size)
{
    const QByteArray header = MessageFrame::streamHeader(FromName, size);
    startTransfer();
    const auto done = qScopeGuard([this] { endTransfer(); });
    QTcpSocket* socket = open();
    socket->write(header);

    QByteArray chunk;
    qint64 left = size;
    while (left > 0) {
        // A receiver that takes the bytes slowly is waited for as long as it takes some.
        waitUntil(
            [socket] {
                return socket->bytesToWrite() < kInFlight ||
                       socket->state() != QAbstractSocket::ConnectedState;
            },
            stallTimeout, SockErrors::numberedText(10060),
            [socket] { return notYetTaken(*socket); });
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw ESockError(SockErrors::textFor(socket->error()));
        chunk.resize(std::min(left, kChunk));
        const qint64 got = data.read(chunk.data(), chunk.size());
        if (got <= 0)
            throw ESockError(QStringLiteral("The data to send ended after %1 of %2 bytes")
                                 .arg(size - left)
                                 .arg(size));
        socket->write(chunk.constData(), got);
        left -= got;
        emit sent(size - left, size);
    }
    // The last bytes may still be on their way, and the receiver makes the whole file durable
    // before it answers: a large one on a slow disk takes longer than a message's reply.
    return readReply(std::max(replyTimeout, stallTimeout),
                     [socket] { return notYetTaken(*socket); });
}
