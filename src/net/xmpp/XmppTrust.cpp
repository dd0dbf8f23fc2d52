/*
 * Stores trusted certificate fingerprints in QSettings, one list per server name. keyOf turns a
 * typed server name into a settings key and normal turns a fingerprint into 64 lower-case hex
 * digits. Both return empty for input that will not do, and the public functions then read or
 * write nothing. The overloads without settings open the game's user-scope preferences and pass
 * them on.
 */
#include "net/xmpp/XmppTrust.h"

#include <QRegularExpression>
#include <QUrl>

namespace kestamo::net {

namespace {

// A server name is the player's text: as a settings key it could reach into
// another group ('/') or another server's entry, so everything but the
// characters of a host name or an address is escaped.
QString keyOf(const QString& server)
{
    // Trimming and lower-casing make "Server.Org " and "server.org" share one key. A name over
    // 1023 UTF-8 bytes gives no key.
    const QByteArray name = server.trimmed().toLower().toUtf8();
    if (name.isEmpty() || name.size() > 1023)
        return {};
    return QStringLiteral("xmpp/trusted/%1/sha256")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(name), ".-_:[]")));
}

QString normal(const QString& fingerprint)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // Colons are removed before the check. Example: 32 hex pairs joined by colons become 64 digits
    // and pass, while a 40-digit value or one with inner spaces gives empty.
    QString out = fingerprint.trimmed().toLower();
    out.remove(u':');
    return hex.match(out).hasMatch() ? out : QString();
}

QSettings preferences()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kestamo"), QStringLiteral("kestamo"));
}

}  // namespace

QStringList trustedFingerprints(const QSettings& settings, const QString& server)
{
    const QString key = keyOf(server);
    if (key.isEmpty())
        return {};
    QStringList out;
    // Stored entries are normalised again and duplicates skipped, so malformed or repeated values
    // kept in the settings are never returned.
    for (const QString& kept : settings.value(key).toStringList()) {
        const QString fp = normal(kept);
        if (!fp.isEmpty() && !out.contains(fp))
            out << fp;
    }
    return out;
}

bool trustFingerprint(QSettings& settings, const QString& server, const QString& fingerprint)
{
    const QString key = keyOf(server);
    const QString fp = normal(fingerprint);
    if (key.isEmpty() || fp.isEmpty())
        return false;
    QStringList kept = trustedFingerprints(settings, server);
    // The settings are written only for a new fingerprint. sync flushes them at once, so status
    // reports whether the write went through.
    if (!kept.contains(fp)) {
        kept << fp;
        settings.setValue(key, kept);
        settings.sync();
    }
    return settings.status() == QSettings::NoError;
}

QStringList trustedFingerprints(const QString& server)
{
    const QSettings settings = preferences();
    return trustedFingerprints(settings, server);
}

bool trustFingerprint(const QString& server, const QString& fingerprint)
{
    QSettings settings = preferences();
    return trustFingerprint(settings, server, fingerprint);
}

}  // namespace kestamo::net
