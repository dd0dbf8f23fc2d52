#pragma once
// Watching a kept match again on the green: the replay's panel (pause, speed,
// previous and next end, the end shown, close) and the player behind it. The
// match is played again from its log on the rules, bowl by bowl at the pace
// of play; nothing is written anywhere.
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

#include "replay/MatchLog.h"
#include "replay/Replay.h"

class QLabel;
class QPushButton;

namespace kestamo {

class Green;

namespace replay {

// The sides the computer played, as far as the log alone tells: a side with
// the person's code was a person's.
std::array<bool, 2> computerSidesOf(const MatchLog& log);

class ReplayPanel : public QFrame {
    Q_OBJECT
public:
    ReplayPanel(Green& green, QWidget* parent);
    ~ReplayPanel() override;

    // Lays the match out as it began and plays it; `title` names it. Only a
    // side the computer played wears its badge; `fromFile` names what a
    // damaged log came from.
    void watch(const MatchLog& log, const QString& title, const std::array<bool, 2>& computer, bool fromFile);
    void watch(const MatchLog& log, const QString& title) { watch(log, title, computerSidesOf(log), false); }
    // Replay over: the panel hides and the green is empty.
    void end();
    bool isOn() const { return on_; }

    void togglePause();
    bool paused() const { return paused_; }
    // 1, 2, 4 or 8 times the pace of play.
    void setSpeed(int times);
    int speed() const { return speed_; }
    void nextEnd();
    void previousEnd();
    // The end being played (from 1); past the last once the match is over.
    int endShown() const;
    bool matchOver() const { return over_; }
    // The log stopped before the match was won (an abandoned match).
    bool logEnded() const { return logEnded_; }
    // Where the log and the rules parted, if they did.
    const std::optional<ReplayFault>& fault() const;

    QLabel* titleLabel = nullptr;
    // Each side's name as the log holds it, in the colour of its bowls.
    std::array<QLabel*, 2> sideNames{};
    QLabel* endLabel = nullptr;
    // Why the replay stopped short, in a bowler's words.
    QLabel* noteLabel = nullptr;
    QPushButton* pauseButton = nullptr;
    std::array<QPushButton*, 4> speedButtons{};
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* closeButton = nullptr;

signals:
    void ended();

private:
    // The match at the start of end `end` (or its finish), laid on the green.
    void seek(int end);
    void scheduleDelivery();
    void deliver();
    void runEnded();
    void settle();
    void stopped();
    void reachedLogEnd();
    void showNote(const QString& text);
    void fitHeight();
    bool key(int key);
    void greenChanged();
    void refresh();

    Green& green_;
    QPointer<Green> greenAlive_;
    MatchLog log_;
    std::unique_ptr<Replayer> replayer_;
    QTimer wait_;
    enum class Due { Delivery, Settle } due_ = Due::Delivery;
    bool on_ = false;
    bool paused_ = false;
    bool over_ = false;
    bool logEnded_ = false;
    bool fromFile_ = false;
    std::array<bool, 2> computer_{};
    std::array<QLabel*, 2> sideBowls_{};
    bool laying_ = false;
    int speed_ = 1;
    int serial_ = -1;
    double paceBefore_ = 1.0;
    // The settings a replay replaces, given back when it ends.
    struct Settings {
        int play, inter, total3, lab1, lab2;
    };
    std::optional<Settings> before_;
};

}  // namespace replay
}  // namespace kestamo
