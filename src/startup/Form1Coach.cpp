// Help > Learn to Bowl on the main window, and its offer at the first start.
#include <QLabel>
#include <QTimer>

#include "coach/Coach.h"
#include "coach/CoachOffer.h"
#include "coach/CoachPanel.h"
#include "platform/Windows.h"
#include "setup/Form2.h"
#include "startup/Form1.h"

namespace kestamo {

Coach* Form1::coach()
{
    // Made when first asked for, as the practice panel is.
    if (!coach_) {
        coach_ = new Coach(*green_, area_);
        coach_->panel()->stackUnder(Head);
        connect(coach_, &Coach::ended, this, [this] {
            showPathsFor(false);
            updateCommands();
        });
    }
    return coach_;
}

bool Form1::coachOn() const
{
    return coach_ && coach_->isOn();
}

void Form1::startLearning()
{
    closeHelpView();
    if (!practiceAllowed())
        return;
    endPracticeAndReplay();
    // Paths as practice shows them: the curl is what the lesson is about.
    showPathsFor(true);
    const Form2* setup = windows().form2;
    coach()->start(setup ? setup->Lab1 : 1, setup ? setup->Lab2 : 5);
    showAgain();
    updateCommands();
}

void Form1::offerLearning()
{
    if (networkSessionWaiting())
        return;
    // Started on a turn of its own, after whatever asked has returned.
    coach::offerToLearn(this, [this] { QTimer::singleShot(0, this, &Form1::startLearning); });
}

}  // namespace kestamo
