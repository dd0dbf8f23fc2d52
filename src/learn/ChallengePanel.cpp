/*
 * Builds the challenge side panel and keeps its list, goal and status labels in step with stored
 * progress and with a ChallengeAttempt on the shared green. open reads the record and picks a
 * challenge, and Try, Try Again and Next start attempts. The attempt's judged signal updates
 * progress, writes the try to the record and shows the result. end stops the attempt and puts the
 * green back as it was before the first try. refresh rebuilds the list from the challenge table
 * each time, so list rows match table indices.
 */
#include "learn/ChallengePanel.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "green/Green.h"
#include "green/GreenPanel.h"
#include "platform/MessageBox.h"
#include "record/RecordModule.h"

namespace kestamo {

namespace {

constexpr int kPanelWidth = 160;
constexpr int kPanelHeight = 420;
constexpr int kPanelTop = 40;

QString starsText(int stars)
{
    QString s;
    // Three characters: the first `stars` of them are one glyph and the rest the other, so values
    // above 3 give three of the first and values below 0 give none.
    for (int i = 0; i < 3; ++i)
        s += i < stars ? QChar(0x2605) : QChar(0x2606);
    return s;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

ChallengePanel::ChallengePanel(Green& green, QString recordPath, QWidget* parent)
    : QFrame(parent), green_(green), recordPath_(std::move(recordPath)), attempt_(green, this)
{
    setObjectName(QStringLiteral("ChallengePanel"));
    dressGreenPanel(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(new QLabel(QStringLiteral("<b>Challenges</b>"), this));

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("challengeList"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list, 1);
    goal = new QLabel(this);
    goal->setObjectName(QStringLiteral("goal"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    for (QLabel* l : {goal, status}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    }
    tryButton = new QPushButton(QStringLiteral("Try"), this);
    tryButton->setObjectName(QStringLiteral("tryButton"));
    againButton = new QPushButton(QStringLiteral("Try Again"), this);
    againButton->setObjectName(QStringLiteral("againButton"));
    nextButton = new QPushButton(QStringLiteral("Next"), this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    endButton = new QPushButton(QStringLiteral("End (Esc)"), this);
    endButton->setObjectName(QStringLiteral("endButton"));
    for (QPushButton* b : {tryButton, againButton, nextButton, endButton}) {
        // The arrows and Return stay the green's.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    list->setFocusPolicy(Qt::NoFocus);

    // Made on the parent so Esc works across the window, and enabled only while the panel is open.
    endKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    endKey_->setEnabled(false);
    connect(endKey_, &QShortcut::activated, this, &ChallengePanel::end);
    connect(tryButton, &QPushButton::clicked, this, &ChallengePanel::tryChosen);
    connect(againButton, &QPushButton::clicked, this, &ChallengePanel::tryAgain);
    connect(nextButton, &QPushButton::clicked, this, &ChallengePanel::next);
    connect(endButton, &QPushButton::clicked, this, &ChallengePanel::end);
    // Choosing another challenge drops the shown result, so refresh writes that challenge's goal
    // and best.
    connect(list, &QListWidget::currentRowChanged, this, [this] {
        showingResult_ = false;
        refresh();
    });
    connect(&attempt_, &ChallengeAttempt::judged, this, &ChallengePanel::judged);
    // Connected after the attempt's own bowlRested handler, which was made when attempt_ was
    // built. On the last bowl, judged has therefore already set showingResult_, and this refresh
    // keeps the result shown; on other bowls it updates the bowl count.
    connect(&green_, &Green::bowlRested, this, [this] {
        if (attempt_.on())
            refresh();
    });
    resize(kPanelWidth, kPanelHeight);
    hide();
}

void ChallengePanel::open(int colour)
{
    colour_ = colour;
    readRecord();
    endKey_->setEnabled(true);
    show();
    raise();
    // The first open challenge without its three stars.
    const learn::Challenge* first = &learn::challenges().front();
    for (const learn::Challenge& c : learn::challenges())
        if (learn::challengeOpen(c, progress_) && progress_[c.id] < 3) {
            first = &c;
            break;
        }
    choose(q(first->id));
    placeAwayFromRink(*this, first->rink, kPanelTop);
}

void ChallengePanel::readRecord()
{
    rows_.clear();
    progress_.clear();
    // With no path the record is never asked for, and progress stays empty.
    const record::RecordEntry* entry = recordPath_.isEmpty() ? nullptr : record::recordEntry(nullptr);
    std::vector<record::ChallengeRow> rows;
    // A record that cannot be read shows every challenge untried; the write
    // after a try tells why.
    if (entry && entry->readChallenges(recordPath_, &rows, nullptr))
        for (const record::ChallengeRow& r : rows) {
            rows_[r.id] = r;
            progress_[r.id] = r.stars;
        }
}

const learn::Challenge* ChallengePanel::chosen() const
{
    const int row = list->currentRow();
    const auto& t = learn::challenges();
    // Row indices equal table indices because refresh adds one item per challenge in table order.
    return row >= 0 && row < static_cast<int>(t.size()) ? &t[static_cast<std::size_t>(row)] : nullptr;
}

bool ChallengePanel::choose(const QString& id)
{
    // Refreshed first so the list has its rows and locked flags before a row is set.
    refresh();
    const auto& t = learn::challenges();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (q(t[i].id) == id && learn::challengeOpen(t[i], progress_)) {
            list->setCurrentRow(static_cast<int>(i));
            return true;
        }
    return false;
}

void ChallengePanel::refresh()
{
    // Blocks currentRowChanged while the list is rebuilt; otherwise the handler would clear
    // showingResult_ and recurse into refresh.
    const QSignalBlocker quiet(list);
    const int row = list->currentRow();
    list->clear();
    for (const learn::Challenge& c : learn::challenges()) {
        const bool open = learn::challengeOpen(c, progress_);
        auto* item = new QListWidgetItem(list);
        const auto kept = rows_.find(c.id);
        // The game's fonts have no lock sign: the words say it.
        QString text = open ? starsText(progress_[c.id]) + QLatin1Char(' ') + q(c.title)
                            : QStringLiteral("(locked) ") + q(c.title);
        if (open && kept != rows_.end() && kept->second.best)
            text += QStringLiteral(" - best ") + q(learn::valueText(c, *kept->second.best));
        item->setText(text);
        QString tip = q(learn::groupName(c.group)) + QStringLiteral(": ") + q(c.goal);
        if (kept != rows_.end() && kept->second.best)
            tip += QStringLiteral("\nBest: ") + q(learn::valueText(c, *kept->second.best));
        if (!open)
            tip += QStringLiteral("\nLocked: earn a star in every challenge of the group before.");
        item->setToolTip(tip);
        if (!open)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    list->setCurrentRow(row);
    const learn::Challenge* c = chosen();
    tryButton->setEnabled(c && learn::challengeOpen(*c, progress_));
    againButton->setEnabled(attempt_.on());
    if (!c) {
        goal->clear();
        status->clear();
        return;
    }
    goal->setText(q(learn::groupName(c->group)) + QStringLiteral(", ") + q(c->title) + QStringLiteral(": ") +
                  q(c->goal));
    // While a result is shown the status keeps it; the goal line above is still updated.
    if (showingResult_)
        return;
    const auto kept = rows_.find(c->id);
    QString best = kept != rows_.end() && kept->second.best ? q(learn::valueText(*c, *kept->second.best))
                                                            : QStringLiteral("none yet");
    QString text = QStringLiteral("Three stars: %1. Best: %2.").arg(q(learn::valueText(*c, c->stars[2])), best);
    // Only for the challenge being tried: delivered counts your bowls already gone, so 0 delivered
    // of 2 reads Bowl 1 of 2.
    if (attempt_.on() && attempt_.challenge() == c)
        text = QStringLiteral("Bowl %1 of %2. ").arg(learn::delivered(green_.state(), *c) + 1).arg(c->bowls) + text;
    status->setText(text);
}

void ChallengePanel::tryChosen()
{
    const learn::Challenge* c = chosen();
    if (!isVisible() || !c || !learn::challengeOpen(*c, progress_))
        return;
    const green::MatchState& s = green_.state();
    // The setup is kept only before the first try, so repeated tries and Next all restore to the
    // state from before challenges began.
    if (!before_)
        before_ = green::SetupKept::of(s);
    showingResult_ = false;
    attempt_.start(*c, colour_);
    for (int side = 1; side <= 2; ++side)
        green_.dressFigure(side, QStringLiteral("AniGIFMe"), QStringLiteral("ME"));
    placeAwayFromRink(*this, c->rink, kPanelTop);
    refresh();
}

void ChallengePanel::tryAgain()
{
    // Tries the challenge chosen in the list, which may differ from the attempt's if the row
    // changed meanwhile.
    if (attempt_.on())
        tryChosen();
}

void ChallengePanel::next()
{
    const learn::Challenge* c = chosen();
    // With nothing chosen, the search starts from the first challenge itself.
    const learn::Challenge* n = c ? learn::nextChallenge(c->id) : &learn::challenges().front();
    // Round the table to the next that is open; the first always is.
    while (n && !learn::challengeOpen(*n, progress_))
        n = learn::nextChallenge(n->id);
    // choose rejects only locked or unknown ids, and the loop has ruled both out, so n is tried
    // whenever the table gave one.
    if (n && choose(q(n->id)))
        tryChosen();
}

void ChallengePanel::judged(const learn::Result& result)
{
    const learn::Challenge* c = attempt_.challenge();
    if (!c)
        return;
    // Read before progress changes, so the message below appears only when this try opens the next
    // group.
    const bool groupWasOpen = learn::groupOpen(c->group + 1, progress_);
    // Progress keeps the most stars ever earned; a worse try never lowers it.
    progress_[c->id] = std::max(progress_[c->id], result.stars);
    const record::ChallengeTry t{c->id, result.stars, result.value, learn::lowerIsBetter(c->kind),
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()};
    const auto before = rows_.find(c->id);
    // The in-memory row takes the try even when the write below fails, so the list still shows it.
    rows_[c->id] = record::withTry(before == rows_.end() ? std::nullopt : std::optional(before->second), t);
    if (!recordPath_.isEmpty()) {
        QString why;
        const record::RecordEntry* entry = record::recordEntry(&why);
        if (!entry || !entry->writeChallenge(recordPath_, t, &why))
            MessageBox::show(window(), QStringLiteral(" Challenges"),
                             QStringLiteral("The match record %1 cannot be written: %2.\n\nThis try is shown but not kept.")
                                 .arg(recordPath_, why));
    }
    // Refresh runs before the status is set, because refresh may overwrite the status with the
    // best-line text.
    refresh();
    QString text = starsText(result.stars) + QLatin1Char(' ') +
                   (result.value ? q(learn::valueText(*c, *result.value)) : QStringLiteral("nothing to measure"));
    if (!result.missed.empty())
        text += QStringLiteral(" (needed: %1)").arg(q(result.missed));
    // The group bound keeps groupName from being asked for a group past the last.
    if (!groupWasOpen && c->group < learn::kGroups && learn::groupOpen(c->group + 1, progress_))
        text += QStringLiteral("\n%1 is open.").arg(q(learn::groupName(c->group + 1)));
    status->setText(text);
    showingResult_ = true;
}

void ChallengePanel::end()
{
    if (!isVisible())
        return;
    endKey_->setEnabled(false);
    hide();
    // Read before stop, which makes on() false.
    const bool onGreen = attempt_.on();
    attempt_.stop();
    // The green is cleared only when a try had laid a solo end; restore then puts back the setup
    // from before the first try.
    if (onGreen && green_.state().soloEnd)
        green_.clearGreen();
    if (before_) {
        before_->restore(green_.state());
        before_.reset();
    }
    emit ended();
}

}  // namespace kestamo
