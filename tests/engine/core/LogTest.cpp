// The engine log: message types and traces, delivery to main-thread and any-thread
// subscribers, and messages logged on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Logs through the static Debug functions and compares what reaches subscribed handlers, the test
// world's own log, a file and standard error. A message logged on the main thread is delivered
// within the call. One from another thread reaches threaded subscribers at once, on that thread,
// and main-thread subscribers during the next tw.Step(). Subscriptions live in Debug rather than
// in a test, and handlers capture locals by reference, so they are removed by token before those
// locals go out of scope.
struct Seen {
    std::string text;
    LogType type;
    std::thread::id thread;
};

TEST(Log, EachCallHasItsTypeAndACallerTrace) {
    testing::TestWorld tw;
    struct Case {
        // A call through a function pointer gets no default arguments, so the location has to be
        // passed explicitly.
        void (*log)(std::string_view, Debug::Loc);
        LogType type;
    };
    // The lambda captures nothing and so converts to the same pointer type as the plain functions.
    const Case cases[] = {
        {&Debug::Log, LogType::Log},
        {&Debug::LogWarning, LogType::Warning},
        {&Debug::LogError, LogType::Error},
        {&Debug::LogAssertion, LogType::Assert},
        {[](std::string_view m, Debug::Loc l) { Debug::LogException(m, l); }, LogType::Exception}};
    for (const Case& c : cases) c.log("message", Debug::Loc::current());
    // Stops the test on a mismatch, so the indexing below stays in range.
    ASSERT_EQ(tw.log().messages().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& m = tw.log().messages()[i];
        EXPECT_EQ(m.type, cases[i].type);
        EXPECT_EQ(m.text, "message");
        EXPECT_NE(m.trace.find("tests/engine/core/LogTest.cpp:"), std::string::npos) << m.trace;
    }
    // The numeric values are pinned as well as the names: reordering the enum would break code
    // that relies on the numbers.
    EXPECT_EQ(static_cast<int>(LogType::Error), 0);
    EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST(Log, MessageFromAnotherThread) {
    testing::TestWorld tw;
    // The threaded handler runs on the worker and later on the main thread, so its list is
    // guarded.
    std::mutex mu;
    std::vector<Seen> threaded;
    auto token =
        Debug::SubscribeMessageThreaded([&](const std::string& m, const std::string&, LogType t) {
            std::lock_guard lock(mu);
            threaded.push_back({m, t, std::this_thread::get_id()});
        });
    // Needs no lock: its handler runs on the main thread even for the worker's messages, as the
    // thread ids below confirm.
    std::vector<Seen> mainSeen;
    auto mainToken =
        Debug::SubscribeMessage([&](const std::string& m, const std::string&, LogType t) {
            mainSeen.push_back({m, t, std::this_thread::get_id()});
        });

    std::thread::id worker;
    std::thread th([&] {
        worker = std::this_thread::get_id();
        Debug::LogWarning("from worker 1");
        Debug::LogError("from worker 2");
    });
    // After the join both messages have been logged and worker can be read without a race, while
    // no frame has run yet.
    th.join();

    {
        std::lock_guard lock(mu);
        ASSERT_EQ(threaded.size(), 2u);  // at once, on the logging thread
        EXPECT_EQ(threaded[0].text, "from worker 1");
        EXPECT_EQ(threaded[0].thread, worker);
        EXPECT_EQ(threaded[1].type, LogType::Error);
    }
    EXPECT_TRUE(mainSeen.empty());  // the main-thread event waits for the next frame
    // The test world's log also fills only when the frame delivers the messages.
    EXPECT_FALSE(tw.log().ContainsSubstring(LogType::Warning, "from worker"));
    tw.Step();
    ASSERT_EQ(mainSeen.size(), 2u);
    EXPECT_EQ(mainSeen[0].text, "from worker 1");  // in the order they were logged
    EXPECT_EQ(mainSeen[1].text, "from worker 2");
    EXPECT_EQ(mainSeen[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "from worker 2"));
    tw.Step();
    EXPECT_EQ(mainSeen.size(), 2u);  // delivered once

    // A message on the main thread reaches both at once.
    Debug::Log("main");
    // Both lists go from 2 to 3 without another Step().
    EXPECT_EQ(mainSeen.size(), 3u);
    EXPECT_EQ(threaded.size(), 3u);
    Debug::UnsubscribeMessageThreaded(token);
    Debug::UnsubscribeMessage(mainToken);
    Debug::Log("after");
    EXPECT_EQ(mainSeen.size(), 3u);
    EXPECT_EQ(threaded.size(), 3u);
}

TEST(Log, ManyThreadsAtOnceLoseNothing) {
    testing::TestWorld tw;
    // Atomic because the handler runs on four threads at the same time.
    std::atomic<int> threaded{0};
    auto token = Debug::SubscribeMessageThreaded(
        [&](const std::string&, const std::string&, LogType) { ++threaded; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Appended, not "t" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
            for (int i = 0; i < 100; ++i) Debug::Log(std::string("t").append(std::to_string(t)));
        });
    // All threads must be done before the single Step() below, or messages logged after it would
    // be missing from the world's log.
    for (auto& th : threads) th.join();
    tw.Step();
    Debug::UnsubscribeMessageThreaded(token);
    // 4 threads with 100 messages each.
    EXPECT_EQ(threaded.load(), 400);
    EXPECT_EQ(tw.log().Count(LogType::Log), 400u);
}

TEST(Log, FaultySubscriberDoesNotStopTheOthers) {
    testing::TestWorld tw;
    // The exception has to be caught inside the delivery: if it escaped Debug::Log, it would end
    // this test before the check.
    auto bad = Debug::SubscribeMessage([](const std::string&, const std::string&, LogType) {
        throw std::runtime_error("subscriber broke");
    });
    Debug::Log("still delivered");
    Debug::UnsubscribeMessage(bad);
    EXPECT_TRUE(tw.log().Contains(LogType::Log, "still delivered"));
}

TEST(Log, MessagesGoToTheLogFile) {
    testing::TestWorld tw;
    const std::string file = tw.dataDir() + "/runner.log";
    Debug::SetLogFile(file);
    Debug::LogWarning("written down");
    Debug::SetLogFile("");
    std::ifstream in(file);
    // The stream-buffer iterators keep whitespace and newlines. The extra parentheses stop the
    // line from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Warning] written down"), std::string::npos) << text;
    EXPECT_NE(text.find("LogTest.cpp:"), std::string::npos);
}

// A handler may log while a message is delivered: its message arrives whole, and the message
// under way reaches the handlers after it unchanged, text and trace.
TEST(Log, AMessageLoggedByAHandlerLeavesTheOneUnderWayAsItWas) {
    testing::TestWorld tw;
    // The two locations stand on different lines, so their traces differ and a mix-up of traces
    // would show.
    const Debug::Loc outerAt = Debug::Loc::current();
    const Debug::Loc innerAt = Debug::Loc::current();
    const std::string inner = "logged by a handler, longer than the message it answers";
    auto answer = Debug::SubscribeMessage([&](const std::string& m, const std::string&, LogType) {
        // The handler receives its own message too, and without this test it would answer itself
        // without end.
        if (m == "outer") Debug::Write(LogType::Warning, inner, innerAt);
    });
    std::vector<std::pair<std::string, std::string>> seen;
    // Subscribed after the answering handler, so for "outer" it runs second. By then the nested
    // message has been delivered in full, which is why seen[0] is the inner one and seen[1] the
    // outer.
    auto later = Debug::SubscribeMessage(
        [&](const std::string& m, const std::string& t, LogType) { seen.emplace_back(m, t); });
    Debug::Write(LogType::Log, "outer", outerAt);
    Debug::UnsubscribeMessage(answer);
    Debug::UnsubscribeMessage(later);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(inner, Debug::TraceFor(innerAt)));
    EXPECT_EQ(seen[1], std::make_pair(std::string("outer"), Debug::TraceFor(outerAt)));
}

// A message is delivered to the handlers there were when it was logged: one unsubscribed
// meanwhile still gets it, and only later messages pass it by.
TEST(Log, AHandlerUnsubscribedDuringAMessageStillGetsThatMessage) {
    testing::TestWorld tw;
    // Declared ahead and captured by reference, because the first handler needs a token that
    // exists only after the second subscription. The first must be subscribed earlier so that it
    // runs earlier.
    Debug::Token second = 0;
    int firstSeen = 0, secondSeen = 0;
    auto first = Debug::SubscribeMessage([&](const std::string&, const std::string&, LogType) {
        ++firstSeen;
        // Runs for the second message as well, when the token is already gone, so unsubscribing it
        // again must do no harm.
        Debug::UnsubscribeMessage(second);
    });
    second = Debug::SubscribeMessage(
        [&](const std::string&, const std::string&, LogType) { ++secondSeen; });
    Debug::Log("taken by both");
    Debug::Log("only the first");
    Debug::UnsubscribeMessage(first);
    EXPECT_EQ(firstSeen, 2);
    EXPECT_EQ(secondSeen, 1);
}

// Standard error gets "[Type] text" on one line, the file that line and the caller's trace,
// one entry after another.
TEST(Log, StandardErrorGetsTheLineAndTheFileTheLineAndItsTrace) {
    testing::TestWorld tw;
    const std::string file = tw.dataDir() + "/runner.log";
    Debug::SetLogFile(file);
    Debug::SetEchoToStderr(true);
    ::testing::internal::CaptureStderr();
    // Kept in a variable so that the same location can be passed to TraceFor and compared with
    // what was written.
    const Debug::Loc firstAt = Debug::Loc::current();
    Debug::Write(LogType::Warning, "first", firstAt);
    const Debug::Loc secondAt = Debug::Loc::current();
    Debug::Write(LogType::Error, "second, a little longer", secondAt);
    // Ends the capture, so it comes before the checks, whose own output should not be swallowed.
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The echo is static state and would otherwise carry over into later tests.
    Debug::SetEchoToStderr(false);
    Debug::SetLogFile("");
    EXPECT_EQ(err, "[Warning] first\n[Error] second, a little longer\n");
    // The whole content is compared, so anything extra between entries would fail. Each trace ends
    // with its own newline and needs no separator.
    EXPECT_EQ(testing::ReadFile(file), "[Warning] first\n" + Debug::TraceFor(firstAt) +
                                           "[Error] second, a little longer\n" +
                                           Debug::TraceFor(secondAt));
    const std::string trace = Debug::TraceFor(firstAt);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(trace.rfind(std::string(firstAt.function_name()) + " (at ", 0), 0u) << trace;
    const std::string line = ":" + std::to_string(firstAt.line()) + ")\n";
    EXPECT_TRUE(trace.ends_with("LogTest.cpp" + line)) << trace;
}

}  // namespace
}  // namespace engine
