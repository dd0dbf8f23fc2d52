/*
 * A frameless history dialog that draws the board picture, puts Back, Forward and Close picture
 * buttons along its foot, and prints one page of history entries over it. Each show the program
 * makes calls activate(), which resets the paging, reloads the pictures and the history from the
 * data store, and draws the opened page. Back and Forward move the page and rebuild printed_ only
 * when paging_ reports a move. paintEvent paints the background and then each printed_ item in
 * font_.
 */
#include "screens/Form5.h"

#include <QPainter>
#include <QShowEvent>

#include "platform/Front.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/Windows.h"
#include "store/AppData.h"
#include "store/Career.h"

namespace kestamo {

namespace {

constexpr int kWidth = 617;   // 9255 twips
constexpr int kHeight = 391;  // 5865 twips

// Each button shares the same top, given in twips, and a height of 21; left is in twips and width
// in pixels.
PictureButton* boardButton(QWidget* parent, const char* name, int left, int width)
{
    auto* button = new PictureButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(px(left), px(5520), width, 21);
    return button;
}

void loadPicture(PictureButton* button, const char* name)
{
    const QPixmap picture = Pictures::get(QString::fromLatin1(name));
    button->setPicture(picture);
    // A button takes its picture's size; a missing picture keeps the size set in boardButton.
    if (!picture.isNull())
        button->resize(picture.deviceIndependentSize().toSize());
}

}  // namespace

Form5::Form5(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral(" History"));

    // Two-letter names share a 23-pixel half column and rows are 13 pixels apart.
    font_ = QFont(QStringLiteral("Liberation Sans"));
    font_.setStyleHint(QFont::SansSerif);
    font_.setPixelSize(11);

    Back = boardButton(this, "Back", 4650, 101);
    Forward = boardButton(this, "Forward", 6160, 101);
    Close1 = boardButton(this, "Close1", 7680, 103);
    connect(Back, &PictureButton::clicked, this, &Form5::backClicked);
    connect(Forward, &PictureButton::clicked, this, &Form5::forwardClicked);
    // Close only hides the dialog, so it is reused on the next show.
    connect(Close1, &PictureButton::clicked, this, &Form5::hide);
}

void Form5::activate()
{
    paging_ = honour::Paging();
    history_.clear();

    // Placed at an offset, in twips, from the main window, with the parent as fallback.
    QWidget* main = windows().shell ? windows().shell->mainWindow() : nullptr;
    if (!main)
        main = parentWidget();
    if (main)
        move(main->frameGeometry().topLeft() + QPoint(px(150), px(1630)));

    background_ = Pictures::get(QStringLiteral("BOARD"));
    loadPicture(Back, "BACK");
    loadPicture(Forward, "FORWARD");
    loadPicture(Close1, "CLOSE");

    withData(this, [this] { history_ = store::readHistory(dataStore()); });
    paging_.open(history_);
    drawPage();
}

void Form5::backClicked()
{
    if (paging_.back())
        drawPage();
}

void Form5::forwardClicked()
{
    if (paging_.forward())
        drawPage();
}

void Form5::drawPage()
{
    printed_.clear();
    // printed_ is rebuilt for each page; the text is taken as Latin-1 using its explicit length.
    for (const auto& item : honour::pageItems(history_, paging_.pageStart()))
        printed_.push_back({item.x, item.y,
                            QString::fromLatin1(item.text.data(), static_cast<qsizetype>(item.text.size()))});
    update();
}

void Form5::showEvent(QShowEvent* event)
{
    // Only shows the program makes reload; spontaneous ones from the window system keep the page
    // as it is.
    if (!event->spontaneous())
        activate();
    QDialog::showEvent(event);
    bringToFront(this);
}

void Form5::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A plain fill when the board picture is missing.
    if (background_.isNull())
        p.fillRect(rect(), QColor(74, 44, 24));
    else
        p.drawPixmap(0, 0, background_);

    p.setFont(font_);
    p.setPen(textColour());
    const int ascent = QFontMetrics(font_).ascent();
    for (const auto& item : printed_)
        p.drawText(px(item.x), px(item.y) + ascent, item.text);
}

}  // namespace kestamo
