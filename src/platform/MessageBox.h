#pragma once
// Every message box of the program goes through here, so tests can answer
// boxes from a script instead of blocking on a modal dialog.
#include <QString>
#include <functional>

class QWidget;

namespace kestamo {

enum class BoxButtons { Ok, OkCancel };
enum class BoxAnswer { Ok, Cancel };

class MessageBox {
public:
    using Answerer = std::function<BoxAnswer(const QString& title, const QString& text, BoxButtons buttons)>;

    // Shows a modal box owned by `owner` and returns the button pressed.
    static BoxAnswer show(QWidget* owner, const QString& title, const QString& text,
                          BoxButtons buttons = BoxButtons::Ok);

    // Installs a scripted answerer; an empty function brings back the real boxes.
    static void setAnswerer(Answerer answerer);
};

}  // namespace kestamo
