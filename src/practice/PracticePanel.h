#pragma once
// The practice panel: the rink, the jack's length, whether bowls knock each
// other, the bowls' distances from the jack, Again and End. It lies on the
// main window over a rink practice is not using, so the green keeps its keys.
#include <QFrame>

#include <memory>
#include <optional>

#include "green/MatchState.h"

#include "practice/PracticeRules.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QShortcut;

namespace kestamo {

class Green;
class PracticeDistances;

class PracticePanel : public QFrame {
    Q_OBJECT
public:
    PracticePanel(Green& green, QWidget* parent);

    // Starts a round with the choices last kept; `colour` is side 1's.
    void open(int colour);
    // Every bowl back and the jack dealt again at the chosen length.
    void again();
    // Practice over: the panel hides and the green is empty.
    void end();
    bool isOn() const { return isVisible(); }

    practice::Choices choices() const { return choices_; }

    QComboBox* rinkBox = nullptr;
    QComboBox* lengthBox = nullptr;
    QCheckBox* interactBox = nullptr;
    QListWidget* distances = nullptr;
    QPushButton* againButton = nullptr;
    QPushButton* endButton = nullptr;

signals:
    void ended();

private:
    void chosen();
    void refresh();

    Green& green_;
    practice::Choices choices_;
    // The match settings a round replaces, given back when practice ends.
    std::optional<green::SetupKept> before_;
    std::shared_ptr<PracticeDistances> distancesOnGreen_;
    QShortcut* againKey_ = nullptr;
    QShortcut* endKey_ = nullptr;
};

}  // namespace kestamo
