// PNG files of RGB pictures: window screenshots and level maps drawn in software, so it
// builds and runs headless.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An RGB picture, three bytes a pixel, rows from the bottom up as OpenGL reads them.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // The pixel at (x, y), y counted from the bottom; {0, 0, 0} outside.
    std::array<std::uint8_t, 3> At(int x, int y) const;
};

// Writes `image` as a PNG with its top row first, as WriteOutputFile writes: a file is
// replaced in one step (never half-written), a device or FIFO written as it is; false (and
// `error`) when it cannot.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace engine
