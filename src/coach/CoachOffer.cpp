#include "coach/CoachOffer.h"

#include <QSettings>
#include <QString>

#include "platform/MessageBox.h"

namespace kestamo::coach {

namespace {
const char* const kKey = "coach/offerAnswered";

// The preferences' own file ($XDG_CONFIG_HOME/kestamo/kestamo.conf), named in
// full as platform/Preferences.cpp names it.
QSettings preferences()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kestamo"),
                     QStringLiteral("kestamo"));
}
}  // namespace

bool offerAnswered()
{
    return preferences().contains(QLatin1String(kKey));
}

void offerToLearn(QWidget* owner, std::function<void()> learnNow)
{
    if (offerAnswered())
        return;
    // A box that blocks nothing: a player who would rather start, or leave,
    // goes on as if it were not there; Help > Learn to Bowl stays.
    MessageBox::ask(
        owner, QStringLiteral(" Learn to Bowl"),
        QStringLiteral("New to lawn bowls? Learn to Bowl shows you the mat, the jack, the aim line and the "
                       "meter one step at a time, then you play a short end against the computer.\n\n"
                       "Learn now? (OK to learn now, Cancel for later: it is always under Help > Learn to Bowl.)"),
        BoxButtons::OkCancel, [learnNow = std::move(learnNow)](BoxAnswer answer) {
            const bool now = answer == BoxAnswer::Ok;
            QSettings s = preferences();
            s.setValue(QLatin1String(kKey), now ? QStringLiteral("now") : QStringLiteral("later"));
            s.sync();
            if (now && learnNow)
                learnNow();
        });
}

}  // namespace kestamo::coach
