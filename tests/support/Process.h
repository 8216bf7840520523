// Whole programs run from a test: the runner, savetool, the set-up script.
#pragma once

#include <string>

namespace engine::testing {

// What a command left: its exit status (-1 when it did not exit by itself, e.g. it was
// killed), and what it wrote to its standard output and error.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The exit status in what std::system returned, or -1.
int ExitStatus(int systemResult);

// Runs `command` through the shell with its standard output and error sent to the two files,
// and reads both back.
Outcome RunCommand(const std::string& command, const std::string& outPath,
                   const std::string& errPath);

}  // namespace engine::testing
