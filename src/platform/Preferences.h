#pragma once
// The player's choices of the comforts the game adds to the original. They
// live in the player's configuration folder ($XDG_CONFIG_HOME/kestamo), never
// in the game's data files, whose layouts are fixed.
namespace kestamo::preferences {

// Frame the score box of the side to bowl. On unless turned off.
bool showWhoseTurn();
void setShowWhoseTurn(bool on);

// Ring the bowls that hold shot. On unless turned off.
bool showShotBowls();
void setShowShotBowls(bool on);

}  // namespace kestamo::preferences
