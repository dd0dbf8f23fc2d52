// What is drawn on the turf: the paths the bowls and the jack ran, and the
// overlay a mode installs.
#include <QPainter>

#include "green/Green.h"
#include "green/GreenLayout.h"
#include "platform/Twips.h"

namespace kestamo {

using greenview::sideColour;

void Green::setShowPaths(bool on)
{
    showPaths_ = on;
    update();
}

// Copies each non-empty trace of the run, pieces 0 through kJackPath, into paths_, so that
// paintPaths draws them along with the live run's paths; empty traces add nothing.
void Green::keepPathsOf(const green::BowlRun& run)
{
    const green::RunPaths& traced = run.paths();
    for (int piece = 0; piece <= green::kJackPath; ++piece)
        if (!traced[piece].empty())
            paths_.push_back({piece, traced[piece]});
}

// Shared ownership keeps the overlay alive while the green holds it; passing null removes it,
// since paintEvent paints only a non-null overlay_.
void Green::setOverlay(std::shared_ptr<const GreenOverlay> overlay)
{
    overlay_ = std::move(overlay);
    update();
}

void Green::paintPaths(QPainter& p) const
{
    // Through the pieces' centres, under the pictures.
    const auto centre = [](int piece, const green::PathPoint& at) {
        // Path points are a piece's top-left in twips, so half the piece's size is added before
        // dividing by kTwipsPerPixel to reach its centre in pixels.
        const bool jack = piece == green::kJackPath;
        const double w = jack ? green::kJackSize : green::kBowlWidth;
        const double h = jack ? green::kJackSize : green::kBowlHeight;
        return QPointF((at.left + w / 2.0) / kTwipsPerPixel, (at.top + h / 2.0) / kTwipsPerPixel);
    };
    const auto draw = [&](int piece, const green::Path& path) {
        // A single point makes no line.
        if (path.size() < 2)
            return;
        // The jack's path is near-white; a bowl's takes the colour of the player who owns its box.
        const QColor colour = piece == green::kJackPath
                                  ? QColor(250, 250, 240)
                                  : sideColour(green::colourOf(state_, green::playerOfBox(static_cast<green::BowlBox>(piece))));
        QPolygonF line;
        for (const green::PathPoint& at : path)
            line << centre(piece, at);
        p.setPen(QPen(colour, 1.0));
        p.drawPolyline(line);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Kept paths are drawn first and the live run after them, so the live run lies on top.
    for (const TracedPath& t : paths_)
        draw(t.piece, t.points);
    if (run_)
        for (int piece = 0; piece <= green::kJackPath; ++piece)
            draw(piece, run_->paths()[piece]);
    p.restore();
}

}  // namespace kestamo
