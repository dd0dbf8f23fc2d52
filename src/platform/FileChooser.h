#pragma once
// Every file the player picks goes through here, so that tests can script
// the choice as they script message boxes.
#include <QString>
#include <functional>

class QWidget;

namespace kestamo {

enum class FileChoice { Open, Save };

class FileChooser {
public:
    using Answerer = std::function<QString(FileChoice kind, const QString& title, const QString& suggested)>;

    // The chosen file, or an empty string when the player cancelled.
    // Both start in the player's documents folder; `suggested` is a file name.
    static QString open(QWidget* owner, const QString& title, const QString& filter);
    static QString save(QWidget* owner, const QString& title, const QString& suggested, const QString& filter);

    // Installs a scripted chooser; an empty function brings back the real dialogs.
    static void setAnswerer(Answerer answerer);
};

}  // namespace kestamo
