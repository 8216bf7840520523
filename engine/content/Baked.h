// Baked content: the parsed JSON documents of a content folder in a compact binary form,
// made at build time (app/bake) so a start reads them without parsing text. The loader
// takes a baked document in place of the parsed text and applies its own rules to it as
// to any other. Each document carries the hash of its source file: one whose source has
// changed since is not used, and the text is read instead.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FileAccess.h"

namespace engine {

// A 64-bit hash of a file's bytes (the same on every target).
std::uint64_t ContentHash(std::string_view bytes);

// The same hash over bytes given in pieces of any sizes: Finish gives what ContentHash gives
// for all the pieces as one.
class ContentHasher {
  public:
    ContentHasher();
    void Update(std::string_view bytes);
    std::uint64_t Finish() const;

  private:
    void Stripe(const char* p);
    std::uint64_t lanes_[4];
    std::uint64_t total_ = 0;
    char pending_[32];  // a stripe not yet whole
    std::size_t pendingSize_ = 0;
};

// The hash of the file at `path`, read in pieces; Missing and Unreadable (with `why`) as
// ReadWholeFile says them.
ReadOutcome ContentHashOfFile(const std::string& path, std::uint64_t& hash, std::string& why);

// One document's value in the binary form, and back. DecodeDocument throws
// std::runtime_error on bytes that are not a whole document.
void EncodeDocument(const nlohmann::json& doc, std::string& out);
nlohmann::json DecodeDocument(std::string_view bytes);

// The file a build bakes (a cache beside the build's runner, which names it), and the one a
// package ships inside its content folder in place of the JSON files it holds.
inline constexpr char kBakedFileName[] = "content.bake";

struct BakedSource {
    std::string path;  // relative to the content folder, with '/' ("templates/Spikes.json")
    std::string text;  // the file's bytes
};

// The baked file of `sources`, each parsed here. A source that is not valid JSON is left
// out (the loader then reads it and says what is wrong), named with its problem in
// `skipped`. `root`: the content folder they were read from, as the runner names it.
std::string BakeContent(const std::string& root, const std::vector<BakedSource>& sources,
                        std::vector<std::string>* skipped = nullptr);

// The baked documents that serve a content folder.
class BakedContent {
  public:
    // The baked file for `root`: <root>/content.bake (a package: its documents stand for
    // JSON files that may be absent), else the build's own file when it was baked from this
    // very folder. Nothing when neither is there or the file is unreadable or damaged (said
    // once). Read again only when the file has changed since.
    static const BakedContent* For(const std::string& root);

    // The document of `file` (a path under the root) when it is baked and its source is
    // absent from a package or has the bytes it was baked from; nothing otherwise (a changed
    // source is said once per process, then the text is read).
    std::optional<nlohmann::json> Document(const std::string& file) const;
    // Whether `file` is a baked document whose JSON file a package may leave out.
    bool Stands(const std::string& file) const;
    // Names of the baked documents under `folder` ("templates"), without ".json".
    std::vector<std::string> Names(const std::string& folder) const;

    // Reads a baked file; throws std::runtime_error when it is damaged.
    BakedContent(std::string bytes, std::string root, bool package);

  private:
    struct Entry {
        std::string path;
        std::uint64_t sourceHash = 0, bodyHash = 0;
        std::size_t offset = 0, size = 0;
    };
    const Entry* Find(const std::string& file) const;

    std::string bytes_;
    std::string root_;  // the folder it serves
    std::string bakedFrom_;
    bool package_;
    std::vector<Entry> entries_;  // sorted by path
};

}  // namespace engine
