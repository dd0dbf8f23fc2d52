/*
 * Runs one challenge try on the live green. start lays the head and installs a delivery hook that
 * records each shot and starts its run with the challenge-seeded generator. When a bowl rests,
 * rested asks the rules what comes next: it then waits for your next key press, queues the other
 * side's reply, or judges the head and emits judged. After stop the hook is gone, and rested and
 * playReply do nothing.
 */
#include "learn/ChallengeAttempt.h"

#include <QTimer>

#include "green/Aim.h"
#include "green/Green.h"

namespace kestamo {

ChallengeAttempt::ChallengeAttempt(Green& green, QObject* parent) : QObject(parent), green_(green)
{
    connect(&green_, &Green::bowlRested, this, &ChallengeAttempt::rested);
}

void ChallengeAttempt::start(const learn::Challenge& c, int colour)
{
    // The pointer is kept for the whole attempt, so c must outlive it; the static challenge table
    // does.
    challenge_ = &c;
    shots_.clear();
    // Reseeding on every start gives each try the same draws as learn::attempt, which also seeds
    // from c.seed.
    random_.seed(c.seed);
    // The other side in a colour of its own.
    const int other = colour == 5 ? 4 : 5;
    green_.layOutEnd([&](green::MatchState& s) { learn::layHead(s, c, colour, other); });
    green_.onDeliver = [this](const green::Delivery& d, int aim) {
        if (!challenge_)
            return false;
        shots_.push_back({d.Weight, aim});
        green_.startRun(d, aim, &random_);
        return true;
    };
}

void ChallengeAttempt::stop()
{
    if (!challenge_)
        return;
    challenge_ = nullptr;
    green_.onDeliver = nullptr;
}

void ChallengeAttempt::rested()
{
    if (!challenge_ || !green_.state().soloEnd)
        return;
    switch (learn::afterBowl(green_.state(), *challenge_)) {
    case learn::Next::player:
        green_.syncView();
        break;
    case learn::Next::reply:
        green_.syncView();
        // After the green has finished with the bowl that rested.
        QTimer::singleShot(0, this, &ChallengeAttempt::playReply);
        break;
    case learn::Next::done: {
        green_.syncView();
        const learn::Result result = learn::judge(*challenge_, green_.state(), shots_);
        emit judged(result);
        break;
    }
    }
}

void ChallengeAttempt::playReply()
{
    // Checked again because the queued call may run after stop, or while a run is still going.
    if (!challenge_ || !challenge_->reply || green_.running())
        return;
    const int nearX = green::lineNearX(green_.state().Rink);
    // The reply's aim is taken from the near line, just as learn::play does for your shots.
    const auto d = green::deliveryValues(challenge_->reply->weight, nearX + challenge_->reply->aim, nearX);
    if (d)
        green_.startRun(*d, challenge_->reply->aim, &random_);
}

}  // namespace kestamo
