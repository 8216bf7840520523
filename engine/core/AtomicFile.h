// Whole-file writes that never leave a half-written file behind, shared by every file the
// engine and the studio library keep (stored settings, the save file, tool output), and
// appends to files that only grow (the log, the service records).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// What became of a write. `created` is false when the temporary file could not even be
// made (nothing on disk was touched); a failure after that step leaves `created` true.
// `error` names the step, the file (never the temporary, so one failure repeated reads the
// same) and the system's reason.
struct AtomicWriteResult {
    bool ok = true;
    bool created = true;
    std::string error;
};

// Writes `data` to a new temporary file in the directory of `path` (named
// "<file>.tmp-<pid>-<token>-<n>", so concurrent writers of one file never share one),
// flushes it, renames it over `path` and flushes the directory, so the new content
// survives a power cut once this returns. The file gets `mode` (less the umask). On
// failure the previous file is untouched and the temporary removed. Each write first
// removes temporaries of `path` whose writer process no longer runs.
[[nodiscard]] AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data,
                                                    std::size_t size, unsigned mode = 0600);

// Whether the writes above flush to the disk (the default). Off, a write is still whole or
// absent (the rename stays), but what was written in the last seconds before a power cut
// may be lost: for simulations that play many runs and keep nothing (the runner's
// --no-sync), never for a player's progress.
void SetDurableWrites(bool durable);
bool DurableWrites();

// Called with the path of every file that a whole-file write or an append has just changed
// (after the rename or the append, never for a failed one): a back end whose files live in
// memory until it copies them out (a browser's storage) copies them at once. Null (the
// default) calls nothing. Not thread-safe to change while files are written.
using FileWrittenObserver = void (*)(const std::string& path);
void SetFileWrittenObserver(FileWrittenObserver observer);

// Removes the temporaries of `path` left by writers that no longer run (a live writer's,
// this process's own included, are left alone). Returns how many were removed.
std::size_t RemoveStaleTemporaries(const std::string& path);

// Opens `path` for appending, creating it (mode 0644 less the umask). A last line left
// unfinished by a writer that was killed or ran out of space is closed with "\n" first, so
// what follows starts on a line of its own. Returns the descriptor, or -1 with `error` set.
[[nodiscard]] int OpenForAppend(const std::string& path, std::string& error);
// Writes all of `text` at the end of an append descriptor, in one write where the system
// allows; `error` gets the system's reason. On failure part of it may be on disk: close the
// descriptor and open it again with OpenForAppend, which ends that torn line.
[[nodiscard]] bool AppendAll(int fd, std::string_view text, std::string& error);
// OpenForAppend, AppendAll and close, for writers that open the file for each record.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view text, std::string& error);

}  // namespace engine
