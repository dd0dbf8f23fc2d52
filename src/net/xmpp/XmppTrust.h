#pragma once
// Servers' certificates the player chose to trust ("Trust this server"),
// kept in the preferences as SHA-256 fingerprints under
// xmpp/trusted/<server>. Fingerprints are public: nothing here is secret.
#include <QSettings>
#include <QString>
#include <QStringList>

namespace kestamo::net {

// The fingerprints trusted for `server` (the name the player typed or the
// address's domain; case does not matter), as lower-case hex, ready for
// XmppAccount::trusted. Anything kept that is not a SHA-256 fingerprint is
// passed over.
QStringList trustedFingerprints(const QSettings& settings, const QString& server);
// Adds one, given as hex with or without colons; false when it is not a
// SHA-256 fingerprint or the server name is empty. Adding one twice keeps one.
bool trustFingerprint(QSettings& settings, const QString& server, const QString& fingerprint);

// The same, in the game's own preferences.
QStringList trustedFingerprints(const QString& server);
bool trustFingerprint(const QString& server, const QString& fingerprint);

}  // namespace kestamo::net
