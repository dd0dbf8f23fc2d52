/*
 * A small frame on the green: a label showing at most kShownLines recent lines, and a line edit
 * hidden until open(). An event filter on the edit turns Return or Enter into a send through the
 * send callback and Esc into closeLine, which hands focus back to keysHome. Lines reach the label
 * only through said() and note().
 */
#include "net/window/NetworkChat.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "green/GreenPanel.h"
#include "net/protocol/Messages.h"

namespace kestamo::net {

NetworkChat::NetworkChat(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NetworkChat"));
    dressGreenPanel(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    // Lines come from other machines: plain text, nothing to click.
    linesLabel = new QLabel(this);
    linesLabel->setObjectName(QStringLiteral("chatLines"));
    linesLabel->setTextFormat(Qt::PlainText);
    linesLabel->setOpenExternalLinks(false);
    linesLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    linesLabel->setWordWrap(true);
    linesLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QFont small = font();
    small.setPixelSize(10);
    linesLabel->setFont(small);
    layout->addWidget(linesLabel, 1);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("chatEdit"));
    edit->setMaxLength(kMaxChatLength);
    edit->setPlaceholderText(QStringLiteral("Return sends, Esc closes"));
    edit->setFont(small);
    edit->installEventFilter(this);
    edit->hide();
    layout->addWidget(edit);
    // Hint shown until the first line arrives; clear() puts it back.
    linesLabel->setText(QStringLiteral("T: chat"));
}

void NetworkChat::open()
{
    show();
    raise();
    edit->show();
    edit->setFocus();
}

void NetworkChat::closeLine()
{
    // Read before hide(), which would take focus away from the edit.
    const bool had = edit->hasFocus();
    edit->clear();
    edit->hide();
    // Focus goes home if the edit held it or if nothing in this window holds it now; focus the
    // person has moved elsewhere is left alone.
    if (keysHome && (had || !focusWidget() || focusWidget() == edit))
        keysHome->setFocus();
}

bool NetworkChat::isOpen() const
{
    // isVisible is also false while the frame itself is hidden, so a hidden chat never owns keys.
    return edit->isVisible();
}

bool NetworkChat::ownsKeys(const QObject* w) const
{
    return w == edit && isOpen();
}

void NetworkChat::said(const QString& name, const QString& text)
{
    lines_ << QStringLiteral("%1: %2").arg(name, text);
    showLines();
}

void NetworkChat::note(const QString& text)
{
    lines_ << text;
    showLines();
}

void NetworkChat::clear()
{
    lines_.clear();
    closeLine();
    linesLabel->setText(QStringLiteral("T: chat"));
}

void NetworkChat::showLines()
{
    // Oldest first: with four lines shown, a fifth removes the first, so the label always shows
    // the newest.
    while (lines_.size() > kShownLines)
        lines_.removeFirst();
    linesLabel->setText(lines_.join(QLatin1Char('\n')));
}

void NetworkChat::sendLine()
{
    const QString text = edit->text();
    if (text.trimmed().isEmpty())
        return;
    // Without a send callback the line is refused with a reason; a sent line is not added here,
    // and appears only once said() is called for it.
    const std::string why = send ? send(text.toStdString()) : std::string("Nobody is linked to hear the line");
    if (!why.empty()) {
        note(QStringLiteral("Not sent: %1").arg(QString::fromStdString(why)));
        // The text stays in the edit so the person can send it again.
        return;
    }
    edit->clear();
}

bool NetworkChat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sendLine();
            // Returning true consumes the key, so neither the edit nor the green acts on it as
            // well; every other key goes on as usual.
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeLine();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace kestamo::net
