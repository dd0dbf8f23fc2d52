#pragma once
// File > Internet Match...: the person's XMPP account (sign in, or make one
// where the server allows it), the lobby room's open games, people and chat,
// and invitations to and from a friend by address. A match it starts is
// played on the given NetworkMatch, and the window closes once the match is
// laid out on the green, as the network match's window does.
#include <QDialog>
#include <QPointer>
#include <optional>

#include "net/peer/Peer.h"
#include "net/xmpp/XmppLink.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kestamo::net {

class InternetSession;
class XmppLobby;
class NetworkMatch;

class InternetDialog : public QDialog {
    Q_OBJECT
public:
    InternetDialog(NetworkMatch& match, InternetSession& session, QWidget* parent);
    ~InternetDialog() override;

    // Account
    QLineEdit* jidEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* serverEdit = nullptr;
    QSpinBox* portBox = nullptr;
    QCheckBox* rememberBox = nullptr;
    QPushButton* signInButton = nullptr;
    QPushButton* createButton = nullptr;
    QPushButton* signOutButton = nullptr;
    QPushButton* trustButton = nullptr;
    QLabel* accountInfo = nullptr;
    // Lobby
    QGroupBox* lobbyBox = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* formatBox = nullptr;
    QSpinBox* shotsBox = nullptr;
    QCheckBox* knockBox = nullptr;
    QCheckBox* watchersBox = nullptr;
    QListWidget* gamesList = nullptr;
    QListWidget* peopleList = nullptr;
    QPlainTextEdit* chatView = nullptr;
    QLineEdit* chatEdit = nullptr;
    QPushButton* hostButton = nullptr;
    QPushButton* joinButton = nullptr;
    QPushButton* watchButton = nullptr;
    QLabel* lobbyInfo = nullptr;
    // Invite
    QLineEdit* friendEdit = nullptr;
    QPushButton* inviteButton = nullptr;
    QCheckBox* onlyFriendsBox = nullptr;
    QPushButton* closeButton = nullptr;

    void signIn();
    // Makes the account typed in, where its server lets anyone.
    void createAccount();
    void signOut();
    void trustServer();
    void host();
    void invite();
    void join();
    void watch();
    void sayInLobby();
    // A match this game was playing when it stopped, with the account at
    // `address`: taken up once signed in, at once where the keyring holds
    // the password.
    void takeUp(const QString& address, PeerOptions options);
    // What the person answered an invitation: play it, or decline it.
    void answer(const Invitation& invitation, bool play);

protected:
    void reject() override;

private:
    void buildAccount(QLayout* into);
    void buildLobby(QLayout* into);
    void buildInvite(QLayout* into);
    void onSignedIn(const QString& jid);
    void onFailed(const QString& why);
    void onInvited(const Invitation& invitation);
    void onEnded();
    // The remembered password of the address typed, from the keyring.
    void fetchPassword();
    // What the Account part holds, with the fingerprints trusted for its server.
    XmppAccount accountTyped() const;
    void keepOrForgetPassword(const QString& jid);
    void refreshLobby();
    void setBusy(bool busy);
    void updateEnabled();
    // The lobby's name and settings, checked and remembered; false with why shown.
    bool readSettings(std::string& name, MatchSetup& setup);
    void started(const std::string& why, const QString& told);
    // The game selected in the lobby's list, or nothing.
    std::optional<QString> chosenHost(bool watching);

    NetworkMatch& match_;
    InternetSession& session_;
    bool busy_ = false;
    bool signingUp_ = false;
    // Kept from Sign In until the server has said yes, for the keyring.
    QString signingInWith_;
    QPointer<XmppLobby> hooked_;
    struct TakeUp {
        QString address;
        PeerOptions options;
    };
    std::optional<TakeUp> takeUp_;
};

}  // namespace kestamo::net
