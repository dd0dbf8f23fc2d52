#pragma once
// The main window: the green, and around it the program's shell.
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "friendly/FriendlyRules.h"
#include "platform/Shell.h"
#include "record/RecordModule.h"

class QAction;
class QDialog;
class QActionGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestamo {

class Coach;
class Form3;
class Green;
class PracticePanel;
class ChallengePanel;
class SoundPlayer;
namespace net {
class NetworkMatch;
class InternetSession;
struct Session;
struct PeerOptions;
struct PeerOutcome;
}  // namespace net
namespace replay {
class GreenLog;
class ReplayPanel;
struct MatchLog;
}  // namespace replay

class Form1 : public QMainWindow, public Shell {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The load event: data folder, season flag, scene, hint list, welcome hint.
    void load();

    // The checked Scene menu entry, 1..6.
    int checkedScene() const override;
    void setScene(int k);  // check entry k and show its banner, without saving

    void closeHelpView();
    void openHelpView();
    bool helpViewOpen() const;

    // Brings the main window to the front again.
    void showAgain() override;

    SoundPlayer& sound() override { return *sound_; }
    Green* green() const override { return green_; }

    // What the other windows ask of the main window (platform/Shell.h).
    QWidget* mainWindow() override { return this; }
    void showHint(int view) override;
    int tournamentRink() const override;

    // Runs the quit procedure (what Timer5 does on its tick). When it decides
    // to end, the program ends: the event loop returns, once.
    void quitProcedure();
    bool ending() const { return ending_; }

    // Menu entries, under their menu names.
    QAction* mnuFileNewGame = nullptr;
    QAction* mnuFileLoadGame = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuFilePractice = nullptr;
    QAction* mnuFileFriendly = nullptr;
    QAction* mnuFileOpenMatch = nullptr;
    QAction* mnuFileNetwork = nullptr;
    QAction* mnuFileInternet = nullptr;
    QAction* mnuFileChallenges = nullptr;
    QAction* mnuMatchRecord = nullptr;
    QAction* mnuStatistics = nullptr;
    QAction* mnuShowPaths = nullptr;
    QAction* mnuShowHead = nullptr;
    std::array<QAction*, 6> mnuScene{};
    QAction* mnuShowWhoseTurn = nullptr;
    QAction* mnuShowShotBowls = nullptr;
    QAction* mnuLargeWindow = nullptr;
    QAction* mnuHistory = nullptr;
    QAction* mnuHelpTurnOn = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpLearn = nullptr;
    QAction* mnuAbout = nullptr;

    QLabel* Head = nullptr;
    // The help view: null until it is first opened.
    QPlainTextEdit* Text9 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer Timer5;

    // The help document the view shows, or, when there is none, the first
    // place it is looked for.
    static QString helpDocumentPath();

signals:
    // The program has recorded a clean exit and is about to end.
    void quitting();

public:
    // File > Practice...; the panel while practice is on.
    void startPractice();
    PracticePanel* practicePanel();
    // File > Challenges...; the panel while they are on.
    void startChallenges();
    ChallengePanel* challengePanel();
    // Help > Learn to Bowl: the coached end, then a short one against the
    // computer; offerLearning asks once whether to start it now.
    void startLearning();
    void offerLearning();
    Coach* coach();
    bool coachOn() const;
    // File > Friendly Match...: the dialog, then the match; playFriendly
    // starts one with the given choices at once.
    void startFriendly();
    void playFriendly(const friendly::Choices& choices);
    // The match on the green is a friendly one.
    bool friendlyOn() const;
    bool friendlyAllowed() const;
    // File > Network Match...: the dialog (host or join); the match then
    // plays on the green until it ends or the person leaves it.
    void startNetworkMatch();
    // File > Internet Match...: the account, the lobby and invitations; the
    // match is then played as a network match, over XMPP.
    void startInternetMatch();
    // The green cleared for a network match of either kind, or nothing
    // when one cannot start now (or a kept one was taken up instead).
    net::NetworkMatch* freeNetworkMatch();
    // A kept match played over XMPP: the Internet Match window signs in and
    // takes it up; empty, or why it did not.
    std::string takeUpInternetMatch(const net::Session& s, net::PeerOptions options);
    net::NetworkMatch* networkMatch();
    // A network match is being set up or played.
    bool networkOn() const;
    // Asks before a network match is left (Exit, New Game, closing the
    // window); true when there is none or the person left it.
    bool leaveNetworkMatch();
    // A network match's session is waiting to be taken up at this start.
    bool networkSessionWaiting() const;
    // The network match this game was playing when it last stopped: taken up
    // again while the other side still waits (true), else kept in the record
    // as far as it went, with a message.
    bool takeUpNetworkSession();
    // History > Statistics: opens the window (window-modal) and returns it;
    // null, with a message, when the statistics cannot be had.
    QDialog* openStatistics();
    // History > Match Record...: the kept matches (window-modal), or null
    // with a message when the record cannot be had.
    QDialog* openMatchRecord();
    // Plays a match again on the green; refused, with a message, while a
    // match or practice is on it. `computer`: the sides the computer played,
    // when more is known of them than the log tells.
    bool watchReplay(const replay::MatchLog& log, const QString& title,
                     std::optional<std::array<bool, 2>> computer = std::nullopt, bool fromFile = false);
    replay::ReplayPanel* replayPanel();
    bool replayOn() const;
    // What a new match or Game Setup replaces: practice and a replay leave the green.
    void endPracticeAndReplay();
    // File > Open Match File...: a match file chosen, read and watched.
    void openMatchFile();
    // A kept match's log written to a match file where the player chooses.
    void exportMatch(const replay::MatchLog& log, const record::MatchRow& row);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Key preview: the green sees Left, Right and Return before any control
    // of this window, whichever has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenus();
    void makeHelpView();
    void gameSetupEntry();
    void pickScene(int k);
    void history();
    void about();
    void turnOn();
    // Practice needs a green with no match in progress and no season window up.
    bool practiceAllowed() const;
    // Every command's enabled state from the game's state as it is now;
    // called whenever that changes, so shortcuts follow it too.
    void updateCommands();
    // The paths choice shows practice's or the match's own.
    void showPathsFor(bool inPractice);
    // Large Window's next start needs this window's size at scale 1.
    void keepUsualSize();

    QWidget* area_ = nullptr;
    Green* green_ = nullptr;
    QActionGroup* scenes_ = nullptr;
    SoundPlayer* sound_ = nullptr;
    PracticePanel* practice_ = nullptr;
    ChallengePanel* challenges_ = nullptr;
    Coach* coach_ = nullptr;
    replay::ReplayPanel* replay_ = nullptr;
    replay::GreenLog* greenLog_ = nullptr;
    net::NetworkMatch* network_ = nullptr;
    bool leavingNetwork_ = false;
    // Signed in while the Internet Match window is open or its match is on.
    net::InternetSession* internet_ = nullptr;
    // The match on the green came through the Internet Match window.
    bool internetMatch_ = false;
    void matchFinished();
    void networkEnded();
    // A played match that ended goes to the record, then its session goes.
    bool keepNetworkMatch();
    static QString networkEndText(const net::PeerOutcome& out, const QString& other, bool kept);
    void watchingEnded();
    // The box at a network match's end, then the match left on the green
    // when it was played whole, else taken off it.
    void showNetworkEnd(QString text, bool whole);
    // Once an internet match is over, its connection goes with it.
    void signOutAfterInternetMatch();
    // False when the row could not be written (the person has been told).
    bool recordRow(const record::MatchRow& row);
    // The record already has this match (the same mode, names and time).
    bool recordHolds(const record::MatchRow& row);
    const record::RecordEntry* readRecord(const QString& title, const QString& what, QString* path,
                                          std::vector<record::MatchRow>* rows, QString* problem);
    // A kept match's log, read and checked; nothing, with a message, when it
    // cannot be had.
    std::optional<replay::MatchLog> keptLog(const record::RecordEntry& entry, const QString& path,
                                            const record::MatchRow& row);
    std::unique_ptr<record::MatchRecorder> recorder_;
    friendly::Choices friendly_;
    int friendlySerial_ = -1;
    // Declared last, so it goes before the children (the green among them)
    // that it points into.
    std::unique_ptr<Form3> form3_;
    bool ending_ = false;
    bool firstFrameSeen_ = false;
};

}  // namespace kestamo
