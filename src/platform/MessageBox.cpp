#include "platform/MessageBox.h"

#include <QMessageBox>

namespace kestamo {

namespace {
MessageBox::Answerer& answerer()
{
    static MessageBox::Answerer a;
    return a;
}
}  // namespace

BoxAnswer MessageBox::show(QWidget* owner, const QString& title, const QString& text, BoxButtons buttons)
{
    if (answerer())
        return answerer()(title, text, buttons);

    QMessageBox box(owner);
    box.setWindowTitle(title);
    // Many texts carry a name or a reason from another machine or a file:
    // never read as markup, so nothing in them is styled or clickable.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    if (buttons == BoxButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

}  // namespace kestamo
