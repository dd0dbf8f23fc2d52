// The tournament window's closing steps: Quit and NEXT, the celebration, the
// dialogs that end, save or cancel a season, and the season reset.
#include <QLabel>

#include "green/Green.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Timings.h"
#include "platform/TransparentImage.h"
#include "season/CareerFiles.h"
#include "season/Form4.h"
#include "store/AppData.h"
#include "store/Career.h"

namespace kestamo {

namespace {

struct DialogText {
    season::Dialog dialog;
    const char* title;
    const char* text;
};

const DialogText kDialogTexts[] = {
    {season::Dialog::SeasonOver, "Season Over",
     "This Season is now over.\n"
     "\n"
     "Press OK to save your Career\n"
     "                      or\n"
     "Cancel to Quit without saving\n"
     "\n"
     "Warning .. Cancel will Delete\n"
     "All your current Season data!!"},
    {season::Dialog::QuitAndSave, "Quit & Save",
     "Press OK to save your Season\n"
     "                      or\n"
     "Cancel to Quit without saving\n"
     "\n"
     "Warning .. Cancel will Delete\n"
     "All your current Season data!!"},
    {season::Dialog::DeleteFromSeasonOver, "Delete",
     "Deleting current Season data!!\n"
     "\n"
     "                  Proceed?"},
    {season::Dialog::DeleteFromQuitAndSave, "Delete",
     "Deleting current Season data!!\n"
     "\n"
     "                  Proceed?"},
};


}  // namespace

void Form4::quitClicked()
{
    if (!Quit->isEnabled())
        return;
    const season::QuitDecision d = season::pressQuit(state, players());
    if (d.openQuitAndSave)
        Timer6.start();
    if (d.resetAndHide) {
        seasonReset();
        enableButtons(true, true);
        hide();
    }
    if (d.next) {
        Timer9.stop();
        Con->clearPicture();
        Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    }
    if (d.makeNextDraw)
        Timer1.start();
    if (d.seasonOverNow) {
        Timer4.setInterval(timings::kNextStepMs);
        Timer4.start();
    }
}

void Form4::reject()
{
    quitClicked();
}

void Form4::Timer9Tick()
{
    // The first celebration of a run starts the frames; later ones go on
    // from the frame after the last one shown.
    const int frameMs = timings::paced(timings::kCelebrationFrameMs);
    if (Timer9.interval() != frameMs) {
        Conf = 1;
        Timer9.setInterval(frameMs);
    }
    if (Conf < 1 || Conf > 5)
        Conf = 1;
    Con->setPicture(Pictures::get(QStringLiteral("CONF%1").arg(Conf)));
    Con->raise();
    Conf = Conf == 5 ? 1 : Conf + 1;
}

QTimer& Form4::timerOf(season::Dialog dialog)
{
    switch (dialog) {
    case season::Dialog::SeasonOver: return Timer4;
    case season::Dialog::DeleteFromSeasonOver: return Timer5;
    case season::Dialog::QuitAndSave: return Timer6;
    case season::Dialog::DeleteFromQuitAndSave: return Timer7;
    case season::Dialog::None: break;
    }
    return Timer8;
}

void Form4::runDialog(season::Dialog dialog, QTimer& own)
{
    // The box is modal: the timer must not fire again while it is open.
    own.stop();
    const DialogText* text = nullptr;
    for (const DialogText& t : kDialogTexts)
        if (t.dialog == dialog)
            text = &t;
    if (!text)
        return;
    const BoxAnswer answer = MessageBox::show(this, QString::fromLatin1(text->title), QString::fromLatin1(text->text),
                                              BoxButtons::OkCancel);
    const season::DialogRow* row =
        season::dialogStep(dialog, answer == BoxAnswer::Ok ? season::Answer::Ok : season::Answer::Cancel);
    if (!row)
        return;
    const bool kept = withData(this, [&] {
        store::DataStore& ds = dataStore();
        if (row->archiveSeason)
            season::seasonArchive(ds);
        if (row->savePosition)
            store::positionSave(ds, season::positionOf(state));
        if (row->cancelSeason)
            season::cancelRunningSeason(ds);
    });
    // The season stays in memory until its files say what the answer asked
    // for: the player has been told why, and is asked again. Without any data
    // folder nothing can ever be kept, and the player knows it already.
    if (!kept && !dataFolderBroken()) {
        own.setInterval(timings::kNextStepMs);
        own.start();
        return;
    }
    if (row->markNewSeason)
        Teama = season::kNewSeasonMark;
    enableButtons(row->enableButtons, row->enableButtons);
    if (row->resetSeason)
        Timer8.start();
    if (row->next != season::Dialog::None) {
        QTimer& next = timerOf(row->next);
        next.setInterval(timings::kNextStepMs);
        next.start();
    }
}

void Form4::Timer4Tick()
{
    Timer4.setInterval(timings::kNextStepMs);
    runDialog(season::Dialog::SeasonOver, Timer4);
}

void Form4::Timer5Tick() { runDialog(season::Dialog::DeleteFromSeasonOver, Timer5); }
void Form4::Timer6Tick() { runDialog(season::Dialog::QuitAndSave, Timer6); }
void Form4::Timer7Tick() { runDialog(season::Dialog::DeleteFromQuitAndSave, Timer7); }

void Form4::Timer8Tick()
{
    Timer8.stop();
    seasonReset();
    hide();
}

void Form4::seasonReset()
{
    season::newSeasonPlaceholders(state);
    Rink = 0;
    if (Green* g = green()) {
        g->clearGreen();
        g->state().Ang4 = 0;
        g->state().clearTouchers();
    }
}

}  // namespace kestamo
