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
// The same, keeping the file as it was at `previous`: just before the new file is renamed in,
// the old one is linked (or, where links are not possible, copied) to a temporary that is
// renamed over `previous`, so at every moment both names hold a whole file. No file at
// `path`, or one that cannot be kept, leaves `previous` as it was.
[[nodiscard]] AtomicWriteResult WriteFileKeepingPrevious(const std::string& path,
                                                         const std::string& previous,
                                                         const void* data, std::size_t size,
                                                         unsigned mode = 0600);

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

// What an append does with a last line that has no end (a writer killed part-way): a log
// ends it with "\n" and keeps what was written; a file of records cuts it off, since that
// record was never whole.
enum class TornTail { End, Cut };

// Opens `path` for appending, creating it (mode 0644 less the umask), and deals with a torn
// last line as `torn` says, under an exclusive lock on the file (flock), so a tail that
// another writer is still appending is never taken for torn. `cut` (when given) gets the
// bytes cut off. Returns the descriptor, or -1 with `error` set.
[[nodiscard]] int OpenForAppend(const std::string& path, std::string& error,
                                TornTail torn = TornTail::End, std::size_t* cut = nullptr);
// Writes all of `text` at the end of an append descriptor as one record: under an exclusive
// lock on the file, in one write where the system allows. When the write fails or stays
// short (a full disk), the file is cut back to its length before it, so no torn record is
// left; `error` gets the system's reason.
[[nodiscard]] bool AppendAll(int fd, std::string_view text, std::string& error);
// OpenForAppend, AppendAll and close, for writers that open the file for each record.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view text, std::string& error,
                                TornTail torn = TornTail::End, std::size_t* cut = nullptr);

}  // namespace engine
