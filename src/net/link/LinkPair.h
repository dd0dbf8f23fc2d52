#pragma once
// Two links in one process, each end handing its bytes to the other on the
// event loop, and a place to meet on: tests play whole matches with no
// socket, and the conversations above cannot tell.
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "net/link/Link.h"

namespace kestamo::net {

class LocalLink : public Link {
public:
    ~LocalLink() override;

    // Two ends joined, each owned by its own; both up on the next turn of the loop.
    static std::pair<LocalLink*, LocalLink*> pair(QObject* ownerA, QObject* ownerB, const QString& keyA = "local-a",
                                                  const QString& keyB = "local-b");

    QString peerKey() const override { return otherKey_; }

protected:
    void writeBytes(const QByteArray& bytes) override;
    void shutWrite() override;
    void drop() override;
    void dropWhenWritten() override;

private:
    friend class LocalPlace;
    explicit LocalLink(QObject* owner) : Link(owner) {}
    // The other end sends no more: what it sent is read first.
    void otherEnded();

    QPointer<LocalLink> other_;
    QString otherKey_;
    bool shut_ = false;  // this end sends no more
};

// Where local links meet: one listener, any number who dial. It goes by a
// port number as a TCP place would, so what keeps the port keeps it here too.
class LocalPlace : public LinkPlace {
public:
    explicit LocalPlace(int port = kDefaultPort, QString name = QStringLiteral("local"))
        : port_(port), name_(std::move(name))
    {
    }

    std::string listen(QObject* owner, std::function<void(Link*)> incoming) override;
    void stopListening() override;
    Link* dial(QObject* owner) override;
    int port() const override { return port_; }

private:
    int port_;
    QString name_;
    QPointer<QObject> owner_;
    std::function<void(Link*)> incoming_;
    int dialled_ = 0;
};

}  // namespace kestamo::net
