#pragma once
// Playing through the windows as a person does: a bowl at the jack's length,
// NEW in Game Setup, and the tournament window closed after a game.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "green/Match.h"
#include "platform/PictureButton.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "platform/Windows.h"
#include "store/DataStore.h"

namespace kestamo::testing {

// The data folder, the match record and the preferences all in `home`.
inline void homeIn(const QTemporaryDir& home)
{
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    setDataFolder(home.path().toStdString() + "/kestamo/");
}

// The main window as a returning player sees it, with no hint due; shown
// and asked to be active.
inline Form1* openMainWindow()
{
    auto* form1 = new Form1();
    form1->load();
    dataStore().unlock(store::kHints);
    dataStore().rewrite(store::kHints, {"End"});
    form1->show();
    form1->activateWindow();
    return form1;
}

// The meter's weight whose bowl comes to rest at about the jack's length.
inline int weightForTheJack(const green::MatchState& s)
{
    return (s.MatTop - s.jack.top) / 140;
}

// The person's delivery at the jack's length, `aside` twips off the aim line.
inline std::optional<green::Delivery> towardsTheJack(const green::MatchState& s, int aside)
{
    return green::deliveryValues(weightForTheJack(s), green::lineNearX(s.Rink) + aside, green::lineNearX(s.Rink));
}

// Closes the tournament window with Quit whenever it is up and modal, as a
// player does after a game of two people; until `closer` is stopped.
inline void quitTournamentWhenShown(QTimer& closer)
{
    QObject::connect(&closer, &QTimer::timeout, [] {
        Form4* f4 = windows().form4;
        if (f4 && f4->isVisible() && QApplication::activeModalWidget() == f4)
            f4->Quit->click();
    });
    closer.start(20);
}

// NEW pressed once Game Setup's own modal loop runs, as a player presses it.
inline void pressNew(Form2* setup)
{
    QTimer::singleShot(0, setup->Picture17, &QAbstractButton::click);
    setup->exec();
}

}  // namespace kestamo::testing
