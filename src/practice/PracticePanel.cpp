/*
 * Runs practice from a panel on the main window. open() loads the kept choices and starts a round.
 * Each user change goes through chosen(), which stores it and calls again(). again() lays out a
 * fresh solo end, installs the distance overlay and lists the distances. end() clears the round,
 * removes the overlay and restores the match settings saved by the first round. Every rested bowl
 * during practice refreshes the list.
 */
#include "practice/PracticePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "green/Green.h"
#include "green/GreenPanel.h"
#include "green/Metres.h"
#include "platform/Preferences.h"
#include "practice/PracticeDistances.h"

namespace kestamo {

namespace {

constexpr int kPanelWidth = 150;
constexpr int kPanelHeight = 300;
constexpr int kPanelTop = 70;
// Appended to the nearest bowl's line in the list.
const QString kNearestMark = QStringLiteral("  \u25c0");

}  // namespace

PracticePanel::PracticePanel(Green& green, QWidget* parent) : QFrame(parent), green_(green)
{
    setObjectName(QStringLiteral("PracticePanel"));
    dressGreenPanel(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("<b>Practice</b>"), this);
    layout->addWidget(title);

    rinkBox = new QComboBox(this);
    rinkBox->setObjectName(QStringLiteral("rinkBox"));
    // Each item's data is its rink number, so item index = rink − 1.
    for (int r = 1; r <= 4; ++r)
        rinkBox->addItem(QStringLiteral("Rink %1").arg(r), r);
    layout->addWidget(rinkBox);

    lengthBox = new QComboBox(this);
    lengthBox->setObjectName(QStringLiteral("lengthBox"));
    // Item 0 carries kRandomLength (0), and the steps follow in order, so each item's index equals
    // its length value.
    lengthBox->addItem(QStringLiteral("Jack: Random"), practice::kRandomLength);
    for (int k = 1; k <= practice::kLengthSteps; ++k) {
        // Step 1 reads "Jack: 1 (shortest)" and step 10 reads "Jack: 10 (longest)"; the rest have
        // no suffix.
        const QString name = k == 1 ? QStringLiteral(" (shortest)") : k == practice::kLengthSteps ? QStringLiteral(" (longest)") : QString();
        lengthBox->addItem(QStringLiteral("Jack: %1%2").arg(k).arg(name), k);
    }
    layout->addWidget(lengthBox);

    interactBox = new QCheckBox(QStringLiteral("Bowls knock"), this);
    interactBox->setObjectName(QStringLiteral("interactBox"));
    layout->addWidget(interactBox);

    distances = new QListWidget(this);
    distances->setObjectName(QStringLiteral("distances"));
    distances->setFocusPolicy(Qt::NoFocus);
    distances->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    distances->setToolTip(QStringLiteral("Each bowl's distance from the jack; \u25c0 marks the nearest"));
    layout->addWidget(distances, 1);

    againButton = new QPushButton(QStringLiteral("Again (R)"), this);
    againButton->setObjectName(QStringLiteral("againButton"));
    endButton = new QPushButton(QStringLiteral("End (Esc)"), this);
    endButton->setObjectName(QStringLiteral("endButton"));
    layout->addWidget(againButton);
    layout->addWidget(endButton);
    // The arrows and Return stay the green's.
    for (QWidget* w : std::initializer_list<QWidget*>{rinkBox, lengthBox, interactBox, againButton, endButton})
        w->setFocusPolicy(Qt::NoFocus);

    // Keys of the main window while the panel shows.
    againKey_ = new QShortcut(QKeySequence(Qt::Key_R), parent);
    // The shortcuts belong to the parent, so R and Esc work while the green has focus; they stay
    // disabled until open() and again after end().
    endKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    againKey_->setEnabled(false);
    endKey_->setEnabled(false);
    connect(againKey_, &QShortcut::activated, this, &PracticePanel::again);
    connect(endKey_, &QShortcut::activated, this, &PracticePanel::end);
    connect(againButton, &QPushButton::clicked, this, &PracticePanel::again);
    connect(endButton, &QPushButton::clicked, this, &PracticePanel::end);
    // activated and clicked fire only on user action, so the setCurrentIndex and setChecked calls
    // in open() do not reach chosen().
    connect(rinkBox, &QComboBox::activated, this, &PracticePanel::chosen);
    connect(lengthBox, &QComboBox::activated, this, &PracticePanel::chosen);
    connect(interactBox, &QCheckBox::clicked, this, &PracticePanel::chosen);
    // The green also plays matches, so a rested bowl refreshes the list only while the green holds
    // a practice round.
    connect(&green_, &Green::bowlRested, this, [this] {
        if (practice::inPractice(green_.state()))
            refresh();
    });
    // One overlay object serves every round; end() compares it by pointer to see whether it is
    // still installed.
    distancesOnGreen_ = std::make_shared<PracticeDistances>();

    resize(kPanelWidth, kPanelHeight);
    // Hidden until open(); again() and end() do nothing while hidden.
    hide();
}

void PracticePanel::open(int colour)
{
    // Interact is stored as an integer, and any nonzero value counts as true. sanitized clamps the
    // stored values; a stored rink of 7, for example, becomes 4.
    choices_ = practice::sanitized({preferences::practiceChoice("rink", 1),
                                    preferences::practiceChoice("length", practice::kRandomLength),
                                    preferences::practiceChoice("interact", 1) != 0, colour});
    rinkBox->setCurrentIndex(choices_.rink - 1);
    // sanitized keeps length within 0..kLengthSteps, so findData always finds an item.
    lengthBox->setCurrentIndex(lengthBox->findData(choices_.length));
    interactBox->setChecked(choices_.interact);
    againKey_->setEnabled(true);
    endKey_->setEnabled(true);
    show();
    raise();
    again();
}

void PracticePanel::chosen()
{
    choices_.rink = rinkBox->currentData().toInt();
    choices_.length = lengthBox->currentData().toInt();
    choices_.interact = interactBox->isChecked();
    // Clamped again before storing, though the boxes offer only valid values.
    choices_ = practice::sanitized(choices_);
    preferences::setPracticeChoice("rink", choices_.rink);
    preferences::setPracticeChoice("length", choices_.length);
    preferences::setPracticeChoice("interact", choices_.interact ? 1 : 0);
    // A new rink or length is a new round.
    again();
}

void PracticePanel::again()
{
    if (!isVisible())
        return;
    // The jack's top is worked out before the layout, from the green's own random source when the
    // length is random.
    const int jackTop = practice::jackTopFor(choices_.length, green_.random());
    const green::MatchState& s = green_.state();
    // Only the first round after open() saves the settings, so Again never overwrites them with a
    // practice round's own.
    if (!before_)
        before_ = green::SetupKept::of(s);
    green_.layOutEnd([&](green::MatchState& round) { practice::startRound(round, choices_, jackTop); });
    // Both sides get the same figure.
    for (int side = 1; side <= 2; ++side)
        green_.dressFigure(side, QStringLiteral("AniGIFMe"), QStringLiteral("ME"));
    green_.setOverlay(distancesOnGreen_);
    // The panel moves to lie over a rink other than the chosen one.
    placeAwayFromRink(*this, choices_.rink, kPanelTop);
    refresh();
}

void PracticePanel::end()
{
    // The Esc shortcut and the button can both call end(); a second call does nothing.
    if (!isVisible())
        return;
    againKey_->setEnabled(false);
    endKey_->setEnabled(false);
    hide();
    // The green is cleared only if it still holds a practice round.
    if (practice::inPractice(green_.state()))
        green_.clearGreen();
    // An overlay installed by someone else since is left in place.
    if (green_.overlay() == distancesOnGreen_)
        green_.setOverlay(nullptr);
    if (before_) {
        before_->restore(green_.state());
        before_.reset();
    }
    // Emitted last, once the green and the settings are back as they were.
    emit ended();
}

void PracticePanel::refresh()
{
    distances->clear();
    const green::MatchState& s = green_.state();
    const auto nearest = green::nearestBowl(s);
    // Counts up to the last delivered bowl, so every earlier delivery is listed even if its bowl
    // has no measure.
    const int delivered = practice::deliveredCount(s);
    for (int d = 1; d <= delivered; ++d) {
        const green::BowlBox box = practice::boxOfDelivery(d);
        const auto metres = green::metresFromJack(s, box);
        QString line = QStringLiteral("%1.  ").arg(d);
        // A bowl with no measure is listed as out of play.
        line += metres ? QString::fromStdString(green::metresText(*metres)) : QStringLiteral("out of play");
        if (nearest == box)
            line += kNearestMark;
        // Built with the list as its parent, so the list owns it and clear() deletes it.
        auto* item = new QListWidgetItem(line, distances);
        if (nearest == box) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
}

}  // namespace kestamo
