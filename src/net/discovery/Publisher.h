#pragma once
// Announcing a hosted game on the local network: a DNS-SD service over
// multicast DNS, through the desktop's Avahi daemon. Where no daemon runs
// (or the program was built without Avahi) it says so in words and does
// nothing else: players can still type the host's address.
#include <QObject>
#include <QString>
#include <memory>

#include "net/discovery/GameTxt.h"

namespace kestamo::net {

// Whether this build can talk to Avahi at all (Browser.h says it too).
bool discoveryBuiltIn();

class Publisher : public QObject {
    Q_OBJECT
public:
    explicit Publisher(QObject* parent = nullptr);
    ~Publisher() override;

    // Announces the game; false with reason() when it cannot start. Another
    // game may hold the name: then the name changes, and established tells it.
    bool publish(const QString& serviceName, quint16 port, const GameOffer& offer);
    // New settings for the game already announced.
    bool update(const GameOffer& offer);
    void withdraw();

    bool announced() const;
    QString serviceName() const;
    QString reason() const;

signals:
    void established(const QString& serviceName);
    void failed(const QString& reason);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace kestamo::net
