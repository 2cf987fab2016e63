// A picture's declared size, read from its own header before any decoder sees
// the file: a decoder that trusts a hostile size can overflow while it is
// being created. Window-free, bounded by the bytes given, never allocates.
#pragma once

#include <cstdint>
#include <span>

namespace ui {

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Ico };

enum class HeaderVerdict {
  Ok,
  NotAPicture,  // no format this reader knows
  Damaged,      // the header is inconsistent or cut short
  TooLarge,     // width and height are filled in, for the message
};

struct PictureHeader {
  PictureFormat format = PictureFormat::Unknown;
  HeaderVerdict verdict = HeaderVerdict::NotAPicture;
  uint32_t width = 0;   // of the largest image or frame the file declares
  uint32_t height = 0;
  // The data runs to its end marker (JPEG's EOI after the main scans, PNG's
  // IEND); always for the others, which have none or, cut short, are Damaged.
  bool complete = false;
};

// 64 Mi pixels is 256 MiB at 4 bytes a pixel: room in a 32-bit process, and far
// below where a decoder's 32-bit stride x height products overflow.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{64} << 20;
// A side of 32768 keeps a 32-bit row (4 bytes a pixel) within 128 KiB.
inline constexpr uint32_t kMaxPictureSide = 32768;

PictureHeader ReadPictureHeader(std::span<const unsigned char> bytes);

// "JPEG", "PNG", ... for messages; "unknown" for Unknown.
const char16_t* PictureFormatName(PictureFormat format);

}  // namespace ui
