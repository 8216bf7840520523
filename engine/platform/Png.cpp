// PNG writing through stb_image_write (its one implementation lives here): encoded in
// memory, then written as an output file (a device or FIFO is written, not replaced).
#include "engine/platform/Png.h"

#include <algorithm>

#include "engine/core/FileAccess.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {
namespace {

// The callback stb_image_write hands its output to. It may come in several pieces, so each is
// added at the end of the vector WritePng passes as the context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::array<std::uint8_t, 3> RgbImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
    std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    // Guards against a buffer shorter than the size claims. In a 2 by 2 picture, (1, 1) starts at
    // byte (1 * 2 + 1) * 3 = 9, so it needs all 12 bytes.
    if (i + 2 >= pixels.size()) return {0, 0, 0};
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

bool WritePng(const std::string& path, const RgbImage& image, std::string& error) {
    const std::size_t stride = std::size_t(image.width) * 3;
    // The row copies below rely on this exact size. A negative width makes the stride wrap, but it
    // is refused here before the stride is used.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != stride * std::size_t(image.height)) {
        error = "no picture to write";
        return false;
    }
    // The picture's rows run from the bottom up and a PNG's from the top down: with a height of 3,
    // output row 0 is input row 2.
    std::vector<std::uint8_t> topDown(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + stride * std::size_t(image.height - 1 - y), stride,
                    topDown.data() + stride * std::size_t(y));
    std::vector<std::uint8_t> encoded;
    if (!stbi_write_png_to_func(Append, &encoded, image.width, image.height, 3, topDown.data(),
                                static_cast<int>(stride))) {
        error = "cannot encode a PNG for " + path;
        return false;
    }
    const AtomicWriteResult written = WriteOutputFile(path, encoded.data(), encoded.size(), 0644);
    if (!written.ok) error = "cannot write the PNG: " + written.error;
    return written.ok;
}

}  // namespace engine
