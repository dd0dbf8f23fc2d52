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

bool offerToLearn(QWidget* owner)
{
    if (offerAnswered())
        return false;
    const BoxAnswer answer = MessageBox::show(
        owner, QStringLiteral(" Learn to Bowl"),
        QStringLiteral("New to lawn bowls? Learn to Bowl shows you the mat, the jack, the aim line and the "
                       "meter one step at a time, then you play a short end against the computer.\n\n"
                       "Learn now? (OK to learn now, Cancel for later: it is always under Help > Learn to Bowl.)"),
        BoxButtons::OkCancel);
    const bool now = answer == BoxAnswer::Ok;
    QSettings s = preferences();
    s.setValue(QLatin1String(kKey), now ? QStringLiteral("now") : QStringLiteral("later"));
    s.sync();
    return now;
}

}  // namespace kestamo::coach
