#pragma once
// A password kept in the desktop's keyring (the Secret Service, KWallet)
// under the service name "Kestamo", one entry an account. Nothing here ever
// writes a password to a file of ours, to QSettings or to a log: where no
// keyring answers, the answer says so and the caller asks each time.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace kestamo {

struct KeyringAnswer {
    enum class Status {
        ok,         // stored, removed, or read (password holds it)
        notFound,   // the keyring answered: nothing kept for this account
        noKeyring,  // no keyring answered, or it answered too late
        denied,     // the keyring is there but refused us (locked, declined)
        failed,     // it answered with another error
    };
    Status status = Status::failed;
    QString password;  // read() with ok only
    QString why;       // one sentence for the player, never the password
};

// What a keyring does, for Keyring to drive: each call answers exactly once,
// now or later, on the thread that made it. Tests put an in-memory one in
// its place.
class KeyringBackend {
public:
    using Done = std::function<void(KeyringAnswer)>;
    virtual ~KeyringBackend() = default;
    virtual void write(const QString& service, const QString& account, const QString& password, Done done) = 0;
    virtual void read(const QString& service, const QString& account, Done done) = 0;
    virtual void remove(const QString& service, const QString& account, Done done) = 0;
};

// The desktop's keyring through QtKeychain. Never its plain-text fallback.
std::unique_ptr<KeyringBackend> systemKeyringBackend();

class Keyring : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "Kestamo";
    // A keyring that is about to show an unlock prompt can take a while;
    // one that never answers (no daemon behind the bus name) must not keep
    // the window waiting for ever.
    static constexpr int kDefaultWaitMs = 20000;

    using Answer = std::function<void(const KeyringAnswer&)>;

    // The desktop's keyring unless a back-end is given.
    explicit Keyring(QObject* parent = nullptr);
    explicit Keyring(std::unique_ptr<KeyringBackend> backend, QObject* parent = nullptr);
    ~Keyring() override;

    void setWaitMs(int ms) { waitMs_ = ms; }

    // Each answers once, on a later turn of the event loop, to `answer`
    // unless `context` is gone by then. An account is an XMPP address.
    void store(const QString& account, const QString& password, QObject* context, Answer answer);
    void read(const QString& account, QObject* context, Answer answer);
    void remove(const QString& account, QObject* context, Answer answer);

    // Requests still waiting for their answer.
    int pending() const { return pending_; }

private:
    using Start = std::function<void(KeyringBackend::Done)>;
    void run(QObject* context, Answer answer, Start start);

    std::unique_ptr<KeyringBackend> backend_;
    int waitMs_ = kDefaultWaitMs;
    int pending_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace kestamo
