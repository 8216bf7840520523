/*
 * Runs a shell command with its output redirected into files and decodes the wait status from
 * std::system.
 */
#include "tests/support/Process.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/EngineTest.h"

namespace engine::testing {

int ExitStatus(int systemResult) {
    return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1;
}

Outcome RunCommand(const std::string& command, const std::string& outPath,
                   const std::string& errPath) {
    const std::string cmd = command + " >" + outPath + " 2>" + errPath;
    // std::system waits for the shell, so the files are read after it ends.
    const int status = ExitStatus(std::system(cmd.c_str()));
    return {status, ReadFile(outPath), ReadFile(errPath)};
}

}  // namespace engine::testing
