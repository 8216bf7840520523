// libFuzzer target: rich text (<color>, <size>) as labels and console entries show it. The
// runs hold every character of the text that is not a recognised tag.
#include <cstdint>
#include <cstdlib>

#include "engine/ui/Graphic.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    const std::string text = fuzz::Text(data, size);
    const std::vector<engine::TextRun> runs = engine::ParseRichText(text);
    std::size_t length = 0;
    for (const auto& r : runs) length += r.text.size();
    if (length > text.size()) std::abort();
    // Parsing into reused storage gives the same runs.
    static std::vector<engine::TextRun> reused;
    engine::ParseRichText(text, reused);
    if (reused != runs) std::abort();
    engine::Color c;
    (void)engine::ParseTagColor(text, c);
    return 0;
}
