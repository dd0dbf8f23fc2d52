#include "season/Form4.h"

#include <QPainter>

#include "green/Green.h"
#include "platform/Front.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"
#include "setup/Form2.h"
#include "startup/Form1.h"
#include "startup/Windows.h"

namespace kestamo {

Form4::Form4(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral(" Kestamo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(226, 210);
    Quit = new PictureButton(this);
    Quit->setObjectName(QStringLiteral("Quit"));
    Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    Quit->setGeometry(px(2470), px(2800), px(780), px(240));
    connect(Quit, &PictureButton::clicked, this, &Form4::quitClicked);
}

void Form4::handBack()
{
    Q = 1;
    Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    exec();
}

void Form4::quitClicked()
{
    const Form2* form2 = windows().form2;
    // Without a season in memory there is nothing to save: Quit always closes.
    const bool noSeason = Teama > 49;
    if (Q == 1 && (!form2 || form2->Play != 1 || noSeason)) {
        seasonReset();
        hide();
    }
}

void Form4::reject()
{
    quitClicked();
}

void Form4::seasonReset()
{
    Teama = 100; Teamb = 99; Teamc = 98; Teamd = 97; Teame = 96; Teamf = 95; Teamg = 94; Teamh = 93;
    Rink = 0;
    if (windows().form1 && windows().form1->green())
        windows().form1->green()->clearGreen();
}

void Form4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    bringToFront(this);
}

void Form4::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, Pictures::get(QStringLiteral("TOURNEY")));
}

}  // namespace kestamo
