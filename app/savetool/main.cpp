// savetool: reads and writes the game's encrypted save file for players' support and for
// testing. decode prints the store as JSON; encode builds a file from such JSON.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tolvi/saver/Saver.h"
#include "tolvi/saver/StoreJson.h"

namespace {

using com::Tolvi::Saver::DataSave;
using com::Tolvi::Saver::SaveError;
using com::Tolvi::Saver::Saver;

constexpr const char* kUsage =
    "usage: savetool decode [--key KEY] [--plain] IN.dat\n"
    "       savetool encode [--key KEY] [--plain] STORE.json OUT.dat\n"
    "\n"
    "decode prints the store held in IN.dat as JSON on standard output; encode writes the\n"
    "store described by STORE.json to OUT.dat. --key takes the 8-character save key (the\n"
    "game's configured key by default); --plain reads or writes the unencrypted layout.\n"
    "The player's level and failed tries are not in the save file: the game keeps them in\n"
    "its stored settings, prefs.json in the same data directory (\"Level\" and \"Tries\").\n"
    "Exit status: 0 done, 1 unreadable input, 2 bad arguments.\n";

// Not derived from std::exception, so it passes the std::exception handlers and reaches main's
// handler for it, where status 2 also prints the usage.
struct Failure {
    int status;
    std::string message;
};

// Edits its own copy, one space per newline character, so "\r\n" becomes two spaces and the length
// stays the same.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

struct Options {
    std::string command;
    std::vector<std::string> paths;
    // Unset differs from empty: "--key=" stores an empty string, which still goes to the key check
    // instead of falling back to the configured key.
    std::optional<std::string> key;
    bool plain = false;
    bool help = false;
};

// Sorts arguments into options and positionals in one pass, so options may stand before or after
// the command, and a repeated --key keeps the last value. Bad arguments leave as a Failure with
// status 2.
Options Parse(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-", an empty argument and whatever follows "--" are positional, so a path such
        // as -a.dat can be given after "--".
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--plain") {
            o.plain = true;
        } else if (a == "--key") {
            if (i + 1 >= argc) throw Failure{2, "--key needs a value"};
            // The next argument becomes the key whatever it looks like; the increment keeps the
            // loop from reading it again.
            o.key = argv[++i];
        } else if (a.rfind("--key=", 0) == 0) {
            o.key = a.substr(6);
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else {
            throw Failure{2, "unknown option " + a};
        }
    }
    // Help needs no command or paths, which are still empty here, so main tests help before using
    // them. An unknown option beside --help has already failed in the loop.
    if (o.help) return o;
    if (positional.empty()) throw Failure{2, "no command given"};
    o.command = positional[0];
    o.paths.assign(positional.begin() + 1, positional.end());
    const std::size_t wanted = o.command == "decode" ? 1 : o.command == "encode" ? 2 : 0;
    if (wanted == 0) throw Failure{2, "unknown command " + o.command};
    // Decode and Encode index paths without a check of their own and rely on this count.
    if (o.paths.size() != wanted)
        throw Failure{2, o.command + " takes " + std::to_string(wanted) + " path" +
                             (wanted == 1 ? "" : "s") + ", " + std::to_string(o.paths.size()) +
                             " given"};
    // Runs even with --plain, and before a file is opened.
    if (o.key) {
        try {
            Saver::CheckKey(*o.key);
        } catch (const SaveError& e) {
            throw Failure{2, std::string("--key: ") + e.what()};
        }
    }
    return o;
}

// Called only for the encrypted layout, so --plain needs no configured key. A failed lookup gives
// status 1, since the arguments themselves were valid.
std::string KeyFor(const Options& o) {
    if (o.key) return *o.key;
    try {
        return Saver::key();
    } catch (const std::exception& e) {
        throw Failure{1, std::string("no usable configured save key: ") + e.what()};
    }
}

int Decode(const Options& o) {
    const std::string& in = o.paths[0];
    const std::vector<std::uint8_t> bytes = Saver::ReadFile(in);
    // The store is built whole before printing starts, so a file that fails to decode leaves no
    // partial JSON on standard output.
    const DataSave store =
        o.plain ? DataSave::FromBytes(bytes) : Saver::FromFileBytes(bytes, KeyFor(o));
    std::cout << com::Tolvi::Saver::StoreToJson(store).dump(2) << '\n';
    return std::cout.good() ? 0 : 1;
}

int Encode(const Options& o) {
    const std::string& in = o.paths[0];
    const std::string& out = o.paths[1];
    std::ifstream file(in, std::ios::binary);
    if (!file) throw Failure{1, "cannot open " + in};
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::ordered_json json;
    std::string error;
    if (!com::Tolvi::Saver::ParseStoreJsonText(text.str(), json, error))
        throw Failure{1, in + " is not valid JSON: " + error};
    const DataSave store = com::Tolvi::Saver::StoreFromJson(json);
    // Checked and built whole before the output is touched.
    const std::vector<std::uint8_t> bytes =
        o.plain ? store.ToBytes() : Saver::ToFileBytes(store, KeyFor(o));
    if (!Saver::WriteFileReplacing(out, bytes, error, 0644)) throw Failure{1, error};
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options o = Parse(argc, argv);
        if (o.help) {
            std::cout << kUsage;
            return 0;
        }
        // Parse lets through only two commands, so whatever is not decode is encode.
        return o.command == "decode" ? Decode(o) : Encode(o);
    } catch (const Failure& f) {
        std::cerr << "savetool: " << OneLine(f.message) << '\n';
        if (f.status == 2) std::cerr << kUsage;
        return f.status;
    } catch (const std::exception& e) {
        std::cerr << "savetool: " << OneLine(e.what()) << '\n';
        return 1;
    }
}
