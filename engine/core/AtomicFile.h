// Whole-file writes that never leave a half-written file behind, shared by every file the
// engine and the studio library keep (stored settings, the save file, tool output).
#pragma once

#include <cstddef>
#include <string>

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

// Removes the temporaries of `path` left by writers that no longer run (a live writer's,
// this process's own included, are left alone). Returns how many were removed.
std::size_t RemoveStaleTemporaries(const std::string& path);

}  // namespace engine
