/*
 * Shows the kept matches in a read-only table, newest first, and hands the chosen match, if it has
 * a log, to the opener's watch or export action. MatchRecordModel sorts its rows once and keeps
 * shown_, a list of indices into them; setFilter rebuilds that list inside a model reset, and
 * rowAt maps a table row through it. The window fills its two combo boxes from the fixed modes and
 * the model's names. A change to either box calls applyFilter, which filters again, rewrites the
 * summary and makes the first row current. updateButtons enables both buttons only while the
 * chosen row has a log.
 */
#include "record/MatchRecordWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace kestamo {

namespace {

// Builds the string from the view's bytes and length, so the view needs no terminating null; the
// length is narrowed to int.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The modes the mode filter offers, in this order after "All".
constexpr record::Mode kModes[] = {record::Mode::TwoPerson, record::Mode::Friendly, record::Mode::Career,
                                   record::Mode::Watched, record::Mode::Network, record::Mode::Internet};

}  // namespace

MatchRecordModel::MatchRecordModel(std::vector<record::MatchRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows))
{
    // ISO 8601 in UTC sorts as text; matches kept in the same second by the
    // order they were kept.
    std::stable_sort(rows_.begin(), rows_.end(), [](const record::MatchRow& a, const record::MatchRow& b) {
        // A later finishedAt comes first; on an equal time the higher id comes first.
        return a.finishedAt != b.finishedAt ? a.finishedAt > b.finishedAt : a.id > b.id;
    });
    // Every row is shown, in sorted order, until setFilter narrows the list.
    shown_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        shown_[i] = static_cast<int>(i);
}

int MatchRecordModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int MatchRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString MatchRecordModel::localDate(const std::string& finishedAt)
{
    const QString text = QString::fromStdString(finishedAt);
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    // When the text does not parse as an ISO date, it is shown as kept rather than left blank.
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("d MMM yyyy, HH:mm")) : text;
}

QVariant MatchRecordModel::data(const QModelIndex& index, int role) const
{
    // A row past shown_ would make rowAt read outside the index list.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const record::MatchRow& r = rowAt(index.row());
    // Only Score and Ends are centred; every other column keeps the view's default alignment.
    if (role == Qt::TextAlignmentRole && (index.column() == Score || index.column() == Ends))
        return QVariant::fromValue(Qt::AlignCenter);
    // Whom an internet match was played with, by address: the file's words,
    // escaped, since a tooltip would read markup.
    if (role == Qt::ToolTipRole && index.column() == Mode && !r.peerAddress.empty())
        return QStringLiteral("<p>%1</p>").arg(q(r.peerAddress).toHtmlEscaped());
    // Any other role, and a tooltip on any column but Mode, gives an empty variant, so the view
    // uses its defaults.
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Date: return localDate(r.finishedAt);
    case Mode: return q(record::modeName(r.mode));
    case Format: return q(record::formatName(r.format));
    case Names: return QStringLiteral("%1 v %2").arg(q(r.name1), q(r.name2));
    case Score: return QStringLiteral("%1 - %2").arg(r.shots1).arg(r.shots2);
    // The count goes to the view as a number, not as text.
    case Ends: return r.endCount();
    // Only a network match has one: an abandoned match is no 0 - 0 result.
    case Agreement: return q(r.agreement);
    // The same hasLog flag decides whether Watch Replay and Export Match... are enabled.
    case Replay: return r.hasLog ? QStringLiteral("yes") : QStringLiteral("no replay");
    default: return {};
    }
}

QVariant MatchRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The hidden vertical header and every role but display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Date: return QStringLiteral("Date");
    case Mode: return QStringLiteral("Mode");
    case Format: return QStringLiteral("Format");
    case Names: return QStringLiteral("Players");
    case Score: return QStringLiteral("Score");
    case Ends: return QStringLiteral("Ends");
    case Agreement: return QStringLiteral("Agreement");
    case Replay: return QStringLiteral("Replay");
    default: return {};
    }
}

void MatchRecordModel::setFilter(std::optional<record::Mode> mode, const std::string& name)
{
    // The reset makes the view drop its rows and selection and ask for the counts again; without
    // it the view would keep indices into the old shown_.
    beginResetModel();
    shown_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const record::MatchRow& r = rows_[i];
        // Both tests must pass: with mode Network and a name, only network matches with that name
        // on either side stay. A nullopt mode or an empty name lets every row through that test.
        if ((!mode || r.mode == *mode) && (name.empty() || r.name1 == name || r.name2 == name))
            shown_.push_back(static_cast<int>(i));
    }
    endResetModel();
}

const record::MatchRow& MatchRecordModel::rowAt(int row) const
{
    // Has no bounds check: row must be below rowCount(). It maps a view row through shown_ to its
    // place in rows_.
    return rows_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

std::vector<std::string> MatchRecordModel::names() const
{
    std::vector<std::string> out;
    // Both sides of every row are collected, skipping record::kPersonName, so the opponent list
    // leaves out the person.
    for (const record::MatchRow& r : rows_)
        for (const std::string* name : {&r.name1, &r.name2})
            if (*name != record::kPersonName)
                out.push_back(*name);
    // std::unique only drops neighbours that are equal, so the names are sorted first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

MatchRecordWindow::MatchRecordWindow(std::vector<record::MatchRow> rows, const QString& problem,
                                     record::RecordActions actions, QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)), problem_(problem)
{
    setObjectName(QStringLiteral("MatchRecordWindow"));
    setWindowTitle(QStringLiteral(" Match Record"));
    // The model is parented to the window and goes with it.
    model = new MatchRecordModel(std::move(rows), this);

    auto* layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    // A problem names a file, which may hold anything.
    summary->setTextFormat(Qt::PlainText);
    layout->addWidget(summary);

    auto* filters = new QHBoxLayout;
    modeFilter = new QComboBox(this);
    modeFilter->addItem(QStringLiteral("All"));
    // Each mode item carries its mode as an int; "All" carries no data, so applyFilter reads an
    // invalid variant as no mode filter.
    for (record::Mode m : kModes)
        modeFilter->addItem(q(record::modeName(m)), static_cast<int>(m));
    nameFilter = new QComboBox(this);
    nameFilter->addItem(QStringLiteral("All"));
    for (const std::string& name : model->names())
        nameFilter->addItem(q(name), q(name));
    auto* modeLabel = new QLabel(QStringLiteral("&Mode:"), this);
    // The buddy lets the & mnemonic in the label move focus to the combo box.
    modeLabel->setBuddy(modeFilter);
    auto* nameLabel = new QLabel(QStringLiteral("&Opponent:"), this);
    nameLabel->setBuddy(nameFilter);
    filters->addWidget(modeLabel);
    filters->addWidget(modeFilter);
    filters->addSpacing(16);
    filters->addWidget(nameLabel);
    filters->addWidget(nameFilter);
    filters->addStretch();
    layout->addLayout(filters);

    table = new QTableView(this);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    // Fixed heights and widths: measuring the rows' contents would read every one.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is one line of text plus 6 pixels.
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    const QFontMetrics fm = fontMetrics();
    // A column's width is its sample text's width plus 18 pixels of padding.
    const auto width = [&fm](const char* sample) { return fm.horizontalAdvance(QLatin1String(sample)) + 18; };
    table->setColumnWidth(MatchRecordModel::Date, width("28 Sep 2026, 22:59"));
    table->setColumnWidth(MatchRecordModel::Mode, width("two-person"));
    table->setColumnWidth(MatchRecordModel::Format, width("unknown"));
    table->setColumnWidth(MatchRecordModel::Names, width("Player 1 v Player 2"));
    table->setColumnWidth(MatchRecordModel::Score, width("Score"));
    table->setColumnWidth(MatchRecordModel::Ends, width("Ends"));
    table->setColumnWidth(MatchRecordModel::Agreement, width("Agreement"));
    table->setColumnWidth(MatchRecordModel::Replay, width("no replay"));
    // The last column takes whatever width is left.
    table->horizontalHeader()->setStretchLastSection(true);
    // Every column in view beside a vertical scroll bar, so none scrolls sideways.
    int columns = 0;
    for (int c = 0; c < MatchRecordModel::Columns; ++c)
        columns += table->columnWidth(c);
    // The minimum width adds the scroll bar, both frame edges and 4 pixels to the sum of the
    // column widths; the minimum height is 300.
    table->setMinimumSize(columns + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * table->frameWidth() + 4,
                          300);
    // Stretch factor 1: the table takes any spare height.
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    watchButton = new QPushButton(QStringLiteral("&Watch Replay"), this);
    exportButton = new QPushButton(QStringLiteral("&Export Match..."), this);
    watchButton->setObjectName(QStringLiteral("watchButton"));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(watchButton);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // With autoDefault off, none of the three buttons becomes the dialog's default button when it
    // takes focus.
    watchButton->setAutoDefault(false);
    exportButton->setAutoDefault(false);
    close->setAutoDefault(false);

    connect(watchButton, &QPushButton::clicked, this, &MatchRecordWindow::watch);
    connect(exportButton, &QPushButton::clicked, this, &MatchRecordWindow::exportChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through watch, which checks the chosen row and its log itself.
    connect(table, &QTableView::doubleClicked, this, &MatchRecordWindow::watch);
    // chosen() needs both a current row and a selected row, so the buttons follow changes to
    // either.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MatchRecordWindow::updateButtons);
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MatchRecordWindow::updateButtons);
    // applyFilter ignores the new index and reads both boxes every time.
    connect(modeFilter, &QComboBox::currentIndexChanged, this, &MatchRecordWindow::applyFilter);
    connect(nameFilter, &QComboBox::currentIndexChanged, this, &MatchRecordWindow::applyFilter);

    // The width is capped at 1000; the height is always 600 at first.
    resize(std::min(sizeHint().width(), 1000), 600);
    // Both boxes start at "All", so this first call shows every row, writes the summary and
    // chooses the first match.
    applyFilter();
}

const record::MatchRow* MatchRecordWindow::chosen() const
{
    const QModelIndex at = table->currentIndex();
    // A current row that is not selected, as after a ctrl-click, gives null.
    return at.isValid() && table->selectionModel()->isRowSelected(at.row(), {}) ? &model->rowAt(at.row()) : nullptr;
}

void MatchRecordWindow::applyFilter()
{
    const QVariant mode = modeFilter->currentData();
    // An invalid variant, as "All" gives, means no mode filter.
    model->setFilter(mode.isValid() ? std::optional(static_cast<record::Mode>(mode.toInt())) : std::nullopt,
                     nameFilter->currentData().toString().toStdString());
    // A problem text replaces the count whatever the filter. With 3 of 10 shown the summary reads
    // "3 of 10 matches shown."; the plural follows the kept count, not the shown count.
    if (!problem_.isEmpty())
        summary->setText(problem_);
    else if (model->rowCount() == model->keptCount())
        summary->setText(QStringLiteral("%1 %2 kept.")
                             .arg(model->keptCount())
                             .arg(QLatin1String(model->keptCount() == 1 ? "match" : "matches")));
    else
        summary->setText(QStringLiteral("%1 of %2 %3 shown.")
                             .arg(model->rowCount())
                             .arg(model->keptCount())
                             .arg(QLatin1String(model->keptCount() == 1 ? "match" : "matches")));
    // The reset leaves no current index, so the first row is chosen again.
    chooseFirst();
}

void MatchRecordWindow::chooseFirst()
{
    // On an empty table no row becomes current, chosen() gives null and both buttons are disabled.
    if (model->rowCount() > 0)
        table->setCurrentIndex(model->index(0, 0));
    updateButtons();
}

void MatchRecordWindow::updateButtons()
{
    const record::MatchRow* row = chosen();
    const bool replay = row && row->hasLog;
    watchButton->setEnabled(replay);
    exportButton->setEnabled(replay);
}

void MatchRecordWindow::watch()
{
    const record::MatchRow* row = chosen();
    if (!row || !row->hasLog)
        return;
    // Copies: the window may be gone once the watch has begun.
    const record::MatchRow match = *row;
    // accept() closes the dialog as Accepted before the action runs; an empty action means nothing
    // is watched.
    const auto action = actions_.watch;
    accept();
    if (action)
        action(match);
}

void MatchRecordWindow::exportChosen()
{
    const record::MatchRow* row = chosen();
    // Unlike watch, exporting keeps the window open; it checks the same things that enable the
    // button.
    if (row && row->hasLog && actions_.exportMatch)
        actions_.exportMatch(*row);
}

}  // namespace kestamo
