/*
 * Gives a mode's panel the green's look and moves it, centred horizontally, over a rink away from
 * the given one, raised above its siblings.
 */
#include "green/GreenPanel.h"

#include <QFrame>

#include "green/Aim.h"
#include "platform/Twips.h"

namespace kestamo {

void dressGreenPanel(QFrame& panel)
{
    panel.setFrameShape(QFrame::StyledPanel);
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, QColor(0x92, 0x9A, 0x41));
    panel.setPalette(pal);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(10);
    panel.setFont(small);
}

void placeAwayFromRink(QWidget& panel, int rink, int top)
{
    // Rinks 1 and 2 send the panel over rink 4; rinks 3 and 4 send it over rink 1.
    const int over = rink <= 2 ? 4 : 1;
    const int centre = px(green::lineNearX(over));
    panel.move(centre - panel.width() / 2, top);
    panel.raise();
}

}  // namespace kestamo
