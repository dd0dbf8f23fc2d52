// The trusted servers' fingerprints in the preferences.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

#include "net/xmpp/XmppTrust.h"

using kestamo::net::trustedFingerprints;
using kestamo::net::trustFingerprint;

namespace {

// As openssl prints it, and as the client keeps it.
const QString kColons = QStringLiteral(
    "3F:2A:9C:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:01:23:45:67:89:AB:CD:EF:10:32:54:76:98");
// The same 32 bytes as kColons with the colons dropped and the letters lowered, 64 hex digits;
// this is the form trustedFingerprints is expected to hand back.
const QString kHex = QStringLiteral("3f2a9c00112233445566778899aabbccddeeff0123456789abcdef1032547698");
// A second well-formed fingerprint of 64 hex digits, distinct from kHex, so that two entries for
// one server can be told apart.
const QString kOther = QString(64, u'e');

// Each test gets its own temporary folder and INI file, so no test sees another's entries; every
// open() makes a fresh QSettings on the same file, which is how a restart is imitated.
struct Prefs {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("kestamo.conf")); }
    QSettings open() const { return QSettings(path(), QSettings::IniFormat); }
};

}  // namespace

// The inner block's QSettings is destroyed at its closing brace, which writes the file; the second
// open() then reads it back as after a restart.
TEST(XmppTrust, AFingerprintTrustedIsReadBackForItsServerAloneAfterARestart)
{
    Prefs prefs;
    {
        QSettings s = prefs.open();
        EXPECT_TRUE(trustedFingerprints(s, QStringLiteral("kestamo.test")).isEmpty());
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("kestamo.test"), kColons));
        // A mixed-case server with an upper-case, colon-free fingerprint must land on the entry
        // already made at 38; the readback at 44 shows one kHex, not two.
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("Kestamo.TEST"), kHex.toUpper()));  // the same one
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("kestamo.test"), kOther));
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("elsewhere.test"), kOther));
    }
    QSettings s = prefs.open();
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral("kestamo.test")), (QStringList{kHex, kOther}));
    // Lookup trims and folds case, so " KESTAMO.test " reaches the entry stored under
    // kestamo.test.
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral(" KESTAMO.test ")), (QStringList{kHex, kOther}));
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral("elsewhere.test")), QStringList{kOther});
    // "test" is a suffix of both names yet matches neither: names are compared whole.
    EXPECT_TRUE(trustedFingerprints(s, QStringLiteral("test")).isEmpty());
    s.beginGroup(QStringLiteral("xmpp/trusted"));
    // One group per server, named in lower case, under xmpp/trusted.
    EXPECT_EQ(s.childGroups(), (QStringList{QStringLiteral("elsewhere.test"), QStringLiteral("kestamo.test")}));
}

TEST(XmppTrust, WhatIsNotAFingerprintOrAServerIsRefused)
{
    Prefs prefs;
    QSettings s = prefs.open();
    const struct {
        const char* name;
        QString server, fingerprint;
    } cases[] = {
        {"empty server", QString(), kHex},
        {"blank server", QStringLiteral("  "), kHex},
        {"SHA-1 length", QStringLiteral("kestamo.test"), QString(40, u'a')},
        {"one digit too many", QStringLiteral("kestamo.test"), kHex + u'0'},
        {"not hex", QStringLiteral("kestamo.test"), QString(64, u'g')},
        {"empty fingerprint", QStringLiteral("kestamo.test"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(trustFingerprint(s, c.server, c.fingerprint));
    }
    // Flushes to the file so allKeys reflects what was really kept.
    s.sync();
    EXPECT_TRUE(s.allKeys().isEmpty()) << s.allKeys().join(u' ').toStdString();
}

// A server name is typed by the player: it must not reach another server's
// entry or another group of the preferences.
TEST(XmppTrust, AServerNameStaysInsideItsOwnEntry)
{
    Prefs prefs;
    {
        QSettings s = prefs.open();
        // Names holding '/', "..", and '\' must not form new levels of keys; each is read back
        // only under its own exact name.
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("kestamo.test/sha256"), kHex));
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("../../network"), kOther));
        ASSERT_TRUE(trustFingerprint(s, QStringLiteral("kestamo.test\\x"), kOther));
    }
    QSettings s = prefs.open();
    EXPECT_TRUE(trustedFingerprints(s, QStringLiteral("kestamo.test")).isEmpty());
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral("kestamo.test/sha256")), QStringList{kHex});
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral("../../network")), QStringList{kOther});
    for (const QString& key : s.allKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(key.startsWith(QStringLiteral("xmpp/trusted/")));
        // Exactly three slashes means xmpp/trusted/<server>/sha256, so none of the server's own
        // characters became a separator.
        EXPECT_EQ(key.count(u'/'), 3);
    }
}

// The list is written by hand as if the player had edited the file: garbage, the colon form, the
// hex form, and an empty string.
TEST(XmppTrust, AHandEditedEntryIsReadAsFarAsItMakesSense)
{
    Prefs prefs;
    {
        QSettings s = prefs.open();
        s.setValue(QStringLiteral("xmpp/trusted/kestamo.test/sha256"),
                   QStringList{QStringLiteral("nonsense"), kColons, kHex, QString()});
    }
    QSettings s = prefs.open();
    // Only the entry already in the stored hex form survives the read; the colon form and the
    // empty string are dropped.
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral("kestamo.test")), QStringList{kHex});
    // Adding a fingerprint rewrites the list from what was read, so the result is kHex then
    // kOther, with nothing of the junk kept.
    ASSERT_TRUE(trustFingerprint(s, QStringLiteral("kestamo.test"), kOther));
    EXPECT_EQ(trustedFingerprints(s, QStringLiteral("kestamo.test")), (QStringList{kHex, kOther}));
}

// The overloads without a QSettings use the game's own preferences file, which main places under
// XDG_CONFIG_HOME in a temporary folder.
TEST(XmppTrust, TheGamesOwnPreferencesKeepThem)
{
    ASSERT_TRUE(trustFingerprint(QStringLiteral("kestamo.test"), kColons));
    EXPECT_EQ(trustedFingerprints(QStringLiteral("kestamo.test")), QStringList{kHex});
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestamo/kestamo.conf");
    ASSERT_TRUE(QFile::exists(file));
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("xmpp/trusted/kestamo.test/sha256")).toStringList(), QStringList{kHex});
}

int main(int argc, char** argv)
{
    // The game's own preferences land in a folder of the test's.
    QTemporaryDir config;
    // Without a writable folder the game's preferences would land in the real home, so the run
    // stops with code 2.
    if (!config.isValid())
        return 2;
    // Set before QCoreApplication is made, with overwrite on, so the game's preferences path
    // resolves inside this folder.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
