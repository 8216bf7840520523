// Every file the game writes, its writer killed with SIGKILL at random moments: a whole file
// is afterwards the old or the new content, whole, with at most one temporary beside it (the
// killed writer's, removed by the next); an appended file keeps every line it had, loses at
// most its unfinished last line, and the next writer starts on a new line.
// CRASH_KILLS sets the kills per kind (tests/crash/full.sh runs a thousand).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "services/desktop/DesktopNotifications.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/crash/Writers.h"
#include "tests/support/EngineTest.h"
#include "tolvi/saver/Saver.h"
#include "tolvi/saver/StoreJson.h"

namespace crashtest {
namespace {

namespace fs = std::filesystem;
using com::Tolvi::Saver::DataSave;
using com::Tolvi::Saver::Saver;
using engine::testing::ReadFile;

class KillTest : public ::testing::Test {
  protected:
    KillTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::Settings::SetContentRoot(SHIPPED_CONTENT_DIR);
        engine::Application::SetPersistentDataPath(dir_.path());
    }
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

    engine::testing::TempDir dir_;
};

// ---- whole files -------------------------------------------------------------------------

// Kills a writer of generations start, start + 1, ... again and again. `read` gives the
// generation on disk (-1: no file) and fails the test when the file is not whole.
void KillWholeFileWriter(const std::string& kind, const std::string& file, long mostDelayUs,
                         const std::function<void(long)>& write,
                         const std::function<long()>& read) {
    Shared& s = SharedPage();
    long onDisk = read(), next = 0;
    int kills = 0, emptyKills = 0;
    while (kills < Kills()) {
        const long start = next;
        const pid_t pid = Fork([&] {
            for (long n = start;; ++n) {
                s.started = n;
                write(n);
                s.done = n;
            }
        });
        ::usleep(static_cast<useconds_t>(RandomDelayUs(mostDelayUs)));
        ASSERT_TRUE(KillAndReap(pid));
        ++kills;
        const long started = s.started, done = s.done;
        const long now = read();
        if (::testing::Test::HasFailure()) return;
        // Old or new: the last write that returned, or the one under way.
        const bool ok = done >= start ? (now == done || now == started)
                                      : (now == onDisk || (started >= start && now == started));
        ASSERT_TRUE(ok) << kind << " kill " << kills << ": on disk " << now << ", before " << onDisk
                        << ", started " << started << ", done " << done;
        ASSERT_EQ(s.problems.load(), 0) << kind << ": the writer logged a problem";
        const auto temps = Temporaries(file);
        ASSERT_LE(temps.size(), 1u)
            << kind << " kill " << kills << ": " << ::testing::PrintToString(temps);
        if (started < start) ++emptyKills;
        onDisk = now;
        next = std::max(started, start) + 1;
    }
    // A writer that is left to finish removes what the killed ones left.
    const pid_t pid = Fork([&] { write(next); });
    ASSERT_EQ(Reap(pid), 0);
    EXPECT_EQ(read(), next);
    EXPECT_EQ(Temporaries(file), std::vector<std::string>{});
    Report(kind, kills, "killed_before_writing=" + std::to_string(emptyKills));
}

long SaveGeneration() {
    const std::string file = Saver::filePath();
    if (!fs::exists(file)) return -1;
    try {
        const DataSave d = Saver::FromFileBytes(Saver::ReadFile(file), Saver::key());
        const long n = d.intSave.at("gen_");
        EXPECT_EQ(d.stringSave.at("payload_"), Payload(n)) << "generation " << n;
        return n;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the save file does not decode: " << e.what();
        return -2;
    }
}

TEST_F(KillTest, SaveFileThroughTheSaveLibrary) {
    KillWholeFileWriter(
        "save.dat (save library)", Saver::filePath(), 20000, [](long n) { Saver::Save(SaveOf(n)); },
        SaveGeneration);
}

TEST_F(KillTest, SaveFileThroughSavetoolEncode) {
    const std::string out = Saver::filePath();
    auto storeFile = [&](long n) {
        const std::string in = Path("store-" + std::to_string(n % 2) + ".json");
        std::ofstream(in) << com::Tolvi::Saver::StoreToJson(SaveOf(n)).dump();
        return in;
    };
    auto run = [&](long n) {
        const std::string in = storeFile(n), key = Saver::key();
        return Fork([&] {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(SAVETOOL_PATH, "savetool", "encode", "--key", key.c_str(), in.c_str(),
                    out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        });
    };
    // Kills land anywhere in a run: from its start to a little past its usual end (the
    // median of three runs; the first may be slow, from a cold cache).
    std::vector<long> took;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(Reap(run(0)), 0);
        took.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - t0)
                           .count());
    }
    std::sort(took.begin(), took.end());
    const long runUs = took[1];
    long onDisk = SaveGeneration(), n = 0;
    ASSERT_EQ(onDisk, 0);
    int kills = 0, finished = 0;
    while (kills < Kills()) {
        ++n;
        const pid_t pid = run(n);
        ::usleep(static_cast<useconds_t>(RandomDelayUs(runUs + runUs / 3)));
        const bool killed = KillAndReap(pid);
        kills += killed;
        finished += !killed;
        const long now = SaveGeneration();
        if (HasFailure()) return;
        ASSERT_TRUE(now == onDisk || now == n) << "run " << n << ": on disk " << now;
        ASSERT_LE(Temporaries(out).size(), 1u) << ::testing::PrintToString(Temporaries(out));
        if (!killed) {
            ASSERT_EQ(now, n);
        }
        onDisk = now;
    }
    ASSERT_EQ(Reap(run(++n)), 0);
    EXPECT_EQ(SaveGeneration(), n);
    EXPECT_EQ(Temporaries(out), std::vector<std::string>{});
    Report("save.dat (savetool encode)", kills,
           "runs_that_finished_first=" + std::to_string(finished) +
               " run_us=" + std::to_string(runUs));
}

TEST_F(KillTest, StoredSettings) {
    const std::string file = engine::PlayerPrefs::FilePath();
    KillWholeFileWriter(
        "prefs.json", file, 20000,
        [](long n) {
            engine::PlayerPrefs::SetInt("gen", static_cast<int>(n));
            engine::PlayerPrefs::SetString("payload", Payload(n));
            engine::PlayerPrefs::Save();
        },
        [&]() -> long {
            if (!fs::exists(file)) return -1;
            const auto generation = [](const std::string& path) -> long {
                try {
                    const auto j = nlohmann::json::parse(ReadFile(path));
                    const long n = j.at("gen").get<long>();
                    EXPECT_EQ(j.at("payload"), Payload(n)) << path << " generation " << n;
                    return n;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << path << " does not decode: " << e.what();
                    return -2;
                }
            };
            const long n = generation(file);
            // The copy kept beside is whole too, and never newer than the file.
            if (fs::exists(file + ".prev")) {
                EXPECT_LE(generation(file + ".prev"), n);
            }
            return n;
        });
    EXPECT_EQ(Temporaries(file + ".prev"), std::vector<std::string>{});
    for (const auto& name : engine::testing::FilesIn(dir_.path()))
        EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
}

TEST_F(KillTest, Notifications) {
    using services::sdk::DesktopNotificationService;
    const std::string file = DesktopNotificationService::FilePath();
    KillWholeFileWriter(
        "notifications.json", file, 20000,
        [](long n) {
            static std::optional<DesktopNotificationService> service;
            if (!service) service.emplace();
            services::sdk::Notification note;
            note.title = "gen " + std::to_string(n);
            note.text = Payload(n);
            note.fireTime = 4102444800;  // far ahead: never delivered
            service->UpdateScheduledNotification(1, note, "default_channel");
        },
        [&]() -> long {
            if (!fs::exists(file)) return -1;
            try {
                const auto j = nlohmann::json::parse(ReadFile(file));
                const auto& r = j.at("reminders");
                EXPECT_EQ(r.size(), 1u);
                const std::string title = r.at(0).at("title");
                const long n = std::stol(title.substr(4));
                EXPECT_EQ(r.at(0).at("text"), Payload(n)) << title;
                return n;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "notifications.json does not decode: " << e.what();
                return -2;
            }
        });
}

// ---- appended files ----------------------------------------------------------------------

// An appended file under kill. After each kill the file must start with what the previous
// check left (its unfinished last line included), the new part must start on a new line
// when that was unfinished (or, for a file of records, the unfinished line must be cut off
// before the new part), and every new complete line must pass `line` (generation
// start, start + 1, ... in order). Checked lines are then cut from the front of the file,
// so it stays small over a thousand kills; the unfinished line stays for the next writer.
// Every seventh kill the test leaves a torn line of its own, the fault a full disk leaves.
struct AppendedKind {
    std::string kind, file;
    std::function<void(long)> write;
    // Checks one complete line against the generation expected; returns how many lines that
    // generation takes (its first line), or 0 when `line` continues the previous one.
    std::function<int(const std::string& line, long n)> line;
    std::string torn;       // the start of a line, as a torn write leaves it
    bool cutsTorn = false;  // a torn last line is cut off rather than ended
};

void KillAppender(const AppendedKind& k) {
    Shared& s = SharedPage();
    std::string tail;  // the unfinished last line the file ends with
    long next = 0;
    int kills = 0, tornByKill = 0, tornByTest = 0, repaired = 0, cutOff = 0;
    while (kills < Kills()) {
        if (tail.empty() && kills % 7 == 6) {
            tail = k.torn;
            std::ofstream(k.file, std::ios::binary | std::ios::app) << tail;
            ++tornByTest;
        }
        const long start = next;
        const pid_t pid = Fork([&] {
            for (long n = start;; ++n) {
                s.started = n;
                k.write(n);
                s.done = n;
            }
        });
        ::usleep(static_cast<useconds_t>(RandomDelayUs(5000)));
        ASSERT_TRUE(KillAndReap(pid));
        ++kills;
        const long started = s.started, done = s.done;
        ASSERT_EQ(s.problems.load(), 0) << k.kind << ": the writer logged a problem";
        std::string text = ReadFile(k.file);
        if (k.cutsTorn && !tail.empty() && text != tail) {
            // The writer cut the unfinished line off before it appended anything.
            tail.clear();
            ++cutOff;
        }
        ASSERT_EQ(text.substr(0, tail.size()), tail) << k.kind << " kill " << kills;
        std::string fresh = text.substr(tail.size());
        if (!tail.empty() && !fresh.empty()) {
            ASSERT_EQ(fresh[0], '\n')
                << k.kind << " kill " << kills << ": the writer went on on the unfinished line";
            fresh.erase(0, 1);
            ++repaired;
        }
        // Complete lines, in order of generation.
        long n = start - 1;
        int left = 0;
        std::size_t at = 0;
        for (std::size_t nl; (nl = fresh.find('\n', at)) != std::string::npos; at = nl + 1) {
            const std::string line = fresh.substr(at, nl - at);
            if (left == 0) ++n;
            const int took = k.line(line, n);
            if (::testing::Test::HasFailure()) return;
            if (left == 0) {
                ASSERT_GT(took, 0) << k.kind << ": generation " << n << " starts with " << line;
                left = took;
            }
            --left;
        }
        // A generation counts once its first line is there; the last may lack its others.
        ASSERT_TRUE(n == done || n == started || (done < start && n == start - 1))
            << k.kind << " kill " << kills << ": lines up to generation " << n << ", started "
            << started << ", done " << done;
        // A writer killed before it wrote leaves the unfinished line for the next one. An
        // entry cut after its first line lost its unfinished rest, which is allowed.
        if (text.size() > tail.size()) {
            tail = fresh.substr(at);
            tornByKill += !tail.empty();
        }
        std::ofstream(k.file, std::ios::binary | std::ios::trunc) << tail;
        next = std::max(started, start) + 1;
    }
    Report(k.kind, kills,
           "torn_by_kill=" + std::to_string(tornByKill) + " torn_by_test=" +
               std::to_string(tornByTest) + " ended_on_a_new_line=" + std::to_string(repaired) +
               " cut_off=" + std::to_string(cutOff));
}

TEST_F(KillTest, ServiceRecords) {
    using services::sdk::ServiceRecorder;
    KillAppender(
        {"analytics.jsonl", ServiceRecorder::FilePath(),
         [](long n) {
             ServiceRecorder::Record("crash", "Write", {{"n", n}, {"payload", Payload(n, 200)}});
         },
         [](const std::string& line, long n) {
             try {
                 const auto j = nlohmann::json::parse(line);
                 EXPECT_EQ(j.at("service"), "crash");
                 EXPECT_EQ(j.at("arguments").at("n"), n) << line;
                 EXPECT_EQ(j.at("arguments").at("payload"), Payload(n, 200));
             } catch (const std::exception& e) {
                 ADD_FAILURE() << "a record does not decode: " << e.what() << "\n" << line;
             }
             return 1;
         },
         R"({"service":"crash","operation":"Wr)", true});
}

TEST_F(KillTest, LogFile) {
    const std::string file = Path("runner.log");
    KillAppender({"runner.log", file,
                  [file](long n) {
                      static bool opened = false;
                      if (!opened) engine::Debug::SetLogFile(file);
                      opened = true;
                      engine::Debug::Log("entry " + std::to_string(n) + " " + Payload(n, 300));
                  },
                  [](const std::string& line, long n) {
                      // "[Log] entry <n> <payload>", then the trace line.
                      if (line.rfind("[Log] ", 0) != 0) {
                          EXPECT_NE(line.find(" (at tests/crash/KillTest.cpp:"), std::string::npos)
                              << line;
                          return 0;
                      }
                      EXPECT_EQ(line, "[Log] entry " + std::to_string(n) + " " + Payload(n, 300));
                      return 2;
                  },
                  "[Log] entry 12 aaa"});
    engine::Debug::SetLogFile("");
}

}  // namespace
}  // namespace crashtest
