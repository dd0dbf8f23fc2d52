#pragma once
// A network match on the green. The Peer's lockstep decides every bowl; the
// green shows its growing log as a replay does a kept one, each bowl run at
// the pace of play with the draws it was played with, and is checked against
// the lockstep after each. The local person aims and sets the meter with the
// usual keys; the press goes to the Peer, and the bowl runs once the
// lockstep has played it, as the other side's do. A watcher's green follows
// its Watcher's lockstep the same way, and its keys bowl nothing.
#include <QFrame>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "net/window/MatchFeed.h"
#include "net/peer/Peer.h"
#include "net/peer/Watcher.h"
#include "replay/Replay.h"

class QLabel;
class QPushButton;

namespace kestamo {

class Green;

namespace net {

class NetworkChat;

class NetworkMatch : public QFrame {
    Q_OBJECT
public:
    NetworkMatch(Green& green, QWidget* parent);
    ~NetworkMatch() override;

    // Starts this side (the options' person is set here); empty, or why not.
    std::string start(PeerOptions options);
    // Comes in to watch a match that others play; empty, or why not.
    std::string watch(WatcherOptions options);
    Peer* peer() const { return feed_ ? feed_->peer() : nullptr; }
    Watcher* watcher() const { return feed_ ? feed_->watcher() : nullptr; }
    // How the match ended, or why it could not be joined or watched.
    std::string outcomeMessage() const { return feed_ ? feed_->message() : std::string(); }
    // From start() until the match has ended on the green and been handed over.
    bool isOn() const { return on_; }
    // Neither ended nor stopped on the network, though its last bowls may
    // still be shown on the green.
    bool going() const { return feed_ && feed_->going(); }
    // Laid out on the green.
    bool matchShown() const { return replayer_ != nullptr; }
    // The person leaves: the other side is told and the match is abandoned.
    void leave(const std::string& reason);
    // The same, then the event loop runs until the other side has the word
    // or `ms` have passed, so that a program about to end does not cut it off.
    void leaveAndWait(const std::string& reason, int ms);
    // Where a disagreement's file goes when the options name no folder.
    void setDataFolder(const QString& folder) { dataFolder_ = folder; }
    // Where the match is kept while it lasts, so that the game started again
    // after a crash takes it up; it stays, marked ended, until the owner has
    // the match in the record and removes it. Used when the options name none.
    void setSessionFile(const QString& path) { sessionFile_ = path; }
    // Takes the match off the green (after it ended, or before a new one).
    void close();

    // Deliveries shown on the green so far.
    int shown() const { return shown_; }
    // Where the green parted from the lockstep, if it did.
    const std::optional<std::string>& fault() const { return fault_; }
    // The person may aim and bowl now.
    bool personDue() const;
    // The names of sides 1 and 2.
    QString nameOf(int side) const;
    // What the other side's person reads when this side closes the match.
    std::string closedReason() const;
    // A peer's words for how a match ended name "the other side", as
    // kestamo-sim prints them; a person reads who that was.
    static QString inPlayersWords(const std::string& message, const QString& other);

    QLabel* namesLabel = nullptr;
    QLabel* turnLabel = nullptr;
    QLabel* linkLabel = nullptr;
    // Beside the match rink's score boxes, side 1's and side 2's.
    QLabel* scoreName1 = nullptr;
    QLabel* scoreName2 = nullptr;
    QPushButton* leaveButton = nullptr;
    // Under the panel, on the same grass.
    NetworkChat* chat = nullptr;
    // T opens the chat line while a match is on.
    bool chatAllowed() const;
    void openChat();

signals:
    void listening(int port, QString code);
    void guessing(QString text);
    // The match is laid out on the green: what the menus offer changes.
    void began();
    // The match ended on both the network and the green; outcome() says how.
    void ended();
    // A change of text a person would see.
    void changed();
    // The Leave button: the main window asks first.
    void leaveAsked();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void onFeedSignal();
    void layOut();
    void catchUp();
    void runEnded();
    void settle();
    void refresh();
    bool deliverFromGreen(const green::Delivery& d, int aim);
    void finishIfDone();
    void placeScoreNames();
    void unhook();
    std::string follow(std::unique_ptr<MatchFeed> feed, const QString& waiting);
    void dropFeed();

    Green& green_;
    std::unique_ptr<MatchFeed> feed_;
    std::unique_ptr<replay::Replayer> replayer_;
    QTimer wait_;
    QTimer tick_;
    bool on_ = false;
    bool settling_ = false;
    bool endedSent_ = false;
    bool feedFinished_ = false;
    int shown_ = 0;
    int serial_ = -1;
    QString status_;
    QString dataFolder_;
    QString sessionFile_;
    std::optional<std::string> fault_;
};

}  // namespace net
}  // namespace kestamo
