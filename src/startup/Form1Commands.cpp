// The main window's menu commands, help view and quit procedure.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/MessageBox.h"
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

// Made when first opened: most runs never open it, and its font is one the
// first screen does not use.
void Form1::makeHelpView()
{
    if (Text9)
        return;
    QFont helpFont(QStringLiteral("DejaVu Sans"));
    helpFont.setPointSizeF(12);
    Text9 = new QPlainTextEdit(area_);
    Text9->setObjectName(QStringLiteral("Text9"));
    Text9->setReadOnly(true);
    Text9->setFont(helpFont);
    Text9->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text9->hide();
    Command1 = new QPushButton(QStringLiteral("Click here to close Help File"), area_);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(helpFont);
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &Form1::closeHelpView);
}

void Form1::closeHelpView()
{
    if (!Text9)
        return;
    Text9->hide();
    Command1->hide();
}

bool Form1::helpViewOpen() const
{
    return Text9 && Text9->isVisible();
}

void Form1::openHelpView()
{
    makeHelpView();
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

void Form1::gameSetupEntry()
{
    closeHelpView();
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
