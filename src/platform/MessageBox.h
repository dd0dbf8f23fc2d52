#pragma once
// Every message box of the program goes through here, so tests can answer
// boxes from a script instead of blocking on a modal dialog.
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kestamo {

// PlayDecline: an invitation's box; Play answers Ok, Decline Cancel.
enum class BoxButtons { Ok, OkCancel, PlayDecline };
enum class BoxAnswer { Ok, Cancel };

class MessageBox {
public:
    using Answerer = std::function<BoxAnswer(const QString& title, const QString& text, BoxButtons buttons)>;

    // Shows a modal box owned by `owner` and returns the button pressed.
    static BoxAnswer show(QWidget* owner, const QString& title, const QString& text,
                          BoxButtons buttons = BoxButtons::Ok);

    // The same box without blocking anyone: the owner's window goes on
    // taking keys and commands meanwhile, and `answered` is told the button
    // pressed, never if the owner goes first.
    static void ask(QWidget* owner, const QString& title, const QString& text, BoxButtons buttons,
                    std::function<void(BoxAnswer)> answered);

    // Installs a scripted answerer; an empty function brings back the real boxes.
    static void setAnswerer(Answerer answerer);

    // Where a box owned by `window` (or by a widget in it) stands: given the
    // size of the box with its frame, the frame's top-left on the screen, or
    // nothing for the usual place over the owner. An empty function removes it.
    using Placer = std::function<std::optional<QPoint>(QSize frame)>;
    static void setPlacer(const QWidget* window, Placer placer);
};

}  // namespace kestamo
