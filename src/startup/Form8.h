#pragma once
// The hidden start-up window: fixes the data folder, marks the first run,
// gives the screen advice and hands over to the main window.
#include <QString>
#include <QWidget>

namespace kestamo {

class Form8 : public QWidget {
    Q_OBJECT
public:
    explicit Form8(QWidget* parent = nullptr);

    // The data-folder prefix, ending in a separator. Set once by load().
    QString MyFile2;

    // The start-up sequence. False when another copy of the game uses the
    // data folder: the player has been told, nothing was written, and the
    // program is to end.
    bool load();

    // Set before load(): the main window opens Help > Contents as soon as it
    // runs, through the menu entry itself.
    bool openGuide = false;

    // This start left the first-run marker: Learn to Bowl is offered once the
    // main window's load is done.
    bool firstRun = false;

    // The steps of the sequence, separately for tests.
    void chooseFolder(const char* xdgDataHome, const char* home);
    bool holdFolder();
    void removeTemporaries();
    void markFirstRun();
    void screenAdviceIfNoData();

    // Set when the data folder could not be used; the player has been told once.
    bool dataFolderBroken() const;
};

}  // namespace kestamo
