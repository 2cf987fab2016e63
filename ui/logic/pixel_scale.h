// Scaling 32-bit premultiplied pixels in plain C++ (any thread, tested
// natively): each target pixel is the average of the source box it covers, or
// the nearest source pixel where the target is larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {

// Widens rows of 24-bit BGR pixels to opaque 32-bit BGRA, rows the given
// strides apart (they may be padded).
void WidenBgrRows(const unsigned char* bgr, size_t bgr_stride, uint32_t width, uint32_t rows, unsigned char* bgra,
                  size_t bgra_stride);

// Shrinks a picture (to at most its size each way) whose rows arrive top to
// bottom in strips, so it is never held whole at its own size.
class RowShrinker {
 public:
  // target: target_width * target_height pixels, rows target_stride bytes apart.
  RowShrinker(uint32_t source_width, uint32_t source_height, uint32_t target_width, uint32_t target_height,
              unsigned char* target, size_t target_stride);

  // The next rows of the source, stride bytes apart.
  void AddRows(const unsigned char* rows, uint32_t count, size_t stride);
  // All rows have been added and every target row is written.
  bool Done() const { return next_row_ == source_height_; }

 private:
  void Flush();

  uint32_t source_width_, source_height_, target_width_, target_height_;
  unsigned char* target_;
  size_t target_stride_;
  std::vector<uint32_t> column_span_;  // source columns in each target column, left to right
  std::vector<uint64_t> sums_;         // four channels a target column, for the row being gathered
  uint32_t next_row_ = 0;
  uint32_t gathering_ = 0;  // the target row the sums belong to
  uint32_t rows_gathered_ = 0;
};

// Scales a whole picture to any size: box averages where it shrinks, the
// nearest pixel where it grows.
void ScalePixels(const unsigned char* source, uint32_t source_width, uint32_t source_height, size_t source_stride,
                 unsigned char* target, uint32_t target_width, uint32_t target_height, size_t target_stride);

}  // namespace ui
