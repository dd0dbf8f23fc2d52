#pragma once
// File > Challenges...: the list with each challenge's stars and best, the
// goal of the one chosen, and Try, Try Again and Next. It lies on the main
// window over a rink the challenge does not use, so the green keeps its keys.
#include <QFrame>
#include <QString>
#include <optional>

#include "green/MatchState.h"

#include "learn/ChallengeAttempt.h"
#include "learn/Challenges.h"
#include "record/MatchRecord.h"

class QLabel;
class QListWidget;
class QPushButton;
class QShortcut;

namespace kestamo {

class Green;

class ChallengePanel : public QFrame {
    Q_OBJECT
public:
    // Tries are kept in the match record at `recordPath`; none when it is empty.
    ChallengePanel(Green& green, QString recordPath, QWidget* parent);

    // Shows the list with what the record has kept; `colour` is your bowls'.
    void open(int colour);
    // Lays the chosen challenge's head for a try.
    void tryChosen();
    void tryAgain();
    // The next challenge that is open, and a try at it.
    void next();
    // Challenges over: the panel hides and the green is empty.
    void end();
    bool isOn() const { return isVisible(); }

    // Chooses a challenge in the list; false when it is locked or unknown.
    bool choose(const QString& id);
    const learn::Progress& progress() const { return progress_; }
    ChallengeAttempt& attempt() { return attempt_; }

    QListWidget* list = nullptr;
    QLabel* goal = nullptr;
    QLabel* status = nullptr;
    QPushButton* tryButton = nullptr;
    QPushButton* againButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* endButton = nullptr;

signals:
    void ended();

private:
    void readRecord();
    void refresh();
    void judged(const learn::Result& result);
    const learn::Challenge* chosen() const;

    Green& green_;
    QString recordPath_;
    ChallengeAttempt attempt_;
    int colour_ = 1;
    learn::Progress progress_;
    std::map<std::string, record::ChallengeRow> rows_;
    std::optional<green::SetupKept> before_;
    bool showingResult_ = false;
    QShortcut* endKey_ = nullptr;
};

}  // namespace kestamo
