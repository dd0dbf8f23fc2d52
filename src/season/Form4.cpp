// The tournament window: its controls, its showing, the draw, the result of a
// match, the three buttons that decide the next match, and the set-up on the green.
#include "season/Form4.h"

#include <QDate>
#include <QLabel>
#include <QHideEvent>
#include <QPainter>

#include "green/Green.h"
#include "platform/Front.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/SoundPlayer.h"
#include "platform/Timings.h"
#include "platform/TransparentImage.h"
#include "platform/Twips.h"
#include "screens/Form7.h"
#include "season/CareerFiles.h"
#include "setup/Form2.h"
#include "startup/AppData.h"
#include "startup/Form1.h"
#include "startup/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"

namespace kestamo {

namespace {

constexpr int kBoxTwips = 225;
// Picture1..Picture15: left and top in twips.
constexpr std::array<std::array<int, 2>, 15> kBoxPlaces{{
    {520, 470}, {520, 750}, {520, 1030}, {520, 1320}, {520, 1610}, {520, 1890}, {520, 2170}, {520, 2460},
    {1230, 600}, {1230, 1190}, {1230, 1740}, {1230, 2320},
    {1940, 900}, {1940, 2030},
    {2490, 1470},
}};
constexpr std::array<int, 8> kLabelTops{510, 780, 1060, 1350, 1640, 1920, 2210, 2490};
constexpr std::array<const char*, 8> kLabelDesign{"AS", "A3", "A2", "AL", "BS", "B3", "B2", "BL"};
const QColor kBoxColour(0x92, 0x9A, 0x41);    // the olive of the background
const QColor kLabelColour(0x00, 0x40, 0x40);

Green* theGreen()
{
    return windows().form1 ? windows().form1->green() : nullptr;
}

void say(QWidget* owner, const season::Message& m)
{
    MessageBox::show(owner, QString::fromUtf8(m.title.data(), static_cast<int>(m.title.size())),
                     QString::fromUtf8(m.text.data(), static_cast<int>(m.text.size())));
}

QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

}  // namespace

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

    for (int i = 0; i < 15; ++i) {
        auto* box = new QLabel(this);
        box->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        box->setGeometry(px(kBoxPlaces[i][0]), px(kBoxPlaces[i][1]), px(kBoxTwips), px(kBoxTwips));
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, kBoxColour);
        box->setPalette(pal);
        Picture[i] = box;
    }

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    small.setBold(true);
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabelDesign[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setFont(small);
        label->setAttribute(Qt::WA_TranslucentBackground);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kLabelColour);
        label->setPalette(pal);
        label->move(px(150), px(kLabelTops[i]));
        label->adjustSize();
        Label[i] = label;
    }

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
    Con->setGeometry(0, 0, width(), height());
    Con->setAttribute(Qt::WA_TransparentForMouseEvents);
    Con->raise();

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
    return seasonPlayers_;
}

bool Form4::personsMatchOn() const
{
    return season::personsMatchOn(seasonPlayers_, Into == 2);
}

void Form4::matchCompleted(int serial)
{
    if (serial != awaitedMatch_)
        return;
    awaitedMatch_ = -1;
    handBack();
}

void Form4::handBack()
{
    if (isVisible())
        return;
    Q = 1;
    Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    exec();
}

void Form4::showEvent(QShowEvent* event)
{
    // Over the main window's centre every time, so that Game Setup's buttons
    // below it never peek out wherever either window was left.
    if (const Form1* main = windows().form1) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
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
    Ply = 0;
    Into = 1;
    Skip->setPicture(Pictures::get(QStringLiteral("SKIP")));
    Watch->setPicture(Pictures::get(QStringLiteral("WATCH")));
    Playy->setPicture(Pictures::get(QStringLiteral("PLAY")));
    Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    setCaptionsForGame();

    if (Teama == season::kNewSeasonMark) {
        season::startNewSeason(state);
        if (season::seasonStartOpensRecord(players()))
            withData(this, [] { season::seasonStart(dataStore(), QDate::currentDate().year()); });
        Timer1.start();
    } else if (Q == 1) {
        Timer2.start();
    }

    if (Q == 3) {
        Q = 1;
        showLabels();
        if (windows().form2)
            Game = static_cast<std::int16_t>(windows().form2->Game2);
        season::resumeSavedPosition(state);
        emptyBoxes();
        setCaptionsForGame();
        redrawBracket();
    }
}

void Form4::setCaptions(const season::Captions& c)
{
    setWindowTitle(QString::fromStdString(c.window));
    if (windows().form1)
        windows().form1->setWindowTitle(QString::fromStdString(c.main));
}

void Form4::setCaptionsForGame()
{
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
        if (const auto bitmap = season::bracketBitmap(state, box, people))
            Picture[box - 1]->setPixmap(Pictures::get(QString::number(*bitmap)));
    }
}

void Form4::enableButtons(bool skipWatchPlay, bool quit)
{
    Skip->setEnabled(skipWatchPlay);
    Watch->setEnabled(skipWatchPlay);
    Playy->setEnabled(skipWatchPlay);
    Quit->setEnabled(quit);
}

void Form4::Timer1Tick()
{
    Timer1.stop();
    setWindowTitle(QStringLiteral(" Please Wait ....."));
    for (std::string& label : state.labels)
        label.clear();
    showLabels();
    emptyBoxes();
    Green* g = theGreen();
    if (g)
        season::makeDraw(state, players(), g->random());
    showLabels();
    redrawBracket();
    setCaptionsForGame();
}

void Form4::Timer2Tick()
{
    Timer2.stop();
    Green* g = theGreen();
    if (!g)
        return;
    // The bracket is drawn in the layout of the match just played: after a
    // final, Game already names the next level, whose draw is not made yet.
    const std::int16_t played = Game;
    showLabels();
    redrawBracket();
    const season::ResultOutcome out = season::applyResult(state, g->state().Total1, g->state().Total2, players());
    if (out.spendPosition)
        withData(this, [] { store::positionSpend(dataStore()); });
    if (out.picture >= 1 && out.picture <= 15) {
        season::TournamentState asPlayed = state;
        asPlayed.Game = played;
        if (const auto bitmap = season::bracketBitmap(asPlayed, out.picture, players()))
            Picture[out.picture - 1]->setPixmap(Pictures::get(QString::number(*bitmap)));
    }
    if (!out.entryAStillIn)
        enableButtons(!out.disableSkipWatchPlay, !out.disableQuit);
    if (!out.titleRecord.empty())
        withData(this, [&out] { season::titleRecord(dataStore(), out.titleRecord); });
    if (out.seasonOverAfterMs > 0) {
        Timer4.setInterval(out.seasonOverAfterMs);
        Timer4.start();
    }
    if (out.celebrate) {
        if (windows().form1)
            windows().form1->sound().play(out.sound);
        if (out.showNext)
            Quit->setPicture(Pictures::get(QStringLiteral("NEXT")));
        Timer9.start();
    }
    if (out.captions)
        setCaptions(*out.captions);
}

season::ButtonAction Form4::press(season::Button button)
{
    const season::ButtonAnswer answer = season::pressButton(state, button, players());
    for (const season::Message& m : answer.messages)
        say(this, m);
    return answer.action;
}

void Form4::skipClicked()
{
    if (press(season::Button::Skip) != season::ButtonAction::ApplySkip)
        return;
    Green* g = theGreen();
    const auto sides = season::sidesOf(state);
    if (!g || !sides)
        return;
    const auto result = season::skipResult(sides->side1.code, sides->side2.code, g->random());
    if (!result) {
        say(this, season::kCantSkip);
        return;
    }
    g->state().Total1 = result->total1;
    g->state().Total2 = result->total2;
    Timer2.start();
}

void Form4::watchClicked()
{
    if (press(season::Button::Watch) != season::ButtonAction::SetUpMatch)
        return;
    Green* g = theGreen();
    const auto sides = season::sidesOf(state);
    if (!g || !sides)
        return;
    g->state().AI1 = sides->side1.code;
    g->state().AI2 = sides->side2.code;
    Timer3.start();
}

void Form4::playClicked()
{
    if (press(season::Button::Play) != season::ButtonAction::SetUpMatch)
        return;
    Green* g = theGreen();
    if (!g)
        return;
    g->state().AI1 = state.Team1();
    g->state().AI2 = state.Team2();
    Timer3.start();
}

void Form4::Timer3Tick()
{
    Timer1.stop();
    Timer2.stop();
    Timer3.stop();
    Green* g = theGreen();
    if (!g)
        return;
    const int people = players();
    const auto setUp = season::setUpMatch(state, g->random());
    if (!setUp)
        return;
    if (season::setUpSpendsPosition(people))
        withData(this, [] { store::positionSpend(dataStore()); });
    Ply = 1;
    Into = 2;
    Rink = setUp->rink;
    Jack = setUp->jackLeft;
    Jackz = setUp->jackTop;

    green::MatchState& s = g->state();
    // A person's matches are the career's, singles; watched ones take Game Setup's format.
    const green::Format format =
        people == 0 && windows().form2 ? green::formatOfIndex(windows().form2->gameFormat()) : green::Format::singles;
    g->prepareMatch(Rink, Jack, setUp->first, Jackz, s.AI1, s.AI2, format);
    awaitMatch(g->matchSerial());
    if (const auto d = season::dressOf(state.Teamx, 1, people))
        g->dressFigure(1, qs(d->figure), qs(d->badge));
    if (const auto d = season::dressOf(state.Teamy, 2, people))
        g->dressFigure(2, qs(d->figure), qs(d->badge));

    bool due = false;
    withData(this, [&due] { due = store::hintDue(dataStore(), 4); });
    hide();
    if (Form7* form7 = windows().form7) {
        form7->View = due ? 4 : 0;
        if (form7->View == 4)
            form7->exec();
    }
    // The green lays the match out when the main window is active again.
    if (Form1* main = windows().form1)
        main->showAgain();
    QTimer::singleShot(0, g, &Green::activateMatch);
}

void Form4::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, Pictures::get(QStringLiteral("TOURNEY")));
}

}  // namespace kestamo
