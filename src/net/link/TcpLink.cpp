/*
 * TcpLink carries Link's bytes on a QTcpSocket that it owns. readyRead drives readable() and
 * connected drives reached(); a disconnect, or any error except a remote close, becomes lost(). A
 * gentle close half-shuts the socket once every queued byte has been written, and closing after
 * writing deletes the link only when the socket reports it is disconnected. TcpPlace listens with
 * a QTcpServer and wraps each pending socket in a link owned by the listener's owner. To dial, it
 * opens a fresh socket to its address and port.
 */
#include "net/link/TcpLink.h"

#include <sys/socket.h>

#include <algorithm>

namespace kestamo::net {

namespace {

// Bytes a socket holds before they are read: the kernel keeps the rest, and
// the sender waits.
constexpr qint64 kReadBuffer = 256 * 1024;

}  // namespace

// IPv4 addresses, and IPv6 addresses that Qt maps to IPv4, give the address itself. Any other IPv6
// address keeps its first 8 bytes and gets "/64" appended, so every address in one /64 shares a
// key.
QString addressKey(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString();
    Q_IPV6ADDR ip6 = address.toIPv6Address();
    std::fill(ip6.c + 8, ip6.c + 16, quint8{0});
    return QHostAddress(ip6).toString() + QStringLiteral("/64");
}

TcpLink::TcpLink(QTcpSocket* socket, QObject* parent) : Link(parent), socket_(socket)
{
    // Parented to the link, the socket is deleted with it; socket_ is a QPointer, so it reads null
    // if the socket goes first.
    socket->setParent(this);
    // Caps what Qt buffers; the kernel holds the rest, and the sender waits on it.
    socket->setReadBufferSize(kReadBuffer);
    connect(socket, &QTcpSocket::connected, this, &TcpLink::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &TcpLink::readable);
    connect(socket, &QTcpSocket::disconnected, this, [this] { lost({}); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A close from the other end is told by disconnected, after the bytes it left.
        if (e != QAbstractSocket::RemoteHostClosedError)
            lost(socket_ ? socket_->errorString().toStdString() : std::string("the socket went"));
    });
    // A host's socket is connected already and will never emit connected, so the link is reached
    // at once.
    if (socket->state() == QAbstractSocket::ConnectedState)
        onConnected();
}

TcpLink::~TcpLink()
{
    if (socket_) {
        // Signals are cut first, so abort() cannot call lost() on a link being destroyed.
        socket_->disconnect(this);
        socket_->abort();
    }
}

void TcpLink::dial(const QString& address, int port)
{
    socket_->connectToHost(address, static_cast<quint16>(port));
}

void TcpLink::onConnected()
{
    // Small frames one at a time: without this each waits on the last one's acknowledgement.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    reached();
}

QString TcpLink::peerKey() const
{
    return socket_ ? addressKey(socket_->peerAddress()) : QString();
}

void TcpLink::flush()
{
    if (socket_)
        socket_->flush();
}

qint64 TcpLink::bytesReady() const
{
    return socket_ ? socket_->bytesAvailable() : 0;
}

QByteArray TcpLink::readBytes(qint64 most)
{
    return socket_ ? socket_->read(most) : QByteArray();
}

void TcpLink::writeBytes(const QByteArray& bytes)
{
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        socket_->write(bytes);
}

void TcpLink::shutWrite()
{
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    // Shuts the write side only once nothing is left to write; otherwise the last frames would be
    // cut off.
    auto shutNow = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    // The bytesWritten hook is made once, even if this is called again; each write that drains the
    // buffer retries shutNow until it succeeds.
    if (!shutting_) {
        shutting_ = true;
        connect(socket, &QTcpSocket::bytesWritten, this, shutNow);
    }
    shutNow();
}

void TcpLink::drop()
{
    if (!socket_)
        return;
    // Cut before abort(), so the abort raises no lost() through this link.
    socket_->disconnect(this);
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
}

void TcpLink::dropWhenWritten()
{
    // With no socket, or one already closed, there is nothing to wait for.
    if (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState) {
        drop();
        deleteLater();
        return;
    }
    socket_->disconnect(this);
    // disconnectFromHost() waits for pending writes before disconnecting; the link is deleted only
    // then.
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    socket_->disconnectFromHost();
}

TcpPlace::TcpPlace(QHostAddress listen, QString address, int port)
    : listen_(std::move(listen)), address_(std::move(address)), port_(port)
{
}

TcpPlace::~TcpPlace()
{
    // Cuts the newConnection handler before the server is destroyed along with this place.
    if (server_)
        server_->disconnect();
}

std::string TcpPlace::listen(QObject* owner, std::function<void(Link*)> incoming)
{
    server_ = std::make_unique<QTcpServer>();
    QTcpServer* server = server_.get();
    // The handler lives with `owner`, so it goes when the owner does; each call to listen()
    // replaces the previous server.
    QObject::connect(server, &QTcpServer::newConnection, owner, [server, owner, incoming] {
        // One signal may stand for several connections, so every pending one is taken.
        while (QTcpSocket* socket = server->nextPendingConnection())
            incoming(new TcpLink(socket, owner));
    });
    if (!server->listen(listen_, static_cast<quint16>(port_)))
        return "cannot listen on port " + std::to_string(port_) + ": " + server->errorString().toStdString();
    // Records the port actually bound, so asking for port 0 yields the free port the system chose.
    port_ = server->serverPort();
    return {};
}

void TcpPlace::stopListening()
{
    if (server_)
        server_->close();
}

int TcpPlace::port() const
{
    return port_;
}

Link* TcpPlace::dial(QObject* owner)
{
    // The socket starts unconnected, so the link stays dialling until connected arrives.
    auto* link = new TcpLink(new QTcpSocket, owner);
    link->dial(address_, port_);
    return link;
}

}  // namespace kestamo::net
