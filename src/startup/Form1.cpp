#include "startup/Form1.h"
#include "practice/PracticePanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <functional>

#include "green/Green.h"
#include "green/HeadView.h"
#include "opponent/Form3.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"
#include "platform/Preferences.h"
#include "platform/SoundPlayer.h"
#include "platform/Twips.h"
#include "season/Form4.h"
#include "platform/StartTrace.h"
#include "platform/Windows.h"
#include "replay/GreenLog.h"
#include "replay/ReplayPanel.h"
#include "net/window/NetworkChat.h"
#include "net/window/NetworkMatch.h"

namespace kestamo {

namespace {
constexpr int kClientWidth = 631;  // 9465 twips
constexpr int kClientHeight = 467;  // 7005 twips
}  // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent)
{
    windows().form1 = this;
    windows().shell = this;
    setWindowTitle(QStringLiteral(" Kestamo"));
    setWindowIcon(Pictures::get(QStringLiteral("ICON")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    sound_ = new SoundPlayer(false, this);

    area_ = new QWidget(this);
    area_->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(area_);

    // The green fills the client area; keys go to it first.
    startTrace("main window: sound");
    green_ = new Green(area_);
    startTrace("main window: green");
    green_->setGeometry(0, 0, kClientWidth, kClientHeight);
    setFocusProxy(green_);
    // The computer's delivery runs through the hidden Form3 and the green's timers.
    form3_ = std::make_unique<Form3>(*green_);
    windows().form3 = form3_.get();
    connect(green_, &Green::runningChanged, this, &Form1::updateCommands);
    connect(green_, &Green::matchChanged, this, &Form1::updateCommands);
    // The end of a game is recorded, then goes back to the tournament window
    // (or, after a friendly match, offers another).
    connect(green_, &Green::gameCompleted, this, &Form1::matchFinished);
    // Every match is kept bowl by bowl while it is played, so that the
    // record can keep it whole.
    greenLog_ = new replay::GreenLog(*green_, this);

    Head = new QLabel(area_);
    Head->setObjectName(QStringLiteral("Head"));
    Head->setGeometry(0, 0, px(9465), px(900));
    // A palette, not a style sheet: the first sheet costs the start a
    // style of its own, and this one only blacks out what HEAD1 leaves.
    QPalette black = Head->palette();
    black.setColor(QPalette::Window, Qt::black);
    Head->setPalette(black);
    Head->setAutoFillBackground(true);
    Head->setPixmap(Pictures::get(QStringLiteral("HEAD1")));

    Timer5.setInterval(0);
    Timer5.setSingleShot(true);
    connect(&Timer5, &QTimer::timeout, this, &Form1::quitProcedure);

    startTrace("main window: head");
    buildMenus();
    startTrace("main window: menus");
    qApp->installEventFilter(this);

    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (mnuLargeWindow->isChecked())
        keepUsualSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form1::keepUsualSize()
{
    // The next start decides its scale by this size, before any window
    // exists; written only when it changed.
    if (preferences::usualWindowSize() != size())
        preferences::setUsualWindowSize(size());
}

PracticePanel* Form1::practicePanel()
{
    // Made when first asked for: the first screen never shows it, and its
    // controls cost the start more than anything else on the green.
    if (!practice_) {
        practice_ = new PracticePanel(*green_, area_);
        practice_->stackUnder(Head);
        connect(practice_, &PracticePanel::ended, this, [this] { showPathsFor(false); });
    }
    return practice_;
}

replay::ReplayPanel* Form1::replayPanel()
{
    if (!replay_) {
        replay_ = new replay::ReplayPanel(*green_, area_);
        replay_->stackUnder(Head);
        connect(replay_, &replay::ReplayPanel::ended, this, &Form1::updateCommands);
    }
    return replay_;
}

bool Form1::replayOn() const
{
    return replay_ && replay_->isOn();
}

void Form1::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    mnuFileNewGame = file->addAction(QStringLiteral("New Game"));
    mnuFileNewGame->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileLoadGame = file->addAction(QStringLiteral("Load Game"));
    mnuFileLoadGame->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuFilePractice = file->addAction(QStringLiteral("Practice..."));
    mnuFilePractice->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Offered only when the green is free, as New Game and Load Game are
    // only while no bowl runs (see updateCommands).
    mnuFileFriendly = file->addAction(QStringLiteral("Friendly Match..."));
    mnuFileFriendly->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFileNetwork = file->addAction(QStringLiteral("Network Match..."));
    mnuFileNetwork->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuFileInternet = file->addAction(QStringLiteral("Internet Match..."));
    mnuFileInternet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuFileChallenges = file->addAction(QStringLiteral("Challenges..."));
    mnuFileChallenges->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(mnuFileChallenges, &QAction::triggered, this, &Form1::startChallenges);
    mnuFileOpenMatch = file->addAction(QStringLiteral("Open Match File..."));
    file->addSeparator();
    mnuFileExit = file->addAction(QStringLiteral("Exit"));
    mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* scene = menuBar()->addMenu(QStringLiteral("Scene"));
    scenes_ = new QActionGroup(this);
    scenes_->setExclusive(true);
    for (int k = 1; k <= 6; ++k) {
        QAction* a = scene->addAction(QStringLiteral("Scene%1").arg(k));
        a->setCheckable(true);
        a->setChecked(k == 1);
        scenes_->addAction(a);
        mnuScene[k - 1] = a;
        connect(a, &QAction::triggered, this, [this, k] { pickScene(k); });
    }
    // Comforts of our own, each remembered in the player's configuration.
    scene->addSeparator();
    const auto addChoice = [this, scene](const QString& text, bool on, std::function<void(bool)> apply) {
        QAction* a = scene->addAction(text);
        a->setCheckable(true);
        a->setChecked(on);
        connect(a, &QAction::toggled, this, std::move(apply));
        return a;
    };
    mnuShowWhoseTurn = addChoice(QStringLiteral("Show Whose Turn"), preferences::showWhoseTurn(), [this](bool on) {
        preferences::setShowWhoseTurn(on);
        green_->setShowWhoseTurn(on);
    });
    green_->setShowWhoseTurn(mnuShowWhoseTurn->isChecked());
    mnuShowShotBowls = addChoice(QStringLiteral("Show Shot Bowls"), preferences::showShotBowls(), [this](bool on) {
        preferences::setShowShotBowls(on);
        green_->setShowShotBowls(on);
    });
    green_->setShowShotBowls(mnuShowShotBowls->isChecked());
    mnuShowPaths = addChoice(QStringLiteral("Show Bowl Paths"), preferences::showPaths(false), [this](bool on) {
        preferences::setShowPaths(practice::inPractice(green_->state()), on);
        green_->setShowPaths(on);
    });
    green_->setShowPaths(mnuShowPaths->isChecked());
    // Kept apart for singles, the team games and practice: whatever comes on
    // the green shows the choice last made for its kind.
    mnuShowHead = addChoice(QStringLiteral("Show the Head Up Close"), false, [this](bool on) {
        preferences::setShowHeadUpClose(HeadView::playOf(green_->state()), on);
        green_->headView()->setOn(on);
    });
    mnuShowHead->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    const auto headForPlay = [this] {
        const bool on = preferences::showHeadUpClose(HeadView::playOf(green_->state()));
        const QSignalBlocker quiet(mnuShowHead);
        mnuShowHead->setChecked(on);
        green_->headView()->setOn(on);
    };
    connect(green_, &Green::matchChanged, this, headForPlay);
    headForPlay();
    // Qt sets the scale of every window before the first one opens, so the
    // new size waits for the next start; the player is told so.
    // On a screen too small for it the choice is kept for a larger one, and
    // the player learns why nothing will change.
    mnuLargeWindow = addChoice(QStringLiteral("Large Window"), preferences::largeWindow(), [this](bool on) {
        preferences::setLargeWindow(on);
        if (on)
            keepUsualSize();
        const QSize needed = size() * 2;
        const QSize available =
            screen() ? screen()->availableGeometry().size() * preferences::windowScale() : QSize();
        if (on && preferences::largestScaleThatFits(size(), available) < 2) {
            MessageBox::show(this, QStringLiteral(" Large Window"),
                             QStringLiteral("At twice its size the main window needs %1 x %2 pixels, but this "
                                            "screen has %3 x %4 free. Kestamo keeps opening at its usual size "
                                            "until it starts on a screen large enough.")
                                 .arg(needed.width())
                                 .arg(needed.height())
                                 .arg(available.width())
                                 .arg(available.height()));
            return;
        }
        MessageBox::show(this, QStringLiteral(" Large Window"),
                         on ? QStringLiteral("Kestamo opens its windows at twice their size from the next start.")
                            : QStringLiteral("Kestamo opens its windows at their usual size from the next start."));
    });
    mnuLargeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

    QMenu* historyMenu = menuBar()->addMenu(QStringLiteral("History"));
    mnuHistory = historyMenu->addAction(QStringLiteral("Honour Board"));
    mnuStatistics = historyMenu->addAction(QStringLiteral("Statistics..."));
    mnuMatchRecord = historyMenu->addAction(QStringLiteral("Match Record..."));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    mnuHelpTurnOn = help->addAction(QStringLiteral("Turn On"));
    mnuHelpTurnOn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuHelpContents = help->addAction(QStringLiteral("Contents"));
    mnuHelpContents->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuHelpLearn = help->addAction(QStringLiteral("Learn to Bowl"));
    help->addSeparator();
    mnuAbout = help->addAction(QStringLiteral("About Kestamo"));

    connect(mnuFilePractice, &QAction::triggered, this, &Form1::startPractice);
    connect(mnuFileNewGame, &QAction::triggered, this, &Form1::gameSetupEntry);
    connect(mnuFileLoadGame, &QAction::triggered, this, &Form1::gameSetupEntry);
    connect(mnuFileExit, &QAction::triggered, this, [this] {
        closeHelpView();
        Timer5.start();
    });
    connect(mnuHistory, &QAction::triggered, this, &Form1::history);
    connect(mnuStatistics, &QAction::triggered, this, &Form1::openStatistics);
    connect(mnuMatchRecord, &QAction::triggered, this, &Form1::openMatchRecord);
    connect(mnuFileOpenMatch, &QAction::triggered, this, &Form1::openMatchFile);
    connect(mnuFileFriendly, &QAction::triggered, this, &Form1::startFriendly);
    connect(mnuFileNetwork, &QAction::triggered, this, &Form1::startNetworkMatch);
    connect(mnuFileInternet, &QAction::triggered, this, &Form1::startInternetMatch);
    connect(mnuHelpTurnOn, &QAction::triggered, this, &Form1::turnOn);
    connect(mnuHelpContents, &QAction::triggered, this, &Form1::openHelpView);
    connect(mnuHelpLearn, &QAction::triggered, this, &Form1::startLearning);
    connect(mnuAbout, &QAction::triggered, this, &Form1::about);
    updateCommands();
}

int Form1::checkedScene() const
{
    for (int k = 1; k <= 6; ++k)
        if (mnuScene[k - 1]->isChecked())
            return k;
    return 1;
}

void Form1::setScene(int k)
{
    if (k < 1 || k > 6)
        k = 1;
    mnuScene[k - 1]->setChecked(true);
    Head->setPixmap(Pictures::get(QStringLiteral("HEAD%1").arg(k)));
}

void Form1::showAgain()
{
    show();
    raise();
    activateWindow();
}

Form1::~Form1()
{
    qApp->removeEventFilter(this);
    // They point into the green, which goes with the other children.
    delete network_;
    network_ = nullptr;
    delete greenLog_;
    greenLog_ = nullptr;
    if (windows().form3 == form3_.get())
        windows().form3 = nullptr;
    if (windows().form1 == this)
        windows().form1 = nullptr;
    if (windows().shell == this)
        windows().shell = nullptr;
}

bool Form1::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && !firstFrameSeen_) {
        firstFrameSeen_ = true;
        // Queued: the frame is flushed once this paint and its children's are done.
        QTimer::singleShot(0, this, [] { startTraceFirstFrame(); });
    }
    return QMainWindow::event(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // The tournament window up or down changes what the menus may start.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched == windows().form4)
        updateCommands();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The open chat line keeps what is typed; T opens it.
        if (network_ && network_->chat->ownsKeys(watched))
            return QMainWindow::eventFilter(watched, event);
        if (network_ && key->key() == Qt::Key_T && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            network_->chatAllowed()) {
            network_->openChat();
            return true;
        }
        if (green_->previewKey(key))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Once the quit procedure has decided to end, the close goes through.
    if (ending_) {
        event->accept();
        return;
    }
    // The quit procedure decides; it runs after this request has returned.
    closeHelpView();
    event->ignore();
    if (!Timer5.isActive())
        Timer5.start();
}

}  // namespace kestamo
