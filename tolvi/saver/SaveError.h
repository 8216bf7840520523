// The save library's errors: the ones that reach a caller (a file that cannot be loaded,
// a store that cannot be written, a load of the wrong type).
#pragma once

#include <cstddef>
#include <source_location>
#include <stdexcept>
#include <string>

namespace com::Tolvi::Saver {

class SaveError : public std::runtime_error {
  public:
    explicit SaveError(const std::string& what,
                       std::source_location where = std::source_location::current());
    // The trace text of the place that raised it, as the engine log writes traces.
    const std::string& trace() const { return trace_; }
    // Puts "<path>: " before the message, for a caller that knows the file it came from.
    void NameFile(const std::string& path);

  private:
    std::string trace_;
};

// Plain content that does not follow the file layout; says where it went wrong.
class LayoutError : public SaveError {
  public:
    LayoutError(std::string section, std::size_t offset, const std::string& problem,
                std::source_location where = std::source_location::current());
    const std::string& section() const { return section_; }
    std::size_t offset() const { return offset_; }

  private:
    std::string section_;
    std::size_t offset_;
};

}  // namespace com::Tolvi::Saver
