#pragma once
// Listing the games announced on the local network, through the desktop's
// Avahi daemon. Where no daemon runs (or the program was built without
// Avahi) it says so in words and lists nothing: typing the host's address
// still works.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "net/discovery/GameTxt.h"

namespace kestamo::net {

// Whether this build can talk to Avahi at all (Publisher.h says it too).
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
