/*
 * Paints each measured bowl's distance from the jack beside it on the green. The text is drawn
 * twice: a dark copy one pixel down and right as a shadow, then the text itself, yellow for the
 * nearest bowl and off-white for the rest.
 */
#include "practice/PracticeDistances.h"

#include <QPainter>

#include "green/Green.h"
#include "platform/Twips.h"
#include "green/Metres.h"
#include "practice/PracticeRules.h"

namespace kestamo {

void PracticeDistances::paint(QPainter& p, const Green& green) const
{
    const green::MatchState& s = green.state();
    // Left installed after practice, it has nothing to measure.
    if (!practice::inPractice(s) || green.running())
        return;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    // save and restore give the green's painter back its own font and pen.
    p.save();
    p.setFont(f);
    const auto nearest = green::nearestBowl(s);
    for (int b = 0; b < green::kBowls; ++b) {
        const auto box = static_cast<green::BowlBox>(b);
        const auto metres = green::metresFromJack(s, box);
        // A bowl with no measure gets no text.
        if (!metres)
            continue;
        const green::Piece& bowl = s.bowl(box);
        const QString text = QString::fromStdString(green::metresText(*metres));
        // Bowl positions are in twips; the text starts 2 px right of the bowl's right edge and 6
        // px below its top.
        const QPoint at(px(bowl.left + green::kBowlWidth) + 2, px(bowl.top) + 6);
        p.setPen(QColor(20, 28, 10));
        p.drawText(at + QPoint(1, 1), text);
        p.setPen(nearest == box ? QColor(255, 232, 40) : QColor(250, 250, 240));
        p.drawText(at, text);
    }
    p.restore();
}

}  // namespace kestamo
