#include "replay/GreenLog.h"

#include "green/Aim.h"
#include "green/Green.h"
#include "green/Scoring.h"

namespace kestamo::replay {

GreenLog::GreenLog(Green& green, QObject* parent) : QObject(parent), green_(green)
{
    connect(&green_, &Green::matchLaidOut, this, &GreenLog::laidOut);
    connect(&green_, &Green::bowlLeaving, this, &GreenLog::leaving);
    connect(&green_, &Green::runCounted, this, &GreenLog::counted);
    connect(&green_, &Green::bowlCompleted, this, &GreenLog::completed);
    connect(&green_, &Green::matchChanged, this, &GreenLog::changed);
}

GreenLog::~GreenLog() = default;

bool GreenLog::following() const
{
    return recorder_ && whole_ && serial_ == green_.matchSerial();
}

void GreenLog::laidOut()
{
    // The tap is the green's own source; a new recorder takes it over.
    recorder_.reset();
    recorder_ = std::make_unique<LogRecorder>(log_, green_.random());
    log_ = MatchLog{};
    recorder_->start(green_.state(), {}, {});
    serial_ = green_.matchSerial();
    whole_ = true;
}

void GreenLog::changed()
{
    // Another match or an empty green: the source is left untapped.
    if (recorder_ && serial_ != green_.matchSerial())
        recorder_.reset();
}

void GreenLog::leaving(const green::Delivery& d, int aim)
{
    if (!following())
        return;
    const green::MatchState& s = green_.state();
    // A delivery the log's values would not give again cannot be replayed.
    const int nearX = green::lineNearX(s.Rink);
    const auto again = green::deliveryValues(d.Weight, nearX + aim, nearX);
    if (!again || !(*again == d)) {
        whole_ = false;
        recorder_.reset();
        return;
    }
    recorder_->leaving(s, d.Weight, aim);
}

void GreenLog::counted()
{
    if (following())
        recorder_->rested(green_.state());
}

void GreenLog::completed(const green::AfterBowl& after)
{
    if (!following())
        return;
    // The digest is of the state as the rules leave it once the next bowl is
    // ready; the green gets there after a finished game's hand-back.
    green::MatchState ready = green_.state();
    green::readyNextDelivery(ready, !after.gameCompleted);
    recorder_->bowled(ready, after);
}

std::optional<MatchLog> GreenLog::logOf(int serial) const
{
    if (!whole_ || serial != serial_)
        return std::nullopt;
    return log_;
}

}  // namespace kestamo::replay
