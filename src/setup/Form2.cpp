// Game Setup: its controls, its background and where it stands. The
// choices and the format strip are in Form2Choices.cpp, NEW and LOAD in
// Form2Start.cpp.
#include "setup/Form2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/Front.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Timings.h"
#include "platform/Twips.h"
#include "setup/Choices.h"
#include "setup/Form2Look.h"

namespace kestamo {

using namespace setup::look;

namespace {

// The small caption over a row of boxes: each word sits over its own box,
// one box pitch after the one before, whatever the font's blanks measure.
class BoxCaption : public QLabel {
public:
    BoxCaption(const QString& text, int pitch, QWidget* parent) : QLabel(text, parent), pitch_(pitch)
    {
        setFont(smallSans());
        // Drawn over the boxes' edges, but clicks go through to the boxes.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void fitText()
    {
        const QFontMetrics fm(font());
        const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int last = words.isEmpty() ? 0 : fm.horizontalAdvance(words.last());
        resize(pitch_ * static_cast<int>(std::max<qsizetype>(words.size() - 1, 0)) + last + 1, fm.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const int baseline = QFontMetrics(font()).ascent();
        const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < words.size(); ++i)
            painter.drawText(static_cast<int>(i) * pitch_, baseline, words[i]);
    }

private:
    int pitch_;
};

// The shots box: while it holds the prompt, taking the focus selects the
// prompt, so the first key typed replaces it instead of joining it.
class ShotsBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // A click places the cursor after the focus arrives; its press selects.
        selectOnPress_ = event->reason() == Qt::MouseFocusReason && holdsPrompt();
        if (holdsPrompt())
            selectAll();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        if (selectOnPress_ && holdsPrompt())
            selectAll();
        selectOnPress_ = false;
    }

private:
    bool holdsPrompt() const { return text() == QLatin1String(setup::kShotsPrompt); }
    bool selectOnPress_ = false;
};

}  // namespace

Form2::Form2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("    Game Setup"));
    setFixedSize(kWidth, kHeight);
    setModal(true);
    setFont(serif(13, false));

    Label3 = caption(this, "Label3", "Player 1", 495, 75, 945, Qt::AlignHCenter);
    Label4 = caption(this, "Label4", "Player 2", 1935, 75, 945, Qt::AlignHCenter);
    Label1 = caption(this, "Label1", "Black", 495, 940, 945, Qt::AlignHCenter);
    Label2 = caption(this, "Label2", "Brown", 1935, 940, 945, Qt::AlignHCenter);
    Label5 = caption(this, "Label5", "No. Players", 615, 1400, 1155, Qt::AlignLeft);
    Label7 = caption(this, "Label7", "Shots to win", 600, 1880, 1245, Qt::AlignLeft);
    Label8 = caption(this, "Label8", "Bowl Interact", 600, 2360, 1380, Qt::AlignLeft);
    // The box pitch is 240 twips.
    auto* players = new BoxCaption(QStringLiteral("0            1            2"), px(240), this);
    auto* yesNo = new BoxCaption(QStringLiteral("YES     NO"), px(240), this);
    Label6 = inked(players, "Label6", 2145, 1315, 540, 120, Qt::AlignLeft);
    Label9 = inked(yesNo, "Label9", 2325, 2285, 420, 120, Qt::AlignLeft);
    players->fitText();
    yesNo->fitText();

    // Two rows of four swatches per player, in code order.
    static constexpr int kLefts[2][4] = {{500, 740, 980, 1220}, {1930, 2175, 2410, 2660}};
    for (int i = 0; i < 16; ++i) {
        const int player = i < 8 ? 1 : 2;
        const int code = i % 8 + 1;
        auto* swatch = new PictureButton(this);
        swatch->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        swatch->setPicture(QStringLiteral("C%1").arg(code));
        swatch->setToolTip(QLatin1String(setup::colourName(code)));
        place(swatch, kLefts[player - 1][(code - 1) % 4], code <= 4 ? 420 : 660, 225, 225);
        connect(swatch, &QAbstractButton::clicked, this, [this, player, code] { pickColour(player, code); });
        Picture[static_cast<std::size_t>(i)] = swatch;
    }

    Line1 = blackLine(this, "Line1", 1270);
    Line2 = blackLine(this, "Line2", 1770);
    Line3 = blackLine(this, "Line3", 2240);

    const auto box = [this](const char* name, int left, int top, int width) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QLatin1String(name));
        c->setAutoFillBackground(true);
        c->setBackgroundRole(QPalette::Window);
        QPalette p = c->palette();
        p.setColor(QPalette::Window, QColor(146, 154, 65));
        c->setPalette(p);
        place(c, left, top, width, 285);
        return c;
    };
    play1 = box("play1", 2085, 1420, 200);
    play2 = box("play2", 2325, 1420, 200);
    play3 = box("play3", 2565, 1420, 195);
    play2->setChecked(true);
    players_ = new QButtonGroup(this);
    players_->addButton(play1, 0);
    players_->addButton(play2, 1);
    players_->addButton(play3, 2);
    // Set by code or by a click alike.
    connect(players_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            choosePlayers(id);
    });

    Check1 = box("Check1", 2325, 2380, 200);
    Check2 = box("Check2", 2565, 2380, 200);
    Check1->setChecked(true);
    interaction_ = new QButtonGroup(this);
    interaction_->addButton(Check1, 1);
    interaction_->addButton(Check2, 2);
    connect(interaction_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            chooseInteraction(id);
    });

    Text1 = new ShotsBox(QLatin1String(setup::kShotsPrompt), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignCenter);
    place(Text1, 2085, 1860, 675, 300);
    connect(Text1, &QLineEdit::textChanged, this, &Form2::shotsEdited);

    Picture17 = new PictureButton(this);
    Picture17->setObjectName(QStringLiteral("Picture17"));
    Picture17->setPicture(QStringLiteral("NEW"));
    place(Picture17, 500, 2750, 1200, 315);
    connect(Picture17, &QAbstractButton::clicked, this, &Form2::newPress);

    Picture18 = new PictureButton(this);
    Picture18->setObjectName(QStringLiteral("Picture18"));
    Picture18->setPicture(QStringLiteral("LOAD"));
    place(Picture18, 1680, 2750, 1200, 315);
    connect(Picture18, &QAbstractButton::clicked, this, &Form2::loadPress);

    Label6->raise();
    Label9->raise();

    makeFormatStrip();

    // Confirmations open only after the press has been handled.
    for (QTimer* t : {&Timer1, &Timer2}) {
        t->setSingleShot(true);
        t->setInterval(timings::kNextStepMs);
    }
    connect(&Timer1, &QTimer::timeout, this, &Form2::newCareerConfirmation);
    connect(&Timer2, &QTimer::timeout, this, &Form2::loadWhilePlayingConfirmation);
}

void Form2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap background = Pictures::get(QStringLiteral("SELECT"));
    // The picture covers the original's size; the format's strip below it
    // gets the same raised edge.
    painter.fillRect(rect(), QColor(146, 154, 65));
    if (!background.isNull())
        painter.drawPixmap(0, 0, background);
    const QRect strip(0, kOriginalHeight, width(), height() - kOriginalHeight);
    painter.setPen(QColor(187, 198, 83));
    painter.drawLine(strip.topLeft(), strip.bottomLeft());
    painter.drawLine(strip.topLeft(), strip.topRight());
    painter.setPen(QColor(80, 85, 36));
    painter.drawLine(strip.bottomLeft(), strip.bottomRight());
    painter.drawLine(strip.topRight(), strip.bottomRight());
}

void Form2::showEvent(QShowEvent* event)
{
    showFormatStrip(true);
    // The original part where it always stood, the strip hanging below it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QRect(0, 0, kWidth, kOriginalHeight).center());
    QDialog::showEvent(event);
    bringToFront(this);
}

}  // namespace kestamo
