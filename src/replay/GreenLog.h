#pragma once
// Keeps the log of the match being played on the green, bowl by bowl, from
// the green's own signals: whoever plays it (a person, the computer, both)
// the log is the same as a game played on the rules alone.
#include <QObject>

#include <memory>
#include <optional>

#include "green/Aim.h"
#include "replay/MatchLog.h"

namespace kestamo {

class Green;

namespace replay {

class GreenLog : public QObject {
    Q_OBJECT
public:
    explicit GreenLog(Green& green, QObject* parent = nullptr);
    ~GreenLog() override;

    // The whole log of the match the green knows by `serial`: nothing when
    // that match was not followed from its first bowl, or a delivery could
    // not be put in a log.
    std::optional<MatchLog> logOf(int serial) const;

private:
    void laidOut();
    void leaving(const green::Delivery& d, int aim);
    void changed();
    void counted();
    void completed(const green::AfterBowl& after);
    bool following() const;

    Green& green_;
    MatchLog log_;
    std::unique_ptr<LogRecorder> recorder_;
    int serial_ = -1;
    bool whole_ = false;
};

}  // namespace replay
}  // namespace kestamo
