#pragma once
// What the windows below the main window may ask of it. The main window,
// on top of everything, implements this and registers it in windows().shell;
// the other windows reach it only through here, never through its own class.
class QWidget;

namespace kestamo {

class Green;
class SoundPlayer;

class Shell {
public:
    // The main window itself: the owner others centre on and take their icon
    // from, and whose caption the season sets.
    virtual QWidget* mainWindow() = 0;
    virtual Green* green() const = 0;
    virtual SoundPlayer& sound() = 0;
    // The checked Scene menu entry, 1..6.
    virtual int checkedScene() const = 0;
    // Brings the main window to the front again.
    virtual void showAgain() = 0;
    // Hint screen `view` (1..4), modally; returns once it has closed.
    virtual void showHint(int view) = 0;
    // The rink of the tournament window's match, which the hints name; 0 for none.
    virtual int tournamentRink() const = 0;

protected:
    ~Shell() = default;
};

}  // namespace kestamo
