// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On failure the old file is untouched, the temporary is removed, and `error` says why.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error = nullptr);

}  // namespace engine
