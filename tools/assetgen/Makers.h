#pragma once
// One maker per family of assets; each appends what it draws.
#include "Canvas.h"

namespace kestamo::assetgen {

void addScenery(Assets& out);     // GREEN, TIP, ICON, MAT, JACK
void addBanners(Assets& out);     // HEAD1..HEAD6
void addPieces(Assets& out);      // bowls, swatches, buttons, badges
void addTokens(Assets& out);      // the 15 x 15 player tokens and flags
void addScreens(Assets& out);     // SELECT, TOURNEY, BOARD, CONF1..CONF5
void addAnimations(Assets& out);  // POWER and the players' figures
void addSounds(Assets& out);      // 101 and 102
void addIcons(Assets& out);       // the desktop icon, 16 to 256 px

}  // namespace kestamo::assetgen
