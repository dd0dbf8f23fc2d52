#include "platform/Keyring.h"

#include <qt6keychain/keychain.h>

namespace kestamo {

namespace {

// The keyring's own words, fit for one line of a box.
QString plain(const QString& text)
{
    QString out;
    for (QChar c : text.left(200))
        out += c.isPrint() ? c : QChar(u' ');
    out = out.simplified();
    while (out.endsWith(u'.'))
        out.chop(1);
    return out;
}

KeyringAnswer answerOf(QKeychain::Job* job, const QString& account)
{
    KeyringAnswer a;
    const QString detail = plain(job->errorString());
    switch (job->error()) {
    case QKeychain::NoError:
        a.status = KeyringAnswer::Status::ok;
        return a;
    case QKeychain::EntryNotFound:
        a.status = KeyringAnswer::Status::notFound;
        a.why = QStringLiteral("The keyring holds no password for %1.").arg(account);
        return a;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        a.status = KeyringAnswer::Status::denied;
        a.why = QStringLiteral("The keyring refused to give or keep the password.");
        return a;
    case QKeychain::CouldNotDeleteEntry:
        a.status = KeyringAnswer::Status::failed;
        a.why = QStringLiteral("The keyring could not forget the password of %1.").arg(account);
        return a;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    // Without a keyring daemon on the bus QtKeychain says so in many ways
    // (no back-end, the bus's own error, "unknown error"): all of them mean
    // there is nowhere to keep the password.
    a.status = KeyringAnswer::Status::noKeyring;
    a.why = detail.isEmpty() ? QStringLiteral("No keyring answered on this desktop.")
                             : QStringLiteral("No keyring answered on this desktop (%1).").arg(detail);
    return a;
}

class QtKeychainBackend : public KeyringBackend {
public:
    void write(const QString& service, const QString& account, const QString& password, Done done) override
    {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setTextData(password);
        start(job, account, [](QKeychain::Job*, KeyringAnswer&) {}, std::move(done));
    }
    void read(const QString& service, const QString& account, Done done) override
    {
        auto* job = new QKeychain::ReadPasswordJob(service);
        start(job, account,
              [](QKeychain::Job* j, KeyringAnswer& a) {
                  if (a.status == KeyringAnswer::Status::ok)
                      a.password = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
              },
              std::move(done));
    }
    void remove(const QString& service, const QString& account, Done done) override
    {
        start(new QKeychain::DeletePasswordJob(service), account, [](QKeychain::Job*, KeyringAnswer&) {},
              std::move(done));
    }

private:
    template <typename Fill>
    static void start(QKeychain::Job* job, const QString& account, Fill fill, Done done)
    {
        // The fallback would write the password into a settings file in
        // the clear: never.
        job->setInsecureFallback(false);
        job->setKey(account);
        // The job deletes itself once it has answered; one whose keyring
        // never answers is left alone, since its keyring call may still
        // come back into it.
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, [account, fill, done](QKeychain::Job* j) {
            KeyringAnswer a = answerOf(j, account);
            fill(j, a);
            done(std::move(a));
        });
        job->start();
    }
};

}  // namespace

std::unique_ptr<KeyringBackend> systemKeyringBackend()
{
    return std::make_unique<QtKeychainBackend>();
}

Keyring::Keyring(QObject* parent) : Keyring(systemKeyringBackend(), parent) {}

Keyring::Keyring(std::unique_ptr<KeyringBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), alive_(std::make_shared<bool>(true))
{
}

Keyring::~Keyring()
{
    // Answers still on their way find no keyring object and go nowhere.
    alive_.reset();
}

void Keyring::store(const QString& account, const QString& password, QObject* context, Answer answer)
{
    run(context, std::move(answer), [this, account, password](KeyringBackend::Done done) {
        backend_->write(QLatin1String(kService), account, password, std::move(done));
    });
}

void Keyring::read(const QString& account, QObject* context, Answer answer)
{
    run(context, std::move(answer), [this, account](KeyringBackend::Done done) {
        backend_->read(QLatin1String(kService), account, std::move(done));
    });
}

void Keyring::remove(const QString& account, QObject* context, Answer answer)
{
    run(context, std::move(answer), [this, account](KeyringBackend::Done done) {
        backend_->remove(QLatin1String(kService), account, std::move(done));
    });
}

void Keyring::run(QObject* context, Answer answer, Start start)
{
    struct Request {
        bool answered = false;
        QPointer<QObject> context;
        Answer answer;
        QTimer* wait = nullptr;
    };
    auto request = std::make_shared<Request>();
    request->context = context;
    request->answer = std::move(answer);
    ++pending_;

    // Told on a turn of the loop of its own, never inside the caller's call.
    auto give = [this, request](KeyringAnswer a) {
        if (request->answered)
            return;
        request->answered = true;
        --pending_;
        if (request->wait) {
            request->wait->stop();
            request->wait->deleteLater();
            request->wait = nullptr;
        }
        QMetaObject::invokeMethod(
            this,
            [request, a = std::move(a)] {
                if (request->context)
                    request->answer(a);
            },
            Qt::QueuedConnection);
    };

    // A single shot for this request alone: nothing runs while no request
    // waits.
    request->wait = new QTimer(this);
    request->wait->setSingleShot(true);
    connect(request->wait, &QTimer::timeout, this, [give, ms = waitMs_] {
        give({KeyringAnswer::Status::noKeyring, {},
              QStringLiteral("No keyring answered within %1 seconds.").arg((ms + 999) / 1000)});
    });
    request->wait->start(waitMs_);

    std::weak_ptr<bool> alive = alive_;
    start([alive, give](KeyringAnswer a) {
        if (alive.lock())
            give(std::move(a));
    });
}

}  // namespace kestamo
