#pragma once
// The tournament window. It carries the members that the main window, Game
// Setup and the green set and read, and takes the green back at the end of
// a game; the draw of the tournament comes later.
#include <QDialog>

namespace kestamo {

class PictureButton;

class Form4 : public QDialog {
    Q_OBJECT
public:
    explicit Form4(QWidget* owner = nullptr);

    int Q = 1;
    int Ply = 0;
    int Into = 1;
    int Teama = 100, Teamb = 99, Teamc = 98, Teamd = 97, Teame = 96, Teamf = 95, Teamg = 94, Teamh = 93;
    int Rink = 0;
    int Jack = 0;

    PictureButton* Quit = nullptr;

    // The end of a game on the green: the final scores stay on the green.
    void handBack();

    // Quit: after a game without a career, clears the green and closes.
    void quitClicked();

    // The new-season mark and an empty green.
    void seasonReset();

    // Escape and the close box do what Quit does, so a finished game is not
    // left open on the green.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace kestamo
