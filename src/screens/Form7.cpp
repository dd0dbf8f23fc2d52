/*
 * Builds and runs the fixed-size window that shows one of the hint screens or the about box,
 * chosen by View before it is shown. Each programmatic showing centres the window and calls
 * activate, which picks the pictures and copies the chosen screen's lines from hints::screenLines
 * into printed_. paintEvent then draws those lines over the background. The Close1 button, the
 * close box and Escape all start Timer1, whose single tick runs closingStep; that step records the
 * check box, hides the window and sets View back to 0.
 */
#include "screens/Form7.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

#include "platform/Front.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"
#include "platform/TransparentImage.h"
#include "platform/Twips.h"
#include "platform/Windows.h"
#include "screens/HintScreens.h"
#include "store/AppData.h"
#include "store/Settings.h"

namespace kestamo {

namespace {

constexpr int kWidth = 453;   // 6795 twips
constexpr int kHeight = 211;  // 3165 twips
// Pixels kept clear at the right edge when testing whether a line fits.
constexpr int kRightMargin = 4;

const QString kHintCaption =
    QStringLiteral(" Hints & Tips - Refer to 'Menu Help Contents' for more detailed overview");
const QString kAboutCaption = QStringLiteral(" About Kestamo");

// Each byte becomes one character, and the length is taken from the string's size rather than from
// a terminator.
QString fromFile(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The largest size at which every line of every screen stays inside the
// window; the hint lines are long, so this decides the size, not the rows.
QFont fittingFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Tries 13 down to 9 pixels and returns the first size at which every line fits; if none fits,
    // 8 is used without being measured.
    for (int size = 13; size > 8; --size) {
        font.setPixelSize(size);
        QFont bold = font;
        bold.setBold(true);
        const QFontMetrics regular(font);
        const QFontMetrics heavy(bold);
        bool fits = true;
        // Every screen from 1 to kAbout is measured, bold lines with bold metrics, and the green's
        // rink line is measured with rink 4.
        for (int view = 1; view <= hints::kAbout && fits; ++view) {
            for (const auto& line : hints::screenLines(view, 4)) {
                const QFontMetrics& fm = line.bold ? heavy : regular;
                // A line fails when its left edge, converted from twips, plus its pixel width
                // would pass kWidth - kRightMargin, which is 449.
                if (px(line.x) + fm.horizontalAdvance(fromFile(line.text)) > kWidth - kRightMargin) {
                    fits = false;
                    break;
                }
            }
        }
        if (fits)
            return font;
    }
    font.setPixelSize(8);
    return font;
}

}  // namespace

Form7::Form7(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(kHintCaption);

    // The font is chosen once here and kept in font_ for painting, so later showings do not
    // measure again.
    font_ = fittingFont();
    setFont(font_);

    Check1 = new QCheckBox(QStringLiteral("Don't show this screen again!"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(px(360), px(2640), px(2655), px(315));
    QPalette checkColours = Check1->palette();
    for (const auto role : {QPalette::Window, QPalette::Button})
        checkColours.setColor(role, QColor(137, 155, 78));
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText})
        checkColours.setColor(role, Qt::white);
    Check1->setPalette(checkColours);
    Check1->setBackgroundRole(QPalette::Window);
    Check1->setAutoFillBackground(true);

    Close1 = new PictureButton(this);
    Close1->setObjectName(QStringLiteral("Close1"));
    // Width and height are in pixels, not twips; activate resizes the button to its picture
    // whenever that picture loads.
    Close1->setGeometry(px(4880), px(2640), 103, 21);
    // Close1 does not hide the window itself; it starts Timer1, so every way of closing runs
    // closingStep.
    connect(Close1, &PictureButton::clicked, this, [this] { Timer1.start(); });

    Pic = new TransparentImage(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setGeometry(px(360), px(240), px(540), px(540));
    Pic->hide();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    // With a zero interval and a single shot, closingStep runs on a later pass of the event loop,
    // after the click or key handler has returned.
    Timer1.setInterval(0);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &Form7::closingStep);
}

QFont Form7::printFont(bool bold) const
{
    QFont f = font_;
    f.setBold(bold);
    return f;
}

// Resets everything the about box changes (check box hidden, picture shown, title), so a hint
// screen shown after the about box looks like any other.
void Form7::activate()
{
    printed_.clear();
    Check1->setChecked(false);
    Pic->hide();
    Check1->show();

    Shell* shell = windows().shell;
    if (shell)
        setWindowIcon(shell->mainWindow()->windowIcon());
    background_ = Pictures::get(QStringLiteral("TIP"));
    setWindowTitle(kHintCaption);
    const QPixmap close = Pictures::get(QStringLiteral("CLOSE1"));
    Close1->setPicture(close);
    // When the picture is missing, the button keeps its 103 by 21 pixel size.
    if (!close.isNull())
        Close1->resize(close.deviceIndependentSize().toSize());

    if (View == hints::kAbout) {
        Check1->hide();
        setWindowTitle(kAboutCaption);
        Pic->move(px(360), px(250));
        Pic->setPicture(Pictures::get(QStringLiteral("ICON")));
        Pic->show();
    }

    // Without a shell the rink is 0, so the green's rink line reads "chosen Rink 0".
    const int rink = shell ? shell->tournamentRink() : 0;
    for (const auto& line : hints::screenLines(View, rink))
        printed_.push_back({line.x, line.y, fromFile(line.text), line.bold});
    update();
}

void Form7::closingStep()
{
    Timer1.stop();
    // View and the check box are read before the window hides, and View is cleared only at the
    // very end.
    const int view = View;
    const bool drop = Check1->isChecked();
    withData(this, [&] { store::closeHint(dataStore(), view, drop); });
    hide();
    // Only the welcome screen and the about box ask the shell to show itself again.
    if (view == 1 || view == hints::kAbout) {
        if (Shell* shell = windows().shell)
            shell->showAgain();
    }
    View = 0;
}

void Form7::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore after minimising. Only a
    // show made by the program centres the window and rebuilds the screen, so a restore keeps the
    // window where it was.
    if (!event->spontaneous()) {
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        activate();
    }
    QDialog::showEvent(event);
    bringToFront(this);
}

void Form7::closeEvent(QCloseEvent* event)
{
    // The close box closes through the same step as Close1.
    if (isVisible()) {
        // While the window is visible, the close box is refused here and the closing goes through
        // Timer1. Once the window is hidden, a close is accepted.
        event->ignore();
        Timer1.start();
    } else {
        event->accept();
    }
}

// QDialog calls reject when Escape is pressed; here that only starts Timer1 instead of hiding the
// dialog at once.
void Form7::reject()
{
    Timer1.start();
}

void Form7::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without the TIP picture, the window is filled with the same green as the check box
    // background.
    if (background_.isNull())
        p.fillRect(rect(), QColor(137, 155, 78));
    else
        p.drawPixmap(0, 0, background_);

    p.setPen(Qt::white);
    for (const auto& line : printed_) {
        const QFont f = printFont(line.bold);
        p.setFont(f);
        // Positions store the top of the text, but drawText takes a baseline, so the font's ascent
        // is added to the converted y.
        p.drawText(px(line.x), px(line.y) + QFontMetrics(f).ascent(), line.text);
    }
}

}  // namespace kestamo
