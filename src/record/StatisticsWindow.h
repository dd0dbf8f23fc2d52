#pragma once
// History > Statistics: the person's wins and losses by opponent, the shot
// margin of the last fifty matches, shots for and against per end, and the
// career titles by level from the honour board's file. Save as CSV... writes
// the matches table.
#include <QDialog>
#include <vector>

#include "record/MatchRecord.h"

class QLabel;
class QPushButton;
class QChartView;

namespace kestamo {

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    // `history` holds the honour board file's lines.
    // `challengeStars`: the stars earned in the challenges.
    StatisticsWindow(std::vector<record::MatchRow> rows, const std::vector<std::string>& history,
                     const QString& problem, int challengeStars = 0, QWidget* parent = nullptr);

    // The matches table as CSV: a header line, then one line a match.
    static QByteArray csvOf(const std::vector<record::MatchRow>& rows);
    // Writes it to `path`; false with the reason in `error`.
    bool saveCsv(const QString& path, QString* error) const;

    QChartView* results = nullptr;
    QChartView* margins = nullptr;
    QChartView* perEnd = nullptr;
    QChartView* titles = nullptr;
    QLabel* summary = nullptr;
    QLabel* challenges = nullptr;
    QPushButton* saveButton = nullptr;

private:
    void askAndSave();
    std::vector<record::MatchRow> rows_;
};

}  // namespace kestamo
