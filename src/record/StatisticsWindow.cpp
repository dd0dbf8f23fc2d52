/*
 * Builds a statistics dialog from the kept rows and the honour board's file: four charts, a
 * summary line and the stars earned, and saves the rows as CSV. Shared helpers make the bar
 * charts, the whole-number axes and the chart views. The constructor works out each chart's values
 * through the record and season functions and sizes the axes from the largest value. csvOf turns
 * rows into CSV text, saveCsv writes it through QSaveFile, and askAndSave asks for a path and
 * reports a failure.
 */
#include "record/StatisticsWindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

#include "platform/MessageBox.h"
#include "season/SeasonTables.h"

namespace kestamo {

namespace {

// Whole-number ticks only: counts and shots have no fractions.
void wholeTicks(QValueAxis* axis, int low, int high)
{
    // The tick interval is a fifth of the range, never below 1: with 0 to 23 it is 4, so ticks
    // fall at 0, 4, 8 and so on.
    axis->setRange(low, high);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(std::max(1, (high - low) / 5));
}

QChartView* chartView(QChart* chart, QWidget* parent)
{
    // The legend sits below the chart, and nothing animates.
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    // Each chart view is at least 420 by 260 pixels.
    view->setMinimumSize(420, 260);
    return view;
}

enum class Bars { Upright, Sideways };

// Sideways bars keep their categories' names whole, each on a line of its
// own, where upright ones share the width and are cut short.
QChart* barChart(const QString& title, const QStringList& categories, const std::vector<QBarSet*>& sets, int top,
                 Bars bars = Bars::Upright)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    // The cast gives both branches of the conditional one type.
    QAbstractBarSeries* series = bars == Bars::Upright ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                                       : new QHorizontalBarSeries;
    for (QBarSet* set : sets)
        series->append(set);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    // The category axis goes below upright bars and to the left of sideways ones; the value axis
    // takes the other edge.
    chart->addAxis(names, bars == Bars::Upright ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    auto* counts = new QValueAxis;
    // The top is at least 1, so the axis keeps a range when every count is zero or there is no
    // tally.
    wholeTicks(counts, 0, std::max(1, top));
    chart->addAxis(counts, bars == Bars::Upright ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(counts);
    return chart;
}

// Takes std::string, decoded as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// "1 match", "2 matches", "0 matches".
template <typename Count>
QString counted(Count n, const char* one, const char* many)
{
    // Only 1 takes the singular: 0 and 2 both take the plural.
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

StatisticsWindow::StatisticsWindow(std::vector<record::MatchRow> rows, const std::vector<std::string>& history,
                                   const QString& problem, int challengeStars, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral(" Statistics"));
    auto* grid = new QGridLayout;

    // Wins and losses by opponent.
    const std::vector<record::Tally> tally = record::tallyByOpponent(rows_);
    QStringList opponents;
    auto* wins = new QBarSet(QStringLiteral("Won"));
    auto* losses = new QBarSet(QStringLiteral("Lost"));
    int top = 0;
    for (const record::Tally& t : tally) {
        // The axis draws its labels as rich text; a name from another
        // machine is shown as it was typed.
        opponents << q(t.opponent).toHtmlEscaped();
        *wins << t.wins;
        *losses << t.losses;
        // Track the largest of either count, so one axis fits both sets.
        top = std::max({top, t.wins, t.losses});
    }
    results = chartView(barChart(QStringLiteral("Your wins and losses by opponent"), opponents, {wins, losses}, top),
                        this);
    grid->addWidget(results, 0, 0);

    // The margin of the last fifty of the person's matches: a line for the
    // trend, a marker for each match so that a lone one shows too.
    const std::vector<int> margin = record::recentMargins(rows_, 50);
    auto* chart = new QChart;
    // The title counts the margins the chart actually has, at most fifty.
    chart->setTitle(QStringLiteral("Shot margin, last ") + counted(margin.size(), "match", "matches"));
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Your shots less theirs"));
    auto* marks = new QScatterSeries;
    marks->setMarkerSize(9);
    // Both start at 0, so the y range always includes zero.
    int low = 0;
    int high = 0;
    for (std::size_t i = 0; i < margin.size(); ++i) {
        // x is the match's place in the list, from 1.
        line->append(static_cast<double>(i + 1), margin[i]);
        marks->append(static_cast<double>(i + 1), margin[i]);
        low = std::min(low, margin[i]);
        high = std::max(high, margin[i]);
    }
    chart->addSeries(line);
    chart->addSeries(marks);
    // The markers take the line's colour; the colour is read only after addSeries.
    marks->setColor(line->color());
    marks->setBorderColor(line->color());
    // Only the line is named in the legend; the markers' entry is hidden.
    for (QLegendMarker* marker : chart->legend()->markers(marks))
        marker->setVisible(false);
    // Half a match beyond the first and the last, so no marker sits on an axis.
    auto* x = new QValueAxis;
    // With no margins the range is 0.5 to 1.5.
    x->setRange(0.5, std::max<double>(1, static_cast<double>(margin.size())) + 0.5);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(std::max(1, static_cast<int>(margin.size()) / 5));
    chart->addAxis(x, Qt::AlignBottom);
    line->attachAxis(x);
    marks->attachAxis(x);
    auto* y = new QValueAxis;
    // One beyond both extremes: margins from -3 to 5 give an axis from -4 to 6 with ticks every 2.
    wholeTicks(y, low - 1, high + 1);
    chart->addAxis(y, Qt::AlignLeft);
    line->attachAxis(y);
    marks->attachAxis(y);
    margins = chartView(chart, this);
    grid->addWidget(margins, 0, 1);

    // Shots for and against per end, by format: a pairs end is not a singles end.
    const record::PerEnd avg = record::averagePerEnd(rows_);
    const std::vector<record::FormatPerEnd> byFormat = record::averagePerEndByFormat(rows_);
    auto* forSet = new QBarSet(QStringLiteral("For"));
    auto* againstSet = new QBarSet(QStringLiteral("Against"));
    QStringList formats;
    double highest = 0;
    // Sideways bars are laid from the bottom up; singles is read first, at the top.
    for (auto f = byFormat.rbegin(); f != byFormat.rend(); ++f) {
        formats << QStringLiteral("%1 (%2)").arg(q(record::formatName(f->format)),
                                                  counted(f->perEnd.ends, "end", "ends"));
        *forSet << f->perEnd.shotsFor;
        *againstSet << f->perEnd.shotsAgainst;
        highest = std::max({highest, f->perEnd.shotsFor, f->perEnd.shotsAgainst});
    }
    QChart* perEndChart = barChart(QStringLiteral("Average shots per end (%1)").arg(counted(avg.ends, "end", "ends")),
                                   formats, {forSet, againstSet}, static_cast<int>(highest) + 1, Bars::Sideways);
    perEnd = chartView(perEndChart, this);
    grid->addWidget(perEnd, 1, 0);

    // Career titles by level.
    const std::vector<int> won = record::titlesByLevel(history);
    auto* titleSet = new QBarSet(QStringLiteral("Titles"));
    QStringList levels;
    int most = 0;
    // Sideways bars are laid from the bottom up; Club is read first, at the top.
    for (int l = season::kLevels - 1; l >= 0; --l) {
        // Only the first word of each level's final title is used as the category name.
        levels << QString::fromLatin1(season::kFinals[static_cast<std::size_t>(l)].title.data(),
                                      static_cast<int>(season::kFinals[static_cast<std::size_t>(l)].title.size()))
                      .section(QLatin1Char(' '), 0, 0);
        *titleSet << won[static_cast<std::size_t>(l)];
        most = std::max(most, won[static_cast<std::size_t>(l)]);
    }
    QChart* titlesChart =
        barChart(QStringLiteral("Your career titles by level"), levels, {titleSet}, most, Bars::Sideways);
    // One set, named by the title: its legend would only take the height
    // the six levels' names need.
    titlesChart->legend()->hide();
    titles = chartView(titlesChart, this);
    grid->addWidget(titles, 1, 1);

    auto* layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    // A problem text replaces the count of matches.
    summary->setText(problem.isEmpty() ? counted(rows_.size(), "match", "matches") + QStringLiteral(" kept.") : problem);
    layout->addWidget(summary);
    // A negative star count is shown as 0 stars.
    challenges = new QLabel(QStringLiteral("Challenges: %1 earned.").arg(counted(static_cast<std::size_t>(std::max(challengeStars, 0)), "star", "stars")), this);
    challenges->setObjectName(QStringLiteral("challenges"));
    challenges->setTextFormat(Qt::PlainText);
    layout->addWidget(challenges);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("Save as CSV..."), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(saveButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &StatisticsWindow::askAndSave);
    // Close accepts this dialog, where the Match Record window's Close rejects.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QByteArray StatisticsWindow::csvOf(const std::vector<record::MatchRow>& rows)
{
    // One header line, and CRLF after every line.
    QByteArray out = "id,finished_at,mode,level,name1,name2,code1,code2,rink,shots_to_win,interact,shots1,shots2,ends,"
                     "format,agreement,peer_address\r\n";
    // The id column is the row's place in `rows` from 1, not MatchRow::id.
    int id = 0;
    for (const record::MatchRow& r : rows) {
        const std::vector<std::string> fields{std::to_string(++id),
                                              r.finishedAt,
                                              std::string(record::modeName(r.mode)),
                                              r.level.value_or(std::string()),
                                              r.name1,
                                              r.name2,
                                              std::to_string(r.code1),
                                              std::to_string(r.code2),
                                              std::to_string(r.rink),
                                              std::to_string(r.shotsToWin),
                                              r.interact ? "1" : "0",
                                              std::to_string(r.shots1),
                                              std::to_string(r.shots2),
                                              std::to_string(r.endCount()),
                                              r.format ? record::formatName(r.format) : std::string(),
                                              r.agreement,
                                              r.peerAddress};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            // Every field passes through record::csvField before being joined with commas.
            out += QByteArray::fromStdString(record::csvField(fields[i]));
        }
        out += "\r\n";
    }
    return out;
}

bool StatisticsWindow::saveCsv(const QString& path, QString* error) const
{
    QSaveFile file(path);
    // Stops at the first failing step and takes that step's message; QSaveFile only replaces the
    // file on a successful commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(csvOf(rows_)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void StatisticsWindow::askAndSave()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as CSV"),
                                                      QStringLiteral("matches.csv"),
                                                      QStringLiteral("CSV files (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveCsv(path, &error))
        MessageBox::show(this, QStringLiteral(" Save as CSV"),
                         QStringLiteral("%1 could not be written: %2").arg(path, error));
}

}  // namespace kestamo
