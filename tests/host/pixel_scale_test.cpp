/*
 * Tests ScalePixels, RowShrinker and WidenBgrRows on pictures of 4-byte pixels. The helpers turn a
 * list of numbers into pixels whose four channels all hold that number, and read them back the
 * same way. Targets start filled with 0xCD, so any byte the code under test leaves unwritten shows
 * up in the comparison. The case tables check box averaging when shrinking, nearest-pixel repeats
 * when growing, row strides with padding, a RowShrinker fed in strips against one whole-picture
 * call, and widening 3-byte rows to opaque 4-byte pixels.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <vector>

#include "ui/logic/pixel_scale.h"

namespace {

// One channel's value per pixel, the same in all four channels, so a row table reads as numbers.
std::vector<unsigned char> Pixels(const std::vector<int>& values) {
  std::vector<unsigned char> pixels;
  for (int value : values) pixels.insert(pixels.end(), 4, static_cast<unsigned char>(value));
  return pixels;
}

std::vector<int> Values(const std::vector<unsigned char>& pixels) {
  std::vector<int> values;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // A pixel whose channels disagree means channels were mixed; the value kept is channel 0's.
    CHECK(pixels[i] == pixels[i + 1]);
    CHECK(pixels[i] == pixels[i + 3]);
    values.push_back(pixels[i]);
  }
  return values;
}

std::vector<unsigned char> Scaled(const std::vector<unsigned char>& source, uint32_t width, uint32_t height,
                                  uint32_t target_width, uint32_t target_height) {
  // The strides are exactly width * 4, so rows have no padding here; 0xCD marks bytes never
  // written.
  std::vector<unsigned char> target(size_t{target_width} * target_height * 4, 0xCD);
  ui::ScalePixels(source.data(), width, height, size_t{width} * 4, target.data(), target_width, target_height,
                  size_t{target_width} * 4);
  return target;
}

// A picture whose every pixel differs, in all four channels.
std::vector<unsigned char> Ramp(uint32_t width, uint32_t height) {
  std::vector<unsigned char> pixels(size_t{width} * height * 4);
  // Neighbouring bytes differ, so a wrong channel or offset changes the result: i = 0 gives 0, i =
  // 1 gives 37, i = 4 gives 4 * 37 + 11 = 159.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 37 + i / 4 * 11) & 0xFF);
  return pixels;
}

}  // namespace

TEST_SUITE("pixel scaling") {

TEST_CASE("a target smaller than the source averages each box; a larger one repeats the nearest pixel") {
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<int> source;
    uint32_t target_width, target_height;
    std::vector<int> expected;
  };
  // Worked cases: halving 4x2 to 2x1 averages {0,10,40,50} to 25 and {20,30,60,70} to 45; 0 and 1
  // average to 0.5, which rounds up to 1; 5 to 3 gives boxes {10,20}, {30,40}, {50}; 4x1 to 2x3
  // averages across and repeats down.
  const Case cases[] = {
      {"the same size is copied", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
      {"halved both ways", 4, 2, {0, 10, 20, 30, 40, 50, 60, 70}, 2, 1, {25, 45}},
      {"rounded to nearest", 2, 1, {0, 1}, 1, 1, {1}},
      {"uneven boxes: 5 to 3", 5, 1, {10, 20, 30, 40, 50}, 3, 1, {15, 35, 50}},
      {"doubled", 2, 1, {7, 9}, 4, 2, {7, 7, 9, 9, 7, 7, 9, 9}},
      {"narrower but taller", 4, 1, {0, 100, 200, 250}, 2, 3, {50, 225, 50, 225, 50, 225}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK(Values(Scaled(Pixels(c.source), c.width, c.height, c.target_width, c.target_height)) == c.expected);
  }
}

TEST_CASE("at the same size every row is copied as the nearest-pixel scaling gives it, the stride's padding left alone") {
  struct Case {
    uint32_t width, height;
    size_t source_pad, target_pad;  // bytes after each row
  };
  const Case cases[] = {{1, 1, 0, 0}, {7, 3, 0, 0}, {7, 3, 4, 0}, {5, 4, 0, 12}, {64, 5, 8, 4}};
  for (const Case& c : cases) {
    CAPTURE(c.width);
    CAPTURE(c.height);
    CAPTURE(c.source_pad);
    CAPTURE(c.target_pad);
    size_t source_stride = size_t{c.width} * 4 + c.source_pad;
    size_t target_stride = size_t{c.width} * 4 + c.target_pad;
    // The source is made one pixel wider than a strided row, so width * 4 * height bytes covers
    // every row at source_stride.
    std::vector<unsigned char> source = Ramp(static_cast<uint32_t>(source_stride / 4 + 1), c.height);
    std::vector<unsigned char> target(target_stride * c.height, 0xCD);
    ui::ScalePixels(source.data(), c.width, c.height, source_stride, target.data(), c.width, c.height, target_stride);
    // What the nearest-pixel path computes: the source pixel under each target pixel's centre.
    std::vector<unsigned char> expected(target.size(), 0xCD);
    // Expected starts as 0xCD, so the padding after each target row must stay untouched.
    for (uint32_t y = 0; y < c.height; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) {
        // The centre of target pixel x maps to floor((2x + 1) * W / 2W), widened to 64 bits; at
        // the same size this is x itself, e.g. W = 7, x = 3 gives 49 / 14 = 3.
        uint32_t sx = static_cast<uint32_t>((2 * uint64_t{x} + 1) * c.width / (2 * uint64_t{c.width}));
        uint32_t sy = static_cast<uint32_t>((2 * uint64_t{y} + 1) * c.height / (2 * uint64_t{c.height}));
        for (int channel = 0; channel < 4; ++channel) {
          expected[y * target_stride + x * 4 + channel] = source[sy * source_stride + sx * 4 + channel];
        }
      }
    }
    CHECK(target == expected);
  }
}

TEST_CASE("rows added in strips of any height shrink to what the whole picture scales to") {
  struct Case {
    uint32_t width, height, target_width, target_height;
  };
  const Case cases[] = {{40, 30, 40, 30}, {40, 30, 7, 5}, {41, 29, 40, 1}, {13, 97, 3, 96}, {300, 2, 1, 1}};
  for (const Case& c : cases) {
    CAPTURE(c.width);
    CAPTURE(c.height);
    CAPTURE(c.target_width);
    CAPTURE(c.target_height);
    std::vector<unsigned char> source = Ramp(c.width, c.height);
    std::vector<unsigned char> whole = Scaled(source, c.width, c.height, c.target_width, c.target_height);
    // Strips of 1, 3, 16 and the whole height; the last strip may be shorter, e.g. height 30 with
    // strip 16 adds 16 rows, then 14.
    for (uint32_t strip : {1u, 3u, 16u, c.height}) {
      CAPTURE(strip);
      std::vector<unsigned char> target(whole.size(), 0xCD);
      ui::RowShrinker shrinker(c.width, c.height, c.target_width, c.target_height, target.data(),
                               size_t{c.target_width} * 4);
      for (uint32_t top = 0; top < c.height; top += strip) {
        // Done must stay false until the last row has been added, and turn true after it.
        CHECK_FALSE(shrinker.Done());
        uint32_t rows = std::min(strip, c.height - top);
        shrinker.AddRows(source.data() + size_t{top} * c.width * 4, rows, size_t{c.width} * 4);
      }
      CHECK(shrinker.Done());
      CHECK(target == whole);
    }
  }
}

TEST_CASE("24-bit rows widen to opaque 32-bit pixels, padding on either side left alone") {
  // Three pixels a row, two rows; the source rows are padded to 12 bytes, the target's to 16.
  const std::vector<unsigned char> bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                                          10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  std::vector<unsigned char> bgra(32, 0xCD);
  // Arguments read as source, source stride 12, width 3, height 2, target, target stride 16; each
  // 3-byte pixel gains alpha 255, the source's 0xEE padding is not copied, and the target's
  // padding stays 0xCD.
  ui::WidenBgrRows(bgr.data(), 12, 3, 2, bgra.data(), 16);
  const std::vector<unsigned char> expected = {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255, 0xCD, 0xCD, 0xCD, 0xCD,
                                               10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255, 0xCD, 0xCD, 0xCD, 0xCD};
  CHECK(bgra == expected);
}

}  // TEST_SUITE
