// The main window's load: the data files of this run, a season lost by the
// last run, the scene and the welcome hint.
#include <QTimer>

#include "green/Green.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "screens/Form7.h"
#include "season/CareerFiles.h"
#include "season/Form4.h"
#include "season/SeasonTables.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "startup/Form8.h"
#include "platform/StartTrace.h"
#include "platform/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"

#include <optional>


namespace kestamo {

void Form1::load()
{
    Windows& w = windows();

    // Starting values of the match on the green.
    green::MatchState& s = green()->state();
    s.Ang4 = 0;
    s.Pass = 0;
    s.Shot1 = 0;
    s.Shot2 = 0;
    s.Shotz = 1;
    s.Lgth1 = 0;
    s.clearTouchers();

    bool seasonLost = false;
    std::optional<store::FlagAtStart> flag;
    bool hint1Due = false;
    const bool dataUsable = !(w.form8 && w.form8->dataFolderBroken());
    if (dataUsable) {
        withData(this, [&] {
            store::DataStore& ds = dataStore();
            if (!ds.exists(store::kDataFolder))
                ds.createFolder();

            flag = store::readFlagAtStart(ds);
            if (season::seasonLostAtStart(ds, *flag)) {
                MessageBox::show(this, QStringLiteral("Season Lost"),
                                 QStringLiteral("The improper shutting down of Kestamo\n"
                                                "on it's last run has resulted in the loss of\n"
                                                "all previous Season Data!\n"
                                                "\n"
                                                "Proceed with Career, and New Season!"));
                seasonLost = true;
            }

            if (ds.exists(store::kSettings))
                setScene(store::readScene(ds));
            else
                ds.rewrite(store::kSettings, store::defaultSettingsLines(checkedScene()));

            if (ds.exists(store::kHints))
                hint1Due = store::hintDue(ds, 1);
            else
                store::writeDefaultHints(ds);
        });
    }

    startTrace("data files read");

    showAgain();
    startTrace("main window shown");

    // Marked as running (its synced write) once the main window is on its
    // way, and before any event could start a season.
    if (flag)
        withData(this, [&] { store::markRunning(dataStore(), *flag); });

    // Windows the first screen does not show are made once the main window
    // is on its way. Game Setup reads the settings as they now stand, which
    // without a settings file are the defaults its boxes start with.
    if (!w.form4)
        w.form4 = new Form4(this);
    w.form4->Q = 1;
    w.form4->Ply = 0;
    w.form4->Into = 1;
    if (seasonLost)
        w.form4->Teama = season::kNewSeasonMark;
    w.form4->setWindowIcon(windowIcon());
    if (!w.form2)
        w.form2 = new Form2(this);
    w.form2->setWindowIcon(windowIcon());
    w.form2->load();
    w.form4->Quit->setPicture(QStringLiteral("QUIT"));
    startTrace("tournament window and game setup made");

    if (!w.form7)
        w.form7 = new Form7(this);
    w.form7->View = hint1Due ? 1 : 0;
    // Once events run: a network match this game was playing when it last
    // stopped, taken up again while the other side still waits.
    QTimer::singleShot(0, this, [this] { takeUpNetworkSession(); });
    startTrace("hint window made");
    // No hint over a network match taken up at this start.
    if (w.form7->View == 1 && !networkSessionWaiting())
        w.form7->exec();
}

}  // namespace kestamo
