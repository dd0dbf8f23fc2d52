// The main window's network match: the dialog that hosts or joins, leaving
// a match, and keeping a finished one in the record.
#include <QDateTime>
#include <QFile>
#include <QLabel>

#include "green/Green.h"
#include "net/window/InternetDialog.h"
#include "net/window/InternetSession.h"
#include "net/window/NetworkDialog.h"
#include "net/protocol/NetRecord.h"
#include "net/window/NetworkMatch.h"
#include "net/protocol/SessionFile.h"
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
const QString kTitle = QStringLiteral(" Network Match");

// The match this game plays, kept while it lasts; none without a data folder.
QString sessionPath()
{
    return dataFolderBroken() ? QString()
                              : QString::fromStdString((dataStore().root() / "network-match.session").string());
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
}  // namespace

net::NetworkMatch* Form1::networkMatch()
{
    if (!network_) {
        network_ = new net::NetworkMatch(*green_, area_);
        network_->stackUnder(Head);
        if (!dataFolderBroken())
            network_->setDataFolder(QString::fromStdString(dataStore().root().string()));
        network_->setSessionFile(sessionPath());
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

bool Form1::networkSessionWaiting() const
{
    const QString path = sessionPath();
    return !path.isEmpty() && QFile::exists(path);
}

net::NetworkMatch* Form1::freeNetworkMatch()
{
    closeHelpView();
    if (!friendlyAllowed())
        return nullptr;
    endPracticeAndReplay();
    showPathsFor(false);
    if (takeUpNetworkSession())
        return nullptr;
    net::NetworkMatch* match = networkMatch();
    // The last match's panel and peer go before a new one starts.
    match->close();
    return match;
}

void Form1::startNetworkMatch()
{
    net::NetworkMatch* match = freeNetworkMatch();
    if (!match)
        return;
    net::NetworkDialog dialog(*match, this);
    dialog.exec();
    updateCommands();
    green_->setFocus();
}

void Form1::startInternetMatch()
{
    net::NetworkMatch* match = freeNetworkMatch();
    if (!match)
        return;
    if (!internet_)
        internet_ = new net::InternetSession(this);
    internetMatch_ = false;
    net::InternetDialog dialog(*match, *internet_, this);
    internetMatch_ = dialog.exec() == QDialog::Accepted && match->isOn();
    // Closed without a match: the window took the connection with it.
    if (!internetMatch_)
        internet_->signOut();
    updateCommands();
    green_->setFocus();
}

std::string Form1::takeUpInternetMatch(const net::Session& s, net::PeerOptions options)
{
    if (!internet_)
        internet_ = new net::InternetSession(this);
    net::NetworkMatch* match = networkMatch();
    net::InternetDialog dialog(*match, *internet_, this);
    dialog.takeUp(qs(s.address), std::move(options));
    internetMatch_ = dialog.exec() == QDialog::Accepted && match->isOn();
    if (internetMatch_)
        return {};
    internet_->signOut();
    return "you did not sign in to take it up";
}

bool Form1::leaveNetworkMatch()
{
    if (!networkOn())
        return true;
    const bool watching = network_->watcher() != nullptr;
    // Over for both sides while its last bowls still show: nothing to give
    // up, so nothing is asked, and a played match is kept as it ended.
    if (!network_->going()) {
        leavingNetwork_ = true;
        if (!watching)
            keepNetworkMatch();
        network_->close();
        leavingNetwork_ = false;
        signOutAfterInternetMatch();
        updateCommands();
        return true;
    }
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
    if (MessageBox::show(this, kTitle, ask, BoxButtons::OkCancel) != BoxAnswer::Ok)
        return false;
    leavingNetwork_ = true;
    // The other side shows this reason to its person: it names who left.
    const std::string leaver = network_->nameOf(network_->peer() ? network_->peer()->side() : 0).toStdString();
    network_->leaveAndWait(watching      ? "You stopped watching"
                           : leaver.empty() ? "the other player left the match"
                                            : leaver + " left the match",
                           kLeaveWaitMs);
    network_->close();
    leavingNetwork_ = false;
    // The one who leaves keeps nothing of the match; the other side keeps it as abandoned.
    if (const QString path = sessionPath(); !path.isEmpty())
        QFile::remove(path);
    signOutAfterInternetMatch();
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
    const bool kept = keepNetworkMatch();
    QString text = networkEndText(out, network_->nameOf(3 - peer.side()), kept);
    if (out.kind == net::PeerOutcome::Kind::agreed && m && out.log) {
        text = QStringLiteral("%1 %2 - %3 %4\n\nThe match is over.")
                   .arg(network_->nameOf(1))
                   .arg(m->state().Total1)
                   .arg(m->state().Total2)
                   .arg(network_->nameOf(2));
    }
    showNetworkEnd(text, out.kind == net::PeerOutcome::Kind::agreed);
}

bool Form1::keepNetworkMatch()
{
    const net::Peer& peer = *network_->peer();
    // The session goes once the record holds the match, so that a crash
    // before then keeps it at the next start.
    auto row = net::recordRowOf(peer, peer.outcome().finishedAt);
    if (row && internetMatch_) {
        row->mode = record::Mode::Internet;
        if (const auto* place = dynamic_cast<const net::XmppPlace*>(peer.place().get()))
            row->peerAddress = place->opponent().toStdString();
    }
    const bool kept = row && recordRow(*row);
    if ((!row || kept) && !sessionPath().isEmpty())
        QFile::remove(sessionPath());
    return kept;
}

void Form1::showNetworkEnd(QString text, bool whole)
{
    if (network_->fault())
        text += QStringLiteral("\n\n%1").arg(qs(*network_->fault()));
    MessageBox::show(this, kTitle, text);
    // A finished match lies on the green as any does; one that stopped
    // part-way is taken off it, so the menus are free again.
    if (whole && !network_->fault())
        network_->hide();
    else
        network_->close();
    signOutAfterInternetMatch();
    updateCommands();
}

void Form1::signOutAfterInternetMatch()
{
    if (internet_ && internetMatch_)
        internet_->signOut();
    internetMatch_ = false;
}

namespace {
// How a network match is kept, in a bowler's words rather than the record's.
QString keptInRecord(const std::string& ended)
{
    if (ended == net::kEndedAgreed)
        return QStringLiteral("It is in the match record: both games agree on the result.");
    if (ended == net::kEndedDiffer)
        return QStringLiteral("It is in the match record, marked \"differ\": the two games do not agree on the "
                              "result.");
    return QStringLiteral("It is in the match record, marked \"abandoned\": it was not played to the end.");
}
}  // namespace

// How the match ended in a bowler's words, and where it is kept.
QString Form1::networkEndText(const net::PeerOutcome& out, const QString& other, bool kept)
{
    using Kind = net::PeerOutcome::Kind;
    QString text =
        net::NetworkMatch::inPlayersWords(out.message, other.isEmpty() ? QStringLiteral("the other player") : other);
    if (kept && (out.kind == Kind::abandoned || out.kind == Kind::differ))
        text += QStringLiteral("\n\n") + keptInRecord(net::endedWord(out.kind));
    return text;
}

bool Form1::takeUpNetworkSession()
{
    const QString path = sessionPath();
    if (path.isEmpty() || networkOn() || !QFile::exists(path))
        return false;
    // Never destroyed: put aside where a person can still find it.
    const auto putAside = [this, &path](const std::string& error) {
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(path, aside);
        MessageBox::show(this, kTitle,
                         QStringLiteral("The network match this game was playing cannot be taken up again: %1.\n\n"
                                        "Its file is kept as %2.")
                             .arg(qs(error), aside));
        return false;
    };
    const net::SessionRead read = net::loadSession(path);
    if (!read.session)
        return putAside(read.error);
    const net::Session& s = *read.session;
    const int side = s.host ? 1 : 2;
    const QString other = qs(s.host ? s.setup.name2 : s.setup.name1);
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - s.savedAt;
    QString why;
    if (s.ended.empty()) {
        if (age >= 0 && age <= net::PeerTimes{}.abandonMs) {
            // The peer plays the session's bowls again as it takes it up.
            net::PeerOptions o;
            o.host = s.host;
            o.name = s.host ? s.setup.name1 : s.setup.name2;
            // Over XMPP the other side is an account, found again once signed in.
            const bool overXmpp = s.port == 0 && s.address.find('@') != std::string::npos;
            const std::string refused = overXmpp ? takeUpInternetMatch(s, o) : networkMatch()->start(o);
            if (refused.empty()) {
                updateCommands();
                return true;
            }
            why = qs(refused);
        } else {
            why = QStringLiteral("%1 waits only %2 s for a game to come back")
                      .arg(other)
                      .arg(net::PeerTimes{}.abandonMs / 1000);
        }
    }
    const net::RebuiltMatch rebuilt = net::rebuildMatch(s);
    if (!rebuilt.match)
        return putAside(rebuilt.error);
    // Kept as far as it went, unless the record already has it.
    const std::string ended = s.ended.empty() ? std::string(net::kEndedAbandoned) : s.ended;
    const std::string at = s.finishedAt.empty()
                               ? QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()
                               : s.finishedAt;
    const auto row = net::recordRowOf(*rebuilt.match, side, ended, at);
    const bool kept = !row || recordHolds(*row) || recordRow(*row);
    if (kept)
        QFile::remove(path);
    const green::MatchState& st = rebuilt.match->state();
    QString text;
    if (!why.isEmpty())
        text = QStringLiteral("The network match with %1 cannot be taken up again: %2.").arg(other, why);
    else
        text = QStringLiteral("The network match with %1 ended before Kestamo stopped.").arg(other);
    text += QStringLiteral("\n\n%1 %2 - %3 %4")
                .arg(qs(s.setup.name1))
                .arg(st.Total1)
                .arg(st.Total2)
                .arg(qs(s.setup.name2));
    if (row && kept)
        text += QStringLiteral("\n\n") + keptInRecord(ended);
    MessageBox::show(this, kTitle, text);
    return false;
}

// A watcher keeps nothing: the players' records hold the match.
void Form1::watchingEnded()
{
    const net::WatchOutcome& out = network_->watcher()->outcome();
    const bool whole = out.kind == net::WatchOutcome::Kind::agreed && !network_->fault();
    showNetworkEnd(whole ? QStringLiteral("%1 %2 - %3 %4\n\nThe match you watched is over.")
                               .arg(network_->nameOf(1))
                               .arg(out.shots1)
                               .arg(out.shots2)
                               .arg(network_->nameOf(2))
                         : QStringLiteral("Watching ended: %1")
                               .arg(net::NetworkMatch::inPlayersWords(out.message, QStringLiteral("the host"))),
                   whole);
}

}  // namespace kestamo
