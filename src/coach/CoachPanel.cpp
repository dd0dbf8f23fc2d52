/*
 * Builds the lesson's panel as a framed column: a bold heading, a wrapping body, a line about
 * Escape and a Leave button. The panel is hidden until Coach shows it. showStep fills the two
 * labels from the lesson's text. placeFor sizes the frame over two rinks away from the lesson's
 * and raises it above the green.
 */
#include "coach/CoachPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "green/GreenPanel.h"
#include "green/MatchState.h"
#include "platform/Twips.h"

namespace kestamo {

namespace {
constexpr int kTop = 64;
constexpr int kHeight = 330;
// Two rinks wide: the lines are sentences, not figures.
constexpr int kRinkTwips = 2310;
}  // namespace

CoachPanel::CoachPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CoachPanel"));
    dressGreenPanel(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("coachHeading"));
    heading->setTextFormat(Qt::PlainText);
    // Pixel sizes keep the heading and the body at fixed sizes whatever the inherited font is.
    QFont bold = font();
    bold.setPixelSize(13);
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    text = new QLabel(this);
    text->setObjectName(QStringLiteral("coachText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont body = font();
    body.setPixelSize(12);
    text->setFont(body);
    layout->addWidget(text, 1);

    auto* way = new QLabel(QStringLiteral("Escape leaves the lesson at any time."), this);
    way->setTextFormat(Qt::PlainText);
    layout->addWidget(way);
    leaveButton = new QPushButton(QStringLiteral("Leave (Esc)"), this);
    leaveButton->setObjectName(QStringLiteral("leaveButton"));
    // The arrows and Return stay the green's.
    leaveButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(leaveButton);
    hide();
}

void CoachPanel::showStep(const std::string& head, const std::vector<std::string>& lines)
{
    heading->setText(QString::fromStdString(head));
    QStringList all;
    for (const std::string& line : lines)
        all << QString::fromStdString(line);
    // A blank line separates each of the step's lines.
    text->setText(all.join(QStringLiteral("\n\n")));
}

void CoachPanel::placeFor(int rink)
{
    // Over the two rinks farthest from the lesson's, clear of the head up
    // close, which stands on the rink beside it.
    const int first = rink <= 2 ? 3 : 1;
    // The panel spans from half a rink width left of the first rink's line to half a width right
    // of the next one, in pixels, inset 3 px on each side.
    const int left = px(green::lineNearX(first) - kRinkTwips / 2) + 3;
    const int right = px(green::lineNearX(first + 1) + kRinkTwips / 2) - 3;
    setGeometry(left, kTop, right - left, kHeight);
    // Raising keeps the panel above the green it overlaps.
    raise();
}

}  // namespace kestamo
