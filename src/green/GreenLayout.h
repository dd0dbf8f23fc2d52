#pragma once
// Where the green's controls stand and the small makers they share: the
// green's own view files use these, nothing outside the green.
#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace kestamo::greenview {

// Score boxes (Text1..Text8) and badges (Who1..Who8), in the order of their numbers.
inline constexpr int kScoreLeft[8] = {130, 1590, 2450, 3900, 4760, 6210, 7070, 8520};
inline constexpr int kScoreTop = 6200;
inline constexpr int kScoreWidth = 810;
inline constexpr int kScoreHeight = 330;
inline constexpr int kCharLeft[8] = {190, 1650, 2500, 3960, 4810, 6270, 7120, 8580};
inline constexpr int kCharWidth = 225;
inline constexpr int kCharHeight = 240;
inline constexpr int kWhoLeft[8] = {130, 2050, 2450, 4360, 4760, 6680, 7070, 8980};
inline constexpr int kWhoTop = 6040;

inline constexpr const char* kTemplateNames[] = {
    "AniGIF1",   "AniGIF2",   "AniGIF3",   "AniGIF4",   "AniGIF5",   "AniGIF6",
    "AniGIF7",   "AniGIF8",   "AniGIF9",   "AniGIF10",  "AniGIF11",  "AniGIF12",
    "AniGIF13",  "AniGIF14",  "AniGIF98",  "AniGIFMe",  "AniGIFv",   "AniGIFAus",
    "AniGIFChn", "AniGIFEng", "AniGIFIre", "AniGIFJpn", "AniGIFScd", "AniGIFUsa",
    "AniGIFWls"};

QRect twipsRect(int left, int top, int width, int height);
// A picture that never takes a click, hidden until shown.
QLabel* pictureBox(QWidget* parent, const QString& name, const QRect& where);
// The colour of a side's bowls.
QColor sideColour(int code);

}  // namespace kestamo::greenview
