// Game Setup's choices: the saved ones read at start, each control's choice
// passed to the green, the shots to win judged, the choices saved; and the
// strip below the original window with the format of the game.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "green/Green.h"
#include "platform/Preferences.h"
#include "platform/Shell.h"
#include "platform/Timings.h"
#include "platform/Twips.h"
#include "platform/Windows.h"
#include "setup/Choices.h"
#include "setup/Form2.h"
#include "setup/Form2Look.h"
#include "store/AppData.h"
#include "store/Settings.h"

namespace kestamo {

using namespace setup::look;

namespace {

// The green paces a computer delivery by these, in ms.
constexpr int kPaceWatched = timings::kComputerPaceWatchedMs;
constexpr int kPaceWithPerson = timings::kComputerPaceWithPersonMs;

// The settings file holds Latin-1 bytes; these two convert between those bytes and the window's
// strings.
QString fromFile(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string toFile(const QString& s) { return s.toLatin1().toStdString(); }

Green* theGreen()
{
    Shell* shell = windows().shell;
    return shell ? shell->green() : nullptr;
}

}  // namespace

void Form2::makeFormatStrip()
{
    // blackLine takes twips, so the strip's top, in pixels, is scaled by 15 to put the rule on
    // that edge.
    Line4 = blackLine(this, "Line4", kOriginalHeight * 15);
    FormatLabel = caption(this, "FormatLabel", "Format", 600, 3200, 1000, Qt::AlignLeft);
    FormatBox = new QComboBox(this);
    FormatBox->setObjectName(QStringLiteral("FormatBox"));
    FormatBox->setFont(smallSans());
    for (const green::FormatRules& r : green::kFormats)
        FormatBox->addItem(QString::fromLatin1(r.title.data(), static_cast<int>(r.title.size())));
    // The saved index is set before the connect below, so setting it does not write it back to the
    // preferences.
    FormatBox->setCurrentIndex(preferences::gameFormat());
    FormatBox->setToolTip(QStringLiteral("The format of a game of two people and of the matches watched;"
                                         " the career is played as singles."));
    place(FormatBox, 1680, 3180, 1200, 300);
    connect(FormatBox, &QComboBox::currentIndexChanged, this, [](int i) { preferences::setGameFormat(i); });
}

void Form2::load()
{
    // These defaults stand when there is no settings file or when its names are not among the
    // eight; the labels then keep the constructor's text.
    Lab1 = 1;
    Lab2 = 5;
    Play = 1;

    if (Green* g = theGreen()) {
        green::MatchState& s = g->state();
        s.Pass = 2;
        s.Shot1 = 0;
        s.Shot2 = 0;
        // The default of one human player gets the pace of a game with a person.
        g->setComputerPace(kPaceWithPerson);
    }

    withData(this, [this] {
        store::DataStore& ds = dataStore();
        if (!ds.exists(store::kSettings))
            return;
        const store::SetupChoices c = store::readSetup(ds);
        Label1->setText(fromFile(c.name1));
        if (auto code = setup::colourCode(c.name1))
            Lab1 = *code;
        Label2->setText(fromFile(c.name2));
        if (auto code = setup::colourCode(c.name2))
            Lab2 = *code;
        // Each value acts as a click would, so the boxes stay one choice.
        play1->setChecked(c.play1 != 0);
        play2->setChecked(c.play2 != 0);
        play3->setChecked(c.play3 != 0);
        Text1->setText(fromFile(c.shots));
        Check1->setChecked(c.check1 != 0);
        Check2->setChecked(c.check2 != 0);
    });

    // The groups are read after the file because setChecked has already run choosePlayers and
    // chooseInteraction. With no file these stay the constructor's play2 (id 1) and Check1 (id 1).
    Play = players_->checkedId();
    Inter = interaction_->checkedId();
    passSettingsToGreen();
}

void Form2::showFormatStrip(bool on)
{
    // Only the height changes: 236 pixels with the strip, 210 without.
    setFixedSize(kWidth, on ? kHeight : kOriginalHeight);
}

int Form2::gameFormat() const
{
    return FormatBox ? FormatBox->currentIndex() : 0;
}

void Form2::pickColour(int player, int code)
{
    // Codes come only from the swatches, 1..8, so the name exists.
    const QString name = QLatin1String(setup::colourName(code));
    if (player == 1) {
        Lab1 = code;
        Label1->setText(name);
    } else {
        Lab2 = code;
        Label2->setText(name);
    }
    passSettingsToGreen();
}

void Form2::choosePlayers(int players)
{
    Play = players;
    if (Green* g = theGreen())
        g->setComputerPace(Play == 0 ? kPaceWatched : kPaceWithPerson);
    passSettingsToGreen();
}

void Form2::chooseInteraction(int inter)
{
    Inter = inter;
    passSettingsToGreen();
}

void Form2::shotsEdited(const QString& text)
{
    // Only an emptied box is refilled. The setText below raises textChanged again with "0", and
    // that call returns here.
    if (!text.isEmpty())
        return;
    Text1->setText(QLatin1String(setup::kShotsEmpty));
    // Whatever the player types next replaces the "0".
    Text1->selectAll();
}

void Form2::passSettingsToGreen()
{
    if (Green* g = theGreen())
        g->setSettings(Play, Inter, Total3, Lab1, Lab2);
}

void Form2::shotsToWinCheck()
{
    // 1 means valid and 0 means refused. loadPress may later set 2 while its confirmation waits.
    Pass0 = 1;
    if (setup::shotsToWinValid(toFile(Text1->text())))
        return;
    Pass0 = 0;
    // The prompt goes back in, and ShotsBox selects it on the next focus.
    Text1->setText(QLatin1String(setup::kShotsPrompt));
}

bool Form2::setupSave()
{
    // toInt gives 0 for text that is not a number, such as the prompt "1-25"; that 0 is then
    // passed to the green.
    Total3 = Text1->text().toInt();
    passSettingsToGreen();

    store::SetupChoices c;
    c.name1 = toFile(Label1->text());
    c.name2 = toFile(Label2->text());
    c.play1 = play1->isChecked() ? 1 : 0;
    c.play2 = play2->isChecked() ? 1 : 0;
    c.play3 = play3->isChecked() ? 1 : 0;
    c.shots = toFile(Text1->text());
    c.check1 = Check1->isChecked() ? 1 : 0;
    c.check2 = Check2->isChecked() ? 1 : 0;
    // With no shell, scene 1 is stored.
    const int scene = windows().shell ? windows().shell->checkedScene() : 1;
    // Gives withData's result, which is false when the write failed and was reported.
    return withData(this, [&] { store::saveSetup(dataStore(), scene, c); });
}

}  // namespace kestamo
