#pragma once
// A whole computer game played exactly as opponent::playComputerGame plays it
// (the same draws in the same order), with its match log kept on the way.
#include <string>

#include "opponent/GameSimulator.h"
#include "platform/Random.h"
#include "replay/MatchLog.h"

namespace kestamo::replay {

// The hooks that keep a computer match's log through a recorder.
opponent::MatchHooks recorderHooks(LogRecorder& recorder);

opponent::GameRecord playLoggedComputerGame(const opponent::GameOptions& o, Random& rng, MatchLog& log);

// "Computer 12": how a side the computer plays is named in a log.
std::string computerName(int code);

}  // namespace kestamo::replay
