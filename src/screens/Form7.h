#pragma once
// The hint window: the four hint screens and the about box, chosen by View
// before each showing.
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QVector>

class QCheckBox;

namespace kestamo {

class PictureButton;
class TransparentImage;

class Form7 : public QDialog {
    Q_OBJECT
public:
    explicit Form7(QWidget* owner = nullptr);

    // 0 nothing, 1..4 a hint screen, 5 the about box. Back to 0 on closing.
    int View = 0;

    QCheckBox* Check1 = nullptr;
    PictureButton* Close1 = nullptr;
    TransparentImage* Pic = nullptr;
    QTimer Timer1;

    // What the current screen printed, positions in twips.
    struct Printed {
        int x = 0;
        int y = 0;
        QString text;
        bool bold = false;
    };
    const QVector<Printed>& printed() const { return printed_; }

    // The fonts the texts are printed in.
    QFont printFont(bool bold) const;

    // Draws the screen for View; runs on every showing.
    void activate();

    // Timer1's tick: records the check box in the hint list and closes.
    void closingStep();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    QPixmap background_;
    QFont font_;
    QVector<Printed> printed_;
};

}  // namespace kestamo
