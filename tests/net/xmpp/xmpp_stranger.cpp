// An account that was never invited: it signs in and sends well-formed
// frames of a match to a player, as if it played.
// Usage: xmpp_stranger JID PASSWORD_FILE HOST:PORT CA_FILE TO COUNT
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "net/protocol/Wire.h"
#include "net/xmpp/XmppLink.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: xmpp_stranger JID PASSWORD_FILE HOST:PORT CA_FILE TO COUNT\n");
        return 2;
    }
    using namespace kestamo::net;
    QFile pw(QString::fromLocal8Bit(argv[2]));
    if (!pw.open(QIODevice::ReadOnly))
        return 2;
    const QString server = QString::fromLocal8Bit(argv[3]);
    XmppAccount account;
    account.jid = QString::fromLocal8Bit(argv[1]);
    account.password = QString::fromUtf8(pw.readLine()).trimmed();
    account.server = server.section(u':', 0, 0);
    account.port = server.section(u':', 1).toInt();
    account.caFile = QString::fromLocal8Bit(argv[4]);
    const QString to = QString::fromLocal8Bit(argv[5]);
    const int count = QString::fromLocal8Bit(argv[6]).toInt();

    XmppClient client;
    int status = 1;
    QObject::connect(&client, &XmppClient::failed, &app, [&](const QString& why) {
        std::fprintf(stderr, "xmpp_stranger: %s\n", qPrintable(why));
        app.quit();
    });
    QObject::connect(&client, &XmppClient::online, &app, [&] {
        // A delivery and a heartbeat, each as a player would send them.
        const QByteArray frames[] = {mapOf(Delivery{1, 1, 1, 25, 300}).toCborValue().toCbor(),
                                     mapOf(Heartbeat{3}).toCborValue().toCbor()};
        for (int i = 0; i < count; ++i)
            client.sendMessage(to, XmppElement{QStringLiteral("frame"), QString::fromLatin1(kMatchNs), {},
                                               QString::fromLatin1(frames[i % 2].toBase64())});
        std::printf("sent=%d\n", count);
        status = 0;
        // Time for the server to take them before the connection goes.
        QTimer::singleShot(500, &app, [&] {
            client.stop();
            app.quit();
        });
    });
    if (!client.start(account)) {
        std::fprintf(stderr, "xmpp_stranger: %s\n", qPrintable(client.error()));
        return 1;
    }
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    return status;
}
