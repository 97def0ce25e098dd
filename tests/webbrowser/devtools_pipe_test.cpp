#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include "devtools_pipe.h"

using winhost::devtools::Json;
using winhost::devtools::MessageSplitter;
using winhost::devtools::Pipe;

namespace {

std::vector<std::string> Split(const std::vector<std::string>& pieces) {
    MessageSplitter splitter;
    std::vector<std::string> messages;
    for (const std::string& piece : pieces)
        splitter.Feed(piece.data(), piece.size(), [&](std::string_view m) { messages.emplace_back(m); });
    return messages;
}

}  // namespace

TEST(MessageSplitter, JoinsPiecesAndSplitsAtEveryNul) {
    using namespace std::string_literals;
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> messages;
    } cases[] = {
        {{"{}\0"s}, {"{}"}},
        {{"{\"a\"", ":1}\0"s}, {"{\"a\":1}"}},
        {{"one\0two\0thr"s, "ee\0"s}, {"one", "two", "three"}},
        {{"\0"s}, {""}},
        {{"no end yet"}, {}},
        {{"a", "b", "c", "\0"s}, {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.pieces), c.messages);
}

// A browser stand-in on the other ends of two pipes: it answers every command with its own
// method as the result, after sending one event.
class FakeBrowser {
public:
    FakeBrowser() {
        EXPECT_EQ(::pipe2(toBrowser_, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(fromBrowser_, O_CLOEXEC), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeBrowser() {
        ::close(fromBrowser_[1]);
        thread_.join();
        ::close(toBrowser_[0]);
    }
    int CommandFd() const { return toBrowser_[1]; }
    int AnswerFd() const { return fromBrowser_[0]; }
    std::atomic<bool> silent{false};

private:
    void Run() {
        MessageSplitter splitter;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(toBrowser_[0], buffer, sizeof buffer);
            if (n <= 0) return;
            splitter.Feed(buffer, static_cast<size_t>(n), [this](std::string_view text) {
                if (silent) return;
                Json command = Json::parse(text);
                Send(Json{{"method", "Fake.event"}, {"params", {{"for", command["id"]}}}});
                Send(Json{{"id", command["id"]}, {"result", {{"method", command["method"]}, {"params", command["params"]}}}});
            });
        }
    }
    void Send(const Json& message) {
        std::string text = message.dump();
        text.push_back('\0');
        ASSERT_EQ(::write(fromBrowser_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    int toBrowser_[2];
    int fromBrowser_[2];
    std::thread thread_;
};

TEST(DevToolsPipe, CallWaitsForItsOwnAnswerAndEventsGoToTheHandler) {
    FakeBrowser browser;
    std::atomic<int> events{0};
    Pipe pipe(browser.CommandFd(), browser.AnswerFd(), [&](const Json& event) {
        EXPECT_EQ(event["method"], "Fake.event");
        ++events;
    });
    Json first = pipe.Call("Page.navigate", {{"url", "file:///a.html"}});
    Json second = pipe.Call("Runtime.evaluate", {{"expression", "1+1"}}, "SESSION");
    EXPECT_EQ(first["method"], "Page.navigate");
    EXPECT_EQ(first["params"]["url"], "file:///a.html");
    EXPECT_EQ(second["method"], "Runtime.evaluate");
    EXPECT_EQ(events, 2);
    pipe.Close();
}

TEST(DevToolsPipe, ACallWithoutAnswerEndsAfterItsTimeLimit) {
    FakeBrowser browser;
    browser.silent = true;
    Pipe pipe(browser.CommandFd(), browser.AnswerFd(), {});
    auto start = std::chrono::steady_clock::now();
    Json answer = pipe.Call("Runtime.evaluate", {}, {}, 200);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(answer.is_null());
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    pipe.Close();
}

TEST(DevToolsPipe, TheBrowserGoingAwayClosesThePipeAndFailsWaitingCalls) {
    int toBrowser[2], fromBrowser[2];
    ASSERT_EQ(::pipe2(toBrowser, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromBrowser, O_CLOEXEC), 0);
    std::atomic<bool> closed{false};
    Pipe pipe(toBrowser[1], fromBrowser[0], {}, [&] { closed = true; });
    std::thread goner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(fromBrowser[1]);
    });
    auto start = std::chrono::steady_clock::now();
    Json answer = pipe.Call("Page.enable", {}, {}, 10000);
    goner.join();
    EXPECT_TRUE(answer.is_null());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(pipe.Closed());
    EXPECT_FALSE(pipe.Send("Page.enable", {}));
    pipe.Close();
    ::close(toBrowser[0]);
}
