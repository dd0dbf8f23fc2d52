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

// Every window at twice its size, pixel art without blur. Off unless turned
// on; it takes effect at the next start, before the first window exists.
bool largeWindow();
void setLargeWindow(bool on);

// Sets the scale the windows are drawn at from largeWindow(), on top of any
// scale the desktop asks for. Call before the application object exists.
void applyLargeWindowBeforeStart();

}  // namespace kestamo::preferences
