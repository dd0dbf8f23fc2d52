#pragma once
// The lesson's lines beside the green: a heading, the step's short lines and
// the way out. It lies over the rinks the lesson leaves free, so the green
// keeps its keys.
#include <QFrame>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace kestamo {

class CoachPanel : public QFrame {
    Q_OBJECT
public:
    explicit CoachPanel(QWidget* parent);

    void showStep(const std::string& heading, const std::vector<std::string>& lines);
    // Where it stands for a lesson on `rink`.
    void placeFor(int rink);

    QLabel* heading = nullptr;
    QLabel* text = nullptr;
    QPushButton* leaveButton = nullptr;
};

}  // namespace kestamo
