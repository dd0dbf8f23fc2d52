// The Internet Match window's doings: signing in, the lobby, hosting,
// joining, watching and invitations.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <utility>

#include "green/Format.h"
#include "net/discovery/LobbyGame.h"
#include "net/window/InternetDialog.h"
#include "net/window/InternetSession.h"
#include "net/window/NetworkDialog.h"
#include "net/window/NetworkMatch.h"
#include "net/xmpp/XmppTrust.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"

namespace kestamo::net {

namespace {

// Uses the view's explicit size, so the UTF-8 text need not end in a null character.
QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

QString formatWord(green::Format f)
{
    return qs(green::rulesOf(f).word);
}

// The server a sign-in goes to, as a person reads it.
QString serverOf(const XmppAccount& a)
{
    return a.server.isEmpty() ? a.jid.section(u'@', 1).section(u'/', 0, 0) : a.server;
}

}  // namespace

// Trusted fingerprints are looked up under serverOf, the same key that trustServer stores them
// under, so a server trusted once is found again on the next sign-in.
XmppAccount InternetDialog::accountTyped() const
{
    XmppAccount a;
    a.jid = jidEdit->text().trimmed();
    a.password = passwordEdit->text();
    a.server = serverEdit->text().trimmed();
    a.port = portBox->value();
    a.trusted = trustedFingerprints(serverOf(a));
    return a;
}

// The address and password are checked in that order, and each failure only shows a hint. The
// account preferences are saved before the connection attempt, so they stick even if it fails.
void InternetDialog::signIn()
{
    XmppAccount a = accountTyped();
    if (!goodBareJid(a.jid.toStdString())) {
        accountInfo->setText(QStringLiteral("Type your XMPP address, as name@server."));
        return;
    }
    if (a.password.isEmpty()) {
        accountInfo->setText(QStringLiteral("Type your password."));
        return;
    }
    preferences::setInternetText("jid", a.jid);
    preferences::setNetworkChoice("rememberPassword", rememberBox->isChecked() ? 1 : 0);
    // The password is held here until onSignedIn, which decides whether the keyring keeps it.
    signingInWith_ = a.password;
    preferences::setInternetText("server", a.server);
    preferences::setNetworkChoice("internetPort", a.port);
    trustButton->hide();
    // The room to enter comes from the "room" preference. A false return means the client refused
    // to start, and its error is shown as it stands.
    if (!session_.signIn(a, preferences::internetText("room"))) {
        accountInfo->setText(session_.client().error());
        return;
    }
    accountInfo->setText(QStringLiteral("Connecting to %1...").arg(serverOf(a)));
    updateEnabled();
}

// Registration needs a well-formed address and a password of at least 8 characters before anything
// is sent.
void InternetDialog::createAccount()
{
    const XmppAccount a = accountTyped();
    if (!goodBareJid(a.jid.toStdString())) {
        accountInfo->setText(QStringLiteral("Type the address you want, as name@server, and a password."));
        return;
    }
    if (a.password.size() < 8) {
        accountInfo->setText(QStringLiteral("Choose a password of at least 8 characters."));
        return;
    }
    trustButton->hide();
    // signingUp_ is raised before the request, so updateEnabled treats registration as connecting.
    // An immediate refusal lowers it again; otherwise the registered or failed handler lowers it.
    signingUp_ = true;
    if (!session_.client().registerAccount(a)) {
        signingUp_ = false;
        accountInfo->setText(session_.client().error());
        return;
    }
    accountInfo->setText(QStringLiteral("Asking %1 for the account %2...").arg(serverOf(a), a.jid));
    updateEnabled();
}

// Closes any match before signing out, then clears both lobby lists, since no room is shown any
// longer.
void InternetDialog::signOut()
{
    match_.close();
    session_.signOut();
    gamesList->clear();
    peopleList->clear();
    accountInfo->setText(QStringLiteral("Signed out."));
    updateEnabled();
}

void InternetDialog::fetchPassword()
{
    const QString jid = jidEdit->text().trimmed();
    // The keyring is only asked when Remember is ticked and an address has been typed.
    if (!rememberBox->isChecked() || jid.isEmpty())
        return;
    session_.keyring().read(jid, this, [this, jid](const KeyringAnswer& answer) {
        // A late answer is used only if the field is still empty and the address is unchanged, so
        // it neither overwrites a typed password nor fills in another account's password.
        if (answer.status == KeyringAnswer::Status::ok && passwordEdit->text().isEmpty() &&
            jidEdit->text().trimmed() == jid) {
            passwordEdit->setText(answer.password);
            // A match waiting to be taken up waits for nobody's click.
            if (takeUp_ && !session_.online())
                signIn();
        }
        else if (answer.status == KeyringAnswer::Status::noKeyring)
            accountInfo->setText(
                QStringLiteral("No keyring answers on this desktop, so your password is asked for each time."));
    });
}

void InternetDialog::keepOrForgetPassword(const QString& jid)
{
    // std::exchange empties signingInWith_ as it takes the password, so each sign-in is stored at
    // most once.
    const QString password = std::exchange(signingInWith_, QString());
    if (!rememberBox->isChecked()) {
        // With Remember unticked, any password stored for the account is removed; the answer is
        // ignored.
        session_.keyring().remove(jid, this, [](const KeyringAnswer&) {});
        return;
    }
    session_.keyring().store(jid, password, this, [this](const KeyringAnswer& answer) {
        if (answer.status != KeyringAnswer::Status::ok)
            accountInfo->setText(accountInfo->text() +
                                 QStringLiteral("\nYour password is not remembered: %1").arg(answer.why));
    });
}

void InternetDialog::onSignedIn(const QString& jid)
{
    // The keyring step runs only after a sign-in started from this dialog, because only then is
    // signingInWith_ set. A replay from the constructor leaves it empty.
    passwordEdit->clear();
    if (!signingInWith_.isEmpty())
        keepOrForgetPassword(jidEdit->text().trimmed());
    accountInfo->setText(QStringLiteral("Signed in as %1").arg(jid.section(u'/', 0, 0)));
    // hooked_ records which lobby object is already connected, so a replayed sign-in does not
    // connect the same lobby twice, while a new lobby object gets fresh connections.
    if (XmppLobby* lobby = session_.lobby(); lobby && lobby != hooked_) {
        hooked_ = lobby;
        connect(lobby, &XmppLobby::changed, this, &InternetDialog::refreshLobby);
        connect(lobby, &XmppLobby::said, this, [this](const QString& nick, const QString& text) {
            chatView->appendPlainText(nick + QStringLiteral(": ") + text);
        });
    }
    refreshLobby();
    updateEnabled();
    // A waiting take-up starts once, as soon as the person is signed in and not busy. A host
    // reopens its place under the other player's address, and a joiner reaches the host's place as
    // a player, not a watcher.
    if (takeUp_ && !busy_) {
        PeerOptions o = takeUp_->options;
        o.place = o.host ? session_.hostPlace(takeUp_->address) : session_.joinPlace(takeUp_->address, false);
        setBusy(true);
        lobbyInfo->setText(QStringLiteral("Taking up the match with %1...").arg(takeUp_->address));
        started(match_.start(o), QStringLiteral("The match cannot be taken up again: %1"));
    }
}

void InternetDialog::takeUp(const QString& address, PeerOptions options)
{
    takeUp_ = TakeUp{address, std::move(options)};
    lobbyInfo->setText(QStringLiteral("Your internet match with %1 waits for you: sign in to take it up.").arg(address));
}

void InternetDialog::onFailed(const QString& why)
{
    // A failed attempt forgets the held password and ends any registration, so neither carries
    // over into the next attempt.
    signingInWith_.clear();
    signingUp_ = false;
    // The client's words name the certificate's fingerprint already.
    accountInfo->setText(why);
    // Shown only when the failure came from a certificate that the client refused by fingerprint.
    trustButton->setVisible(!session_.client().refusedFingerprint().isEmpty());
    updateEnabled();
}

// Trusts the refused fingerprint for the server currently typed. Nothing is retried here, and the
// person signs in again by hand.
void InternetDialog::trustServer()
{
    const QString fingerprint = session_.client().refusedFingerprint();
    if (fingerprint.isEmpty())
        return;
    trustFingerprint(serverOf(accountTyped()), fingerprint);
    trustButton->hide();
    accountInfo->setText(QStringLiteral("The server is trusted from now on. Sign in again."));
    passwordEdit->setFocus();
}

void InternetDialog::refreshLobby()
{
    XmppLobby* lobby = session_.lobby();
    // The selected game is remembered by its address, because the list is rebuilt from scratch and
    // the item pointers do not survive.
    const QString selected = gamesList->currentItem() ? gamesList->currentItem()->data(Qt::UserRole).toString()
                                                      : QString();
    gamesList->clear();
    peopleList->clear();
    if (!lobby)
        return updateEnabled();
    const QString own = bareJid(session_.client().jid());
    for (const auto& [nick, person] : lobby->people()) {
        peopleList->addItem(nick);
        // Everyone in the room is listed under people, but only people offering a game appear
        // under games, and the person's own game is left out.
        if (!person.game || qs(person.game->jid).toLower() == own)
            continue;
        const LobbyGame& g = *person.game;
        const QString text = QStringLiteral("%1 (%2) - %3 to %4, %5, %6%7")
                                 .arg(qs(g.offer.person), qs(g.jid), formatWord(g.offer.format))
                                 .arg(g.offer.shotsToWin)
                                 .arg(g.offer.interact ? QStringLiteral("knocking") : QStringLiteral("no knocking"),
                                      g.watchers ? QStringLiteral("watchers allowed") : QStringLiteral("no watchers"),
                                      g.playing ? QStringLiteral(" - playing") : QString());
        auto* item = new QListWidgetItem(text, gamesList);
        // The address, playing flag and watchers flag sit in UserRole, UserRole+1 and UserRole+2.
        // chosenHost reads them back from these roles.
        item->setData(Qt::UserRole, qs(g.jid));
        item->setData(Qt::UserRole + 1, g.playing);
        item->setData(Qt::UserRole + 2, g.watchers);
        if (qs(g.jid) == selected)
            gamesList->setCurrentItem(item);
    }
    updateEnabled();
}

// The name is checked before anything is saved, so a bad name leaves every preference untouched.
// The colours come only from preferences, with defaults 1 and 5.
bool InternetDialog::readSettings(std::string& name, MatchSetup& setup)
{
    const QString person = nameEdit->text().trimmed();
    if (const QString why = NetworkDialog::nameProblem(person); !why.isEmpty()) {
        lobbyInfo->setText(why);
        return false;
    }
    preferences::setNetworkName(person);
    preferences::setNetworkChoice("format", formatBox->currentIndex());
    preferences::setNetworkChoice("shots", shotsBox->value());
    preferences::setNetworkChoice("knock", knockBox->isChecked() ? 1 : 0);
    preferences::setNetworkChoice("watchers", watchersBox->isChecked() ? 1 : 0);
    name = person.toStdString();
    setup.format = green::kFormats[std::clamp(formatBox->currentIndex(), 0, 3)].format;
    setup.shots = shotsBox->value();
    setup.interact = knockBox->isChecked();
    setup.colour1 = preferences::networkChoice("colour1", 1);
    setup.colour2 = preferences::networkChoice("colour2", 5);
    return true;
}

// match_.start and match_.watch return an empty reason on success. Any reason undoes busy and
// fills the %1 in told.
void InternetDialog::started(const std::string& why, const QString& told)
{
    if (why.empty())
        return;
    setBusy(false);
    lobbyInfo->setText(told.arg(QString::fromStdString(why)));
}

void InternetDialog::host()
{
    PeerOptions o;
    if (!readSettings(o.name, o.setup))
        return;
    o.host = true;
    o.allowWatchers = watchersBox->isChecked();
    // An empty address asks for an open place, which other people see as a game in the lobby.
    o.place = session_.hostPlace({});
    setBusy(true);
    lobbyInfo->setText(QStringLiteral("Your game is open in the lobby. Waiting for a player..."));
    started(match_.start(o), QStringLiteral("The game cannot be hosted: %1"));
}

void InternetDialog::invite()
{
    const QString friendJid = friendEdit->text().trimmed();
    // Only a bare address is accepted; anything with a resource after a slash is refused.
    if (!goodBareJid(friendJid.toStdString()) || friendJid.contains(u'/')) {
        lobbyInfo->setText(QStringLiteral("Type your friend's XMPP address, as name@server."));
        return;
    }
    if (bareJid(friendJid) == bareJid(session_.client().jid())) {
        lobbyInfo->setText(QStringLiteral("That is your own address: invite someone else."));
        return;
    }
    PeerOptions o;
    if (!readSettings(o.name, o.setup))
        return;
    preferences::setInternetText("friend", friendJid);
    // Whom one invites is a friend from now on, whose invitations get through.
    if (!session_.client().inRoster(friendJid))
        session_.client().addContact(friendJid);
    o.host = true;
    o.allowWatchers = watchersBox->isChecked();
    // The place is tied to the friend's address, so the host waits for that friend only.
    auto place = session_.hostPlace(friendJid);
    // Told from inside the place: the match it belongs to goes on a turn of its own.
    place->onDeclined([this, friendJid](const QString&) {
        // With this as the timer's context object, the deferred call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, this, [this, friendJid] {
            match_.close();
            setBusy(false);
            lobbyInfo->setText(QStringLiteral("%1 declined your invitation.").arg(friendJid));
        });
    });
    o.place = place;
    setBusy(true);
    lobbyInfo->setText(QStringLiteral("Inviting %1... Waiting for an answer.").arg(friendJid));
    started(match_.start(o), QStringLiteral("The invitation cannot be sent: %1"));
}

// Watching needs a host that allows watchers, and joining needs a game not yet being played. Each
// refusal shows its reason and returns nothing.
std::optional<QString> InternetDialog::chosenHost(bool watching)
{
    const QListWidgetItem* item = gamesList->currentItem();
    if (!item) {
        lobbyInfo->setText(QStringLiteral("Choose a game from the list first."));
        return std::nullopt;
    }
    if (watching && !item->data(Qt::UserRole + 2).toBool()) {
        lobbyInfo->setText(QStringLiteral("That game's host does not allow watchers."));
        return std::nullopt;
    }
    if (!watching && item->data(Qt::UserRole + 1).toBool()) {
        lobbyInfo->setText(QStringLiteral("That game is already being played; you may watch it if its host allows."));
        return std::nullopt;
    }
    return item->data(Qt::UserRole).toString();
}

void InternetDialog::join()
{
    const auto host = chosenHost(false);
    PeerOptions o;
    // The game is checked first, so no settings are saved when nothing is selected.
    if (!host || !readSettings(o.name, o.setup))
        return;
    o.host = false;
    o.place = session_.joinPlace(*host, false);
    setBusy(true);
    lobbyInfo->setText(QStringLiteral("Joining %1...").arg(*host));
    started(match_.start(o), QStringLiteral("Cannot join: %1"));
}

// Only the name from the settings is used to watch, but readSettings still validates it and saves
// all the settings.
void InternetDialog::watch()
{
    const auto host = chosenHost(true);
    PeerOptions p;
    if (!host || !readSettings(p.name, p.setup))
        return;
    WatcherOptions o;
    o.name = p.name;
    o.place = session_.joinPlace(*host, true);
    setBusy(true);
    lobbyInfo->setText(QStringLiteral("Joining %1 to watch...").arg(*host));
    started(match_.watch(o), QStringLiteral("Cannot watch: %1"));
}

void InternetDialog::sayInLobby()
{
    XmppLobby* lobby = session_.lobby();
    const QString text = chatEdit->text().trimmed();
    if (!lobby || text.isEmpty())
        return;
    // A non-empty reason from the lobby keeps the typed text in the field for another try.
    if (const QString why = lobby->say(text); !why.isEmpty()) {
        lobbyInfo->setText(why);
        return;
    }
    chatEdit->clear();
}

void InternetDialog::onInvited(const Invitation& invitation)
{
    // Invitations that arrive while busy or while the window is hidden get no answer from this
    // dialog.
    if (busy_ || !isVisible())
        return;
    const QString text = QStringLiteral("%1 invites you to a %2 match to %3.\n\nFrom %4, %5.")
                             .arg(qs(invitation.setup.name1), formatWord(invitation.setup.format))
                             .arg(invitation.setup.shots)
                             .arg(bareJid(invitation.from),
                                  invitation.setup.interact ? QStringLiteral("bowls knock each other")
                                                            : QStringLiteral("no knocking"));
    // The message box is modal, so the answer is known before this returns; any other answer than
    // Ok counts as declining.
    answer(invitation, MessageBox::show(this, windowTitle(), text, BoxButtons::PlayDecline) == BoxAnswer::Ok);
}

void InternetDialog::answer(const Invitation& invitation, bool play)
{
    if (!play) {
        session_.decline(invitation);
        lobbyInfo->setText(QStringLiteral("You declined the invitation from %1.").arg(bareJid(invitation.from)));
        return;
    }
    PeerOptions o;
    // A bad name stops the join, but the invitation is then neither accepted nor declined.
    if (!readSettings(o.name, o.setup))
        return;
    o.host = false;
    // An invited player joins the inviter's place by the inviter's bare address.
    o.place = session_.joinPlace(bareJid(invitation.from), false);
    setBusy(true);
    lobbyInfo->setText(QStringLiteral("Joining %1...").arg(bareJid(invitation.from)));
    started(match_.start(o), QStringLiteral("Cannot join: %1"));
}

void InternetDialog::onEnded()
{
    // Once the match is laid out on the green, its ending is left to the green.
    if (match_.matchShown())
        return;
    // The outcome is put in the player's own words, with the opponent called "the other player".
    const QString why = NetworkMatch::inPlayersWords(match_.outcomeMessage(), QStringLiteral("the other player"));
    match_.close();
    setBusy(false);
    lobbyInfo->setText(why);
    // No longer shown as open in the room.
    if (XmppLobby* lobby = session_.lobby(); lobby && session_.online())
        lobby->enter();
}

}  // namespace kestamo::net
