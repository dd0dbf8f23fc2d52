/*
 * Holds keyring entries in one map that several MemoryBackend objects share by reference, so a
 * password written through one back-end reads back through another. Each write, read and remove
 * adds to a shared call count and answers at once through its Done callback, with ok or notFound.
 * An entry's key is the service and the account joined by a slash.
 */
#pragma once
// A keyring in memory, shared by the back-ends made from it, as the
// desktop's is by every program that uses it.
#include <QMap>
#include <QString>

#include "platform/Keyring.h"

namespace kestamo::testing {

struct MemoryKeyring {
    QMap<QString, QString> entries;  // "service/account" -> password
    // Counts write, read and remove calls from all back-ends on this keyring, whether or not an
    // entry was there.
    int calls = 0;
};

class MemoryBackend : public KeyringBackend {
public:
    explicit MemoryBackend(MemoryKeyring& store) : store_(store) {}
    void write(const QString& service, const QString& account, const QString& password, Done done) override
    {
        ++store_.calls;
        store_.entries[service + u'/' + account] = password;
        done({KeyringAnswer::Status::ok, {}, {}});
    }
    void read(const QString& service, const QString& account, Done done) override
    {
        ++store_.calls;
        const auto it = store_.entries.constFind(service + u'/' + account);
        if (it == store_.entries.cend())
            done({KeyringAnswer::Status::notFound, {}, QStringLiteral("Nothing kept.")});
        else
            done({KeyringAnswer::Status::ok, *it, {}});
    }
    void remove(const QString& service, const QString& account, Done done) override
    {
        ++store_.calls;
        // Answers ok only when an entry was there to remove and notFound otherwise; the password
        // field is empty either way.
        done({store_.entries.remove(service + u'/' + account) ? KeyringAnswer::Status::ok
                                                             : KeyringAnswer::Status::notFound,
              {}, {}});
    }

private:
    // A reference, so the MemoryKeyring must outlive each back-end made from it.
    MemoryKeyring& store_;
};

}  // namespace kestamo::testing
