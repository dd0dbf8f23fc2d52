#pragma once
// What one delivery may carry, whoever sends it: the union of what a person
// can set with the keys and the meter and what the computer player bowls,
// and nothing else. A network peer, the match file and kestamo-sim all ask
// this one rule.
#include <string>

#include "green/MatchState.h"

namespace kestamo::green {

// The meter's frames; frame 0 never lets a bowl go.
inline constexpr int kMinWeight = 1;
inline constexpr int kMaxWeight = 50;

// A person moves the line's far end kAimSteps steps of kAimStep twips either
// way and cannot bowl it straight.
inline constexpr int kMaxPersonAim = kAimSteps * kAimStep;  // 330

// The computer aims at any whole number: an offset from its tables (175 to
// 230 twips), scattered by up to 25 either way, plus an allowance for a jack
// knocked off its home line that grows with how far it lies aside; a short
// jack past the tables' last row takes the shot type itself as offset, so
// even 0 can come. Only its rink bounds it: the far end stays within half a
// rink (2310 twips wide) of the near end. 64,576 computer deliveries of
// 200 fours games all lay within 100 to 278 either way.
inline constexpr int kMaxComputerAim = 1155;

// The widest aim of either player.
inline constexpr int kMaxAim = kMaxComputerAim > kMaxPersonAim ? kMaxComputerAim : kMaxPersonAim;

bool personAim(int aim);
bool computerAim(int aim);
bool goodWeight(int weight);
bool goodAim(int aim);

// Why a delivery with this meter reading and aim cannot be played; empty when it can.
std::string deliveryRefusal(int weight, int aim);

// The rule in words, as help texts and the README give it.
std::string deliveryRuleWords();

}  // namespace kestamo::green
