#pragma once
// A link on a TCP socket, and the place a host listens on or a joiner dials.
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "net/link/Link.h"

namespace kestamo::net {

// One key for a stranger: an IPv4 address, or an IPv6 address's /64, which
// one machine usually holds whole.
QString addressKey(const QHostAddress& address);

class TcpLink : public Link {
public:
    // Takes a socket already connected (a host's), or one about to dial.
    TcpLink(QTcpSocket* socket, QObject* parent);
    ~TcpLink() override;

    void dial(const QString& address, int port);
    QString peerKey() const override;
    void flush() override;

protected:
    qint64 bytesReady() const override;
    QByteArray readBytes(qint64 most) override;
    void writeBytes(const QByteArray& bytes) override;
    void shutWrite() override;
    void drop() override;
    void dropWhenWritten() override;

private:
    void onConnected();
    QPointer<QTcpSocket> socket_;
    bool shutting_ = false;
};

class TcpPlace : public LinkPlace {
public:
    // A host listens on `listen`:`port` (0: any free port); a joiner dials `address`:`port`.
    TcpPlace(QHostAddress listen, QString address, int port);
    ~TcpPlace() override;

    std::string listen(QObject* owner, std::function<void(Link*)> incoming) override;
    void stopListening() override;
    int port() const override;
    Link* dial(QObject* owner) override;

private:
    QHostAddress listen_;
    QString address_;
    int port_;
    std::unique_ptr<QTcpServer> server_;
};

}  // namespace kestamo::net
