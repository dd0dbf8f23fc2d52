// The main window's menu commands, help view and quit procedure.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "green/Green.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"
#include "practice/PracticePanel.h"
#include "platform/Twips.h"
#include "screens/Form5.h"
#include "screens/Form7.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "startup/AppData.h"
#include "startup/Form1.h"
#include "startup/HelpDocument.h"
#include "startup/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"

namespace kestamo {

QString Form1::helpDocumentPath()
{
    const HelpDocument doc = findHelpDocument();
    return doc.path.isEmpty() ? doc.looked.first() : doc.path;
}

void Form1::closeHelpView()
{
    Text9->hide();
    Command1->hide();
}

bool Form1::helpViewOpen() const
{
    return Text9->isVisible();
}

void Form1::openHelpView()
{
    closeHelpView();
    Text9->setGeometry(px(100), px(1020), px(9250), px(5380));
    Command1->setGeometry(px(110), px(6410), px(9250), px(495));

    // The program's folders are usually not ours to write, so a missing
    // document is reported where it was looked for, not created.
    const HelpDocument found = findHelpDocument();
    QFile doc(found.path);
    QString text;
    if (found.path.isEmpty()) {
        qCWarning(lcHelp).noquote() << "no help document in" << found.looked.join(QStringLiteral(", "));
        text = QStringLiteral("The help document could not be found.\n\nKestamo looked for it here:\n%1")
                   .arg(found.looked.join(QLatin1Char('\n')));
    } else if (!doc.open(QIODevice::ReadOnly)) {
        qCWarning(lcHelp).noquote() << "cannot read the help document" << found.path << doc.errorString();
        text = QStringLiteral("The help document could not be read:\n%1\n\n%2").arg(found.path, doc.errorString());
    } else {
        text = QString::fromUtf8(doc.readAll());
        qCInfo(lcHelp).noquote() << "help document loaded from" << found.path;
        if (text.trimmed().isEmpty())
            text = QStringLiteral("The help document is empty:\n%1").arg(found.path);
    }
    Text9->setPlainText(text);
    Text9->show();
    Text9->raise();
    Command1->show();
    Command1->raise();
}

bool Form1::practiceAllowed() const
{
    const Windows& w = windows();
    const bool seasonWindowUp = w.form4 && w.form4->isVisible();
    return !seasonWindowUp && !green_->running() && (green_->inPractice() || !green_->state().rinkShown);
}

void Form1::startPractice()
{
    closeHelpView();
    if (!practiceAllowed())
        return;
    showPathsFor(true);
    practice_->open(windows().form2 ? windows().form2->Lab1 : 1);
}

void Form1::showPathsFor(bool inPractice)
{
    const bool on = preferences::showPaths(inPractice);
    const QSignalBlocker quiet(mnuShowPaths);
    mnuShowPaths->setChecked(on);
    green_->setShowPaths(on);
}

void Form1::gameSetupEntry()
{
    closeHelpView();
    // A game to set up ends practice; the green is empty for it.
    practice_->end();
    Form7* form7 = windows().form7;
    bool due = false;
    withData(this, [&] { due = store::hintDue(dataStore(), 2); });
    form7->View = due ? 2 : 0;
    if (form7->View == 2)
        form7->exec();
    windows().form2->exec();
}

void Form1::pickScene(int k)
{
    setScene(k);
    closeHelpView();
    withData(this, [k] { store::saveScene(dataStore(), k); });
}

void Form1::history()
{
    closeHelpView();
    if (!windows().form5)
        windows().form5 = new Form5(this);
    windows().form5->exec();
}

void Form1::about()
{
    closeHelpView();
    windows().form7->View = 5;
    windows().form7->exec();
}

void Form1::turnOn()
{
    closeHelpView();
    withData(this, [] { store::turnOnHints(dataStore()); });
    windows().form7->View = windows().form4->Into == 2 ? 4 : 1;
    windows().form7->exec();
}

void Form1::quitProcedure()
{
    Timer5.stop();
    if (ending_)
        return;
    const Windows& w = windows();
    if (w.form4 && w.form4->personsMatchOn()) {
        const BoxAnswer answer = MessageBox::show(
            this, QStringLiteral("Quit Game"),
            QStringLiteral("Leaving the game before completing\n"
                           "current round in PlayerOne mode will\n"
                           "Delete all current Season Data!!\n"
                           "\n"
                           "'OK to Delete or 'Cancel to Continue"),
            BoxButtons::OkCancel);
        if (answer != BoxAnswer::Ok)
            return;  // the match goes on
        withData(this, [] { store::cancelRunningSeason(dataStore()); });
    }
    ending_ = true;
    withData(this, [] { store::flagAtExit(dataStore()); });
    emit quitting();
    // exit(), not quit(): quit() would ask every window to close, and the close
    // request of this window is what starts the quit procedure.
    QCoreApplication::exit(0);
}

}  // namespace kestamo
