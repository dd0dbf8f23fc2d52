#pragma once
// History > Match Record: the kept matches newest first, filtered by mode and
// by a player's name, with Watch Replay and Export Match... for a match that
// has its log. The window only lists; the one who opened it does the rest.
#include <QAbstractTableModel>
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "record/MatchRecord.h"
#include "record/RecordModule.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kestamo {

// The rows as a table, one line a match, without a widget of their own.
class MatchRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Mode, Format, Names, Score, Ends, Agreement, Replay, Columns };

    explicit MatchRecordModel(std::vector<record::MatchRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Only the matches of `mode` with `name` on either side; none or empty for all.
    void setFilter(std::optional<record::Mode> mode, const std::string& name);
    const record::MatchRow& rowAt(int row) const;
    int keptCount() const { return static_cast<int>(rows_.size()); }
    // Every player's name the rows hold, sorted, but the person's own.
    std::vector<std::string> names() const;

    // "4 Mar 2026, 16:06" in local time, or the text as kept when it is no date.
    static QString localDate(const std::string& finishedAt);

private:
    std::vector<record::MatchRow> rows_;  // newest first
    std::vector<int> shown_;              // indices into rows_
};

class MatchRecordWindow : public QDialog {
    Q_OBJECT
public:
    MatchRecordWindow(std::vector<record::MatchRow> rows, const QString& problem, record::RecordActions actions,
                      QWidget* parent = nullptr);

    // The match chosen in the table, if any.
    const record::MatchRow* chosen() const;

    MatchRecordModel* model = nullptr;
    QTableView* table = nullptr;
    QComboBox* modeFilter = nullptr;
    QComboBox* nameFilter = nullptr;
    QLabel* summary = nullptr;
    QPushButton* watchButton = nullptr;
    QPushButton* exportButton = nullptr;

private:
    void applyFilter();
    void chooseFirst();
    void updateButtons();
    void watch();
    void exportChosen();

    record::RecordActions actions_;
    QString problem_;
};

}  // namespace kestamo
