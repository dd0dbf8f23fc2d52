// The main window's network match: the dialog that hosts or joins, leaving
// a match, and keeping a finished one in the record.
#include <QDateTime>
#include <QLabel>

#include "green/Green.h"
#include "net/NetworkDialog.h"
#include "net/NetRecord.h"
#include "net/NetworkMatch.h"
#include "platform/MessageBox.h"
#include "practice/PracticePanel.h"
#include "replay/MatchFile.h"
#include "replay/ReplayPanel.h"
#include "startup/Form1.h"
#include "store/AppData.h"

namespace kestamo {

namespace {
// Long enough for the other side to read a Stop on any network a person plays over.
constexpr int kLeaveWaitMs = 2000;
}  // namespace

net::NetworkMatch* Form1::networkMatch()
{
    if (!network_) {
        network_ = new net::NetworkMatch(*green_, area_);
        network_->stackUnder(Head);
        if (!dataFolderBroken())
            network_->setDataFolder(QString::fromStdString(dataStore().root().string()));
        // Queued: the match ends from inside the peer's own handling.
        connect(network_, &net::NetworkMatch::ended, this, &Form1::networkEnded, Qt::QueuedConnection);
        connect(network_, &net::NetworkMatch::began, this, &Form1::updateCommands);
        connect(network_, &net::NetworkMatch::leaveAsked, this, [this] { leaveNetworkMatch(); });
    }
    return network_;
}

bool Form1::networkOn() const
{
    return network_ && network_->isOn();
}

void Form1::startNetworkMatch()
{
    closeHelpView();
    if (!friendlyAllowed())
        return;
    endPracticeAndReplay();
    showPathsFor(false);
    net::NetworkMatch* match = networkMatch();
    // The last match's panel and peer go before a new one starts.
    match->close();
    net::NetworkDialog dialog(*match, this);
    dialog.exec();
    updateCommands();
    green_->setFocus();
}

bool Form1::leaveNetworkMatch()
{
    if (!networkOn())
        return true;
    const bool watching = network_->watcher() != nullptr;
    QString ask;
    if (watching)
        ask = QStringLiteral("Stop watching %1?\n\nThe match goes on for the players.")
                  .arg(network_->matchShown() ? QStringLiteral("%1 v %2").arg(network_->nameOf(1), network_->nameOf(2))
                                              : QStringLiteral("the match"));
    else if (network_->matchShown())
        ask = QStringLiteral("Leave the network match with %1?\n\nThe match is abandoned for both of you.")
                  .arg(network_->nameOf(3 - network_->peer()->side()));
    else
        ask = QStringLiteral("Stop waiting for the other player?");
    if (MessageBox::show(this, QStringLiteral(" Network Match"), ask, BoxButtons::OkCancel) != BoxAnswer::Ok)
        return false;
    leavingNetwork_ = true;
    network_->leaveAndWait(watching ? "You stopped watching" : "the other person left the match", kLeaveWaitMs);
    network_->close();
    leavingNetwork_ = false;
    updateCommands();
    return true;
}

void Form1::networkEnded()
{
    if (network_ && !leavingNetwork_ && network_->watcher())
        return watchingEnded();
    if (!network_ || leavingNetwork_ || !network_->peer())
        return;
    const net::Peer& peer = *network_->peer();
    const net::PeerOutcome& out = peer.outcome();
    const net::Lockstep* m = peer.match();
    QString text = QString::fromStdString(out.message);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (const auto row = net::recordRowOf(peer, now.toStdString()))
        recordRow(*row);
    if (out.kind == net::PeerOutcome::Kind::agreed && m && out.log) {
        text = QStringLiteral("%1 %2 - %3 %4\n\nThe match is over.")
                   .arg(network_->nameOf(1))
                   .arg(m->state().Total1)
                   .arg(m->state().Total2)
                   .arg(network_->nameOf(2));
    }
    if (network_->fault())
        text += QStringLiteral("\n\n%1").arg(QString::fromStdString(*network_->fault()));
    MessageBox::show(this, QStringLiteral(" Network Match"), text);
    // A finished match lies on the green as any does; one that stopped
    // part-way is taken off it, so the menus are free again.
    if (out.kind == net::PeerOutcome::Kind::agreed && !network_->fault())
        network_->hide();
    else
        network_->close();
    updateCommands();
}

// A watcher keeps nothing: the players' records hold the match.
void Form1::watchingEnded()
{
    const net::WatchOutcome& out = network_->watcher()->outcome();
    const bool whole = out.kind == net::WatchOutcome::Kind::agreed && !network_->fault();
    QString text = whole ? QStringLiteral("%1 %2 - %3 %4\n\nThe match you watched is over.")
                               .arg(network_->nameOf(1))
                               .arg(out.shots1)
                               .arg(out.shots2)
                               .arg(network_->nameOf(2))
                         : QStringLiteral("Watching ended: %1").arg(QString::fromStdString(out.message));
    if (network_->fault())
        text += QStringLiteral("\n\n%1").arg(QString::fromStdString(*network_->fault()));
    MessageBox::show(this, QStringLiteral(" Network Match"), text);
    if (whole)
        network_->hide();
    else
        network_->close();
    updateCommands();
}

}  // namespace kestamo
