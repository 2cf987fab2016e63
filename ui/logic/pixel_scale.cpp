/*
 * Scales 32-bit pixels by mapping each target index, one axis at a time, to a run of source
 * indices with Spans, then averaging the source box behind each target pixel with rounding to
 * nearest. ScalePixels works on a whole picture held in memory. RowShrinker does the same shrink
 * incrementally: source rows arrive top to bottom in strips of any size, are summed into
 * per-column channel totals, and a target row is written each time the rows move on to the next
 * one. WidenBgrRows makes the 32-bit rows these read from 24-bit ones.
 */
#include "ui/logic/pixel_scale.h"

#include <algorithm>
#include <cstring>

namespace ui {
namespace {

// The source range [first, first + count) behind each target index along one
// direction: a box where the target is smaller, one pixel where it is larger.
struct Span {
  uint32_t first;
  uint32_t count;
};

// When growing, each target index maps by its centre: source 2, target 4 gives 0, 0, 1, 1. When
// shrinking, ceilings of i * source / target bound each box: source 5, target 2 gives [0,3) and
// [3,5). The spans tile the source with no gap or overlap, and each holds at least one pixel. The
// 64-bit products keep 32-bit sides from overflowing.
std::vector<Span> Spans(uint32_t source, uint32_t target) {
  std::vector<Span> spans(target);
  for (uint32_t i = 0; i < target; ++i) {
    if (source <= target) {
      // The source pixel under the target pixel's centre.
      spans[i] = {static_cast<uint32_t>((2 * uint64_t{i} + 1) * source / (2 * uint64_t{target})), 1};
    } else {
      // The source pixels x with x * target / source == i.
      auto first = static_cast<uint32_t>((uint64_t{i} * source + target - 1) / target);
      auto end = static_cast<uint32_t>((uint64_t{i + 1} * source + target - 1) / target);
      spans[i] = {first, end - first};
    }
  }
  return spans;
}

}  // namespace

void WidenBgrRows(const unsigned char* bgr, size_t bgr_stride, uint32_t width, uint32_t rows, unsigned char* bgra,
                  size_t bgra_stride) {
  for (uint32_t y = 0; y < rows; ++y) {
    // Rows are reached by their strides rather than by width, so padding at row ends is skipped.
    // An alpha of 0xFF makes the pixel opaque, and at full alpha the premultiplied colour equals
    // the plain colour.
    const unsigned char* in = bgr + y * bgr_stride;
    unsigned char* out = bgra + y * bgra_stride;
    for (uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
      std::memcpy(out, in, 3);
      out[3] = 0xFF;
    }
  }
}

RowShrinker::RowShrinker(uint32_t source_width, uint32_t source_height, uint32_t target_width, uint32_t target_height,
                         unsigned char* target, size_t target_stride)
    : source_width_(source_width),
      source_height_(source_height),
      target_width_(std::min(target_width, source_width)),
      target_height_(std::min(target_height, source_height)),
      target_(target),
      target_stride_(target_stride),
      sums_(size_t{target_width_} * 4) {
  // Only the counts are kept: the spans tile the row in order from column 0, so AddRows finds each
  // box by walking one pointer along the source row. Clamping the target to the source above keeps
  // every span a box, never a repeated pixel.
  for (const Span& span : Spans(source_width_, target_width_)) column_span_.push_back(span.count);
}

void RowShrinker::AddRows(const unsigned char* rows, uint32_t count, size_t stride) {
  // Rows beyond the source height are ignored, so surplus rows cannot write past the target.
  for (uint32_t i = 0; i < count && next_row_ < source_height_; ++i, ++next_row_) {
    // This floors the row index the same way the column spans do: with source height 5 and target
    // height 2, rows 0–2 feed target row 0 and rows 3–4 feed row 1. On the first row nothing has
    // been gathered yet, so that Flush returns at once.
    auto row_target = static_cast<uint32_t>(uint64_t{next_row_} * target_height_ / source_height_);
    if (row_target != gathering_) Flush();
    gathering_ = row_target;
    const unsigned char* pixel = rows + i * stride;
    for (uint32_t x = 0; x < target_width_; ++x) {
      uint64_t* sum = &sums_[size_t{x} * 4];
      for (uint32_t n = 0; n < column_span_[x]; ++n, pixel += 4) {
        for (int channel = 0; channel < 4; ++channel) sum[channel] += pixel[channel];
      }
    }
    ++rows_gathered_;
  }
  // No later row arrives to trigger the last target row, so it is written as soon as the final
  // source row is added.
  if (next_row_ == source_height_) Flush();
}

void RowShrinker::Flush() {
  if (rows_gathered_ == 0) return;
  unsigned char* out = target_ + gathering_ * target_stride_;
  for (uint32_t x = 0; x < target_width_; ++x) {
    uint64_t count = uint64_t{column_span_[x]} * rows_gathered_;
    for (int channel = 0; channel < 4; ++channel) {
      uint64_t& sum = sums_[size_t{x} * 4 + channel];
      // This rounds to nearest: a 3-pixel box summing 5 gives (5 + 1) / 3 = 2. Each sum is zeroed
      // as it is read, ready for the next target row.
      out[x * 4 + channel] = static_cast<unsigned char>((sum + count / 2) / count);
      sum = 0;
    }
  }
  rows_gathered_ = 0;
}

void ScalePixels(const unsigned char* source, uint32_t source_width, uint32_t source_height, size_t source_stride,
                 unsigned char* target, uint32_t target_width, uint32_t target_height, size_t target_stride) {
  if (source_width == target_width && source_height == target_height) {
    // The kept size: each row copied whole, as no pixel moves.
    for (uint32_t y = 0; y < target_height; ++y) {
      std::memcpy(target + y * target_stride, source + y * source_stride, size_t{target_width} * 4);
    }
    return;
  }
  std::vector<Span> columns = Spans(source_width, target_width);
  std::vector<Span> rows = Spans(source_height, target_height);
  // This branch runs only when neither axis shrinks. If one axis shrinks and the other grows, the
  // box loop below handles both, because a growing axis's spans hold one pixel each.
  if (source_width <= target_width && source_height <= target_height) {
    // Not shrinking either way: each target pixel is one source pixel, copied as it is.
    for (uint32_t y = 0; y < target_height; ++y) {
      const unsigned char* row = source + rows[y].first * source_stride;
      unsigned char* out = target + y * target_stride;
      for (uint32_t x = 0; x < target_width; ++x, out += 4) std::memcpy(out, row + size_t{columns[x].first} * 4, 4);
    }
    return;
  }
  for (uint32_t y = 0; y < target_height; ++y) {
    unsigned char* out = target + y * target_stride;
    for (uint32_t x = 0; x < target_width; ++x, out += 4) {
      uint64_t sum[4] = {};
      for (uint32_t sy = rows[y].first; sy < rows[y].first + rows[y].count; ++sy) {
        const unsigned char* pixel = source + sy * source_stride + size_t{columns[x].first} * 4;
        for (uint32_t n = 0; n < columns[x].count; ++n, pixel += 4) {
          for (int channel = 0; channel < 4; ++channel) sum[channel] += pixel[channel];
        }
      }
      uint64_t count = uint64_t{columns[x].count} * rows[y].count;
      for (int channel = 0; channel < 4; ++channel) out[channel] = static_cast<unsigned char>((sum[channel] + count / 2) / count);
    }
  }
}

}  // namespace ui
