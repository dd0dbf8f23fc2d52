// The tournament window: its controls, its showing and the draw. What
// happens around a match of the draw is in Form4Match.cpp.
#include "season/Form4.h"

#include <QDate>
#include <QLabel>
#include <QHideEvent>
#include <QPainter>

#include "green/Green.h"
#include "platform/Front.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"
#include "platform/Timings.h"
#include "platform/TransparentImage.h"
#include "platform/Twips.h"
#include "platform/Windows.h"
#include "season/CareerFiles.h"
#include "store/AppData.h"
#include "store/Career.h"

namespace kestamo {

namespace {

// Every bracket box is this square, and like all geometry here it is given in twips and converted
// by px.
constexpr int kBoxTwips = 225;
// Picture1..Picture15: left and top in twips.
constexpr std::array<std::array<int, 2>, 15> kBoxPlaces{{
    {520, 470}, {520, 750}, {520, 1030}, {520, 1320}, {520, 1610}, {520, 1890}, {520, 2170}, {520, 2460},
    {1230, 600}, {1230, 1190}, {1230, 1740}, {1230, 2320},
    {1940, 900}, {1940, 2030},
    {2490, 1470},
}};
// One top for each of the eight first-round boxes, each a few dozen twips below its box's top, so
// the label lines up beside it.
constexpr std::array<int, 8> kLabelTops{510, 780, 1060, 1350, 1640, 1920, 2210, 2490};
// These are the texts shown before any draw; showLabels replaces them with state.labels.
constexpr std::array<const char*, 8> kLabelDesign{"AS", "A3", "A2", "AL", "BS", "B3", "B2", "BL"};
const QColor kBoxColour(0x92, 0x9A, 0x41);    // the olive of the background
const QColor kLabelColour(0x00, 0x40, 0x40);

}  // namespace

// All controls are built once here and kept for every season; a showing only changes their
// contents.
Form4::Form4(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral(" Kestamo"));
    // Fixed border, no control box; Escape still reaches reject().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(3390), px(3150));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    // Box i+1 goes to Picture[i]. The places run eight, four, two and one box per column, so box n
    // is later reached as Picture[n-1].
    for (int i = 0; i < 15; ++i) {
        auto* box = new QLabel(this);
        box->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        box->setGeometry(px(kBoxPlaces[i][0]), px(kBoxPlaces[i][1]), px(kBoxTwips), px(kBoxTwips));
        // emptyBoxes clears only the pixmap, so an empty box still shows this fill.
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, kBoxColour);
        box->setPalette(pal);
        Picture[i] = box;
    }

    // The pixel size is fixed, not passed through px, so the labels keep the same size at any
    // scale.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    small.setBold(true);
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabelDesign[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setFont(small);
        // The labels have no fill of their own, so the painted TOURNEY picture shows around their
        // text.
        label->setAttribute(Qt::WA_TranslucentBackground);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kLabelColour);
        label->setPalette(pal);
        label->move(px(150), px(kLabelTops[i]));
        // The texts differ in width, so each label is resized to its text; showLabels does this
        // again after each setText.
        label->adjustSize();
        Label[i] = label;
    }

    // All four buttons are 780 by 240 twips on the same top, with their lefts 770 twips apart:
    // 140, 910, 1690 and 2470.
    auto button = [this](const char* name, const char* picture, int left) {
        auto* b = new PictureButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setPicture(QString::fromLatin1(picture));
        b->setGeometry(px(left), px(2800), px(780), px(240));
        return b;
    };
    Skip = button("Skip", "SKIP", 140);
    Watch = button("Watch", "WATCH", 910);
    Playy = button("Playy", "PLAY", 1690);
    Quit = button("Quit", "QUIT", 2470);
    connect(Skip, &PictureButton::clicked, this, &Form4::skipClicked);
    connect(Watch, &PictureButton::clicked, this, &Form4::watchClicked);
    connect(Playy, &PictureButton::clicked, this, &Form4::playClicked);
    connect(Quit, &PictureButton::clicked, this, &Form4::quitClicked);

    // The confetti falls over everything but lets clicks through to the buttons.
    Con = new TransparentImage(this);
    Con->setObjectName(QStringLiteral("Con"));
    // width() and height() are already the fixed size set above, so the confetti covers the whole
    // window.
    Con->setGeometry(0, 0, width(), height());
    Con->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Con is created after the buttons, and raise puts it above them; Timer9Tick raises it again
    // with each frame.
    Con->raise();

    // QTimer repeats by default, so each tick stops its own timer when it runs only once. Timer4's
    // and Timer9's intervals are changed later, and each is set again before it is reused.
    const std::array<std::pair<QTimer*, void (Form4::*)()>, 9> steps{{
        {&Timer1, &Form4::Timer1Tick}, {&Timer2, &Form4::Timer2Tick}, {&Timer3, &Form4::Timer3Tick},
        {&Timer4, &Form4::Timer4Tick}, {&Timer5, &Form4::Timer5Tick}, {&Timer6, &Form4::Timer6Tick},
        {&Timer7, &Form4::Timer7Tick}, {&Timer8, &Form4::Timer8Tick}, {&Timer9, &Form4::Timer9Tick},
    }};
    for (const auto& [timer, tick] : steps) {
        timer->setInterval(timings::kNextStepMs);
        connect(timer, &QTimer::timeout, this, tick);
    }
}

int Form4::players() const
{
    // This is the count given to startSeasonFor, so changes to Game Setup during a season are
    // never read.
    return seasonPlayers_;
}

Green* Form4::green() const
{
    Shell* shell = windows().shell;
    // With no shell there is no green; every caller returns early on null.
    return shell ? shell->green() : nullptr;
}

bool Form4::personsMatchOn() const
{
    return season::personsMatchOn(seasonPlayers_, Into == 2);
}

void Form4::showEvent(QShowEvent* event)
{
    // Over the main window's centre every time, so that Game Setup's buttons
    // below it never peek out wherever either window was left.
    if (Shell* shell = windows().shell) {
        QRect frame = frameGeometry();
        frame.moveCenter(shell->mainWindow()->frameGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    bringToFront(this);
    // Each showing decides what the window does, after the show has finished.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            activation();
    });
}

void Form4::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A hidden window has nothing to draw, celebrate or ask; what it left
    // undone is decided again when it is next shown.
    if (event->spontaneous())
        return;
    for (QTimer* t : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6, &Timer7, &Timer8, &Timer9})
        t->stop();
}

void Form4::activation()
{
    // While the window is showing, no match of the draw is on the green.
    Ply = 0;
    Into = 1;
    // This resets every picture, including a NEXT left on Quit after a title.
    Skip->setPicture(Pictures::get(QStringLiteral("SKIP")));
    Watch->setPicture(Pictures::get(QStringLiteral("WATCH")));
    Playy->setPicture(Pictures::get(QStringLiteral("PLAY")));
    Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    setCaptionsForGame();

    // A new season: the draw is made by Timer1. Otherwise, when Q is 1, a match has just been
    // handed back and Timer2 applies its result.
    if (Teama == season::kNewSeasonMark) {
        season::startNewSeason(state);
        if (season::seasonStartOpensRecord(players()))
            withData(this, [] { season::seasonStart(dataStore(), QDate::currentDate().year()); });
        Timer1.start();
    } else if (Q == 1) {
        Timer2.start();
    }

    // This test comes after the Q == 1 test, and it sets Q to 1 only afterwards, so a resumed
    // position never starts Timer2 in the same activation.
    if (Q == 3) {
        Q = 1;
        showLabels();
        // The level comes from resumeAt_, given by startSeasonFor, narrowed to Game's 16-bit type.
        Game = static_cast<std::int16_t>(resumeAt_);
        season::resumeSavedPosition(state);
        // Boxes are emptied first, so afterwards only the boxes that bracketBitmap gives a picture
        // for show one.
        emptyBoxes();
        setCaptionsForGame();
        redrawBracket();
    }
}

void Form4::setCaptions(const season::Captions& c)
{
    setWindowTitle(QString::fromStdString(c.window));
    if (Shell* shell = windows().shell)
        shell->mainWindow()->setWindowTitle(QString::fromStdString(c.main));
}

void Form4::setCaptionsForGame()
{
    // When captionsFor gives nothing for this Game, both titles keep their current text.
    if (const auto c = season::captionsFor(Game))
        setCaptions(*c);
}

void Form4::showLabels()
{
    for (int i = 0; i < 8; ++i) {
        Label[i]->setText(QString::fromStdString(state.labels[i]));
        Label[i]->adjustSize();
    }
}

void Form4::emptyBoxes()
{
    for (QLabel* box : Picture)
        box->clear();
}

void Form4::redrawBracket()
{
    const int people = players();
    for (int box = 1; box <= 15; ++box) {
        // A box with no bitmap keeps whatever it showed before. The bitmap number is also the
        // picture's name.
        if (const auto bitmap = season::bracketBitmap(state, box, people))
            Picture[box - 1]->setPixmap(Pictures::get(QString::number(*bitmap)));
    }
}

void Form4::enableButtons(bool skipWatchPlay, bool quit)
{
    // Skip, Watch and Play are always enabled or disabled together; only Quit is set apart.
    Skip->setEnabled(skipWatchPlay);
    Watch->setEnabled(skipWatchPlay);
    Playy->setEnabled(skipWatchPlay);
    Quit->setEnabled(quit);
}

void Form4::Timer1Tick()
{
    // The timer repeats, so it is stopped first to make exactly one draw.
    Timer1.stop();
    setWindowTitle(QStringLiteral(" Please Wait ....."));
    // Labels and boxes are cleared and shown before the draw, so the old draw disappears while
    // "Please Wait" is the title.
    for (std::string& label : state.labels)
        label.clear();
    showLabels();
    emptyBoxes();
    Green* g = green();
    // Without a green no draw is made; the cleared labels and boxes stay, and the captions are
    // still set.
    if (g)
        season::makeDraw(state, players(), g->random());
    showLabels();
    redrawBracket();
    setCaptionsForGame();
}

void Form4::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The whole background is repainted from the TOURNEY picture; boxes and labels are children
    // drawn on top of it.
    p.drawPixmap(0, 0, Pictures::get(QStringLiteral("TOURNEY")));
}

}  // namespace kestamo
