// Counts the times a file is renamed into place in a directory, that is, written whole by
// the atomic-write routine. The temporary files' creations are watched too: inotify merges
// identical events in a row, and a creation between two renames keeps them apart.
#pragma once

#include <string>

namespace engine::testing {

class FileWrites {
  public:
    FileWrites(const std::string& dir, std::string file);
    ~FileWrites();
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    // Writes since the last call.
    int Take();

  private:
    int fd_;
    std::string file_;
};

}  // namespace engine::testing
