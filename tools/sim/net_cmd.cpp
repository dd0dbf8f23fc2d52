// kestamo-sim net host|join|watch: one side of a network match without a
// window, its bowls from a list or from a computer player; or a watcher of one.
#include <QTimer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "green/DeliveryRule.h"
#include "net/protocol/NetRecord.h"
#include "record/MatchDatabase.h"
#include "commands.h"
#include "net/peer/Peer.h"
#include "net/peer/Watcher.h"
#ifdef KESTAMO_SIM_XMPP
#include "net/xmpp/XmppLink.h"
#include <sys/stat.h>
#endif
#include "replay/MatchFile.h"
#include "store/DataPrefix.h"

namespace {

// %NAME% and %DELIVERY% are filled in by usageText from the rules' own words. Each placeholder
// must stay in this text, because usageText replaces the first occurrence of each, and
// std::string::replace throws std::out_of_range when find returns npos.
const char* const kUsageText =
    "usage: kestamo-sim net host [--port P] [--listen ADDR] [--format F] [--shots S] [--interact yes|no]\n"
    "                            [--rink R] [--name NAME] [PLAY] [--session FILE] [--data DIR] [--log PATH]\n"
    "                            [--watchers yes|no] [--chat TEXT [--chat-watchers N]]\n"
    "       kestamo-sim net join --host H [--port P] --code C [--name NAME] [PLAY] [--session FILE]\n"
    "                            [--data DIR] [--log PATH] [--chat TEXT]\n"
    "       kestamo-sim net watch --host H [--port P] --code C [--name NAME] [--chat TEXT]\n"
    "  Over an XMPP server instead of a port: host, join and watch take XMPP in place of --port,\n"
    "     --listen, --host and --code:\n"
    "  XMPP: --xmpp JID --password-file FILE [--server HOST[:PORT]] [--ca FILE] [--trust SHA256]\n"
    "        [--opponent JID] [--room ROOM@SERVICE]\n"
    "     --password-file: a file only its owner can read, holding the account's password\n"
    "     --server: where the account's server is (default the JID's own domain)\n"
    "     --ca: a certificate authority to trust besides the system's\n"
    "     --trust: a server certificate's SHA-256 fingerprint accepted though it fails verification\n"
    "     --opponent: the host's, whom to invite (default whoever asks first); a joiner's or a\n"
    "     watcher's, whose game to join or watch\n"
    "     --room: a chat room as a lobby: the host shows its open game there; a joiner or a\n"
    "     watcher without --opponent takes the first game shown there\n"
    "  PLAY: [--deliveries W:A,...] [--computer CODE] [--pace MS]\n"
    "  P: the port, default 47047 (0: any free port, host only); ADDR: the address to listen on\n"
    "     (default every address); H: the host's address; C: the join code the host prints\n"
    "  F: singles|pairs|triples|fours; S: shots to win, 1 to 25 (default 21); R: rink 1 to 4, 0 drawn\n"
    "  NAME: this side's person (default Host, Guest or Watcher), trimmed of spaces at either end;\n"
    "%NAME%"
    "  --deliveries: this side's bowls in turn, W the meter reading and A the aim in twips, used\n"
    "     again from the first when the list runs out; each has\n"
    "%DELIVERY%"
    "  --computer: a computer player of skill code 1 to 12 plays this side (the default, code 8)\n"
    "  --pace: wait MS milliseconds before each of this side's bowls\n"
    "  --session: keep this side's session in FILE; a side started again with the same FILE\n"
    "     within 90 s resumes the match\n"
    "  --data: the folder that gets the file of a disagreement (default the game's data folder);\n"
    "          given, the match is also kept in its match record (matches.sqlite), printing record=HOW\n"
    "  --log: the match file of the match written to PATH at its end\n"
    "  --watchers: whether others may watch with the join code (default no; at most 8)\n"
    "  --chat: a line of chat sent once the match is on; every line of chat is printed\n"
    "     as chat NAME: TEXT\n"
    "  --chat-watchers: the host's line waits until N watchers are in (default 0)\n"
    "  A watcher is sent the match so far and every bowl, plays them on its own rules and\n"
    "  exits 0 only when the match ended agreed on the digest it saw.\n"
    "  The host prints port= and code= once it listens; each side prints shots1=, shots2= and\n"
    "  digest= at the end and exits 0 only when both sides agree on the match.\n";

// The delivery rule in words, from the rules themselves.
const std::string& usageText()
{
    // The lambda runs once on the first call, as a function-local static; every later call returns
    // the same built string.
    static const std::string text = [] {
        std::string t = kUsageText;
        std::string words = kestamo::green::deliveryRuleWords();
        // At most 100 characters a line, each indented as the option's text.
        std::string wrapped;
        // line counts the characters on the current output line after its five-space indent.
        std::size_t line = 0;
        std::istringstream in(words);
        for (std::string w; in >> w;) {
            // The first word, and any word that would take the line past 94 characters, opens a
            // new indented line, so a line holds at most 99 characters. For example, at line = 90
            // a four-letter word gives 90 + 1 + 4 = 95 > 94 and moves down; a single word longer
            // than 94 still sits alone on an overlong line.
            if (line == 0 || line + 1 + w.size() > 94) {
                wrapped += line == 0 ? "     " : "\n     ";
                line = 0;
            } else {
                wrapped += ' ';
                ++line;
            }
            wrapped += w;
            line += w.size();
        }
        // 10 is the length of "%DELIVERY%"; the newline ends the wrapped text so that the next
        // usage line starts on its own.
        t.replace(t.find("%DELIVERY%"), 10, wrapped + "\n");
        const std::string name = kestamo::green::nameRuleWords(kestamo::net::kMaxNameLength);
        // 6 is the length of "%NAME%"; the name rule goes in as one indented line, without
        // wrapping.
        return t.replace(t.find("%NAME%"), 6, "     " + name + "\n");
    }();
    return text;
}
// Splits the text on commas into W:A items and parses both halves within int range, and each pair
// must pass deliveryRefusal. Any bad item rejects the whole list. For example, "10:5,12:0" gives
// two choices, a trailing comma adds no item, and "10:5,,12:0" fails on the empty middle item,
// which has no colon. An empty text gives nullopt.
std::optional<std::vector<kestamo::net::Choice>> readDeliveries(const std::string& text)
{
    std::vector<kestamo::net::Choice> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto colon = item.find(':');
        long long w = 0, a = 0;
        if (colon == std::string::npos || !readInt(item.substr(0, colon), INT_MIN, INT_MAX, w) ||
            !readInt(item.substr(colon + 1), INT_MIN, INT_MAX, a) ||
            !kestamo::green::deliveryRefusal(static_cast<int>(w), static_cast<int>(a)).empty())
            return std::nullopt;
        out.push_back({static_cast<int>(w), static_cast<int>(a)});
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// Builds an option that takes one value and stores it in out, refusing an empty value with
// complaint. complaint is copied into the lambda, while out is held by reference and so must
// outlive the parsing of arguments.
SimOption textOption(const std::string& name, std::optional<std::string>& out, const std::string& complaint)
{
    return {name, 1,
            [&out, complaint](const std::vector<std::string>& v) -> std::optional<std::string> {
                if (v[0].empty())
                    return complaint;
                out = v[0];
                return std::nullopt;
            },
            complaint};
}

void printChat(const QString& name, const QString& text)
{
    // std::endl flushes, so a process reading this side's output sees each chat line as it
    // arrives.
    std::cout << "chat " << name.toStdString() << ": " << text.toStdString() << std::endl;
}

// A side over XMPP: the same options for host, join and watch.
struct XmppArgs {
    // Each field stays unset until its option is given; refusal works from which of them were set.
    std::optional<std::string> jid, passwordFile, server, ca, trust, opponent, room;

    void addTo(std::vector<SimOption>& options)
    {
        options.push_back(textOption("--xmpp", jid, "--xmpp takes the account's JID"));
        options.push_back(textOption("--password-file", passwordFile, "--password-file takes a file"));
        options.push_back(textOption("--server", server, "--server takes HOST or HOST:PORT"));
        options.push_back(textOption("--ca", ca, "--ca takes a file"));
        options.push_back(textOption("--trust", trust, "--trust takes a SHA-256 fingerprint"));
        options.push_back(textOption("--opponent", opponent, "--opponent takes a JID"));
        options.push_back(textOption("--room", room, "--room takes ROOM@SERVICE"));
    }
    // Why the options cannot go together, or empty. A joiner and a watcher need a game to go to.
    std::string refusal(bool host) const
    {
        // Without --xmpp, giving any of the other XMPP options is refused, and giving none of them
        // yields an empty string, meaning no objection.
        if (!jid)
            return passwordFile || server || ca || trust || opponent || room
                       ? "--password-file, --server, --ca, --trust, --opponent and --room go with --xmpp"
                       : "";
        if (!passwordFile)
            return "--xmpp needs --password-file";
        // A host may do without both, since it can take whoever asks first; a joiner or a watcher
        // cannot.
        if (!host && !opponent && !room)
            return "over XMPP, say whose game: --opponent, the host's JID, or --room, where games are shown";
        return {};
    }
};

#ifdef KESTAMO_SIM_XMPP
// The account's password, from a file only its owner may read: never from
// the command line, where every user of the machine could see it.
std::optional<QString> readPassword(const std::string& file, std::string& why)
{
    // The file's mode is checked before its contents are read, so a password in a file that others
    // can read is never used.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        why = "--password-file: " + file + " cannot be read";
        return std::nullopt;
    }
    // Any group or other permission bit counts, whether read, write or execute; for example, mode
    // 0600 passes and 0640 is refused.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        why = "--password-file: " + file + " can be read by others; keep the password in a file only you can read";
        return std::nullopt;
    }
    std::ifstream in(file);
    std::string line;
    // Only the first line is taken as the password; anything after it is ignored.
    if (!in || !std::getline(in, line) || line.empty()) {
        why = "--password-file: " + file + " holds no password";
        return std::nullopt;
    }
    // A trailing carriage return is dropped, so a file saved with CRLF line ends still gives the
    // bare password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// Online, or nothing with why not in one sentence (and a refused
// certificate's fingerprint, to be accepted with --trust).
std::unique_ptr<kestamo::net::XmppClient> connectXmpp(const XmppArgs& a, kestamo::net::XmppAccount& account,
                                                      std::string& failure)
{
    // The structured binding names all seven fields in declaration order, though only some of them
    // are used here.
    const auto& [jid, passwordFile, server, ca, trust, opponent, room] = a;
    account.jid = QString::fromStdString(*jid);
    const auto password = readPassword(*passwordFile, failure);
    if (!password)
        return nullptr;
    account.password = *password;
    if (server) {
        const QString s = QString::fromStdString(*server);
        // The last colon splits HOST:PORT. For example, "chat.example.org:5223" gives that host
        // and port 5223, a string with no colon keeps port 0, "host:abc" fails toInt and is
        // refused, and ":5222" (colon at 0) is taken whole as the host.
        const qsizetype colon = s.lastIndexOf(u':');
        bool ok = true;
        account.server = colon > 0 ? s.left(colon) : s;
        account.port = colon > 0 ? s.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || account.port < 0 || account.port > 65535) {
            failure = "--server takes HOST or HOST:PORT";
            return nullptr;
        }
    }
    if (ca)
        account.caFile = QString::fromStdString(*ca);
    if (trust)
        account.trusted << QString::fromStdString(*trust).toLower().remove(u':');
    auto client = std::make_unique<kestamo::net::XmppClient>();
    // A local event loop blocks here until the client signals online or failed; both connections
    // are made before start, so neither signal is missed.
    QEventLoop wait;
    QString why;
    QObject::connect(client.get(), &kestamo::net::XmppClient::online, &wait, &QEventLoop::quit);
    QObject::connect(client.get(), &kestamo::net::XmppClient::failed, &wait, [&](const QString& text) {
        why = text;
        wait.quit();
    });
    if (!client->start(account)) {
        failure = client->error().toStdString();
        return nullptr;
    }
    // The wait is entered only when start has not already reached online or reported a failure.
    if (client->state() != kestamo::net::XmppClient::State::online && why.isEmpty())
        wait.exec();
    if (client->state() != kestamo::net::XmppClient::State::online) {
        failure = (why.isEmpty() ? client->error() : why).toStdString();
        // The refused fingerprint goes to stdout as fingerprint=, in a form that can be passed
        // back with --trust.
        if (!client->refusedFingerprint().isEmpty())
            std::cout << "fingerprint=" << client->refusedFingerprint().toStdString() << std::endl;
        return nullptr;
    }
    return client;
}

// Signed in, with the place its links come from; or nothing, why said.
struct XmppSide {
    // The client is owned here and must outlive the place, which is built on a reference to it.
    std::unique_ptr<kestamo::net::XmppClient> client;
    // The place is shared because it is also handed to the watcher or peer options as o.place.
    std::shared_ptr<kestamo::net::XmppPlace> place;
};
std::optional<XmppSide> xmppSide(const XmppArgs& a, bool host)
{
    std::string failure;
    kestamo::net::XmppAccount account;
    XmppSide side;
    side.client = connectXmpp(a, account, failure);
    if (!side.client) {
        std::cerr << "kestamo-sim net: " << failure << "\n";
        return std::nullopt;
    }
    // Without --opponent an empty JID is passed in.
    side.place = std::make_shared<kestamo::net::XmppPlace>(*side.client, host, QString::fromStdString(a.opponent.value_or("")));
    side.place->reconnectWith(account);
    if (a.room)
        side.place->useRoom(QString::fromStdString(*a.room));
    return side;
}
#endif

// Reads and checks the watch options, connects over XMPP when --xmpp is given, then runs a Qt
// event loop until the Watcher finishes. Bad options exit 2 with the usage; a failed connection or
// start exits 1. Otherwise the watcher's outcome is printed, and the exit code is 0 only when that
// outcome is agreed.
int runNetWatch(const std::vector<std::string>& args)
{
    long long port = kestamo::net::kDefaultPort;
    std::optional<std::string> address, code, name, chat;
    XmppArgs xmppArgs;
    std::vector<SimOption> options{
        numberOption("--port", 1, 65535, port, "--port takes a port number"),
        textOption("--host", address, "--host takes the host's address"),
        textOption("--code", code, "--code takes the join code"),
        textOption("--name", name, "--name takes a name"),
        textOption("--chat", chat, "--chat takes a line of text"),
    };
    xmppArgs.addTo(options);
    const SimCommand command{"net watch", usageText(), options, {}};
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    // Every option error prints its reason followed by the whole usage text and gives exit code 2.
    auto complain = [](const std::string& what) {
        std::cerr << "kestamo-sim net: " << what << "\n" << usageText();
        return 2;
    };
    // Over XMPP the host and code are not needed, because the opponent or room says whose game to
    // watch.
    if (!xmppArgs.jid && (!address || !code))
        return complain("watch needs --host and --code");
    if (const std::string why = xmppArgs.refusal(false); !why.empty())
        return complain(why);
    kestamo::net::WatcherOptions o;
    o.address = QString::fromStdString(address.value_or(""));
    o.port = static_cast<int>(port);
    // Spaces at either end are trimmed, as the game's window does.
    o.name = kestamo::green::trimmedName(name.value_or("Watcher"));
    o.code = code.value_or("");
    // The code is upper-cased before it is checked, so a code typed in lower case is taken as the
    // same code.
    for (char& c : o.code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!kestamo::net::goodName(o.name))
        return complain("--name takes " + kestamo::green::nameRuleWords(kestamo::net::kMaxNameLength));
    // The join-code check applies only off XMPP, where the code is what finds the game.
    if (!xmppArgs.jid && !kestamo::net::goodJoinCode(o.code))
        return complain("--code takes the six characters the host shows");
    // The chat line is checked before anything connects, so a bad line fails at once with exit 2.
    if (chat)
        if (const std::string why = kestamo::net::chatRefusal(*chat); !why.empty())
            return complain("--chat: " + why);

    // QCoreApplication keeps a reference to argc and uses argv, so both are locals that live until
    // this function returns.
    int argc = 1;
    char arg0[] = "kestamo-sim";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
#ifdef KESTAMO_SIM_XMPP
    std::optional<XmppSide> xmpp;
    if (xmppArgs.jid) {
        xmpp = xmppSide(xmppArgs, false);
        if (!xmpp)
            return 1;
        // The place is set to watch before the Watcher is built on it.
        xmpp->place->watch();
        o.place = xmpp->place;
    }
#else
    if (xmppArgs.jid)
        return complain("this kestamo-sim was built without XMPP (libstrophe)");
#endif
    kestamo::net::Watcher watcher(o);
    QObject::connect(&watcher, &kestamo::net::Watcher::status, [](const QString& text) {
        std::cerr << "kestamo-sim net: " << text.toStdString() << std::endl;
    });
    QObject::connect(&watcher, &kestamo::net::Watcher::chat, &printChat);
    // The chat line, when given, is sent once, at the moment the watcher signals that the match
    // has begun.
    QObject::connect(&watcher, &kestamo::net::Watcher::begun, [&watcher, &chat] {
        if (chat)
            if (const std::string why = watcher.sendChat(*chat); !why.empty())
                std::cerr << "kestamo-sim net: the line was not sent: " << why << std::endl;
    });
    // finished quits the event loop, so the outcome below is read only once watching has ended.
    QObject::connect(&watcher, &kestamo::net::Watcher::finished, &app, &QCoreApplication::quit);
    if (const std::string err = watcher.start(); !err.empty()) {
        std::cerr << "kestamo-sim net: " << err << "\n";
        return 1;
    }
    app.exec();
    const kestamo::net::WatchOutcome& out = watcher.outcome();
    std::cerr << "kestamo-sim net: " << out.message << std::endl;
    std::cout << "shots1=" << out.shots1 << "\nshots2=" << out.shots2 << "\ndigest=" << out.digest << std::endl;
    // Exit 0 only for an agreed outcome; the figures are printed whatever the outcome.
    return out.kind == kestamo::net::WatchOutcome::Kind::agreed ? 0 : 1;
}

}  // namespace


int runNetCommand(const std::vector<std::string>& allArgs)
{
    // watch is split off first, since it has its own options and its own run function.
    if (!allArgs.empty() && allArgs[0] == "watch")
        return runNetWatch(std::vector<std::string>(allArgs.begin() + 1, allArgs.end()));
    if (allArgs.empty() || (allArgs[0] != "host" && allArgs[0] != "join")) {
        if (!allArgs.empty() && (allArgs[0] == "--help" || allArgs[0] == "-h")) {
            std::cout << usageText();
            return 0;
        }
        std::cerr << "kestamo-sim net: say host, join or watch\n" << usageText();
        return 2;
    }
    // Host and join share most options; after this point only host decides which extra options are
    // offered.
    const bool host = allArgs[0] == "host";
    const std::vector<std::string> args(allArgs.begin() + 1, allArgs.end());

    // The timing options default to PeerTimes' own values, so leaving them out gives the usual
    // timings.
    const kestamo::net::PeerTimes usual;
    long long port = kestamo::net::kDefaultPort, shots = 21, rink = 0, computer = 8, pace = 0, abandonAfter = 90,
              chatWatchers = 0, heartbeatMs = usual.heartbeatMs, lostMs = usual.lostMs, retryMs = usual.retryMs;
    std::string interact = "yes", formatWord = "singles", watchers = "no";
    std::optional<std::string> listen, address, code, name, deliveries, session, data, logPath, chat;
    XmppArgs xmppArgs;
    std::vector<SimOption> options{
        numberOption("--port", host ? 0 : 1, 65535, port, "--port takes a port number"),
        textOption("--name", name, "--name takes a name"),
        textOption("--deliveries", deliveries, "--deliveries takes W:A,..."),
        numberOption("--computer", 1, 12, computer, "--computer takes a skill code from 1 to 12"),
        numberOption("--pace", 0, 600000, pace, "--pace takes milliseconds"),
        textOption("--session", session, "--session takes a file"),
        textOption("--data", data, "--data takes a folder"),
        textOption("--log", logPath, "--log takes a file"),
        textOption("--chat", chat, "--chat takes a line of text"),
        // For tests of a link that never comes back: how long the other side is awaited.
        numberOption("--abandon-after", 1, 3600, abandonAfter, "--abandon-after takes seconds"),
        // For tests of a harmed link: a quiet link is found out, and a lost one
        // tried again, sooner than a player's game does.
        numberOption("--heartbeat-ms", 50, 60000, heartbeatMs, "--heartbeat-ms takes milliseconds"),
        numberOption("--lost-after-ms", 100, 600000, lostMs, "--lost-after-ms takes milliseconds"),
        numberOption("--retry-after-ms", 10, 60000, retryMs, "--retry-after-ms takes milliseconds"),
    };
    std::vector<std::pair<std::string, std::string>> required;
    if (host) {
        options.push_back(textOption("--listen", listen, "--listen takes an address"));
        options.push_back(wordOption("--format", {"singles", "pairs", "triples", "fours"}, formatWord,
                                     "--format takes singles, pairs, triples or fours"));
        options.push_back(numberOption("--shots", 1, 25, shots, "--shots takes a number from 1 to 25"));
        options.push_back(wordOption("--interact", {"yes", "no"}, interact, "--interact takes yes or no"));
        options.push_back(numberOption("--rink", 0, 4, rink, "--rink takes 0 to 4"));
        options.push_back(wordOption("--watchers", {"yes", "no"}, watchers, "--watchers takes yes or no"));
        options.push_back(numberOption("--chat-watchers", 0, kestamo::net::kMaxWatchers, chatWatchers,
                                       "--chat-watchers takes a number of watchers from 0 to 8"));
    } else {
        options.push_back(textOption("--host", address, "--host takes the host's address"));
        options.push_back(textOption("--code", code, "--code takes the join code"));
    }
    xmppArgs.addTo(options);
    const SimCommand command{std::string("net ") + allArgs[0], usageText(), options, required};
    std::uint64_t seed = 1;
    if (const auto stop = readArgs(command, args, seed))
        return *stop;
    // The side is resuming when its session file already exists and opens.
    const bool resuming = session && std::ifstream(*session).good();
    auto complain = [](const std::string& what) {
        std::cerr << "kestamo-sim net: " << what << "\n" << usageText();
        return 2;
    };
    // A resuming joiner is let through without --host and --code, and so is one over XMPP.
    if (!host && !resuming && !xmppArgs.jid && (!address || !code))
        return complain("join needs --host and --code");
    if (const std::string why = xmppArgs.refusal(host); !why.empty())
        return complain(why);

    int argc = 1;
    char arg0[] = "kestamo-sim";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);

    kestamo::net::PeerOptions o;
    o.host = host;
    o.port = static_cast<int>(port);
    // An unnamed side is called Host or Guest, and the name is trimmed before goodName checks it.
    o.name = kestamo::green::trimmedName(name.value_or(host ? "Host" : "Guest"));
    if (!kestamo::net::goodName(o.name))
        return complain("--name takes " + kestamo::green::nameRuleWords(kestamo::net::kMaxNameLength));
    if (listen) {
        o.listen = QHostAddress(QString::fromStdString(*listen));
        // QHostAddress is null for text that does not parse as an address.
        if (o.listen.isNull())
            return complain("--listen takes an address such as 127.0.0.1 or ::1");
    }
    if (address)
        o.address = QString::fromStdString(*address);
    if (code) {
        std::string upper = *code;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!kestamo::net::goodJoinCode(upper))
            return complain("--code takes the six characters the host shows");
        o.code = upper;
    }
    // These setup values come from the host's options; a joiner never sees those options, so for a
    // joiner they stay at their defaults.
    o.setup.format = kestamo::green::formatOfWord(formatWord).value_or(kestamo::green::Format::singles);
    o.setup.shots = static_cast<int>(shots);
    o.setup.interact = interact == "yes";
    o.setup.rink = static_cast<int>(rink);
    o.allowWatchers = watchers == "yes";
    if (chat)
        if (const std::string why = kestamo::net::chatRefusal(*chat); !why.empty())
            return complain("--chat: " + why);
    o.paceMs = static_cast<int>(pace);
    // --abandon-after is in seconds, so the default 90 becomes 90000 ms.
    o.times.abandonMs = static_cast<int>(abandonAfter) * 1000;
    o.times.heartbeatMs = static_cast<int>(heartbeatMs);
    o.times.lostMs = static_cast<int>(lostMs);
    o.times.retryMs = static_cast<int>(retryMs);
    if (session)
        o.sessionFile = QString::fromStdString(*session);
    if (data) {
        o.dataFolder = QString::fromStdString(*data);
    } else {
        // Without --data, the folder comes from XDG_DATA_HOME and HOME, either of which getenv may
        // give as null.
        const kestamo::DataPrefix prefix = kestamo::chooseDataPrefix(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        o.dataFolder = QString::fromStdString(prefix.folder.string());
    }

#ifdef KESTAMO_SIM_XMPP
    std::optional<XmppSide> xmpp;
    if (xmppArgs.jid) {
        xmpp = xmppSide(xmppArgs, host);
        if (!xmpp)
            return 1;
        // The place retries at twice the peer's retry time; for example, --retry-after-ms 500
        // gives 1000.
        xmpp->place->setRetryMs(static_cast<int>(retryMs) * 2);
        // Nobody is coming: the host stops waiting, and says why.
        xmpp->place->onDeclined([&app](const QString& from) {
            std::cerr << "kestamo-sim net: " << from.toStdString() << " declined the invitation" << std::endl;
            // The quit is posted through singleShot with 0 so it runs from the event loop, not
            // inside this callback; the outcome is then printed as for any other ending.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
        o.place = xmpp->place;
    }
#else
    if (xmppArgs.jid)
        return complain("this kestamo-sim was built without XMPP (libstrophe)");
#endif

    // peerPtr stays null until the Peer exists; the list player reads through it, so the player
    // must not run before the pointer is set below.
    kestamo::net::Peer* peerPtr = nullptr;
    if (deliveries) {
        const auto list = readDeliveries(*deliveries);
        if (!list)
            return complain("--deliveries takes W:A,...: " + kestamo::green::deliveryRuleWords());
        // The player counts this side's bowls already in the match log and takes the list entry at
        // that count modulo the list's length. For example, with three entries and four own bowls
        // played, it returns list[1].
        o.player = [list = *list, &peerPtr](const kestamo::green::MatchState&, int side) {
            std::size_t own = 0;
            for (const auto& d : peerPtr->match()->log().deliveries)
                own += d.side == side ? 1 : 0;
            return list[own % list.size()];
        };
    } else {
        // The computer seat is seeded from randomHex(8) read as hex, not from --seed, so its bowls
        // differ from run to run.
        auto seat = std::make_shared<kestamo::net::ComputerSeat>(
            static_cast<int>(computer), std::stoull(kestamo::net::randomHex(8), nullptr, 16));
        o.player = [seat](const kestamo::green::MatchState& s, int side) { return seat->choose(s, side); };
    }

    kestamo::net::Peer peer(o);
    peerPtr = &peer;
    bool chatSent = false;
    // Every status message is printed, and it is also where the chat line goes out: once, and only
    // after a match exists and the number of watchers has reached --chat-watchers. With the
    // default of 0, the first status after the match starts sends it.
    QObject::connect(&peer, &kestamo::net::Peer::status, [&](const QString& text) {
        std::cerr << "kestamo-sim net: " << text.toStdString() << std::endl;
        // A watcher's coming in is told as a status too.
        if (chat && !chatSent && peer.match() && peer.watchers() >= chatWatchers) {
            chatSent = true;
            if (const std::string why = peer.sendChat(*chat); !why.empty())
                std::cerr << "kestamo-sim net: the line was not sent: " << why << std::endl;
        }
    });
    QObject::connect(&peer, &kestamo::net::Peer::chat, &printChat);
    QObject::connect(&peer, &kestamo::net::Peer::finished, &app, &QCoreApplication::quit);
    if (const std::string err = peer.start(); !err.empty()) {
        std::cerr << "kestamo-sim net: " << err << "\n";
        return 1;
    }
    // port= and code= are printed only after start, so --port 0 shows the port actually taken;
    // over XMPP there is neither, and jid= is printed instead.
    if (host && !xmppArgs.jid)
        std::cout << "port=" << peer.port() << "\ncode=" << peer.code() << std::endl;
#ifdef KESTAMO_SIM_XMPP
    if (xmpp)
        std::cout << "jid=" << xmpp->client->jid().toStdString() << std::endl;
#endif
    app.exec();

    const kestamo::net::PeerOutcome& out = peer.outcome();
    std::cerr << "kestamo-sim net: " << out.message << std::endl;
    // The match file is written only when the outcome holds a log; a failed write is reported but
    // leaves the exit code unchanged.
    if (logPath && out.log) {
        if (const std::string err = kestamo::replay::saveMatchFile(*logPath, *out.log); !err.empty())
            std::cerr << "kestamo-sim net: " << err << "\n";
    }
    // Asked for a folder of its own, the side keeps the match in that
    // folder's match record as the game does.
    if (data) {
        // The record's time is the current UTC time in ISO form.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        // No row from recordRowOf means nothing is written to the record and nothing is printed
        // for it.
        if (const auto row = kestamo::net::recordRowOf(peer, now.toStdString())) {
            const QDir folder(QString::fromStdString(*data));
            // mkpath with "." creates the data folder itself, and any missing parents, before the
            // database file is opened in it.
            folder.mkpath(QStringLiteral("."));
            kestamo::record::MatchDatabase record(folder.filePath(QStringLiteral("matches.sqlite")));
            QString why;
            if (record.write(*row, &why))
                std::cout << "record=" << row->agreement << std::endl;
            else
                std::cerr << "kestamo-sim net: the match record: " << why.toStdString() << "\n";
        }
    }
    // These lines are printed whatever the outcome, so a caller can compare digest= between the
    // two sides.
    std::cout << "shots1=" << out.shots1 << "\nshots2=" << out.shots2 << "\ndigest=" << out.digest
              << "\nresumes=" << peer.resumes() << std::endl;
#ifdef KESTAMO_SIM_XMPP
    // What came from accounts this side was not playing, dropped unread.
    if (xmpp)
        std::cout << "dropped=" << xmpp->place->dropped() << std::endl;
#endif
    // Exit 0 only for an agreed outcome; every other kind of ending exits 1.
    return out.kind == kestamo::net::PeerOutcome::Kind::agreed ? 0 : 1;
}
