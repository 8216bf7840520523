// Screenshots as PNG files: orientation and refusals.
#include <gtest/gtest.h>

#include "engine/platform/Png.h"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "tests/support/EngineTest.h"

namespace engine {
namespace {

TEST(WritePng, WritesTheTopRowFirst) {
    testing::TempDir dir;
    // Bottom row red, top row blue, as OpenGL hands rows over.
    RgbImage img{2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}};
    std::string error;
    const std::string path = dir.path() + "/shot.png";
    ASSERT_TRUE(WritePng(path, img, error)) << error;

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[2], 255);  // first pixel of the file: top left, blue
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[6], 255);  // first pixel of the second row: bottom left, red
    stbi_image_free(px);
    EXPECT_EQ(img.At(0, 1), (std::array<std::uint8_t, 3>{0, 0, 255}));
    EXPECT_EQ(img.At(5, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(WritePng, RefusesAnEmptyPictureAndAnUnwritablePath) {
    testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(WritePng(dir.path() + "/empty.png", RgbImage{}, error));
    EXPECT_EQ(error, "no picture to write");
    RgbImage short_{2, 2, {1, 2, 3}};
    EXPECT_FALSE(WritePng(dir.path() + "/short.png", short_, error));
    RgbImage ok{1, 1, {1, 2, 3}};
    EXPECT_FALSE(WritePng(dir.path() + "/missing/dir/x.png", ok, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace engine
