#pragma once
// One attempt at a challenge on the green: its head laid as a solo end, your
// bowls from the keys, the other side's reply when the challenge has one,
// and the rules' judgement when the last bowl rests. Collisions draw from the
// challenge's own seed, so the green plays an attempt as the rules do.
#include <QObject>
#include <optional>
#include <vector>

#include "learn/ChallengeRules.h"
#include "platform/Random.h"

namespace kestamo {

class Green;

class ChallengeAttempt : public QObject {
    Q_OBJECT
public:
    explicit ChallengeAttempt(Green& green, QObject* parent = nullptr);

    // Lays the head and waits for your first bowl.
    void start(const learn::Challenge& c, int colour);
    // Leaves the green to whoever comes next; nothing is judged.
    void stop();
    bool on() const { return challenge_ != nullptr; }
    const learn::Challenge* challenge() const { return challenge_; }
    int delivered() const { return static_cast<int>(shots_.size()); }

signals:
    // The last bowl has rested and the rules have judged the head.
    void judged(const learn::Result& result);

private:
    void rested();
    void playReply();

    Green& green_;
    const learn::Challenge* challenge_ = nullptr;
    std::vector<learn::Shot> shots_;
    Random random_;
};

}  // namespace kestamo
