#include "ui/logic/picture_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ui {
namespace {

using Bytes = std::span<const unsigned char>;

// Every read below is checked with Has first: the declared sizes come from the file.
bool Has(Bytes bytes, uint64_t at, uint64_t count) { return at <= bytes.size() && count <= bytes.size() - at; }
uint32_t Be16(Bytes b, size_t at) { return uint32_t{b[at]} << 8 | b[at + 1]; }
uint32_t Be32(Bytes b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
uint32_t Le16(Bytes b, size_t at) { return uint32_t{b[at + 1]} << 8 | b[at]; }
uint32_t Le32(Bytes b, size_t at) { return Le16(b, at + 2) << 16 | Le16(b, at); }
bool StartsWith(Bytes bytes, std::string_view start) {
  return bytes.size() >= start.size() && std::memcmp(bytes.data(), start.data(), start.size()) == 0;
}

PictureHeader Damaged(PictureFormat format) { return {format, HeaderVerdict::Damaged}; }

// The verdict on a declared size; no format declares more than 32 bits a side.
PictureHeader Sized(PictureFormat format, uint64_t width, uint64_t height, bool complete) {
  if (width == 0 || height == 0) return Damaged(format);
  bool too_large = width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels;
  return {format, too_large ? HeaderVerdict::TooLarge : HeaderVerdict::Ok,
          static_cast<uint32_t>(std::min<uint64_t>(width, UINT32_MAX)),
          static_cast<uint32_t>(std::min<uint64_t>(height, UINT32_MAX)), complete};
}

// Markers that declare a frame's size: every SOF kind but DHT (C4), JPG (C8)
// and DAC (CC), and the hierarchical DHP with the same layout.
bool DeclaresFrame(unsigned marker) {
  return (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDE;
}

// Walks the marker segments by their lengths, as the decoder does, so an
// EXIF thumbnail inside an APPn segment is never mistaken for the main image.
PictureHeader ReadJpeg(Bytes b) {
  uint32_t width = 0, height = 0;
  bool frame = false, scanned = false;
  size_t at = 2;  // past SOI
  for (;;) {
    // The next marker: stray bytes and entropy-coded data are skipped, FF 00 is
    // a stuffed byte, FF FF fill, RSTn and TEM stand alone.
    const unsigned char* ff = at < b.size() ? static_cast<const unsigned char*>(std::memchr(&b[at], 0xFF, b.size() - at))
                                            : nullptr;
    if (ff == nullptr) break;
    at = static_cast<size_t>(ff - b.data()) + 1;
    while (at < b.size() && b[at] == 0xFF) ++at;
    if (at >= b.size()) break;
    unsigned marker = b[at++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8) return Damaged(PictureFormat::Jpeg);  // a second SOI
    if (marker == 0xD9) {
      if (!scanned) return Damaged(PictureFormat::Jpeg);  // no image data at all
      return Sized(PictureFormat::Jpeg, width, height, true);
    }
    if (!Has(b, at, 2)) break;
    size_t length = Be16(b, at);
    if (length < 2) return Damaged(PictureFormat::Jpeg);
    if (!Has(b, at, length)) break;
    if (DeclaresFrame(marker)) {
      // P, Y, X, Nf, then three bytes a component.
      if (length < 8 || length != 8 + 3 * size_t{b[at + 7]} || b[at + 7] == 0) return Damaged(PictureFormat::Jpeg);
      uint32_t lines = Be16(b, at + 3), samples = Be16(b, at + 5);
      // Height 0 defers it to a DNL marker after the first scan: nothing to check before decoding.
      if (lines == 0 || samples == 0) return Damaged(PictureFormat::Jpeg);
      width = std::max(width, samples);
      height = std::max(height, lines);
      frame = true;
    } else if (marker == 0xDA) {
      if (!frame) return Damaged(PictureFormat::Jpeg);
      scanned = true;
    }
    at += length;
  }
  // The bytes ended before EOI.
  if (!frame) return Damaged(PictureFormat::Jpeg);
  return Sized(PictureFormat::Jpeg, width, height, false);
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

PictureHeader ReadPng(Bytes b) {
  constexpr uint32_t kMaxPngNumber = 0x7FFFFFFF;
  if (!Has(b, 8, 8 + 13) || Be32(b, 8) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) return Damaged(PictureFormat::Png);
  uint32_t width = Be32(b, 16), height = Be32(b, 20);
  if (width > kMaxPngNumber || height > kMaxPngNumber) return Damaged(PictureFormat::Png);
  bool complete = false;
  for (uint64_t at = 8; Has(b, at, 8);) {
    uint32_t length = Be32(b, at);
    if (length > kMaxPngNumber) return Damaged(PictureFormat::Png);
    if (!Has(b, at, uint64_t{length} + 12)) break;  // length, type, data, CRC
    if (std::memcmp(&b[at + 4], "IEND", 4) == 0) {
      complete = true;
      break;
    }
    at += uint64_t{length} + 12;
  }
  return Sized(PictureFormat::Png, width, height, complete);
}

// Skips a run of GIF sub-blocks up to its terminator; false when the bytes end first.
bool SkipSubBlocks(Bytes b, uint64_t& at) {
  while (at < b.size()) {
    unsigned count = b[at++];
    if (count == 0) return true;
    at += count;
  }
  return false;
}

// The logical screen and every frame: a decoder sizes its canvas and each
// frame's buffer from them, so the largest extent of any of them counts.
PictureHeader ReadGif(Bytes b) {
  const PictureHeader damaged = Damaged(PictureFormat::Gif);
  if (!Has(b, 0, 13)) return damaged;
  uint64_t width = Le16(b, 6), height = Le16(b, 8);
  uint64_t at = 13;
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);  // global colour table
  bool frames = false;
  for (;;) {
    if (at >= b.size()) return damaged;  // cut short: a later frame could be larger
    unsigned block = b[at++];
    if (block == 0x3B) break;  // trailer
    if (block == 0x21) {       // extension: label, then sub-blocks
      ++at;
      if (!SkipSubBlocks(b, at)) return damaged;
    } else if (block == 0x2C) {  // image descriptor
      if (!Has(b, at, 9)) return damaged;
      uint64_t left = Le16(b, at), top = Le16(b, at + 2), frame_width = Le16(b, at + 4), frame_height = Le16(b, at + 6);
      unsigned flags = b[at + 8];
      if (frame_width == 0 || frame_height == 0) return damaged;
      width = std::max(width, left + frame_width);
      height = std::max(height, top + frame_height);
      frames = true;
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // local colour table
      ++at;                                            // LZW minimum code size
      if (!SkipSubBlocks(b, at)) return damaged;
    } else {
      return damaged;
    }
  }
  if (!frames) return damaged;
  return Sized(PictureFormat::Gif, width, height, true);
}

struct DibSize {
  uint64_t width = 0, height = 0;
};

// A DIB header as it follows a BMP file header or starts an icon's image; a zero side when damaged.
DibSize ReadDibHeader(Bytes b, size_t at) {
  if (!Has(b, at, 4)) return {};
  uint32_t size = Le32(b, at);
  if (!Has(b, at, size)) return {};
  if (size == 12) return {Le16(b, at + 4), Le16(b, at + 6)};  // core header: 16-bit unsigned sides
  switch (size) {
    case 16: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return {};
  }
  int32_t width = static_cast<int32_t>(Le32(b, at + 4)), height = static_cast<int32_t>(Le32(b, at + 8));
  // A negative height is a top-down picture; INT32_MIN has no positive counterpart.
  if (width <= 0 || height == 0 || height == INT32_MIN) return {};
  return {static_cast<uint64_t>(width), static_cast<uint64_t>(std::abs(height))};
}

PictureHeader ReadBmp(Bytes b) {
  DibSize dib = ReadDibHeader(b, 14);
  return Sized(PictureFormat::Bmp, dib.width, dib.height, true);
}

// The first directory's ImageWidth (256) and ImageLength (257), SHORT or LONG.
PictureHeader ReadTiff(Bytes b, bool big_endian) {
  const PictureHeader damaged = Damaged(PictureFormat::Tiff);
  auto u16 = [&](uint64_t at) { return big_endian ? Be16(b, at) : Le16(b, at); };
  auto u32 = [&](uint64_t at) { return big_endian ? Be32(b, at) : Le32(b, at); };
  if (!Has(b, 4, 4)) return damaged;
  uint64_t directory = u32(4);
  if (!Has(b, directory, 2)) return damaged;
  uint64_t entries = u16(directory);
  if (entries == 0 || !Has(b, directory + 2, entries * 12)) return damaged;
  uint64_t width = 0, height = 0;
  for (uint64_t entry = directory + 2; entry < directory + 2 + entries * 12; entry += 12) {
    uint32_t tag = u16(entry);
    if (tag != 256 && tag != 257) continue;
    uint32_t type = u16(entry + 2), count = u32(entry + 4);
    if (count == 0 || (type != 3 && type != 4)) return damaged;  // SHORT or LONG only
    uint64_t& side = tag == 256 ? width : height;
    side = std::max<uint64_t>(side, type == 3 ? u16(entry + 8) : u32(entry + 8));
  }
  return Sized(PictureFormat::Tiff, width, height, true);
}

// Every directory entry and the image it points at: PNG images declare their
// own size in IHDR, the others in a DIB header whose height covers the mask too.
PictureHeader ReadIco(Bytes b) {
  const PictureHeader damaged = Damaged(PictureFormat::Ico);
  if (!Has(b, 0, 6)) return damaged;
  uint64_t count = Le16(b, 4);
  if (count == 0 || !Has(b, 6, count * 16)) return damaged;
  uint64_t width = 0, height = 0;
  for (uint64_t entry = 6; entry < 6 + count * 16; entry += 16) {
    width = std::max<uint64_t>(width, b[entry] ? b[entry] : 256);
    height = std::max<uint64_t>(height, b[entry + 1] ? b[entry + 1] : 256);
    uint64_t size = Le32(b, entry + 8), offset = Le32(b, entry + 12);
    if (!Has(b, offset, size)) return damaged;
    Bytes image = b.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
    if (StartsWith(image, kPngSignature)) {
      PictureHeader png = ReadPng(image);
      if (png.verdict == HeaderVerdict::Damaged) return damaged;
      width = std::max<uint64_t>(width, png.width);
      height = std::max<uint64_t>(height, png.height);
    } else {
      DibSize dib = ReadDibHeader(image, 0);
      if (dib.width == 0 || dib.height < 2) return damaged;
      width = std::max(width, dib.width);
      height = std::max(height, dib.height / 2);
    }
  }
  return Sized(PictureFormat::Ico, width, height, true);
}

}  // namespace

PictureHeader ReadPictureHeader(std::span<const unsigned char> bytes) {
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return ReadJpeg(bytes);
  if (StartsWith(bytes, kPngSignature)) return ReadPng(bytes);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ReadGif(bytes);
  if (StartsWith(bytes, "BM")) return ReadBmp(bytes);
  if (StartsWith(bytes, std::string_view("II*\0", 4))) return ReadTiff(bytes, false);
  if (StartsWith(bytes, std::string_view("MM\0*", 4))) return ReadTiff(bytes, true);
  if (StartsWith(bytes, std::string_view("\0\0\1\0", 4))) return ReadIco(bytes);
  return {};
}

const char16_t* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return u"JPEG";
    case PictureFormat::Png: return u"PNG";
    case PictureFormat::Gif: return u"GIF";
    case PictureFormat::Bmp: return u"BMP";
    case PictureFormat::Tiff: return u"TIFF";
    case PictureFormat::Ico: return u"ICO";
    case PictureFormat::Unknown: break;
  }
  return u"unknown";
}

}  // namespace ui
