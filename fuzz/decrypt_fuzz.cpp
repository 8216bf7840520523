// libFuzzer target: the decryption path of the save file (padding check, then the reader),
// and encryption followed by decryption giving back the input.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tolvi/saver/Saver.h"

using com::Tolvi::Saver::SaveError;
using com::Tolvi::Saver::Saver;

namespace {
constexpr const char* kKey = "Rn7#qT2w";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    try {
        Saver::FromFileBytes(input, kKey);
    } catch (const SaveError&) {
    }
    const auto cipher = Saver::Encrypt(input, kKey);
    if (cipher.size() != 8 * (size / 8 + 1)) std::abort();
    const auto plain = Saver::Decrypt(cipher, kKey);
    if (plain.size() != size || !std::equal(plain.begin(), plain.end(), data)) std::abort();
    return 0;
}
