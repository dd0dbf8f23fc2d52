// What every conversation relies on from its link, held against both
// carriers: a TCP socket on 127.0.0.1 and the in-process pair.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <memory>
#include <string>
#include <vector>

#include "net/link/LinkPair.h"
#include "net/link/TcpLink.h"
#include "../support/WaitFor.h"

namespace {

using namespace kestamo;

enum class Carrier { tcp, pair };

void PrintTo(Carrier c, std::ostream* os) { *os << (c == Carrier::tcp ? "tcp" : "pair"); }

template <class Done>
bool spinUntil(Done done)
{
    return test::waitFor(done, 5000);
}

// What one end was told, in order.
struct Heard {
    std::vector<std::string> events;  // "up", "frame TYPE", "broken ...", "closed ..."
    bool closed() const { return !events.empty() && events.back().rfind("closed", 0) == 0; }
};

net::Link::Events record(Heard& h)
{
    net::Link::Events e;
    e.up = [&h] { h.events.push_back("up"); };
    e.frame = [&h](const QByteArray& body) {
        const net::ReadMessage read = net::readMessage(body);
        h.events.push_back("frame " + read.type);
    };
    e.broken = [&h](net::Link::Fault f, const std::string& why) {
        h.events.push_back(std::string(f == net::Link::Fault::budget ? "broken budget: " : "broken frame: ") + why);
    };
    e.closed = [&h](const std::string& error) { h.events.push_back(error.empty() ? "closed" : "closed: error"); };
    return e;
}

class LinkOver : public testing::TestWithParam<Carrier> {
protected:
    void SetUp() override { join(); }

    // A new pair of ends, one dialled and one taken in, both up.
    void join()
    {
        for (net::Link* old : {a_.data(), b_.data()})
            if (old)
                old->abort();
        atA_ = {};
        atB_ = {};
        b_ = nullptr;
        dialling_.reset();
        if (GetParam() == Carrier::pair) {
            listening_ = std::make_shared<net::LocalPlace>();
            dialling_ = listening_;
        } else {
            listening_ = std::make_shared<net::TcpPlace>(QHostAddress::LocalHost, QString(), 0);
        }
        ASSERT_EQ(listening_->listen(&hostSide_, [this](net::Link* l) {
            b_ = l;
            l->setEvents(record(atB_));
        }), "");
        if (!dialling_)
            dialling_ = std::make_shared<net::TcpPlace>(QHostAddress(), QStringLiteral("127.0.0.1"),
                                                        listening_->port());
        a_ = dialling_->dial(&joinSide_);
        a_->setEvents(record(atA_));
        ASSERT_TRUE(spinUntil([this] { return b_ && a_->isOpen() && b_->isOpen(); }));
        atA_.events.clear();
    }

    QObject hostSide_;
    QObject joinSide_;
    std::shared_ptr<net::LinkPlace> listening_;
    std::shared_ptr<net::LinkPlace> dialling_;
    QPointer<net::Link> a_;
    QPointer<net::Link> b_;
    Heard atA_;
    Heard atB_;
};

TEST_P(LinkOver, FramesGoBothWaysWholeAndInOrder)
{
    const std::string big(60000, 'x');  // near the cap: TCP brings it in pieces
    a_->send(net::Chat{"one"});
    a_->send(net::Stop{big});
    a_->send(net::Heartbeat{3});
    b_->send(net::Heartbeat{1});
    ASSERT_TRUE(spinUntil([this] { return atB_.events.size() == 3 && atA_.events.size() == 1; }));
    EXPECT_EQ(atB_.events, (std::vector<std::string>{"frame chat", "frame stop", "frame heartbeat"}));
    EXPECT_EQ(atA_.events, (std::vector<std::string>{"frame heartbeat"}));
}

// A frame past the cap, or more frames than the budget, breaks the link for
// its conversation, which is told why; the sender's own frames are not cut.
TEST_P(LinkOver, TheCapAndTheBudgetAreTheReceiversToKeep)
{
    struct Case {
        const char* name;
        std::function<void(net::Link& from, net::Link& to)> send;
        std::string told;
    };
    const std::vector<Case> cases{
        {"over the cap", [](net::Link& from, net::Link&) { from.sendBody(QByteArray(70000, 'x')); },
         "broken frame: a frame of 70000 bytes, over the cap of 65536"},
        {"past the budget",
         [](net::Link& from, net::Link& to) {
             to.setBudget(net::LinkBudget(5, 1024 * 1024));
             for (int i = 0; i < 10; ++i)
                 from.send(net::Heartbeat{i});
         },
         "broken budget: more than 5 frames or 1024 KiB in a second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        join();
        c.send(*a_, *b_);
        ASSERT_TRUE(spinUntil([this] {
            return !atB_.events.empty() && atB_.events.back().rfind("broken", 0) == 0;
        }));
        EXPECT_EQ(atB_.events.back(), c.told);
    }
}

// The last frame before a gentle close reaches the other end before it is
// told the link closed; the closing end is done once the other has let go
// too (a closed link lets go of itself), and nothing more is told to it.
TEST_P(LinkOver, AGentleCloseNeverLosesTheLastFrame)
{
    bool done = false;
    for (int i = 0; i < 50; ++i)
        a_->send(net::Heartbeat{i});
    a_->send(net::Stop{"the match is over"});
    a_->closeGently(5000, [&done] { done = true; });
    ASSERT_TRUE(spinUntil([this] { return atB_.closed(); }));
    ASSERT_GE(atB_.events.size(), 2u);
    EXPECT_EQ(atB_.events[atB_.events.size() - 2], "frame stop");
    EXPECT_EQ(atB_.events.size(), 52u);
    EXPECT_TRUE(spinUntil([&done] { return done; }));
    EXPECT_TRUE(atA_.events.empty());
    EXPECT_TRUE(spinUntil([this] { return !a_ && !b_; }));
}

// An end that goes without a word (its owner destroyed, as a kill would)
// is a closed link at the other end.
TEST_P(LinkOver, AnEndDestroyedIsALinkClosed)
{
    delete a_.data();
    ASSERT_TRUE(spinUntil([this] { return atB_.closed(); }));
    EXPECT_TRUE(spinUntil([this] { return !b_; })) << "a closed link deletes itself";
}

// Dialling where nobody listens says why, and never up.
TEST_P(LinkOver, NobodyListeningIsSaidInWords)
{
    listening_->stopListening();
    std::shared_ptr<net::LinkPlace> nowhere = dialling_;
    if (GetParam() == Carrier::tcp) {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        const int port = closed.serverPort();
        closed.close();
        nowhere = std::make_shared<net::TcpPlace>(QHostAddress(), QStringLiteral("127.0.0.1"), port);
    }
    Heard h;
    net::Link* link = nowhere->dial(&joinSide_);
    link->setEvents(record(h));
    ASSERT_TRUE(spinUntil([&h] { return h.closed(); }));
    EXPECT_EQ(h.events, (std::vector<std::string>{"closed: error"}));
}

INSTANTIATE_TEST_SUITE_P(Carriers, LinkOver, testing::Values(Carrier::tcp, Carrier::pair),
                         [](const testing::TestParamInfo<Carrier>& info) {
                             return std::string(info.param == Carrier::tcp ? "tcp" : "pair");
                         });

}  // namespace
