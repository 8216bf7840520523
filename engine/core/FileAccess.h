// Reading a file whole under a size cap, and writing a file the user named as an output
// (a report, a dump, a picture) without ever replacing a device, a FIFO or a symlink.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/AtomicFile.h"

namespace engine {

// No content, settings, script or data file comes near this; a file past it is refused
// before it is held in memory (`/dev/zero` given as a scene would otherwise fill it).
inline constexpr std::size_t kMaxFileRead = std::size_t{64} << 20;  // 64 MB

enum class ReadOutcome { Read, Missing, Unreadable };

// Reads the file at `path` whole into `out`. Missing: there is no such file. Unreadable: it
// exists but cannot be read whole (no permission, a directory, a read error, or larger than
// `limit`); `why` then says so without the path ("is a directory", "cannot be opened:
// Permission denied", "is larger than the limit of 64 MB for a file read whole").
ReadOutcome ReadWholeFile(const std::string& path, std::string& out, std::string& why,
                          std::size_t limit = kMaxFileRead);

// "64 MB": the cap as the messages give it.
std::string FileReadLimitText(std::size_t limit = kMaxFileRead);

// Where a write to `path` really goes: symlinks in its last component followed (a dangling
// one to the file it names); `path` itself when it is none. False with `why` for a loop.
bool ResolveOutputPath(const std::string& path, std::string& resolved, std::string& why);

// Writes an output file: a symlink is followed; an absent or regular target is replaced
// atomically (WriteFileAtomically), anything else (a device, a FIFO) is opened and written
// as it is, never replaced by a regular file. A file reached through /proc (as /dev/stdout
// reaches a process's open file) is another's open stream: it is appended to. A directory
// is refused.
[[nodiscard]] AtomicWriteResult WriteOutputFile(const std::string& path, const void* data,
                                                std::size_t size, unsigned mode = 0644);

// Whether a write to `path` can be expected to work, looked at without opening anything
// (so a FIFO is never opened): the target is not a directory, and the directory that gets
// the file exists and is writable, or the existing device or FIFO is. False with `why`.
bool CheckOutputPath(const std::string& path, std::string& why);

}  // namespace engine
