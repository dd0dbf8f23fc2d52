#pragma once
// The head up close: the jack and the bowls around it drawn four times their
// size on the turf of a rink not in use, with how far each side's nearest
// bowl lies. It draws from the green's match state, so whatever the green
// shows (a match, a watched match, a replay, practice) shows here too.
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "green/HeadRules.h"
#include "platform/Preferences.h"

namespace kestamo {

class Green;

class HeadView : public QWidget {
    Q_OBJECT
public:
    // Made by the green, as its child; hidden until turned on.
    explicit HeadView(Green& green);

    void setOn(bool on);
    bool isOn() const { return on_; }

    // Shown while on and the green holds a match or a practice end; drawn
    // again only when what it shows has changed, so bowls running elsewhere
    // cost nothing. The green calls it whenever its controls follow the match.
    void sync();

    // The part of the green shown, in twips.
    green::head::Area view() const { return view_; }
    // Where a piece of the green (twips) is drawn in this panel (pixels).
    QRectF spotOf(int left, int top, int width, int height) const;
    // The lines under the picture: how far each side's nearest bowl lies, or
    // practice's nearest, as measured when the last bowl came to rest; empty
    // while a bowl runs. Each beside its side's name and mark.
    const QStringList& distanceLines() const { return lines_; }
    const QStringList& sideNames() const { return names_; }

    // How many pictures the panel has made: one for each change it showed,
    // whereas the green drawn again only copies the last.
    int pictures() const { return pictures_; }

    // What the choice is kept apart for.
    static preferences::PlayKind playOf(const green::MatchState& s);

    // The panel in pixels: a frame round the magnified view and the lines under it.
    static constexpr int kFrame = 2;
    static constexpr int kPictureWidth = green::head::kViewWidth * green::head::kMagnification / 15;
    static constexpr int kPictureHeight = green::head::kViewHeight * green::head::kMagnification / 15;
    static constexpr int kLinesHeight = 30;
    static constexpr int kTop = 72;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void compose(QPainter& p);
    static void paintBowl(QPainter& p, const QRectF& at, const QColor& body, int mark);
    static void paintArrow(QPainter& p, QPointF tip, green::head::Edge edge, const QColor& body);
    // A part of the picture drawn once at the screen's scale and kept under `key`.
    QPixmap sprite(const QString& key, QSizeF size, const std::function<void(QPainter&)>& draw, bool opaque = false);

    Green& green_;
    bool on_ = false;
    green::head::Area view_;
    QStringList lines_;
    QStringList names_;
    // What the last picture was drawn from.
    std::vector<int> drawn_;
    QHash<QString, QPixmap> sprites_;
    qreal spriteScale_ = 0;
    QString turfKey_;
    // The whole panel as last composed; stale once what it shows changed.
    QPixmap frame_;
    bool stale_ = true;
    int pictures_ = 0;
    // A change is drawn at the next frame of the panel's own pace.
    QTimer frameDue_;
    QElapsedTimer sincePaint_;
};

}  // namespace kestamo
