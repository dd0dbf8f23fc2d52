#pragma once
// File > Friendly Match...: the eleven computer players to choose from, with
// their faces, grades and strength, the shots to win and whether bowls knock
// each other. The last choices are remembered.
#include <QDialog>

#include "friendly/FriendlyRules.h"

class QListWidget;
class QSpinBox;
class QCheckBox;
class QComboBox;

namespace kestamo {

class FriendlyDialog : public QDialog {
    Q_OBJECT
public:
    explicit FriendlyDialog(QWidget* parent = nullptr);

    friendly::Choices choices() const;
    void setChoices(const friendly::Choices& c);
    // The remembered choices, and remembering them.
    static friendly::Choices saved();
    static void save(const friendly::Choices& c);

    QListWidget* players = nullptr;
    QSpinBox* shots = nullptr;
    QCheckBox* interact = nullptr;
    QComboBox* format = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace kestamo
