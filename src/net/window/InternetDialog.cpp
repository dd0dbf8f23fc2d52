/*
 * Builds the Internet Match dialog from three group boxes (Account, Lobby and Invite) and a Close
 * row, and wires them to the InternetSession and NetworkMatch it is given by reference. The
 * constructor subscribes to the session's sign-in, failure, registration, sign-out and invitation
 * signals, and to the match's began and ended signals. Most widgets take their starting values
 * from preferences; the password field does not, and is filled only from the keyring.
 * updateEnabled decides which controls can be used from four things: whether the session is
 * online, whether it is connecting, the signingUp_ flag and busy_. Closing tears the session down
 * only while no match is laid out.
 */
#include "net/window/InternetDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "green/Format.h"
#include "net/window/InternetSession.h"
#include "net/window/NetworkDialog.h"
#include "net/window/NetworkMatch.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"

namespace kestamo::net {

namespace {

// Sets a widget's object name and returns the same pointer, so a widget can be created, named and
// stored in a single expression; QObject::findChild can then look it up by that name.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

// The build functions create every widget before any signal is connected and before updateEnabled
// runs, and the order matters because updateEnabled dereferences all of the member widget
// pointers.
InternetDialog::InternetDialog(NetworkMatch& match, InternetSession& session, QWidget* parent)
    : QDialog(parent), match_(match), session_(session)
{
    setObjectName(QStringLiteral("InternetDialog"));
    setWindowTitle(QStringLiteral(" Internet Match"));
    auto* layout = new QVBoxLayout(this);
    buildAccount(layout);
    buildLobby(layout);
    // buildInvite also pushes the starting "only friends" choice into the session, so that filter
    // is in force before the first invitation can arrive.
    buildInvite(layout);
    closeButton = named(new QPushButton(QStringLiteral("Close"), this), "closeButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    // Close goes through the overridden reject, which also stops any hosting and signs out unless
    // a match is already shown.
    connect(closeButton, &QPushButton::clicked, this, &InternetDialog::reject);

    connect(&session_, &InternetSession::signedIn, this, &InternetDialog::onSignedIn);
    connect(&session_, &InternetSession::failed, this, &InternetDialog::onFailed);
    // A successful registration leads straight into a sign-in with the same typed fields.
    // signingUp_ is cleared first so that the account controls are no longer counted as connecting
    // once signIn refreshes them.
    connect(&session_.client(), &XmppClient::registered, this, [this](const QString& jid) {
        signingUp_ = false;
        accountInfo->setText(QStringLiteral("The account %1 is made. Signing in...").arg(jid));
        signIn();
    });
    connect(&session_, &InternetSession::signedOut, this, [this](const QString& why) {
        accountInfo->setText(QStringLiteral("Signed out: %1").arg(why));
        updateEnabled();
    });
    connect(&session_, &InternetSession::invited, this, &InternetDialog::onInvited);
    connect(&session_, &InternetSession::turnedAway, this, [this](const QString& from) {
        // The sender's address is shown so that the person can invite that sender back; their own
        // invitation then adds the sender to the roster.
        lobbyInfo->setText(QStringLiteral("An invitation from %1 was turned away: only friends may invite you. "
                                          "Untick \"Only friends may invite me\" or invite them yourself.")
                               .arg(from));
    });
    // When the match begins, the dialog is accepted rather than rejected, so reject's teardown is
    // skipped and the connection carrying the match stays up.
    connect(&match_, &NetworkMatch::began, this, &QDialog::accept);
    connect(&match_, &NetworkMatch::ended, this, &InternetDialog::onEnded);
    // When the dialog opens on a session that is already online, onSignedIn is replayed with the
    // current address. That hooks up the lobby, fills its lists and starts any pending take-up.
    // Otherwise a remembered password is looked up for the stored address.
    if (session_.online())
        onSignedIn(session_.client().jid());
    else
        fetchPassword();
    updateEnabled();
    resize(900, 660);
}

InternetDialog::~InternetDialog() = default;

// Builds the account grid. It has two rows of fields, then a row of buttons and an info label that
// each span all five columns.
void InternetDialog::buildAccount(QLayout* into)
{
    auto* box = new QGroupBox(QStringLiteral("Account"), this);
    auto* form = new QGridLayout(box);
    jidEdit = named(new QLineEdit(preferences::internetText("jid"), box), "jidEdit");
    jidEdit->setPlaceholderText(QStringLiteral("name@server"));
    passwordEdit = named(new QLineEdit(box), "passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    serverEdit = named(new QLineEdit(preferences::internetText("server"), box), "serverEdit");
    serverEdit->setPlaceholderText(QStringLiteral("from the address"));
    portBox = named(new QSpinBox(box), "portBox");
    // A port of 0 is shown as "usual". The stored port is clamped into the same 0 to 65535 range,
    // so a bad preference cannot land outside the spin box.
    portBox->setRange(0, 65535);
    portBox->setSpecialValueText(QStringLiteral("usual"));
    portBox->setValue(std::clamp(preferences::networkChoice("internetPort", 0), 0, 65535));
    rememberBox = named(new QCheckBox(QStringLiteral("Remember"), box), "rememberBox");
    rememberBox->setToolTip(QStringLiteral("Keep the password in the desktop's keyring"));
    // Any stored value other than 0 ticks the box.
    rememberBox->setChecked(preferences::networkChoice("rememberPassword", 0) != 0);
    signInButton = named(new QPushButton(QStringLiteral("Sign In"), box), "signInButton");
    createButton = named(new QPushButton(QStringLiteral("Create an account..."), box), "createButton");
    signOutButton = named(new QPushButton(QStringLiteral("Sign Out"), box), "signOutButton");
    trustButton = named(new QPushButton(QStringLiteral("Trust this server"), box), "trustButton");
    // The trust button stays hidden until onFailed reports a certificate fingerprint that the
    // client refused.
    trustButton->hide();
    accountInfo = NetworkDialog::plainLabel(box, "accountInfo");
    form->addWidget(new QLabel(QStringLiteral("Address:"), box), 0, 0);
    form->addWidget(jidEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Password:"), box), 0, 2);
    form->addWidget(passwordEdit, 0, 3);
    form->addWidget(rememberBox, 0, 4);
    form->addWidget(new QLabel(QStringLiteral("Server:"), box), 1, 0);
    form->addWidget(serverEdit, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Port:"), box), 1, 2);
    form->addWidget(portBox, 1, 3);
    auto* row = new QHBoxLayout;
    row->addWidget(signInButton);
    row->addWidget(createButton);
    row->addWidget(signOutButton);
    row->addWidget(trustButton);
    row->addStretch(1);
    form->addLayout(row, 2, 0, 1, 5);
    form->addWidget(accountInfo, 3, 0, 1, 5);
    into->addWidget(box);
    connect(signInButton, &QPushButton::clicked, this, &InternetDialog::signIn);
    connect(createButton, &QPushButton::clicked, this, &InternetDialog::createAccount);
    // Pressing Return in the password field signs in, just like the button.
    connect(passwordEdit, &QLineEdit::returnPressed, this, &InternetDialog::signIn);
    connect(signOutButton, &QPushButton::clicked, this, &InternetDialog::signOut);
    // editingFinished fires on Return or when the field loses focus, so changing the address looks
    // up the password remembered for the new address.
    connect(jidEdit, &QLineEdit::editingFinished, this, &InternetDialog::fetchPassword);
    connect(trustButton, &QPushButton::clicked, this, &InternetDialog::trustServer);
}

// Builds the lobby: the games list, the match settings and a status label on the left, and the
// people list and chat on the right. The stretch factors 3 and 2 give the left column three fifths
// of the extra width.
void InternetDialog::buildLobby(QLayout* into)
{
    lobbyBox = new QGroupBox(QStringLiteral("Lobby"), this);
    auto* columns = new QHBoxLayout(lobbyBox);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Open games:"), lobbyBox));
    gamesList = named(new QListWidget(lobbyBox), "gamesList");
    left->addWidget(gamesList, 1);
    auto* pick = new QHBoxLayout;
    joinButton = named(new QPushButton(QStringLiteral("Join"), lobbyBox), "joinButton");
    watchButton = named(new QPushButton(QStringLiteral("Watch"), lobbyBox), "watchButton");
    pick->addWidget(joinButton);
    pick->addWidget(watchButton);
    left->addLayout(pick);
    auto* settings = new QFormLayout;
    nameEdit = named(new QLineEdit(preferences::networkName(), lobbyBox), "nameEdit");
    nameEdit->setMaxLength(kMaxNameLength);
    formatBox = named(new QComboBox(lobbyBox), "formatBox");
    // The combo's items follow the order of green::kFormats, so readSettings can turn the current
    // index straight back into a kFormats entry.
    for (const green::FormatRules& f : green::kFormats)
        formatBox->addItem(QString::fromUtf8(f.word.data(), static_cast<qsizetype>(f.word.size())));
    // The stored index is clamped to 0 to 3, the same range readSettings applies before it indexes
    // kFormats.
    formatBox->setCurrentIndex(std::clamp(preferences::networkChoice("format", 0), 0, 3));
    shotsBox = named(new QSpinBox(lobbyBox), "shotsBox");
    shotsBox->setRange(1, 25);
    // The default is 11 shots. A stored value is clamped into the spin box's range of 1 to 25.
    shotsBox->setValue(std::clamp(preferences::networkChoice("shots", 11), 1, 25));
    knockBox = named(new QCheckBox(QStringLiteral("Bowls knock each other"), lobbyBox), "knockBox");
    knockBox->setChecked(preferences::networkChoice("knock", 1) != 0);
    watchersBox = named(new QCheckBox(QStringLiteral("Others may watch (up to 8)"), lobbyBox), "watchersBox");
    watchersBox->setChecked(preferences::networkChoice("watchers", 0) != 0);
    hostButton = named(new QPushButton(QStringLiteral("Host a Game Here"), lobbyBox), "hostButton");
    settings->addRow(QStringLiteral("Your name:"), nameEdit);
    settings->addRow(QStringLiteral("Format:"), formatBox);
    settings->addRow(QStringLiteral("Shots to win:"), shotsBox);
    settings->addRow(QString(), knockBox);
    settings->addRow(QString(), watchersBox);
    settings->addRow(QString(), hostButton);
    left->addLayout(settings);
    lobbyInfo = NetworkDialog::plainLabel(lobbyBox, "lobbyInfo");
    left->addWidget(lobbyInfo);
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("In the room:"), lobbyBox));
    peopleList = named(new QListWidget(lobbyBox), "peopleList");
    peopleList->setMaximumHeight(110);
    right->addWidget(peopleList);
    chatView = named(new QPlainTextEdit(lobbyBox), "chatView");
    chatView->setReadOnly(true);
    // Only the last 500 chat lines are kept; older lines are dropped as new ones arrive.
    chatView->setMaximumBlockCount(500);
    right->addWidget(chatView, 1);
    chatEdit = named(new QLineEdit(lobbyBox), "chatEdit");
    chatEdit->setPlaceholderText(QStringLiteral("Say something to the room"));
    chatEdit->setMaxLength(200);
    right->addWidget(chatEdit);
    columns->addLayout(right, 2);
    into->addWidget(lobbyBox);

    connect(hostButton, &QPushButton::clicked, this, &InternetDialog::host);
    connect(joinButton, &QPushButton::clicked, this, &InternetDialog::join);
    connect(watchButton, &QPushButton::clicked, this, &InternetDialog::watch);
    // Double-clicking a game joins it, with the same checks as the Join button.
    connect(gamesList, &QListWidget::itemDoubleClicked, this, &InternetDialog::join);
    connect(chatEdit, &QLineEdit::returnPressed, this, &InternetDialog::sayInLobby);
}

// Builds the Invite row: a friend's address, the Invite button and the "only friends" filter.
void InternetDialog::buildInvite(QLayout* into)
{
    auto* box = new QGroupBox(QStringLiteral("Invite"), this);
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("A friend's address:"), box));
    friendEdit = named(new QLineEdit(preferences::internetText("friend"), box), "friendEdit");
    friendEdit->setPlaceholderText(QStringLiteral("name@server"));
    row->addWidget(friendEdit, 1);
    inviteButton = named(new QPushButton(QStringLiteral("Invite"), box), "inviteButton");
    row->addWidget(inviteButton);
    onlyFriendsBox = named(new QCheckBox(QStringLiteral("Only friends may invite me"), box), "onlyFriendsBox");
    onlyFriendsBox->setChecked(preferences::networkChoice("onlyFriends", 1) != 0);
    row->addWidget(onlyFriendsBox);
    into->addWidget(box);
    // The session gets the box's starting state right away. After that, every toggle both saves
    // the preference and forwards the new value to the session.
    session_.setOnlyFriends(onlyFriendsBox->isChecked());
    connect(inviteButton, &QPushButton::clicked, this, &InternetDialog::invite);
    connect(friendEdit, &QLineEdit::returnPressed, this, &InternetDialog::invite);
    connect(onlyFriendsBox, &QCheckBox::toggled, this, [this](bool on) {
        preferences::setNetworkChoice("onlyFriends", on ? 1 : 0);
        session_.setOnlyFriends(on);
    });
}

// busy_ is mirrored into the session, so the session knows a match is being set up or played from
// this window.
void InternetDialog::setBusy(bool busy)
{
    busy_ = busy;
    session_.setBusy(busy);
    updateEnabled();
}

// For example, while an account is being registered, signingUp_ counts as connecting: the account
// fields, Sign In and Create are disabled, and Sign Out stays enabled. When online and not busy,
// every lobby and invite control is enabled.
void InternetDialog::updateEnabled()
{
    const bool online = session_.online();
    const bool connecting = session_.client().state() == XmppClient::State::connecting || signingUp_;
    for (QWidget* w : std::initializer_list<QWidget*>{jidEdit, passwordEdit, serverEdit, portBox, rememberBox})
        w->setEnabled(!online && !connecting && !busy_);
    signInButton->setEnabled(!online && !connecting && !busy_);
    createButton->setEnabled(!online && !connecting && !busy_);
    signOutButton->setEnabled((online || connecting) && !busy_);
    for (QWidget* w : std::initializer_list<QWidget*>{nameEdit, formatBox, shotsBox, knockBox, watchersBox,
                                                      hostButton, joinButton, watchButton, gamesList, friendEdit,
                                                      inviteButton})
        w->setEnabled(online && !busy_);
    // Chat ignores busy_. It needs a lobby object that reports it is inside the room, so a person
    // can still chat while waiting for a player.
    chatEdit->setEnabled(online && session_.lobby() && session_.lobby()->inside());
}

void InternetDialog::reject()
{
    // Close stops hosting, joining or inviting; a match laid out stays, and
    // so does the connection under it.
    if (!match_.matchShown()) {
        match_.close();
        // busy is cleared in the session before signing out, so no setup still counts as underway
        // when the connection goes.
        session_.setBusy(false);
        session_.signOut();
    }
    QDialog::reject();
}

}  // namespace kestamo::net
