// What the fuzz targets share: a quiet log, and a scratch data directory of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The input as text.
inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Once per process: the log stops echoing to standard error (a fuzzer logs millions of
// messages) and the persistent data directory becomes an empty directory of this process.
void Quiet();
const std::string& DataDir();
// Empties the data directory (what one input left there must not change the next run).
void ClearDataDir();
// Writes `text` to `path` whole; aborts when it cannot (the fuzzer would test nothing).
void WriteFile(const std::string& path, std::string_view text);

}  // namespace fuzz
