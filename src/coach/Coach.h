#pragma once
// Learn to Bowl on the main window's green: a coached solo end on rink 1,
// then a short end against the weakest computer player. The lesson's steps
// and words are coach::Lesson's; this holds the green while the lesson is on,
// hands it the keys the step allows and tells the lesson what happened. No
// file is written: the end is nobody's match and is kept nowhere.
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "coach/Lesson.h"
#include "green/Aim.h"
#include "green/Format.h"
#include "green/MatchState.h"

class QShortcut;
class QWidget;

namespace kestamo {

class CoachPanel;
class Green;

class Coach : public QObject {
    Q_OBJECT
public:
    // `area`: the main window's client area, where the panel lies.
    Coach(Green& green, QWidget* area);
    ~Coach() override;

    // From the first step; `lab1`, `lab2` are the colours Game Setup keeps.
    void start(int lab1, int lab2);
    // Escape, or something else wants the green: the lesson ends, and the
    // green is emptied if the lesson still holds it.
    void leave();
    bool isOn() const { return lesson_ != nullptr; }

    const coach::Lesson* lesson() const { return lesson_.get(); }
    CoachPanel* panel() const { return panel_; }

    static constexpr int kRink = 1;

signals:
    void ended();

private:
    bool key(int key);
    void startMatch();
    void show();
    void leaving(const green::Delivery& d, int aim);
    void counted();
    void restedAfter();
    void bowlCompleted(bool endWithoutShots);
    void gameCompleted();
    void greenChanged();
    // Lays out the lesson's own end or match; its serial tells it from
    // whatever comes on the green after it.
    template <typename F>
    void hold(F layOut);

    Green& green_;
    QPointer<Green> greenAlive_;
    CoachPanel* panel_ = nullptr;
    QShortcut* escape_ = nullptr;
    std::unique_ptr<coach::Lesson> lesson_;
    int serial_ = -1;
    bool laying_ = false;
    int opponent_ = 0;
    int lab1_ = 1, lab2_ = 5;
    // The bowl that left the mat, and whether it was the person's.
    green::BowlBox running_ = green::bowl1a;
    bool personRunning_ = true;
    // The green's settings the lesson replaces, given back when it ends.
    std::optional<green::SetupKept> before_;
};

}  // namespace kestamo
