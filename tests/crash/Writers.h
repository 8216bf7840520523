// What the crash tests share: writer processes forked from the test, a page of memory they
// share with it (what they started and finished writing), and the expected file contents.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tolvi/saver/DataSave.h"

namespace crashtest {

// Written by the child, read by the parent after the child stopped.
struct Shared {
    std::atomic<long> started{-1};        // the generation being written
    std::atomic<long> done{-1};           // the last generation whose write returned
    std::atomic<long> problems{0};        // errors, assertions and exceptions the child logged
    std::atomic<long> notes{0};           // plain messages the child logged
    std::atomic<long> recordProblems{0};  // of the problems, those of the service records
    std::atomic<int> phase{0};
    char lastText[512] = {};  // the last message the child logged, cut to fit
};

// One page mapped shared, so it survives fork; reset by each test.
Shared& SharedPage();

// Forks a child that runs `body` (with SharedPage() reset) and then exits; the child's log
// is counted into the shared page and kept off standard error.
pid_t Fork(const std::function<void()>& body);
// SIGKILL, then reaps it; true when the signal ended it (it did not finish first).
bool KillAndReap(pid_t pid);
// Reaps a child that ends by itself; its exit status, or -1 when a signal ended it.
int Reap(pid_t pid);

// The text generation `n` carries: its length and letters follow from n, so a file that
// holds part of one generation and part of another never reads as whole.
std::string Payload(long n, std::size_t most = 3000);

// The save store of generation `n`: its number and its Payload.
com::Tolvi::Saver::DataSave SaveOf(long n);

// How many kills each kind of file takes: CRASH_KILLS, or a few dozen for CI.
int Kills();
// Microseconds to wait before a kill, uniform in [0, most].
long RandomDelayUs(long most);

// Temporaries beside `file` ("<file>.tmp-...").
std::vector<std::string> Temporaries(const std::string& file);

// Prints a figure the full script collects: "crash: <kind> kills=<n> ...".
void Report(const std::string& kind, int kills, const std::string& more = "");

}  // namespace crashtest
