// File > Challenges...: the challenges' panel on the green, as practice's.
#include <QLabel>

#include "green/Green.h"
#include "learn/ChallengePanel.h"
#include "practice/PracticePanel.h"
#include "record/RecordModule.h"
#include "replay/ReplayPanel.h"
#include "setup/Form2.h"
#include "platform/Windows.h"
#include "startup/Form1.h"
#include "store/AppData.h"

namespace kestamo {

ChallengePanel* Form1::challengePanel()
{
    if (!challenges_) {
        const QString path = dataFolderBroken() ? QString() : record::matchRecordPath(dataStore().root());
        challenges_ = new ChallengePanel(*green_, path, area_);
        challenges_->stackUnder(Head);
        connect(challenges_, &ChallengePanel::ended, this, [this] { showPathsFor(false); });
    }
    return challenges_;
}

void Form1::startChallenges()
{
    closeHelpView();
    // The green must be free as for practice, which gives way to them.
    if (!practiceAllowed())
        return;
    endPracticeAndReplay();
    showPathsFor(true);
    challengePanel()->open(windows().form2 ? windows().form2->Lab1 : 1);
}

}  // namespace kestamo
