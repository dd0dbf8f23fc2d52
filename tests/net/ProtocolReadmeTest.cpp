// The README's protocol is what another client is written from: its tables of
// messages, fields and the order of play are read here and held against what
// the wire writes and reads, so neither can change without the other.
#include <gtest/gtest.h>

#include <QCborMap>
#include <QCborValue>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "green/Format.h"
#include "net/protocol/Lockstep.h"
#include "net/protocol/Wire.h"

using namespace kestamo;
using namespace kestamo::net;

// The README, from the build (tests/CMakeLists.txt, kestamo_test_path).
extern const char* const kReadmePath;

namespace {

using Row = std::vector<std::string>;

// Strips only spaces, not tabs, from both ends. An all-space or empty cell has no first non-space,
// so it gives an empty string. For "  `x` ", a is 2 and b is 4, so substr(2, 3) gives "`x`".
std::string trim(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    const auto b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The README's section on the protocol, up to the next heading.
std::string protocolSection()
{
    // The whole README is read into memory. If the file cannot be opened, nothing is read, the
    // heading is not found and the result is empty, which SetUp then fails on.
    std::ifstream f(kReadmePath);
    std::stringstream all;
    all << f.rdbuf();
    const std::string text = all.str();
    const std::string heading = "### The protocol, for whoever writes the next client\n";
    const auto from = text.find(heading);
    if (from == std::string::npos)
        return {};
    // The section runs to the next line that starts with '#', at any heading level, or to the end
    // of the text. The result keeps the heading line itself.
    const auto to = text.find("\n#", from + heading.size());
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The rows of the table whose header begins with `head`, each cell trimmed.
std::vector<Row> table(const std::string& section, const std::string& head)
{
    // This is a small state machine. Lines are skipped until the header row, and separator rows
    // are skipped after it. The first line that does not start with '|' ends the table, so only
    // the first table with a matching header is read.
    std::vector<Row> rows;
    std::istringstream in(section);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            // The header must start with exactly "| " + head + " |". A header with more columns
            // after `head` still matches.
            inside = line.rfind("| " + head + " |", 0) == 0;
            continue;
        }
        if (line.rfind("|---", 0) == 0)
            continue;
        if (line.empty() || line.front() != '|')
            break;
        Row row;
        std::string cell;
        // Dropping the leading pipe and splitting on '|' yields one cell per column, and the
        // trailing pipe adds no empty cell. "| `hello` | client |" becomes "`hello`" and "client".
        // A pipe inside a cell would split it in two.
        std::istringstream cells(line.substr(1));
        while (std::getline(cells, cell, '|'))
            row.push_back(trim(cell));
        rows.push_back(row);
    }
    return rows;
}

// Returns the text of every backtick-quoted run, in order. An empty pair of backticks is not
// matched, because the pattern needs at least one character.
std::vector<std::string> backticked(const std::string& cell)
{
    std::vector<std::string> out;
    static const std::regex quoted("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// One good message of every type, with every field it can carry.
std::vector<Message> examples()
{
    // The first test checks that the list's length equals the number of Message alternatives.
    // Adding a message type to the wire therefore needs an example here too.
    const std::string hex64(64, 'c');
    return {
        Hello{1, "3.0", hex64, "Ann", "ABC234", true},
        Welcome{1, "3.0", green::Format::pairs, 9, false, 3, 2, 6, "Bo", std::string(32, 'f')},
        Refuse{"Wrong join code"},
        Resume{std::string(32, 'a'), 4},
        Resumed{4},
        Commit{hex64},
        Reveal{hex64},
        Delivery{5, 1, 5, 24, -30},
        Digest{5, hex64},
        Heartbeat{5},
        Result{7, 3, hex64},
        Disagree{5, "bowl 0 1 2 1\n"},
        Stop{"The person left"},
        Chat{"Good end"},
        Said{"Cy", "Well bowled", true},
        Watching{green::Format::fours, 11, true, 0, 1, 5, "Bo"},
        Begin{"Ann", "0123456789abcdef"},
    };
}

// These are the keys the writer puts in the map, apart from "type". They are what the README's
// field lists are compared with.
std::set<std::string> fieldsOf(const Message& m)
{
    std::set<std::string> out;
    for (const auto& [key, value] : mapOf(m))
        if (key.toString() != QLatin1String("type"))
            out.insert(key.toString().toStdString());
    return out;
}

// insert replaces the key if the message already has it, or adds it if not. The map is then
// encoded to CBOR and read back, so this reports whether the reader accepts that one changed
// value.
bool reads(const Message& m, const char* key, const QCborValue& v)
{
    QCborMap map = mapOf(m);
    map.insert(QLatin1String(key), v);
    return readMessage(map.toCborValue().toCbor()).message.has_value();
}

// The same round trip as reads, with the key taken out. It decides whether a field is optional on
// the wire.
bool readsWithout(const Message& m, const std::string& key)
{
    QCborMap map = mapOf(m);
    map.remove(QString::fromStdString(key));
    return readMessage(map.toCborValue().toCbor()).message.has_value();
}

QString times(const QString& s, int n) { return s.repeated(n); }

// What the fields table says a field takes, tried on the wire in `m`.
// Empty when the wire agrees, else what it does otherwise.
std::string wireDisagrees(const Message& m, const std::string& field, const std::string& kind,
                          const std::string& range)
{
    // key points into `field`'s buffer, which outlives every use in the lambdas below.
    const char* key = field.c_str();
    std::smatch g;
    std::vector<std::string> wrong;
    // Each probe that the reader treats differently from the README adds a phrase to `wrong`. All
    // probes run, so one failure does not hide the next.
    auto expect = [&](bool taken, const QCborValue& v, bool should, const std::string& what) {
        if (taken != should)
            wrong.push_back(what + (should ? " is refused" : " is taken"));
        (void)v;
    };
    auto tryValue = [&](const QCborValue& v, bool should, const std::string& what) {
        expect(reads(m, key, v), v, should, what);
    };
    // For a range of "1 to 9", this tries 1 and 9, expecting both taken. It tries 0 and 10,
    // expecting both refused. A CBOR double 1.0 and the text "1" must also be refused, so the kind
    // is checked as well as the value.
    if (kind == "whole number") {
        static const std::regex span("^(-?\\d+) to (-?\\d+)$");
        if (!std::regex_match(range, g, span))
            return "a range of whole numbers this test cannot read";
        const qint64 low = std::stoll(g[1]), high = std::stoll(g[2]);
        tryValue(low, true, "the lowest");
        tryValue(high, true, "the highest");
        tryValue(low - 1, false, "one below");
        tryValue(high + 1, false, "one above");
        tryValue(QCborValue(static_cast<double>(low)), false, "a float");
        tryValue(QString::number(low), false, "text");
    } else if (kind == "true or false") {
        // The flag's range cell must read exactly "true or false". An integer 1 must be refused
        // even though it is truthy.
        if (range != "true or false")
            return "a range of a flag this test cannot read";
        tryValue(true, true, "true");
        tryValue(false, true, "false");
        tryValue(1, false, "a number");
    } else if (kind == "text") {
        static const std::regex hex("^(\\d+) hex digits$");
        static const std::regex printable("^(\\d+) to (\\d+) printable characters$");
        static const std::regex ascii("^(\\d+) to (\\d+) characters of printable ASCII, no space$");
        static const std::regex plain("^(\\d+) to (\\d+) characters of plain text$");
        static const std::regex alphabet("^(\\d+) characters of `([^`]+)`$");
        static const std::regex bytes("^at most (\\d+) bytes$");
        const QString digits = QStringLiteral("0123456789abcdef");
        // The digits repeated eight times give 128 characters, so left(n) covers every hex digit
        // in order. Upper-case letters count as wrong, so only lower-case hex is taken.
        if (std::regex_match(range, g, hex)) {
            const int n = std::stoi(g[1]);
            tryValue(times(digits, 8).left(n), true, "every hex digit");
            tryValue(times(digits, 8).left(n - 1), false, "a digit short");
            tryValue(times(digits, 8).left(n + 1), false, "a digit over");
            tryValue(times(QStringLiteral("A"), n), false, "upper-case hex");
        } else if (std::regex_match(range, g, printable)) {
            const int low = std::stoi(g[1]), high = std::stoi(g[2]);
            // Counted in characters: é is two bytes.
            tryValue(times(QStringLiteral("\u00e9"), high), true, "the most characters");
            tryValue(times(QStringLiteral("\u00e9"), low), true, "the fewest characters");
            tryValue(times(QStringLiteral("e"), high + 1), false, "a character over");
            tryValue(times(QStringLiteral("e"), low - 1), false, "a character short");
            // A control character must be refused even though it is within the length limits.
            tryValue(QStringLiteral("a\x01"), false, "a control character");
        } else if (std::regex_match(range, g, ascii)) {
            const int low = std::stoi(g[1]), high = std::stoi(g[2]);
            // "~" and "!" are the two ends of the printable ASCII range, so both extremes are
            // tried at the length limits.
            tryValue(times(QStringLiteral("~"), high), true, "the most characters");
            tryValue(times(QStringLiteral("!"), low), true, "the fewest characters");
            tryValue(times(QStringLiteral("a"), high + 1), false, "a character over");
            tryValue(times(QStringLiteral("a"), low - 1), false, "a character short");
            // "3 0" and "3é" are within length, so a refusal can come only from the space or the
            // non-ASCII character.
            tryValue(QStringLiteral("3 0"), false, "a space");
            tryValue(QStringLiteral("3\u00e9"), false, "a character past ASCII");
        } else if (std::regex_match(range, g, plain)) {
            const int low = std::stoi(g[1]), high = std::stoi(g[2]);
            // The fewest allowed characters are not tried here. Only the upper end, each bound
            // plus or minus one, a line break and a markup tag are checked.
            tryValue(times(QStringLiteral("\u00e9"), high), true, "the most characters");
            tryValue(times(QStringLiteral("e"), high + 1), false, "a character over");
            tryValue(times(QStringLiteral("e"), low - 1), false, "a character short");
            tryValue(QStringLiteral("a\nb"), false, "a line break");
            tryValue(QStringLiteral("<b>bold</b>"), false, "a markup tag");
        } else if (std::regex_match(range, g, alphabet)) {
            // g[2] is the alphabet quoted inside the range cell. For "6 characters of `ABC`",
            // "AAAAAA" must be taken and "DDDDDD" refused.
            const int n = std::stoi(g[1]);
            const QString letters = QString::fromStdString(g[2]);
            // Every letter of the alphabet taken, every other printable ASCII refused.
            for (qsizetype i = 0; i < letters.size(); ++i)
                tryValue(times(letters.mid(i, 1), n), true, "the letter " + letters.mid(i, 1).toStdString());
            // The loop starts at '!', so space is not probed. A char stops the loop after '~',
            // since '~' + 1 is 127.
            for (char c = '!'; c <= '~'; ++c)
                if (!letters.contains(QLatin1Char(c)))
                    tryValue(times(QString(QLatin1Char(c)), n), false, std::string("the letter ") + c);
            tryValue(times(letters.left(1), n - 1), false, "a letter short");
            tryValue(times(letters.left(1), n + 1), false, "a letter over");
        } else if (std::regex_match(range, g, bytes)) {
            // 'a' is one byte in UTF-8, so n of them is exactly n bytes.
            const int n = std::stoi(g[1]);
            tryValue(times(QStringLiteral("a"), n), true, "the most bytes");
            tryValue(times(QStringLiteral("a"), n + 1), false, "a byte over");
        } else if (const std::vector<std::string> words = backticked(range); words.size() > 1) {
            for (const std::string& w : words)
                tryValue(QString::fromStdString(w), true, "'" + w + "'");
            for (const green::FormatRules& f : green::kFormats)
                if (std::find(words.begin(), words.end(), std::string(f.word)) == words.end())
                    wrong.push_back("the format '" + std::string(f.word) + "' is taken but not listed");
            tryValue(QStringLiteral("doubles"), false, "a word not listed");
        } else {
            return "a range of text this test cannot read";
        }
        // Reached only when one of the text patterns matched. A CBOR byte string must never pass
        // as text, whatever its content.
        tryValue(QCborValue(QByteArray("abc")), false, "a byte string");
    } else {
        return "a kind this test cannot read";
    }
    // Joins the failures with "; "; an empty result means the wire agrees with the README.
    std::string out;
    for (const std::string& w : wrong)
        out += (out.empty() ? "" : "; ") + w;
    return out;
}

class ProtocolReadme : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs, so no test reads an empty section.
    void SetUp() override
    {
        section = protocolSection();
        ASSERT_FALSE(section.empty()) << "no protocol section in " << kReadmePath;
    }
    std::string section;
};

}  // namespace

// Every message type the wire knows is in the table with exactly the fields
// the wire writes; a field not marked optional cannot be left out.
TEST_F(ProtocolReadme, TheMessagesTableIsTheWire)
{
    // The first cell must hold exactly one backticked type name, and the map catches a type listed
    // twice.
    const std::vector<Row> rows = table(section, "type | from | fields");
    ASSERT_FALSE(rows.empty());
    std::map<std::string, Row> byType;
    for (const Row& row : rows) {
        ASSERT_GE(row.size(), 3u);
        const std::vector<std::string> type = backticked(row[0]);
        ASSERT_EQ(type.size(), 1u) << row[0];
        EXPECT_TRUE(byType.emplace(type.front(), row).second) << type.front() << " twice";
    }
    const std::vector<Message> all = examples();
    // Ties the number of examples to the number of Message alternatives.
    ASSERT_EQ(all.size(), std::variant_size_v<Message>);
    std::set<std::string> onTheWire;
    for (const Message& m : all) {
        const std::string type = typeName(m);
        SCOPED_TRACE(type);
        onTheWire.insert(type);
        // Each example is encoded with mapOf and must read back. Otherwise the checks below would
        // test a broken message.
        ASSERT_TRUE(readMessage(mapOf(m).toCborValue().toCbor()).message) << "the example does not read";
        // A reader for the next client must be able to skip keys it does not know, so an extra key
        // must not make a message unreadable.
        EXPECT_TRUE(reads(m, "unlisted", 1)) << "a key not listed is not ignored";
        const auto it = byType.find(type);
        if (it == byType.end()) {
            ADD_FAILURE() << "the README has no row for this type";
            continue;
        }
        std::set<std::string> listed;
        std::set<std::string> optional;
        std::string cell = it->second[2];
        // "(optional)" must follow the backticked name directly, after one space, or the field
        // counts as required.
        static const std::regex field("`([^`]+)`( \\(optional\\))?");
        for (auto f = std::sregex_iterator(cell.begin(), cell.end(), field); f != std::sregex_iterator(); ++f) {
            listed.insert((*f)[1]);
            if ((*f)[2].matched)
                optional.insert((*f)[1]);
        }
        EXPECT_EQ(listed, fieldsOf(m));
        // Removing a field must break the read exactly when the README calls it required. This
        // checks both ways: an optional field that the reader demands fails, and so does a
        // required one that it lets go.
        for (const std::string& key : fieldsOf(m))
            EXPECT_EQ(readsWithout(m, key), optional.count(key) == 1)
                << "'" << key << "' is " << (optional.count(key) ? "optional" : "required") << " in the README";
    }
    // The reverse check: a row for a type that no example writes is also a failure.
    for (const auto& [type, row] : byType)
        EXPECT_TRUE(onTheWire.count(type)) << "the README lists `" << type << "`, which the wire does not know";
}

// Each field's kind and range in the table, tried on the wire in every
// message that carries it: both ends taken, one past them refused.
TEST_F(ProtocolReadme, TheFieldsTableIsWhatTheWireTakes)
{
    const std::vector<Row> rows = table(section, "field | kind | range");
    ASSERT_FALSE(rows.empty());
    std::set<std::string> described;
    for (const Row& row : rows) {
        ASSERT_GE(row.size(), 3u);
        const std::vector<std::string> name = backticked(row[0]);
        ASSERT_EQ(name.size(), 1u) << row[0];
        SCOPED_TRACE(name.front());
        EXPECT_TRUE(described.insert(name.front()).second) << "described twice";
        // Counts the examples that write this field. A field described in the README but written
        // by no message fails below.
        int carriers = 0;
        for (const Message& m : examples()) {
            if (!fieldsOf(m).count(name.front()))
                continue;
            ++carriers;
            EXPECT_EQ(wireDisagrees(m, name.front(), row[1], row[2]), "")
                << "in " << typeName(m) << ", the README says: " << row[1] << ", " << row[2];
        }
        EXPECT_GT(carriers, 0) << "no message carries it";
    }
    // The reverse check: every key any example writes must have a row in the fields table.
    for (const Message& m : examples())
        for (const std::string& key : fieldsOf(m))
            EXPECT_TRUE(described.count(key)) << "the README does not describe `" << key << "` of "
                                              << typeName(m);
}

// The order of play by format, and the figures the prose gives.
TEST_F(ProtocolReadme, TheOrderOfPlayAndTheFiguresAreTheProgram)
{
    const std::vector<Row> rows = table(section, "format | players a side | bowls each");
    // The table must have one row per format the program knows. formatOfWord catches any row whose
    // word is not one of them.
    ASSERT_EQ(rows.size(), std::size(green::kFormats));
    for (const Row& row : rows) {
        ASSERT_GE(row.size(), 5u);
        const auto f = green::formatOfWord(row[0]);
        ASSERT_TRUE(f) << row[0];
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(row[1], std::to_string(green::rulesOf(*f).players));
        EXPECT_EQ(row[2], std::to_string(green::rulesOf(*f).bowlsEach));
        // If lastSlot for a format were 8, the last cell would have to read "1 to 8".
        EXPECT_EQ(row[3], std::to_string(green::bowlsPerSide(*f)));
        EXPECT_EQ(row[4], "1 to " + std::to_string(green::lastSlot(*f)));
    }

    std::smatch g;
    // The digest may be empty in the pattern, so a blank README entry is caught by the comparison
    // with rulesDigest, not by this search.
    ASSERT_TRUE(std::regex_search(section, g, std::regex("The rules digest of this version \\(([^)]+)\\) is `([^`]*)`")))
        << "the README does not give the rules digest";
    EXPECT_EQ(g[1].str(), KESTAMO_VERSION);
    EXPECT_EQ(g[2].str(), rulesDigest()) << "the rules changed: the README must give the new digest";

    // Each figure is found by its exact wording in the prose. Rephrasing a sentence fails the
    // ASSERT even if the number is right.
    ASSERT_TRUE(std::regex_search(section, g, std::regex("a 4-byte big-endian length \\(1 to (\\d+)\\)")));
    EXPECT_EQ(std::stoul(g[1]), kMaxFrame);
    ASSERT_TRUE(std::regex_search(section, g, std::regex("at most (\\d+) a sender in any (\\d+) s")));
    EXPECT_EQ(std::stoi(g[1]), kChatLines);
    // The README gives the chat window in seconds and the code in milliseconds, so 10 s would have
    // to match 10000.
    EXPECT_EQ(std::stoi(g[2]) * 1000, kChatWindowMs);
    ASSERT_TRUE(std::regex_search(section, g, std::regex("The host already has (\\d+) watchers")));
    EXPECT_EQ(std::stoi(g[1]), kMaxWatchers);
    ASSERT_TRUE(std::regex_search(section, g, std::regex("The host speaks protocol (\\d+);")));
    EXPECT_EQ(std::stoi(g[1]), kProtocolVersion);
}

// What the order of play says, on matches the rules play: the seed's second
// draw opens the first end (the first, the rink), the opener bowls the odd
// slots, and the side that scored an end opens the next (the same side after
// an end that scored for neither).
TEST_F(ProtocolReadme, MatchesPlayInTheOrderItGives)
{
    // The README's draws are rebuilt here from the same 64-bit Mersenne Twister and seed, without
    // Lockstep. Lockstep must make its first two draws the same way, the rink first and then the
    // opening side.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        std::mt19937_64 engine(seed);
        auto draw = [&engine](int n, int a) {
            // The raw output is divided by 2^64 to give a fraction in [0, 1). Outputs near the top
            // round to 1.0 in a double and are pulled just below it, so floor(n * u + a) stays
            // within a to a + n - 1. For n = 100 and a = 1, u = 0.3 gives 31, which is rink 2.
            double u = static_cast<double>(engine()) / 18446744073709551616.0;
            if (u >= 1.0)
                u = std::nextafter(1.0, 0.0);
            return static_cast<int>(std::floor(n * u + a));
        };
        const int rinkDraw = draw(100, 1);
        const int firstDraw = draw(100, 1);
        const Lockstep m(MatchSetup{}, seed);
        ASSERT_EQ(m.state().Rink, rinkDraw <= 25 ? 1 : rinkDraw <= 50 ? 2 : rinkDraw <= 75 ? 3 : 4) << seed;
        ASSERT_EQ(m.sideDue(), firstDraw <= 50 ? 1 : 2) << seed;
    }
    // Every format is played to the end with two computer seats and a fixed seed. The order of
    // play is checked at every delivery.
    for (const green::FormatRules& f : green::kFormats) {
        SCOPED_TRACE(std::string(f.word));
        MatchSetup setup;
        setup.format = f.format;
        setup.shots = 5;
        Lockstep m(setup, 7);
        ComputerSeat seat1(10, 1), seat2(3, 2);
        int opener = m.sideDue();
        while (!m.over()) {
            const int side = m.sideDue();
            const Delivery d = m.next((side == 1 ? seat1 : seat2).choose(m.state(), side));
            // Odd slots belong to the opener and even slots to the other side. 3 - opener turns 1
            // into 2 and 2 into 1.
            ASSERT_EQ(side, d.slot % 2 == 1 ? opener : 3 - opener) << "end " << d.end << ", slot " << d.slot;
            // Each chosen delivery must also pass the match's own refusal check, or the order
            // being tested would not be a legal game.
            ASSERT_EQ(m.refusal(d, side), "");
            m.play(d);
            if (d.slot == green::lastSlot(f.format) && !m.over()) {
                const green::EndShots& scored = m.state().endShots.back();
                // endShots.back() is the end just finished. Side 1 opens the next end if it scored
                // in it, side 2 if it did, and otherwise the opener stays the same.
                opener = scored.shots1 > 0 ? 1 : scored.shots2 > 0 ? 2 : opener;
                ASSERT_EQ(m.sideDue(), opener) << "after end " << d.end;
            }
        }
    }
}
