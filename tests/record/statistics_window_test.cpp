// The Statistics window as the player reads it: counts in words that agree
// with them, a lone match's margin drawn where it can be seen, every level
// named in full, and the whole window on a 1024x768 screen.
#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QTextDocument>
#include <QBarSet>
#include <QAbstractBarSeries>
#include <QTemporaryDir>
#include <QXYSeries>
#include <QtTest>

#include "record/MatchDatabase.h"
#include "record/StatisticsWindow.h"
#include "../support/OldRecord.h"
#include "../support/SampleMatch.h"

using namespace kestamo;
using record::MatchRow;

namespace {

// The person's friendly match against NT, won by `margin` over `ends` ends.
MatchRow won(int margin, int ends)
{
    MatchRow r = kestamo::testing::friendlyAgainstNT();
    r.shotsToWin = margin;
    r.interact = false;
    r.shots1 = margin;
    for (int i = 0; i < ends; ++i)
        r.ends.push_back({i == 0 ? margin : 0, 0});
    return r;
}

// Every text the view's scene draws: titles, axis labels, legend.
QStringList drawnTexts(QChartView* view)
{
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (!item->isVisible())
            continue;
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts << text->document()->toPlainText();
        else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            texts << simple->text();
    }
    return texts;
}

// The per-end chart's categories, each with its bars' values in order.
QStringList perEndBars(QChartView* view)
{
    QStringList out;
    QChart* chart = view->chart();
    auto* series = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
    QBarCategoryAxis* names = nullptr;
    for (QAbstractAxis* axis : chart->axes())
        if (auto* a = qobject_cast<QBarCategoryAxis*>(axis))
            names = a;
    if (!series || !names)
        return out;
    const QStringList categories = names->categories();
    for (int i = 0; i < categories.size(); ++i) {
        QString line = categories[i];
        for (QBarSet* set : series->barSets())
            line += QStringLiteral(" %1=%2").arg(set->label()).arg(set->at(i), 0, 'g', 3);
        out << line;
    }
    return out;
}

}  // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void countsAreInTheRightNumber_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("endsEach");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("perEnd");
        QTest::newRow("none") << 0 << 0 << "0 matches kept." << "last 0 matches" << "(0 ends)";
        QTest::newRow("one of one end") << 1 << 1 << "1 match kept." << "last 1 match" << "(1 end)";
        QTest::newRow("two of three ends") << 2 << 3 << "2 matches kept." << "last 2 matches" << "(6 ends)";
    }

    void countsAreInTheRightNumber()
    {
        QFETCH(int, matches);
        QFETCH(int, endsEach);
        QFETCH(QString, kept);
        QFETCH(QString, margin);
        QFETCH(QString, perEnd);
        StatisticsWindow w(std::vector<MatchRow>(static_cast<std::size_t>(matches), won(2, endsEach)), {}, QString());
        QCOMPARE(w.summary->text(), kept);
        QVERIFY2(w.margins->chart()->title().endsWith(margin), qPrintable(w.margins->chart()->title()));
        QVERIFY2(w.perEnd->chart()->title().endsWith(perEnd), qPrintable(w.perEnd->chart()->title()));
    }

    // One match: its margin is a marker inside the plot, clear of the axes,
    // in the series' own colour.
    void aLoneMarginIsDrawnInsideThePlot()
    {
        StatisticsWindow w({won(3, 2)}, {}, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QChart* chart = w.margins->chart();
        QXYSeries* drawn = nullptr;
        for (QAbstractSeries* series : chart->series())
            if (auto* xy = qobject_cast<QXYSeries*>(series); xy && xy->count() == 1 && xy->isVisible())
                drawn = xy;
        QVERIFY(drawn);
        const QPointF at = chart->mapToPosition(drawn->at(0), drawn);
        const QRectF plot = chart->plotArea();
        QVERIFY2(plot.adjusted(8, 8, -8, -8).contains(at), "the point sits on the plot's edge");
        const QImage image = w.margins->grab().toImage();
        const QPoint pixel = w.margins->mapFromScene(chart->mapToScene(at));
        const QColor seen = image.pixelColor(pixel * image.devicePixelRatio());
        QCOMPARE(seen.name(), drawn->color().name());
    }

    void everyLevelIsNamedInFull()
    {
        StatisticsWindow w({}, {}, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList texts = drawnTexts(w.titles);
        for (const char* level : {"Club", "District", "Group", "State", "National", "World"})
            QVERIFY2(texts.contains(QLatin1String(level)), qPrintable(level + (": " + texts.join(QLatin1Char('|')))));
        for (const QString& text : texts)
            QVERIFY2(!text.endsWith(QLatin1String("...")) && !text.endsWith(QChar(0x2026)), qPrintable(text));
    }

    // A record the second version kept: migrated by the next match's write,
    // its old matches count with the new one, their ends as of no known format.
    void aVersionTwoRecordStillShowsItsOldMatches()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/matches.sqlite");
        QVERIFY(kestamo::testing::sqlFile(
            path, kestamo::testing::versionTwoTables()
                      << "INSERT INTO matches VALUES (1, '2025-06-01T10:00:00Z', 'career', 'Club', 'Me', 'A2', 8, 3,"
                         " 1, 3, 0, 3, 1, 2)"
                      << "INSERT INTO ends VALUES (1, 1, 2, 0), (1, 2, 1, 1)"
                      << "INSERT INTO matches VALUES (2, '2025-06-02T10:00:00Z', 'friendly', NULL, 'Me', 'NT', 8, 12,"
                         " 2, 2, 1, 0, 2, 2)"
                      << "INSERT INTO ends VALUES (2, 1, 0, 1), (2, 2, 0, 1)"));
        MatchRow fresh = won(3, 3);
        fresh.format = green::Format::pairs;
        QString error;
        QVERIFY2(record::MatchDatabase(path).write(fresh, &error), qPrintable(error));
        const auto rows = record::MatchDatabase(path).readAll(&error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), std::size_t{3});

        StatisticsWindow w(*rows, {}, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.summary->text(), QStringLiteral("3 matches kept."));
        const QStringList bars = perEndBars(w.perEnd);
        // Sideways, from the bottom up.
        QCOMPARE(bars, (QStringList{"unknown (4 ends) For=0.75 Against=0.75", "pairs (3 ends) For=1 Against=0"}));
        QVERIFY2(w.perEnd->chart()->title().endsWith(QLatin1String("(7 ends)")),
                 qPrintable(w.perEnd->chart()->title()));
    }

    // Names that came from another machine are drawn as they were typed,
    // never as markup: on the axis, in the legend and the titles.
    void hostileNamesAreDrawnLiterally()
    {
        const QStringList names{QStringLiteral("<h1><u>Mallory</u></h1>"),
                                QStringLiteral("<a href=\"http://x\">x</a>"), QStringLiteral("Tom & Jerry")};
        std::vector<MatchRow> rows;
        for (const QString& name : names) {
            MatchRow r = won(2, 1);
            r.mode = record::Mode::Network;
            r.name2 = name.toStdString();
            r.code2 = 0;
            r.agreement = "agreed";
            rows.push_back(r);
        }
        StatisticsWindow w(rows, {}, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The axis takes its labels as rich text: each reads back as the name.
        QBarCategoryAxis* axis = nullptr;
        for (QAbstractAxis* a : w.results->chart()->axes())
            if (auto* c = qobject_cast<QBarCategoryAxis*>(a))
                axis = c;
        QVERIFY(axis);
        QCOMPARE(axis->count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QTextDocument label;
            label.setHtml(axis->at(i));
            QCOMPARE(label.toPlainText(), names[i]);
        }
        // And what is drawn is the name, whole or cut short, never its markup.
        const QStringList texts = drawnTexts(w.results);
        for (const QString& name : names) {
            const bool drawn = std::any_of(texts.begin(), texts.end(), [&name](const QString& t) {
                return t == name || (t.endsWith(QLatin1String("...")) && t.size() > 3 && name.startsWith(t.chopped(3)));
            });
            QVERIFY2(drawn, qPrintable(name + QStringLiteral(" not in: ") + texts.join(QLatin1Char('|'))));
        }
    }

    // Save as CSV writes every column the record keeps of a match, the
    // format and the network's agreement included.
    void theCsvHoldsFormatAndAgreement()
    {
        MatchRow network = won(3, 2);
        network.mode = record::Mode::Network;
        network.name2 = "Bob, \"the\" bowler";
        network.code2 = 0;
        network.format = green::Format::pairs;
        network.agreement = "abandoned";
        MatchRow old = won(1, 1);  // kept before formats were
        const QByteArray csv = StatisticsWindow::csvOf({network, old});
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), 4);  // header, two matches, nothing after the last line end
        QCOMPARE(lines[0], QByteArray("id,finished_at,mode,level,name1,name2,code1,code2,rink,shots_to_win,interact,"
                                      "shots1,shots2,ends,format,agreement,peer_address\r"));
        QCOMPARE(lines[1], QByteArray("1,2026-03-04T05:06:07Z,network,,Me,\"Bob, \"\"the\"\" bowler\",8,0,3,3,0,3,0,2,"
                                      "pairs,abandoned,\r"));
        QCOMPARE(lines[2], QByteArray("2,2026-03-04T05:06:07Z,friendly,,Me,NT,8,12,3,1,0,1,0,1,,,\r"));
    }

    // The stars earned in the challenges, counted in words.
    void theChallengesStarsAreCounted()
    {
        const std::pair<int, const char*> cases[] = {
            {0, "Challenges: 0 stars earned."}, {1, "Challenges: 1 star earned."}, {17, "Challenges: 17 stars earned."}};
        for (const auto& [stars, text] : cases) {
            StatisticsWindow w({}, {}, QString(), stars);
            QCOMPARE(w.challenges->text(), QString::fromLatin1(text));
        }
    }

    void theWindowFitsASmallScreen()
    {
        StatisticsWindow w({won(3, 2)}, {}, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!qEnvironmentVariableIsEmpty("KESTAMO_SHOTS"))
            w.grab().save(qEnvironmentVariable("KESTAMO_SHOTS") + QStringLiteral("/statistics-one-match.png"));
        // Room kept for a title bar and a panel.
        QVERIFY2(w.width() <= 1024 && w.height() <= 768 - 60,
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "statistics_window_test.moc"
