#pragma once
#include <QSize>
#include <QString>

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

// Draw each delivered bowl's path. Kept apart for practice (on unless turned
// off) and for matches (off unless turned on).
bool showPaths(bool inPractice);
void setShowPaths(bool inPractice, bool on);

// What is played on the green, for the choices kept apart for each.
enum class PlayKind { singles, teams, practice };
// Draw the head up close beside the rink. Off in singles unless turned on,
// on in the team games and in practice unless turned off.
bool showHeadUpClose(PlayKind kind);
void setShowHeadUpClose(PlayKind kind, bool on);

// Practice's own choices, as whole numbers; `fallback` when never chosen.
int practiceChoice(const char* name, int fallback);
void setPracticeChoice(const char* name, int value);
// The friendly match's last choices, the same way.
int friendlyChoice(const char* name, int fallback);
void setFriendlyChoice(const char* name, int value);

// The network match's last choices: the person's name, and whole numbers
// as the friendly match's; empty or `fallback` when never chosen.
QString networkName();
void setNetworkName(const QString& name);
int networkChoice(const char* name, int fallback);
void setNetworkChoice(const char* name, int value);
// The host's name or address last joined; empty when never.
QString networkAddress();
void setNetworkAddress(const QString& address);
// The internet match's words (account address, server, room) by name;
// never a password. Empty when never chosen.
QString internetText(const char* name);
void setInternetText(const char* name, const QString& value);

// Game Setup's format of the two-person game and the watched matches: 0
// singles (unless chosen otherwise), 1 pairs, 2 triples, 3 fours.
int gameFormat();
void setGameFormat(int format);

// Every window at twice its size, pixel art without blur. Off unless turned
// on; it takes effect at the next start, before the first window exists.
bool largeWindow();
void setLargeWindow(bool on);

// 2 when a window of `usual` size at scale 1 still fits into `available`
// at twice that size, else 1. Both in the same pixels.
int largestScaleThatFits(QSize usual, QSize available);

// The main window's size at scale 1, as it last told it with
// setUsualWindowSize(); an invalid size when it never did.
QSize usualWindowSize();
void setUsualWindowSize(QSize usual);

// Sets the scale the windows are drawn at from largeWindow(), on top of any
// scale the desktop asks for: twice their size only when the main window,
// usualWindowSize() at scale 1, then fits the primary screen's free area;
// at its usual size while that size is unknown. Call before the application
// object exists; with Large Window on, a throwaway application looks at the
// screen first.
void applyLargeWindowBeforeStart(int argc, char** argv);

// The whole scale, 1 or 2, that applyLargeWindowBeforeStart() chose.
int windowScale();

}  // namespace kestamo::preferences
