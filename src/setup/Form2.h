#pragma once
// Game Setup: the colours, the number of players, the shots to win and the
// bowl interaction; NEW starts a game from them.
#include <QDialog>
#include <QTimer>
#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace kestamo {

class PictureButton;

class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* owner = nullptr);

    // Runs once, while the main window loads: the choices saved by the last
    // run, and the green's values that follow from them.
    void load();

    // The choices, read by the green and the tournament window.
    int Play = 1;    // human players 0, 1 or 2
    int Lab1 = 1;    // colour codes of player 1 and player 2
    int Lab2 = 5;
    int Inter = 1;   // 1 = bowls interact, 2 = not
    int Total3 = 0;  // shots to win, taken from the box by the setup save
    int Pass0 = 0;   // last press: 1 box valid, 0 refused, 2 deferred
    int Jackz = 0;   // jack top of the two-person start

    // Operations of NEW (and of LOAD later).
    void shotsToWinCheck();
    // False when the settings file could not be written (already reported).
    bool setupSave();
    void tournamentHintCheck();
    void newPress();
    void twoPersonStart();
    // Hint 3 when due, then the tournament window modally; when it has gone,
    // this window hides too.
    void tournamentHandOver();
    // Timer1: the new-career confirmation, after the NEW press has returned.
    void newCareerConfirmation();
    // The LOAD press, and Timer2: the load-while-playing confirmation.
    void loadPress();
    void loadWhilePlayingConfirmation();
    void clearGreen();
    // Every new or loaded season reaches the tournament window through here.
    void handOverSeason(int people);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    // Picture[0..7] are Picture1..Picture8 (player 1, codes 1..8),
    // Picture[8..15] are Picture9..Picture16 (player 2).
    std::array<PictureButton*, 16> Picture{};
    PictureButton* Picture17 = nullptr;  // NEW
    PictureButton* Picture18 = nullptr;  // LOAD
    QCheckBox* play1 = nullptr;
    QCheckBox* play2 = nullptr;
    QCheckBox* play3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Line3 = nullptr;
    // Beyond the original, in a strip of its own below NEW and LOAD: the
    // format of the two-person game and the watched matches, kept in the
    // player's preferences. The career is always singles.
    QFrame* Line4 = nullptr;
    QLabel* FormatLabel = nullptr;
    QComboBox* FormatBox = nullptr;
    int gameFormat() const;
    // The strip is cut off while the tournament window, the original's size,
    // lies over Game Setup, so that nothing of it shows around that window.
    void showFormatStrip(bool on);
    QTimer Timer1;
    QTimer Timer2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeFormatStrip();
    void pickColour(int player, int code);
    void choosePlayers(int players);
    void chooseInteraction(int inter);
    void shotsEdited(const QString& text);
    // The choices as the green plays them.
    void passSettingsToGreen();
    void restorePosition();
    // A refused position: its reason, and the choice to set it aside.
    void offerSetAside(const std::string& reason);
    // Hint 3 is shown before the tournament window or the match NEW starts.
    void tournamentHint();

    QButtonGroup* players_ = nullptr;
    QButtonGroup* interaction_ = nullptr;
    // Hint 3 is due: the hint list, as the last press found it.
    bool tournamentHintDue_ = false;
};

}  // namespace kestamo
