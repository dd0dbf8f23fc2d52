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

class ReplayPanel : public QFrame {
    Q_OBJECT
public:
    ReplayPanel(Green& green, QWidget* parent);
    ~ReplayPanel() override;

    // Lays the match out as it began and plays it; `title` names it.
    void watch(const MatchLog& log, const QString& title);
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
    // Where the log and the rules parted, if they did.
    const std::optional<ReplayFault>& fault() const;

    QLabel* titleLabel = nullptr;
    QLabel* endLabel = nullptr;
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
    void stopped(const QString& why);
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
