// The password kept in the keyring and nowhere else. main() moves HOME and
// the XDG folders into a temporary folder before anything reads them, so
// every file this process could write lands where the test can search it.
// keyring_test.sh runs it with no session bus, and again on a bus of its
// own where no keyring daemon answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/Keyring.h"
#include "../support/MemoryKeyring.h"

using kestamo::Keyring;
using kestamo::KeyringAnswer;
using kestamo::KeyringBackend;
using Status = kestamo::KeyringAnswer::Status;

namespace {

QString g_home;

bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Runs the loop until the one answer comes.
std::optional<KeyringAnswer> ask(const std::function<void(Keyring::Answer)>& call)
{
    std::optional<KeyringAnswer> got;
    int answers = 0;
    call([&](const KeyringAnswer& a) {
        got = a;
        ++answers;
    });
    // Unbounded here: the keyring's own wait is what is under test.
    waitFor([&] { return answers > 0; }, 600000);
    EXPECT_LE(answers, 1);
    return got;
}

using kestamo::testing::MemoryBackend;
using kestamo::testing::MemoryKeyring;

// A keyring whose daemon takes the call and never answers; the calls are
// kept so a test can answer late.
class SilentBackend : public KeyringBackend {
public:
    QList<Done> waiting;
    void write(const QString&, const QString&, const QString&, Done done) override { waiting << done; }
    void read(const QString&, const QString&, Done done) override { waiting << done; }
    void remove(const QString&, const QString&, Done done) override { waiting << done; }
};

QString randomPassword()
{
    return QStringLiteral("kp-%1-%2")
        .arg(QRandomGenerator::global()->generate64(), 0, 36)
        .arg(QRandomGenerator::global()->generate64(), 0, 36);
}

// Every file under the test's home that holds `needle` in any of the ways
// a program would write it.
QStringList filesHolding(const QString& needle)
{
    const QList<QByteArray> forms = {
        needle.toUtf8(),
        QByteArray(reinterpret_cast<const char*>(needle.utf16()), needle.size() * 2),
        needle.toUtf8().toBase64(),
    };
    QStringList found;
    QDirIterator it(g_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        const QByteArray bytes = f.readAll();
        for (const QByteArray& form : forms)
            if (bytes.contains(form)) {
                found << path;
                break;
            }
    }
    return found;
}

}  // namespace

TEST(Keyring, APasswordStoredIsReadBackForItsAccountOnlyAndForgotten)
{
    MemoryKeyring memory;
    Keyring keyring(std::make_unique<MemoryBackend>(memory));
    QObject window;
    const QString alice = QStringLiteral("alice@kestamo.test");
    const QString bob = QStringLiteral("bob@kestamo.test");
    const QString password = randomPassword();

    auto before = ask([&](Keyring::Answer a) { keyring.read(alice, &window, a); });
    ASSERT_TRUE(before);
    EXPECT_EQ(before->status, Status::notFound);

    auto stored = ask([&](Keyring::Answer a) { keyring.store(alice, password, &window, a); });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, Status::ok);
    EXPECT_EQ(memory.entries.keys(), QStringList{QStringLiteral("Kestamo/alice@kestamo.test")});

    auto back = ask([&](Keyring::Answer a) { keyring.read(alice, &window, a); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, Status::ok);
    EXPECT_EQ(back->password, password);

    auto other = ask([&](Keyring::Answer a) { keyring.read(bob, &window, a); });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, Status::notFound);
    EXPECT_TRUE(other->password.isEmpty());

    // Another Keyring, as at the next start, finds it in the keyring.
    Keyring later(std::make_unique<MemoryBackend>(memory));
    auto again = ask([&](Keyring::Answer a) { later.read(alice, &window, a); });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->password, password);

    auto removed = ask([&](Keyring::Answer a) { later.remove(alice, &window, a); });
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, Status::ok);
    auto gone = ask([&](Keyring::Answer a) { later.read(alice, &window, a); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, Status::notFound);
    EXPECT_EQ(keyring.pending() + later.pending(), 0);
}

TEST(Keyring, TheAnswerComesOnALaterTurnOfTheLoop)
{
    MemoryKeyring memory;
    Keyring keyring(std::make_unique<MemoryBackend>(memory));
    QObject window;
    bool told = false;
    keyring.store(QStringLiteral("alice@kestamo.test"), randomPassword(), &window,
                  [&](const KeyringAnswer&) { told = true; });
    // The memory back-end answered at once; the caller still hears it only
    // after its own call returned.
    EXPECT_FALSE(told);
    EXPECT_TRUE(waitFor([&] { return told; }));
}

TEST(Keyring, AKeyringThatNeverAnswersIsToldAsNoKeyringAndItsLateAnswerIgnored)
{
    auto silent = std::make_unique<SilentBackend>();
    SilentBackend* daemon = silent.get();
    Keyring keyring(std::move(silent));
    keyring.setWaitMs(100);
    QObject window;
    QList<KeyringAnswer> told;
    keyring.read(QStringLiteral("alice@kestamo.test"), &window, [&](const KeyringAnswer& a) { told << a; });
    EXPECT_EQ(keyring.pending(), 1);
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told[0].status, Status::noKeyring);
    EXPECT_TRUE(told[0].password.isEmpty());
    EXPECT_FALSE(told[0].why.isEmpty());
    EXPECT_EQ(keyring.pending(), 0);

    ASSERT_EQ(daemon->waiting.size(), 1);
    daemon->waiting[0]({Status::ok, QStringLiteral("late"), {}});
    waitFor([] { return false; }, 200);
    EXPECT_EQ(told.size(), 1);
}

TEST(Keyring, NoAnswerReachesAWindowThatIsGoneOrAKeyringThatIsGone)
{
    auto silent = std::make_unique<SilentBackend>();
    SilentBackend* daemon = silent.get();
    int told = 0;
    {
        Keyring keyring(std::move(silent));
        auto window = std::make_unique<QObject>();
        keyring.read(QStringLiteral("alice@kestamo.test"), window.get(), [&](const KeyringAnswer&) { ++told; });
        keyring.read(QStringLiteral("bob@kestamo.test"), &keyring, [&](const KeyringAnswer&) { ++told; });
        window.reset();
        daemon->waiting[0]({Status::ok, QStringLiteral("pw"), {}});
        waitFor([] { return false; }, 100);
        EXPECT_EQ(told, 0);
        // `daemon` belongs to the keyring: keep its second call to answer
        // once the keyring is gone, as a slow daemon would.
        auto late = daemon->waiting[1];
        daemon = nullptr;
        QTimer::singleShot(0, [late] { late({Status::ok, QStringLiteral("pw"), {}}); });
    }
    waitFor([] { return false; }, 100);
    EXPECT_EQ(told, 0);
}

// The desktop's keyring through QtKeychain where none answers: the player is
// told so, in bounded time, and the password ends up nowhere, neither in the
// settings the window keeps beside it nor in QtKeychain's plain-text store.
TEST(Keyring, WithNoKeyringThePasswordIsNeverWrittenUnderHome)
{
    ASSERT_FALSE(g_home.isEmpty());
    const QString account = QStringLiteral("alice@kestamo.test");
    const QString password = randomPassword();
    {
        // What the Internet Match window keeps next to a remembered password.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kestamo"),
                           QStringLiteral("kestamo"));
        settings.setValue(QStringLiteral("xmpp/account"), account);
        settings.setValue(QStringLiteral("xmpp/remember"), true);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    // Through the in-memory keyring it is kept and read back...
    MemoryKeyring memory;
    Keyring fake(std::make_unique<MemoryBackend>(memory));
    QObject window;
    auto kept = ask([&](Keyring::Answer a) { fake.store(account, password, &window, a); });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, Status::ok);
    auto back = ask([&](Keyring::Answer a) { fake.read(account, &window, a); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->password, password);

    // ...and through the desktop's, where there is none, it is refused.
    Keyring desktop;
    auto stored = ask([&](Keyring::Answer a) { desktop.store(account, password, &window, a); });
    ASSERT_TRUE(stored);
    printf("[   said   ] store: %s\n", qPrintable(stored->why));
    EXPECT_EQ(stored->status, Status::noKeyring);
    EXPECT_TRUE(stored->why.endsWith(u'.') && !stored->why.contains(password)) << stored->why.toStdString();
    auto read = ask([&](Keyring::Answer a) { desktop.read(account, &window, a); });
    ASSERT_TRUE(read);
    printf("[   said   ] read: %s\n", qPrintable(read->why));
    EXPECT_EQ(read->status, Status::noKeyring);
    EXPECT_TRUE(read->password.isEmpty());
    auto removed = ask([&](Keyring::Answer a) { desktop.remove(account, &window, a); });
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, Status::noKeyring);

    // The search itself finds what is there: the account in the settings.
    EXPECT_FALSE(filesHolding(account).isEmpty()) << "the settings file was not found under " << g_home.toStdString();
    const QStringList holding = filesHolding(password);
    EXPECT_TRUE(holding.isEmpty()) << "the password is in " << holding.join(u' ').toStdString();
}

int main(int argc, char** argv)
{
    // Before Qt reads any of them.
    char pattern[] = "/tmp/kestamo-keyring-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home) {
        perror("mkdtemp");
        return 2;
    }
    const QByteArray base(home);
    setenv("HOME", home, 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray dir = base + '/' + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(name, dir.constData(), 1);
    }
    // Whatever desktop the test runs under, the keyring is looked for the
    // same way.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "DISPLAY",
                             "WAYLAND_DISPLAY"})
        unsetenv(name);
    g_home = QString::fromLocal8Bit(base);

    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    QDir(g_home).removeRecursively();
    return rc;
}
