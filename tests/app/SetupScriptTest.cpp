// scripts/setup.sh against stand-ins for dpkg-query, apt-get, id and sudo: a no-op when
// everything is there, a clear refusal without root or sudo, a wait for the package lock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;

using engine::testing::ReadFile;

// The script's exit status, what it wrote to standard error, and the package manager's calls.
struct Outcome {
    // Run fills this struct by position in its braced return, so the order status, err, calls must
    // stay the same in both places.
    int status;
    std::string err, calls;
};

// The script sees a private bin directory as its whole PATH, so a tool that is neither linked nor
// stubbed there does not exist for it. Each test gets a new fixture, and with it a new directory,
// so a stub added by one test cannot reach another.
class SetupScriptTest : public ::testing::Test {
  protected:
    SetupScriptTest() {
        fs::create_directories(bin_);
        // Only what the script needs from the system; no sudo unless a test adds one.
        for (const char* tool : {"bash", "env", "grep", "sleep", "cat", "dirname"})
            for (const char* dir : {"/usr/bin", "/bin"})
                if (fs::exists(std::string(dir) + "/" + tool)) {
                    // The first directory that has the tool wins. Where /bin is itself a link to
                    // /usr/bin, going on without the break would create the same link twice, and
                    // create_symlink would throw.
                    fs::create_symlink(std::string(dir) + "/" + tool, bin_ + "/" + tool);
                    break;
                }
        // Reports every package as installed unless an argument equals a word of STUB_MISSING.
        // That variable is unquoted in the inner loop so that the shell splits it: "cmake
        // libglm-dev" is two missing packages.
        Stub("dpkg-query",
             "for a in \"$@\"; do for m in $STUB_MISSING; do [ \"$a\" = \"$m\" ] && exit 1; "
             "done; done; printf 'install ok installed'");
        // Ignores its arguments, so any form of the question gets the uid handed to Run.
        Stub("id", "echo \"$STUB_UID\"");
        // Fails "update" with apt's lock message while the lock file says so.
        Stub("apt-get",
             "echo \"apt-get DEBIAN_FRONTEND=$DEBIAN_FRONTEND $*\" >>\"$STUB_CALLS\"\n"
             "case \" $* \" in *\" update \"*)\n"
             "  n=$(cat \"$STUB_LOCKED\" 2>/dev/null || echo 0)\n"
             "  if [ \"$n\" -gt 0 ]; then echo $((n - 1)) >\"$STUB_LOCKED\"\n"
             "    echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 "
             "(apt-get)' >&2; exit 100; fi;;\n"
             "esac");
    }

    // Stubbing a name again replaces its body. A tool linked by the constructor must not be
    // stubbed, because the stream would follow the link and open the system's own file.
    void Stub(const std::string& name, const std::string& body) const {
        const std::string path = bin_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the body is fully written
        // before the mode changes and the script can execute it.
        std::ofstream(path) << "#!/bin/bash\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }

    // Both `extra` and `script` go into the command unquoted: `extra` holds further VAR=value
    // pairs for env, and `script` may carry options after the path, such as "setup.sh --web".
    Outcome Run(const std::string& missing, int uid, int lockedUpdates = 0,
                const std::string& extra = "", const std::string& script = SETUP_SCRIPT) const {
        // The apt-get stub counts this number down, one per update. With 2, the first update
        // leaves 1 and fails, the second leaves 0 and fails, and the third succeeds.
        std::ofstream(dir_.path() + "/locked") << lockedUpdates;
        const std::string calls = dir_.path() + "/calls.txt";
        // The stubs append to this file, so the calls of an earlier Run in the same test would
        // otherwise be counted again.
        fs::remove(calls);
        // env -i drops the caller's environment, so settings of the machine running the tests
        // cannot change the outcome. The temporary paths are not quoted and must hold no spaces.
        const std::string cmd = "env -i PATH=" + bin_ + " STUB_MISSING='" + missing +
                                "' STUB_UID=" + std::to_string(uid) + " STUB_CALLS=" + calls +
                                " STUB_LOCKED=" + dir_.path() + "/locked SETUP_LOCK_POLL=0 " +
                                extra + " /bin/bash " + script + " 2>" + dir_.path() + "/err.txt";
        // Braced initialisers are evaluated left to right, so the script has finished before its
        // two output files are read.
        return {engine::testing::ExitStatus(std::system(cmd.c_str())),
                ReadFile(dir_.path() + "/err.txt"), ReadFile(calls)};
    }

    engine::testing::TempDir dir_;
    // Must stay declared after dir_: members are initialised in declaration order, and this one
    // uses dir_'s path.
    const std::string bin_ = dir_.path() + "/bin";
};

TEST_F(SetupScriptTest, DoesNothingWhenEverythingIsInstalled) {
    // User 1000 has no sudo here, so success also shows that privileges are not asked for when
    // nothing is missing.
    const Outcome run = Run("", 1000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.calls, "");
}

TEST_F(SetupScriptTest, WithoutRootOrSudoSaysSoAndInstallsNothing) {
    const Outcome run = Run("cmake libglm-dev", 1000);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not installed: cmake libglm-dev"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("needs root"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("sudo is not available"), std::string::npos) << run.err;
    // Not even an update was tried before the refusal.
    EXPECT_EQ(run.calls, "");
}

TEST_F(SetupScriptTest, SaysWhatItInstallsAndWaitsForTheLockOfAnotherInstall) {
    const Outcome run = Run("cmake", 0, 2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("installing 1 Debian packages the build needs: cmake"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("may take several minutes"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("another package install holds the lock; waiting"), std::string::npos)
        << run.err;
    const std::string flags = "apt-get DEBIAN_FRONTEND=noninteractive -o DPkg::Lock::Timeout=600";
    // Comparing the whole text fixes the number and order of calls: two updates that meet the
    // lock, one that passes, then a single install.
    EXPECT_EQ(run.calls, flags + " update -qq\n" + flags + " update -qq\n" + flags +
                             " update -qq\n" + flags +
                             " install -y -qq --no-install-recommends cmake\n");
}

TEST_F(SetupScriptTest, AsAUserGoesThroughSudo) {
    // Logs itself, then becomes the command it was given, so the apt-get stub still runs and adds
    // its own line after "sudo".
    Stub("sudo", "echo sudo >>\"$STUB_CALLS\"; exec \"$@\"");
    const Outcome run = Run("cmake", 1000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("sudo may ask for your password"), std::string::npos) << run.err;
    // rfind with position 0 matches only at the start, so sudo must come directly before the first
    // apt-get call.
    EXPECT_EQ(run.calls.rfind("sudo\napt-get DEBIAN_FRONTEND=noninteractive", 0), 0u) << run.calls;
}

TEST_F(SetupScriptTest, ALockHeldPastTheWaitFailsWithAptsMessage) {
    // The lock would take 1000 updates to clear, so with a wait of 0 the run ends while it is
    // still held.
    const Outcome run = Run("cmake", 0, 1000, "SETUP_LOCK_WAIT=0");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Could not get lock"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("apt-get update failed"), std::string::npos) << run.err;
    EXPECT_EQ(run.calls.find("install"), std::string::npos) << run.calls;
}

// --web adds the browser build's packages, then hands over to web-deps.sh beside the script
// (here a stand-in that says it ran); without it the browser's packages are left alone.
TEST_F(SetupScriptTest, WithWebAlsoInstallsTheBrowserBuildsPackagesAndItsLibraries) {
    const std::string scripts = dir_.path() + "/scripts";
    fs::create_directories(scripts);
    fs::copy_file(SETUP_SCRIPT, scripts + "/setup.sh");
    std::ofstream(scripts + "/web-deps.sh") << "#!/bin/bash\necho web-deps >>\"$STUB_CALLS\"\n";
    ::chmod((scripts + "/web-deps.sh").c_str(), 0755);
    // npm is there, as the machine's Node.js brings it.
    Stub("npm", "true");
    const std::string flags = "apt-get DEBIAN_FRONTEND=noninteractive -o DPkg::Lock::Timeout=600";

    const Outcome web = Run("emscripten chromium", 0, 0, "", scripts + "/setup.sh --web");
    EXPECT_EQ(web.status, 0) << web.err;
    EXPECT_EQ(web.calls, flags + " update -qq\n" + flags +
                             " install -y -qq --no-install-recommends emscripten chromium\n" +
                             "web-deps\n");
    const Outcome ready = Run("", 0, 0, "", scripts + "/setup.sh --web");
    EXPECT_EQ(ready.status, 0) << ready.err;
    EXPECT_EQ(ready.calls, "web-deps\n")
        << "the libraries are checked even with every package there";

    // The same two packages are missing as in the first run, but without --web they cause no call
    // at all.
    const Outcome native = Run("emscripten chromium", 0, 0, "", scripts + "/setup.sh");
    EXPECT_EQ(native.status, 0) << native.err;
    EXPECT_EQ(native.calls, "");

    const Outcome wrong = Run("", 0, 0, "", scripts + "/setup.sh --wbe");
    // Status 2 tells a wrong option apart from the 1 of a refused install.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("unknown option --wbe"), std::string::npos) << wrong.err;
}

}  // namespace
