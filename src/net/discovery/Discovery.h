#pragma once
// Finding games on the local network: a host announces its game as a
// DNS-SD service over multicast DNS, through the desktop's Avahi daemon, and
// the Join list browses for it. Where no daemon runs (or the program was
// built without Avahi) both say so in words and do nothing else: typing
// the host's address still works.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "net/discovery/GameTxt.h"

namespace kestamo::net {

// Whether this build can talk to Avahi at all.
bool discoveryBuiltIn();

// A game seen on the network. Everything here was checked on arrival.
struct FoundGame {
    QString service;          // the service (instance) name, which tells games apart
    QString hostName;         // "host.local"
    QHostAddress address;
    quint16 port = 0;
    int protocol = 0;         // 0 when the record has no readable version
    std::optional<GameOffer> offer;  // absent when the record was refused
    QString problem;          // why it was, in words
    bool ownGame = false;     // announced by this very program
};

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

class Browser : public QObject {
    Q_OBJECT
public:
    explicit Browser(QObject* parent = nullptr);
    ~Browser() override;

    // Starts browsing, or starts again after the daemon went away; false
    // with reason() when no daemon answers.
    bool start();
    void stop();

    bool available() const;
    QString reason() const;
    QList<FoundGame> games() const;

signals:
    void found(const kestamo::net::FoundGame& game);
    void changed(const kestamo::net::FoundGame& game);
    void lost(const QString& service);
    void availabilityChanged(bool available, const QString& reason);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace kestamo::net

Q_DECLARE_METATYPE(kestamo::net::FoundGame)
