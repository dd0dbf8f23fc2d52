#include "platform/MessageBox.h"

#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace kestamo {

namespace {
MessageBox::Answerer& answerer()
{
    static MessageBox::Answerer a;
    return a;
}

QHash<const QWidget*, MessageBox::Placer>& placers()
{
    static QHash<const QWidget*, MessageBox::Placer> p;
    return p;
}

// Moved where its owner's window asks once its size is known, before the
// window system first shows it. The owner's frame stands in for its own.
class PlacedBox : public QMessageBox {
public:
    PlacedBox(QWidget* owner, MessageBox::Placer placer) : QMessageBox(owner), placer_(std::move(placer)) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!placer_ || !parentWidget())
            return;
        const QWidget* w = parentWidget()->window();
        const QRect inner = w->geometry();
        const QRect outer = w->frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (const auto at = placer_(size().grownBy(frame)))
            move(*at);
    }

private:
    MessageBox::Placer placer_;
};
}  // namespace

namespace {
// The box's words and buttons, the same for a modal box and one that waits.
void dress(QMessageBox& box, const QString& title, const QString& text, BoxButtons buttons)
{
    box.setWindowTitle(title);
    // Many texts carry a name or a reason from another machine or a file:
    // never read as markup, so nothing in them is styled or clickable.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    if (buttons == BoxButtons::PlayDecline) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Play"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Decline"));
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons == BoxButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
}
}  // namespace

BoxAnswer MessageBox::show(QWidget* owner, const QString& title, const QString& text, BoxButtons buttons)
{
    if (answerer())
        return answerer()(title, text, buttons);

    PlacedBox box(owner, owner ? placers().value(owner->window()) : MessageBox::Placer{});
    dress(box, title, text, buttons);
    return box.exec() == QMessageBox::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void MessageBox::ask(QWidget* owner, const QString& title, const QString& text, BoxButtons buttons,
                     std::function<void(BoxAnswer)> answered)
{
    if (answerer())
        return answered(answerer()(title, text, buttons));

    auto* box = new PlacedBox(owner, owner ? placers().value(owner->window()) : MessageBox::Placer{});
    dress(*box, title, text, buttons);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [answered = std::move(answered)](int result) {
        answered(result == QMessageBox::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel);
    });
    box->show();
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void MessageBox::setPlacer(const QWidget* window, Placer placer)
{
    if (placer)
        placers().insert(window, std::move(placer));
    else
        placers().remove(window);
}

}  // namespace kestamo
