// The Match Record window as the player uses it: newest first, filtered by
// mode and by a player, "no replay" where there is none, and Watch Replay
// and Export Match... handing the chosen match to the one who opened it.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTextDocument>
#include <QtTest>

#include "record/MatchRecordWindow.h"
#include "../support/SampleMatch.h"

using namespace kestamo;
using record::MatchRow;
using record::Mode;

namespace {

MatchRow kept(long long id, const char* at, Mode mode, const char* name1, const char* name2,
              std::optional<green::Format> format, bool hasLog)
{
    MatchRow r = kestamo::testing::friendlyAgainstNT();
    r.id = id;
    r.finishedAt = at;
    r.mode = mode;
    r.name1 = name1;
    r.name2 = name2;
    r.format = format;
    r.hasLog = hasLog;
    r.shots1 = static_cast<int>(id);
    r.shots2 = 1;
    r.ends = std::vector<green::EndShots>(static_cast<std::size_t>(id), {1, 0});
    return r;
}

// As the record reads them: oldest first, the oldest two from before logs.
std::vector<MatchRow> sampleRows()
{
    return {
        kept(1, "2025-01-05T09:00:00Z", Mode::Career, "Me", "A2", std::nullopt, false),
        kept(2, "2025-01-06T23:30:00Z", Mode::Watched, "BL", "NT", std::nullopt, false),
        kept(3, "2026-02-01T12:00:00Z", Mode::Friendly, "Me", "NT", green::Format::pairs, true),
        kept(4, "2026-02-01T12:00:00Z", Mode::TwoPerson, "Player 1", "Player 2", green::Format::fours, true),
        kept(5, "2026-01-20T08:15:00Z", Mode::Friendly, "Me", "AS", green::Format::singles, false),
    };
}

// Each shown line, its columns joined with '|'.
QStringList shown(const MatchRecordWindow& w)
{
    QStringList out;
    for (int r = 0; r < w.model->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < w.model->columnCount(); ++c)
            fields << w.model->index(r, c).data().toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QPoint centreOf(MatchRecordWindow& w, int row)
{
    return w.table->visualRect(w.model->index(row, MatchRecordModel::Names)).center();
}

}  // namespace

class MatchRecordWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Twelve hours ahead of UTC, so a date shown in UTC would be caught.
        qputenv("TZ", "NZST-12");
    }

    void newestFirstWithEveryColumn()
    {
        MatchRecordWindow w(sampleRows(), QString(), {});
        QCOMPARE(w.windowTitle(), QStringLiteral(" Match Record"));
        QCOMPARE(shown(w), (QStringList{
                               "2 Feb 2026, 00:00|two-person|fours|Player 1 v Player 2|4 - 1|4||yes",
                               "2 Feb 2026, 00:00|friendly|pairs|Me v NT|3 - 1|3||yes",
                               "20 Jan 2026, 20:15|friendly|singles|Me v AS|5 - 1|5||no replay",
                               "7 Jan 2025, 11:30|watched|unknown|BL v NT|2 - 1|2||no replay",
                               "5 Jan 2025, 21:00|career|unknown|Me v A2|1 - 1|1||no replay",
                           }));
        QCOMPARE(w.summary->text(), QStringLiteral("5 matches kept."));
    }

    // A network match says how the two machines ended, in a column of its
    // own: an abandoned one is not taken for a 0 - 0 result. The names the
    // other machine sent are shown as they were typed.
    void networkMatchesSayHowTheyEndedWithTheirNamesAsSent()
    {
        const QString mallory = QStringLiteral("<h1><u>Mallory</u></h1>");
        const QString link = QStringLiteral("<a href=\"http://x\">x</a>");
        std::vector<MatchRow> rows{
            kept(1, "2026-03-01T10:00:00Z", Mode::Network, "Me", "Bob", green::Format::singles, true),
            kept(2, "2026-03-02T10:00:00Z", Mode::Network, mallory.toUtf8().constData(), "Me", green::Format::pairs,
                 true),
            kept(3, "2026-03-03T10:00:00Z", Mode::Network, "Me", link.toUtf8().constData(), green::Format::singles,
                 false),
        };
        rows[0].agreement = "agreed";
        rows[1].agreement = "abandoned";
        rows[1].shots1 = rows[1].shots2 = 0;
        rows[1].ends.clear();
        rows[2].agreement = "differ";
        MatchRecordWindow w(rows, QString(), {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.model->headerData(MatchRecordModel::Agreement, Qt::Horizontal).toString(),
                 QStringLiteral("Agreement"));
        QCOMPARE(shown(w), (QStringList{
                               "3 Mar 2026, 22:00|network|singles|Me v " + link + "|3 - 1|3|differ|no replay",
                               "2 Mar 2026, 22:00|network|pairs|" + mallory + " v Me|0 - 0|0|abandoned|yes",
                               "1 Mar 2026, 22:00|network|singles|Me v Bob|1 - 1|1|agreed|yes",
                           }));
        QCOMPARE(items(w.nameFilter), (QStringList{"All", link, mallory, "Bob"}));
    }

    // An internet match is one more mode; whom it was played with, by
    // address, is in the mode's tooltip, read as it was kept, never as markup.
    void anInternetMatchNamesTheOtherAddressAsKept()
    {
        MatchRow row = kept(1, "2026-03-01T10:00:00Z", Mode::Internet, "Me", "Bob", green::Format::pairs, true);
        row.agreement = "agreed";
        row.peerAddress = "<b>bob</b>@b.test";
        MatchRecordWindow w({row}, QString(), {});
        QCOMPARE(shown(w), QStringList{"1 Mar 2026, 22:00|internet|pairs|Me v Bob|1 - 1|1|agreed|yes"});
        QTextDocument tip;
        tip.setHtml(w.model->data(w.model->index(0, MatchRecordModel::Mode), Qt::ToolTipRole).toString());
        QCOMPARE(tip.toPlainText(), QStringLiteral("<b>bob</b>@b.test"));
        w.modeFilter->setCurrentText(QStringLiteral("internet"));
        QCOMPARE(w.model->rowCount(), 1);
        w.modeFilter->setCurrentText(QStringLiteral("network"));
        QCOMPARE(w.model->rowCount(), 0);
    }

    void filtersByModeAndByPlayer()
    {
        MatchRecordWindow w(sampleRows(), QString(), {});
        QCOMPARE(items(w.modeFilter), (QStringList{"All", "two-person", "friendly", "career", "watched", "network", "internet"}));
        QCOMPARE(items(w.nameFilter), (QStringList{"All", "A2", "AS", "BL", "NT", "Player 1", "Player 2"}));
        struct Case {
            const char* mode;
            const char* name;
            QList<long long> ids;
        };
        const Case cases[] = {
            {"All", "All", {4, 3, 5, 2, 1}},
            {"friendly", "All", {3, 5}},
            {"All", "NT", {3, 2}},  // on either side
            {"friendly", "NT", {3}},
            {"career", "NT", {}},
            {"watched", "BL", {2}},
        };
        for (const Case& c : cases) {
            w.modeFilter->setCurrentText(QLatin1String(c.mode));
            w.nameFilter->setCurrentText(QLatin1String(c.name));
            QList<long long> ids;
            for (int r = 0; r < w.model->rowCount(); ++r)
                ids << w.model->rowAt(r).id;
            QVERIFY2(ids == c.ids, qPrintable(QStringLiteral("%1 / %2").arg(c.mode, c.name)));
        }
        QCOMPARE(w.summary->text(), QStringLiteral("1 of 5 matches shown."));
    }

    // Watch Replay and Export Match... are for a chosen match with a log.
    void theButtonsFollowTheChosenMatch()
    {
        MatchRecordWindow w(sampleRows(), QString(), {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        struct Case {
            int row;
            bool replay;
        };
        // The newest is chosen on opening.
        QCOMPARE(w.chosen()->id, 4LL);
        for (const Case& c : {Case{0, true}, Case{2, false}, Case{1, true}, Case{4, false}}) {
            QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, centreOf(w, c.row));
            QCOMPARE(w.chosen()->id, w.model->rowAt(c.row).id);
            QCOMPARE(w.watchButton->isEnabled(), c.replay);
            QCOMPARE(w.exportButton->isEnabled(), c.replay);
        }
        // Nothing left to choose.
        w.modeFilter->setCurrentText(QStringLiteral("career"));
        w.nameFilter->setCurrentText(QStringLiteral("NT"));
        QVERIFY(!w.chosen());
        QVERIFY(!w.watchButton->isEnabled());
        QVERIFY(!w.exportButton->isEnabled());
        // A filter that shows a match with a log chooses it.
        w.modeFilter->setCurrentText(QStringLiteral("friendly"));
        QCOMPARE(w.chosen()->id, 3LL);
        QVERIFY(w.watchButton->isEnabled());
    }

    // Run as the game runs it, modal: the watch is asked for the chosen
    // match and the window ends; a double click does the same.
    void watchHandsOverTheChosenMatchAndCloses_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Watch Replay") << false;
        QTest::newRow("double click") << true;
    }

    void watchHandsOverTheChosenMatchAndCloses()
    {
        QFETCH(bool, doubleClick);
        QList<long long> watched;
        QList<long long> exported;
        MatchRecordWindow w(sampleRows(), QString(),
                            {[&watched](const MatchRow& r) { watched << r.id; },
                             [&exported](const MatchRow& r) { exported << r.id; }});
        QTimer::singleShot(0, &w, [&] {
            QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, centreOf(w, 1));
            if (doubleClick)
                QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, centreOf(w, 1));
            else
                w.watchButton->click();
        });
        QTimer::singleShot(5000, &w, &QDialog::reject);  // a window left open fails, not hangs
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        QCOMPARE(watched, QList<long long>{3});
        QVERIFY(exported.isEmpty());
        QVERIFY(!w.isVisible());
    }

    void aMatchWithoutALogIsNeitherWatchedNorExported()
    {
        QList<long long> asked;
        MatchRecordWindow w(sampleRows(), QString(),
                            {[&asked](const MatchRow& r) { asked << r.id; },
                             [&asked](const MatchRow& r) { asked << -r.id; }});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, centreOf(w, 2));
        QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, centreOf(w, 2));
        QVERIFY(w.isVisible());
        QVERIFY(asked.isEmpty());

        QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, centreOf(w, 0));
        w.exportButton->click();
        QCOMPARE(asked, QList<long long>{-4});
        QVERIFY(w.isVisible());  // exporting leaves the list open
    }

    void aRecordThatCannotBeReadSaysWhy()
    {
        const QString why = QStringLiteral("The match record /x/matches.sqlite cannot be read: malformed.");
        MatchRecordWindow w({}, why, {});
        QCOMPARE(w.summary->text(), why);
        QCOMPARE(w.model->rowCount(), 0);
        QVERIFY(!w.watchButton->isEnabled());
        QCOMPARE(items(w.nameFilter), QStringList{"All"});
    }

    void theWindowFitsASmallScreen()
    {
        // Enough matches for a vertical scroll bar.
        std::vector<MatchRow> many;
        for (int i = 0; i < 40; ++i)
            for (const MatchRow& r : sampleRows())
                many.push_back(r);
        MatchRecordWindow w(many, QString(), {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!qEnvironmentVariableIsEmpty("KESTAMO_SHOTS"))
            w.grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QStringLiteral("/match-record.png"));
        QVERIFY2(w.width() <= 1024 && w.height() <= 768 - 60,
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        QVERIFY(!w.table->horizontalScrollBar()->isVisible());
        // Every column's text is whole: none is cut short.
        for (int c = 0; c < w.model->columnCount() - 1; ++c)
            for (int r = 0; r < w.model->rowCount(); ++r) {
                const QString text = w.model->index(r, c).data().toString();
                QVERIFY2(w.table->fontMetrics().horizontalAdvance(text) + 6 <= w.table->columnWidth(c),
                         qPrintable(text));
            }
    }
};

QTEST_MAIN(MatchRecordWindowTest)
#include "match_record_window_test.moc"
