// The rink controls, made the first time their rink is needed and slotted
// into the stack where they would lie had they been made with the green.
#include <QLabel>
#include <QLineEdit>

#include "green/Green.h"
#include "green/GreenLayout.h"
#include "platform/AnimatedPicture.h"
#include "platform/Pictures.h"

namespace kestamo {

using namespace greenview;

namespace {

using green::lineNearX;

// A locked text box: shows its text, never takes the keyboard.
QLineEdit* lockedBox(QWidget* parent, const QString& name, const QRect& where, const QColor& back,
                     const QFont& font, Qt::Alignment align, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFont(font);
    box->setAlignment(align);
    box->setGeometry(where);
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: black;"
                                      " border: 1px solid rgb(40, 44, 20); padding: 0px; margin: 0px; }")
                           .arg(back.name()));
    box->hide();
    return box;
}

}  // namespace

void Green::makeRink(int r)
{
    if (r < 1 || r > 4 || rinkMade_[r - 1])
        return;
    rinkMade_[r - 1] = true;
    const std::size_t k = static_cast<std::size_t>(r - 1);
    QFont scoreFont(QStringLiteral("Liberation Serif"));
    scoreFont.setPointSizeF(11.25);
    scoreFont.setBold(true);
    QFont aimFont(QStringLiteral("DejaVu Sans"));
    aimFont.setPixelSize(9);
    const QColor scoreBack(0x8F, 0x98, 0x40);
    const QColor text1Back(0x92, 0x9A, 0x41);
    const int nearX = lineNearX(r);

    QLabel* mat = pictureBox(this, QStringLiteral("Mat%1").arg(r), twipsRect(nearX - 65, 6540, 135, 195));
    mat->setPixmap(Pictures::get(QStringLiteral("MAT")));
    Mat.slot(k) = mat;

    Textabcd.slot(k) = lockedBox(this, QStringLiteral("Text%1").arg(QChar('a' + r - 1)),
                                 twipsRect(nearX - 125, 5760, 250, 225), scoreBack, aimFont, Qt::AlignCenter,
                                 QStringLiteral("00"));

    auto* meter = new AnimatedPicture(this);
    meter->setObjectName(QStringLiteral("Power%1").arg(r));
    meter->setAnimation(QStringLiteral("POWER"));
    meter->setGeometry(twipsRect(nearX - 755, 5500, 1530, 150));
    meter->hide();
    connect(meter, &AnimatedPicture::pressed, this, [this, r] { meterPressed(r); });
    Power.slot(k) = meter;

    for (std::size_t i = 2 * k; i < 2 * k + 2; ++i) {
        const int n = static_cast<int>(i) + 1;
        Text.slot(i) = lockedBox(this, QStringLiteral("Text%1").arg(n),
                                 twipsRect(kScoreLeft[i], kScoreTop, kScoreWidth, kScoreHeight),
                                 i == 0 ? text1Back : scoreBack, scoreFont, Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("0-00"));
        Who.slot(i) = pictureBox(this, QStringLiteral("Who%1").arg(n), twipsRect(kWhoLeft[i], kWhoTop, 345, 165));
        auto* figure = new AnimatedPicture(this);
        figure->setObjectName(QStringLiteral("Char%1").arg(n));
        figure->setGeometry(twipsRect(kCharLeft[i], 6235, kCharWidth, kCharHeight));
        figure->setAttribute(Qt::WA_TransparentForMouseEvents);
        figure->hide();
        Char.slot(i) = figure;
    }

    // Made late, so put where they would lie had they been made with the
    // green: each under the next control above it that is made.
    const std::vector<QWidget*> order = stackingOrder();
    QWidget* above = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        QWidget* w = *it;
        if (!w)
            continue;
        const bool fresh = w == Mat.made(k) || w == Textabcd.made(k) || w == Power.made(k) ||
                           w == Text.made(2 * k) || w == Text.made(2 * k + 1) || w == Who.made(2 * k) ||
                           w == Who.made(2 * k + 1) || w == Char.made(2 * k) || w == Char.made(2 * k + 1);
        if (fresh && above)
            w->stackUnder(above);
        above = w;
    }
}

std::vector<QWidget*> Green::stackingOrder() const
{
    std::vector<QWidget*> order;
    for (std::size_t k = 0; k < 4; ++k)
        order.push_back(Mat.made(k));
    for (std::size_t k = 0; k < 4; ++k)
        order.push_back(Textabcd.made(k));
    for (std::size_t k = 0; k < 4; ++k)
        order.push_back(Power.made(k));
    for (std::size_t i = 0; i < 8; ++i) {
        order.push_back(Text.made(i));
        // The badges stay readable where the turn frame passes under them.
        if (i == 0)
            order.push_back(turnFrame_);
        order.push_back(Who.made(i));
    }
    // Figures stand in front of their score boxes.
    for (std::size_t i = 0; i < 8; ++i)
        order.push_back(Char.made(i));
    for (const char* name : kTemplateNames)
        order.push_back(templates.value(QLatin1String(name)));
    // Bowls and jacks lie over the mats; the shot rings over everything else.
    order.insert(order.end(), Jack.begin(), Jack.end());
    order.insert(order.end(), bowls.begin(), bowls.end());
    order.insert(order.end(), teamBowls.begin(), teamBowls.end());
    order.insert(order.end(), shotRings_.begin(), shotRings_.end());
    return order;
}

}  // namespace kestamo
