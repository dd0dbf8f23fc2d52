#pragma once
// Learn to Bowl as steps: where the mat and jack are, the aim line and the
// bias, the meter, four coached bowls on an empty rink, then a short end
// against the weakest computer player. Each step waits for the player to do
// what it says; the window turns keys and the green's events into calls and
// shows lines().
#include <string>
#include <vector>

namespace kestamo::coach {

inline constexpr int kCoachedBowls = 4;
// Presses of Left or Right off straight before the meter is explained.
inline constexpr int kWideEnough = 10;

enum class Step {
    matAndJack,  // Return goes on
    aim,         // Left and Right until the line is kWideEnough presses wide
    weight,      // Return starts the meter, Return again bowls
    watching,    // a bowl runs
    bowling,     // the next coached bowl, after the last one's advice
    matchAhead,  // the coached bowls are done; Return starts the end
    match,       // the end against the computer, until a side scores
    done,        // Return leaves
};

// The keys a lesson knows; Escape leaves at any step and is the window's.
enum class Key { goOn, left, right, other };
// Who a key is for in the step: the green (aim, meter), the lesson (it moves
// on), or nobody, so that a key never does what the lines do not say.
enum class KeyUse { green, lesson, ignored };

class Lesson {
public:
    // `opponent`: the computer player's name as its badge shows it; `meter`:
    // where to stop the meter for this rink's jack (coach::meterWords);
    // `line`: the presses off straight that draw to it (coach::pressesForJack).
    Lesson(std::string opponent, std::string meter, int line);

    Step step() const { return step_; }
    KeyUse use(Key k) const;

    // Return where the lesson takes it (use() says lesson): the next step.
    void goOn();
    // The aim line now lies this many presses off straight.
    void aimed(int presses);
    void meterStarted();
    // A bowl left the mat: the person's with its line (twips, far end less
    // near end), or the computer's.
    void bowlLeft(bool person, int aim);
    // It came to rest: `words` says where. `shot` is the side holding shot,
    // 1 the person, 2 the computer, 0 none.
    void rested(bool person, const std::string& words, int shot);
    // In the match, after each bowl: whose bowl is next.
    void turn(bool personDue);
    // An end in which nobody scored: the match plays another.
    void endWithoutShots();
    // The match is over with these shots.
    void matchOver(int shotsYou, int shotsThem);

    int coachedBowls() const { return coached_; }
    // What shows beside the green now: a heading, then short lines.
    std::string heading() const;
    std::vector<std::string> lines() const;

    static const std::string& readyLine();

private:
    std::string opponent_;
    std::string meter_;
    int line_ = 0;
    Step step_ = Step::matAndJack;
    int presses_ = 0;
    bool meterOn_ = false;
    int coached_ = 0;
    int lastAim_ = 0;
    std::string lastAdvice_;     // the person's last bowl
    std::string lastComputer_;   // the computer's last bowl
    int shot_ = 0;
    bool personDue_ = true;
    int matchBowls_ = 0;
    bool replayed_ = false;
    int shotsYou_ = 0;
    int shotsThem_ = 0;
};

}  // namespace kestamo::coach
