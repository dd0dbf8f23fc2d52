#pragma once
// The honour board: the seasons of the history file, fifty to a page.
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <string>
#include <vector>

#include "screens/HonourBoard.h"

namespace kestamo {

class PictureButton;

class Form5 : public QDialog {
    Q_OBJECT
public:
    explicit Form5(QWidget* owner = nullptr);

    PictureButton* Back = nullptr;
    PictureButton* Forward = nullptr;
    PictureButton* Close1 = nullptr;

    // What the board shows, positions in twips.
    struct Printed {
        int x = 0;
        int y = 0;
        QString text;
    };
    const QVector<Printed>& printed() const { return printed_; }
    const honour::Paging& paging() const { return paging_; }

    static QColor textColour() { return QColor(146, 154, 65); }
    QFont printFont() const { return font_; }

    // Runs on every opening: counts the seasons and shows the newest page.
    void activate();

    void backClicked();
    void forwardClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void drawPage();

    QPixmap background_;
    QFont font_;
    std::vector<std::string> history_;
    honour::Paging paging_;
    QVector<Printed> printed_;
};

}  // namespace kestamo
