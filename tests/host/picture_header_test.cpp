/*
 * Builds small files of each supported format byte by byte and checks what ReadPictureHeader
 * reports for them: format, verdict, width, height and whether the file reached its end. Cat joins
 * byte vectors, the Be and Le helpers write big- and little-endian integers, and the per-format
 * builders compose whole files from them. Row and Check pair an input with its expected header.
 * WholeFiles feeds both the first test and the prefix test, which cuts each file at every length.
 * The last test reads a real JPEG whose path is named by a build macro.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ui/logic/picture_header.h"

using ui::HeaderVerdict;
using ui::PictureFormat;
using ui::ReadPictureHeader;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }
// Keeps the low 16 bits of v, high byte first; Be32 is two Be16 calls, so Be32(0x01020304) gives
// 01 02 03 04.
Bytes Be16(uint32_t v) { return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}; }
Bytes Be32(uint32_t v) { return Cat({Be16(v >> 16), Be16(v)}); }
Bytes Le16(uint32_t v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }
Bytes Le32(uint32_t v) { return Cat({Le16(v), Le16(v >> 16)}); }

// JPEG pieces: segments carry their length, scans their entropy-coded data.
Bytes Soi() { return {0xFF, 0xD8}; }
Bytes Eoi() { return {0xFF, 0xD9}; }
Bytes Segment(unsigned marker, const Bytes& payload) {
  // The length field counts its own two bytes but not the marker, hence the payload size plus 2.
  return Cat({{0xFF, static_cast<unsigned char>(marker)}, Be16(static_cast<uint32_t>(payload.size() + 2)), payload});
}
Bytes Frame(unsigned marker, uint32_t width, uint32_t height) {
  // Payload: precision 8, height before width, then three components of three bytes each. That
  // makes 15 bytes, so Segment writes a length of 17.
  return Segment(marker, Cat({{8}, Be16(height), Be16(width), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}}));
}
Bytes App0() { return Segment(0xE0, Cat({Text("JFIF"), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0}})); }
Bytes Dqt() { return Segment(0xDB, Cat({{0}, Bytes(64, 1)})); }
Bytes Dht() { return Segment(0xC4, Cat({{0x00, 1}, Bytes(15, 0), {0}})); }
// Entropy-coded data with a stuffed FF 00, a restart marker and a run of fill bytes before what follows.
Bytes Scan() {
  return Cat({Segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}),
              {0x12, 0xFF, 0x00, 0xD9, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0x00, 0xFF, 0xFF}});
}
// An EXIF block whose thumbnail is a whole JPEG of its own, oversized, with its own EOI.
Bytes ExifWithThumbnail() {
  // The thumbnail declares 60000x24000, which alone would be too large. The rows using this block
  // expect the outer frame's size instead, so the reader must step over the APP1 payload by its
  // length rather than look for markers inside it.
  Bytes thumbnail = Cat({Soi(), Frame(0xC0, 60000, 24000), Dht(), Scan(), Eoi()});
  return Segment(0xE1, Cat({Text(std::string_view("Exif\0\0II*\0\x08\0\0\0", 14)), thumbnail}));
}
Bytes Jpeg(unsigned sof, uint32_t width, uint32_t height) {
  return Cat({Soi(), App0(), Dqt(), Frame(sof, width, height), Dht(), Scan(), Eoi()});
}

Bytes Chunk(std::string_view type, const Bytes& data) {
  return Cat({Be32(static_cast<uint32_t>(data.size())), Text(type), data, {0, 0, 0, 0}});  // CRC not checked
}
// IHDR's 13 data bytes are the width and height as big-endian 32-bit values, then five one-byte
// fields. The row with a 14-byte IHDR shows that any other length is damaged.
Bytes Ihdr(uint32_t width, uint32_t height) { return Chunk("IHDR", Cat({Be32(width), Be32(height), {8, 6, 0, 0, 0}})); }
const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
Bytes Png(uint32_t width, uint32_t height) {
  return Cat({kPngSignature, Ihdr(width, height), Chunk("IDAT", {0x78, 0x9C, 3, 0}), Chunk("IEND", {})});
}

struct GifFrame {
  uint32_t left, top, width, height;
};
Bytes Gif(uint32_t width, uint32_t height, std::initializer_list<GifFrame> frames, bool trailer = true) {
  // The screen sides are little-endian 16-bit values. The frame rows reach sizes past the screen
  // through frame offsets and frame sizes.
  Bytes gif = Cat({Text("GIF89a"), Le16(width), Le16(height), {0x80, 0, 0}, Bytes(6, 0x7F),  // two-colour table
                   {0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0, 0, 0}});              // loop extension
  for (const GifFrame& f : frames) {
    // Each frame is a graphic control extension, an image descriptor with left, top, width and
    // height, a local colour table, and image data in one sub-block closed by a zero byte.
    gif = Cat({gif, {0x21, 0xF9, 4, 0, 10, 0, 0, 0},  // graphic control extension
               {0x2C}, Le16(f.left), Le16(f.top), Le16(f.width), Le16(f.height), {0x81}, Bytes(12, 0x20),  // local table
               {2, 3, 0x4C, 0x01, 0x00, 0}});
  }
  // Leaving off the trailer byte gives the row "GIF without trailer", which must read as damaged.
  if (trailer) gif.push_back(0x3B);
  return gif;
}

// A BMP with a DIB header of the given size; the core header has 16-bit sides.
Bytes Bmp(uint32_t header_size, int32_t width, int32_t height) {
  // The core header has 12 bytes with 16-bit sides. Every other size starts with the same 16
  // bytes, using 32-bit signed sides, and is zero-filled or cut to header_size, so Bmp(16, ...)
  // holds just those fields and Bmp(20, ...) adds four zero bytes.
  Bytes dib = header_size == 12 ? Cat({Le32(12), Le16(width), Le16(height), Le16(1), Le16(24)})
                                : Cat({Le32(header_size), Le32(width), Le32(height), Le16(1), Le16(24)});
  dib.resize(header_size);
  Bytes pixels(16, 0x80);
  // The file size counts the 14-byte file header, the DIB and 16 pixel bytes; the pixel offset
  // points just past the DIB.
  return Cat({Text("BM"), Le32(static_cast<uint32_t>(14 + dib.size() + pixels.size())), Le32(0),
              Le32(static_cast<uint32_t>(14 + dib.size())), dib, pixels});
}

// A TIFF whose first directory holds ImageWidth and ImageLength with the types given (3 SHORT, 4 LONG).
struct TiffTag {
  uint32_t tag, type, value;
};
Bytes Tiff(bool big_endian, std::initializer_list<TiffTag> tags) {
  auto u16 = [&](uint32_t v) { return big_endian ? Be16(v) : Le16(v); };
  auto u32 = [&](uint32_t v) { return big_endian ? Be32(v) : Le32(v); };
  Bytes tiff = Cat({Text(big_endian ? "MM" : "II"), u16(42), u32(8), u16(static_cast<uint32_t>(tags.size()))});
  for (const TiffTag& t : tags) {
    Bytes value = t.type == 3 ? Cat({u16(t.value), {0, 0}}) : u32(t.value);  // a SHORT sits first in the field
    // Each directory entry is 12 bytes: tag, type, a count of 1 and the four-byte value field.
    tiff = Cat({tiff, u16(t.tag), u16(t.type), u32(1), value});
  }
  return Cat({tiff, u32(0), Bytes(8, 0xAA)});
}

// An icon file: each entry's directory sides (0 means 256) and its image bytes.
struct IconEntry {
  unsigned char width, height;
  Bytes image;
};
Bytes Ico(std::initializer_list<IconEntry> entries) {
  Bytes directory = Cat({Le16(0), Le16(1), Le16(static_cast<uint32_t>(entries.size()))});
  Bytes images;
  // The images start after the 6-byte directory header and 16 bytes per entry, and each entry's
  // offset adds the images before it, so two entries put the first image at 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& e : entries) {
    directory = Cat({directory, {e.width, e.height, 0, 0}, Le16(1), Le16(32), Le32(static_cast<uint32_t>(e.image.size())),
                     Le32(offset + static_cast<uint32_t>(images.size()))});
    images = Cat({images, e.image});
  }
  return Cat({directory, images});
}
// An icon's DIB: the height counts the AND mask too.
Bytes IconDib(int32_t width, int32_t height) {
  // The 40-byte header is padded with 64 zero bytes. The ICO rows expect the reader to halve the
  // stored height again, so IconDib(40000, 16) reads as 40000x16.
  Bytes dib = Cat({Le32(40), Le32(width), Le32(height * 2), Le16(1), Le16(32)});
  dib.resize(40 + 64, 0);
  return dib;
}

struct Row {
  const char* name;
  Bytes bytes;
  PictureFormat format;
  HeaderVerdict verdict;
  // Zero sizes and false are the defaults, so rows for damaged files give only a name, bytes,
  // format and verdict.
  uint32_t width = 0, height = 0;
  bool complete = false;
};

constexpr auto kOk = HeaderVerdict::Ok;
constexpr auto kDamaged = HeaderVerdict::Damaged;
constexpr auto kTooLarge = HeaderVerdict::TooLarge;

void Check(const Row& row) {
  CAPTURE(row.name);
  // Check compares all five fields, so a row left at the defaults also requires the reader to
  // report 0x0 and not complete.
  ui::PictureHeader header = ReadPictureHeader(row.bytes);
  CHECK(header.format == row.format);
  CHECK(header.verdict == row.verdict);
  CHECK(header.width == row.width);
  CHECK(header.height == row.height);
  CHECK(header.complete == row.complete);
}

// Well-formed files of every format, whole; every prefix of them is checked too.
std::vector<Row> WholeFiles() {
  // These rows also seed the cut-short test, so each must be whole. The GIF row whose frame runs
  // past its screen expects 450x420: left 150 plus width 300, top 20 plus height 400. The ICO row
  // expects the PNG entry's 256x256, not the 32x32 DIB.
  return {
      {"JPEG baseline", Jpeg(0xC0, 640, 480), PictureFormat::Jpeg, kOk, 640, 480, true},
      {"JPEG progressive, several scans with tables between",
       Cat({Soi(), Dqt(), Frame(0xC2, 300, 200), Dht(), Scan(), Dht(), Scan(), Scan(), Eoi()}), PictureFormat::Jpeg, kOk,
       300, 200, true},
      {"JPEG with an oversized EXIF thumbnail", Cat({Soi(), ExifWithThumbnail(), Frame(0xC0, 1024, 768), Dht(), Scan(), Eoi()}),
       PictureFormat::Jpeg, kOk, 1024, 768, true},
      {"JPEG 60000x24000", Jpeg(0xC0, 60000, 24000), PictureFormat::Jpeg, kTooLarge, 60000, 24000, true},
      {"PNG", Png(640, 480), PictureFormat::Png, kOk, 640, 480, true},
      {"PNG 60000x24000", Png(60000, 24000), PictureFormat::Png, kTooLarge, 60000, 24000, true},
      {"GIF, two frames inside the screen", Gif(200, 100, {{0, 0, 200, 100}, {10, 10, 50, 50}}), PictureFormat::Gif, kOk,
       200, 100, true},
      {"GIF whose frame runs past its screen", Gif(200, 100, {{0, 0, 200, 100}, {150, 20, 300, 400}}), PictureFormat::Gif,
       kOk, 450, 420, true},
      {"BMP v3 top-down", Bmp(40, 64, -32), PictureFormat::Bmp, kOk, 64, 32, true},
      {"BMP core header", Bmp(12, 300, 200), PictureFormat::Bmp, kOk, 300, 200, true},
      {"BMP v5", Bmp(124, 800, 600), PictureFormat::Bmp, kOk, 800, 600, true},
      {"TIFF II SHORT", Tiff(false, {{256, 3, 640}, {257, 3, 480}}), PictureFormat::Tiff, kOk, 640, 480, true},
      {"TIFF MM LONG", Tiff(true, {{256, 4, 640}, {257, 4, 480}, {258, 3, 8}}), PictureFormat::Tiff, kOk, 640, 480, true},
      {"ICO with a DIB and an embedded PNG", Ico({{32, 32, IconDib(32, 32)}, {0, 0, Png(256, 256)}}), PictureFormat::Ico,
       kOk, 256, 256, true},
  };
}

}  // namespace

TEST_CASE("each format's declared size is read from its own header") {
  for (const Row& row : WholeFiles()) Check(row);
}

TEST_CASE("JPEG: every kind of frame header declares the size, and only those") {
  // Every marker from 0xC0 to 0xCF except C4, C8 and CC. Each is given a 65000 width, over the
  // side limit, so each must report TooLarge with that size.
  for (unsigned sof : {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}) {
    CAPTURE(sof);
    Check({"frame kind", Jpeg(sof, 65000, 8000), PictureFormat::Jpeg, kTooLarge, 65000, 8000, true});
  }
  for (unsigned other : {0xC4, 0xC8, 0xCC}) {  // DHT, JPG, DAC: same bytes, no frame
    CAPTURE(other);
    // The first segment carries a frame's bytes under a non-frame marker and declares 60000x60000.
    // Expecting 100x50 shows that the reader skips it and takes the size only from the real frame
    // that follows.
    Bytes bytes = Cat({Soi(), Frame(other, 60000, 60000), Frame(0xC0, 100, 50), Dht(), Scan(), Eoi()});
    Check({"not a frame", bytes, PictureFormat::Jpeg, kOk, 100, 50, true});
  }
}

TEST_CASE("JPEG: the main image must reach its own EOI; a thumbnail's does not count") {
  // In "frame length disagrees", the payload declares three components but holds only one, 9 bytes
  // where 15 are needed. In "a segment length below 2", the length of 1 cannot even cover its own
  // field.
  const Row rows[] = {
      {"main data cut short after an EXIF thumbnail", Cat({Soi(), ExifWithThumbnail(), Frame(0xC0, 1024, 768), Dht(), Scan()}),
       PictureFormat::Jpeg, kOk, 1024, 768, false},
      {"cut short between progressive scans", Cat({Soi(), Frame(0xC2, 300, 200), Dht(), Scan(), Dht()}), PictureFormat::Jpeg,
       kOk, 300, 200, false},
      {"stray bytes and fill before a marker, as decoders allow",
       Cat({Soi(), {0xFF, 0xFF}, Frame(0xC0, 10, 20), {0x00, 0x11}, Dht(), Scan(), Eoi(), Text("trailing")}),
       PictureFormat::Jpeg, kOk, 10, 20, true},
      {"height left to a DNL marker", Jpeg(0xC0, 640, 0), PictureFormat::Jpeg, kDamaged},
      {"width 0", Jpeg(0xC0, 0, 480), PictureFormat::Jpeg, kDamaged},
      {"frame length disagrees with its components", Cat({Soi(), Segment(0xC0, Cat({{8}, Be16(10), Be16(10), {3, 1, 0x11, 0}})), Scan(), Eoi()}),
       PictureFormat::Jpeg, kDamaged},
      {"a scan before any frame", Cat({Soi(), Dht(), Scan(), Frame(0xC0, 10, 10), Eoi()}), PictureFormat::Jpeg, kDamaged},
      {"EOI before any scan", Cat({Soi(), Frame(0xC0, 10, 10), Eoi()}), PictureFormat::Jpeg, kDamaged},
      {"a second SOI", Cat({Soi(), Soi(), Frame(0xC0, 10, 10), Scan(), Eoi()}), PictureFormat::Jpeg, kDamaged},
      {"a segment length below 2", Cat({Soi(), {0xFF, 0xE0, 0, 1}, Frame(0xC0, 10, 10), Scan(), Eoi()}), PictureFormat::Jpeg,
       kDamaged},
      {"60000x60000, cut short", Cat({Soi(), Frame(0xC1, 60000, 60000), Dht()}), PictureFormat::Jpeg, kTooLarge, 60000,
       60000, false},
  };
  for (const Row& row : rows) Check(row);
}

TEST_CASE("PNG, GIF, BMP, TIFF and ICO: inconsistent headers are damaged, oversized ones too large") {
  // The limit rows show the bounds: a 32768 side and 8192x8192 pixels still pass, while a 32769
  // side or one more row is too large. The GIF frame placed far off its screen reaches 65536 as
  // offset 65535 plus width 1.
  const Row rows[] = {
      {"PNG without IEND", Cat({kPngSignature, Ihdr(5, 6), Chunk("IDAT", {1})}), PictureFormat::Png, kOk, 5, 6, false},
      {"PNG width 0", Png(0, 10), PictureFormat::Png, kDamaged},
      {"PNG height over 2^31-1", Png(10, 0x80000000), PictureFormat::Png, kDamaged},
      {"PNG with IHDR not first", Cat({kPngSignature, Chunk("tEXt", Text("a\0b")), Ihdr(5, 5), Chunk("IEND", {})}),
       PictureFormat::Png, kDamaged},
      {"PNG IHDR of 14 bytes", Cat({kPngSignature, Chunk("IHDR", Cat({Be32(5), Be32(5), {8, 6, 0, 0, 0, 0}}))}),
       PictureFormat::Png, kDamaged},
      {"PNG 65000x8000", Png(65000, 8000), PictureFormat::Png, kTooLarge, 65000, 8000, true},
      {"PNG at the side limit", Png(32768, 2048), PictureFormat::Png, kOk, 32768, 2048, true},
      {"PNG one past the side limit", Png(32769, 1), PictureFormat::Png, kTooLarge, 32769, 1, true},
      {"PNG at the pixel limit", Png(8192, 8192), PictureFormat::Png, kOk, 8192, 8192, true},
      {"PNG one row past the pixel limit", Png(8192, 8193), PictureFormat::Png, kTooLarge, 8192, 8193, true},
      {"GIF frame of 65000x8000 on a small screen", Gif(10, 10, {{0, 0, 65000, 8000}}), PictureFormat::Gif, kTooLarge,
       65000, 8000, true},
      {"GIF frame placed far off its screen", Gif(10, 10, {{65535, 65535, 1, 1}}), PictureFormat::Gif, kTooLarge, 65536,
       65536, true},
      {"GIF without trailer", Gif(10, 10, {{0, 0, 10, 10}}, false), PictureFormat::Gif, kDamaged},
      {"GIF without frames", Gif(10, 10, {}), PictureFormat::Gif, kDamaged},
      {"GIF frame of width 0", Gif(10, 10, {{0, 0, 0, 10}}), PictureFormat::Gif, kDamaged},
      {"GIF with an unknown block", Cat({Gif(10, 10, {}, false), {0x99, 0x3B}}), PictureFormat::Gif, kDamaged},
      {"BMP OS/2 2.x", Bmp(64, 300, 200), PictureFormat::Bmp, kOk, 300, 200, true},
      {"BMP short OS/2 2.x", Bmp(16, 300, 200), PictureFormat::Bmp, kOk, 300, 200, true},
      {"BMP v4", Bmp(108, 1, 1), PictureFormat::Bmp, kOk, 1, 1, true},
      {"BMP 60000x60000 top-down", Bmp(40, 60000, -60000), PictureFormat::Bmp, kTooLarge, 60000, 60000, true},
      {"BMP height INT32_MIN", Bmp(40, 10, INT32_MIN), PictureFormat::Bmp, kDamaged},
      {"BMP negative width", Bmp(40, -10, 10), PictureFormat::Bmp, kDamaged},
      {"BMP height 0", Bmp(56, 10, 0), PictureFormat::Bmp, kDamaged},
      {"BMP core width 0", Bmp(12, 0, 10), PictureFormat::Bmp, kDamaged},
      {"BMP unknown header size", Bmp(20, 10, 10), PictureFormat::Bmp, kDamaged},
      {"TIFF II LONG 60000x24000", Tiff(false, {{256, 4, 60000}, {257, 4, 24000}}), PictureFormat::Tiff, kTooLarge, 60000,
       24000, true},
      {"TIFF MM SHORT", Tiff(true, {{256, 3, 1000}, {257, 3, 3}}), PictureFormat::Tiff, kOk, 1000, 3, true},
      {"TIFF II SHORT width, LONG length", Tiff(false, {{256, 3, 7}, {257, 4, 70000}}), PictureFormat::Tiff, kTooLarge, 7,
       70000, true},
      {"TIFF without ImageLength", Tiff(false, {{256, 3, 7}}), PictureFormat::Tiff, kDamaged},
      {"TIFF width as a RATIONAL", Tiff(true, {{256, 5, 7}, {257, 3, 7}}), PictureFormat::Tiff, kDamaged},
      {"TIFF directory past the end", Cat({Text(std::string_view("II*\0", 4)), Le32(4000), Bytes(20, 0)}),
       PictureFormat::Tiff, kDamaged},
      {"TIFF entry count past the end", Cat({Text(std::string_view("MM\0*", 4)), Be32(8), Be16(0xFFFF), Bytes(40, 0)}),
       PictureFormat::Tiff, kDamaged},
      {"ICO with 16x16 in its directory, 40000 wide in its DIB", Ico({{16, 16, IconDib(40000, 16)}}), PictureFormat::Ico,
       kTooLarge, 40000, 16, true},
      {"ICO with an embedded PNG of 60000x24000", Ico({{0, 0, Png(60000, 24000)}}), PictureFormat::Ico, kTooLarge, 60000,
       24000, true},
      {"ICO with a damaged embedded PNG", Ico({{0, 0, Png(0, 24)}}), PictureFormat::Ico, kDamaged},
      {"ICO image past the end", Cat({Le16(0), Le16(1), Le16(1), {16, 16, 0, 0}, Le16(1), Le16(32), Le32(100), Le32(22)}),
       PictureFormat::Ico, kDamaged},
      {"ICO without entries", Ico({}), PictureFormat::Ico, kDamaged},
  };
  // Among these rows, the TIFF directory offset of 4000 lies far past a 28-byte file, and 0xFFFF
  // entries would need 786420 bytes where 40 follow. The ICO image past the end declares 100 bytes
  // at offset 22, just past its one-entry directory, with nothing after it.
  for (const Row& row : rows) Check(row);
}

TEST_CASE("bytes of no known format are not a picture") {
  // Every case must read as Unknown, including the 64-bit TIFF variant and GIF90a, whose
  // signatures differ from supported ones by one or two bytes.
  const Bytes cases[] = {
      {},
      Text("hello, world"),
      Text(std::string_view("RIFF\x10\0\0\0WEBPVP8 ", 16)),
      Text(std::string_view("\0\0\2\0\0\0\0\0\0\0\0\0\x20\0\x20\0\x18\0", 18)),  // a headerless targa
      Text("P6\n2 2\n255\n"),
      Text(std::string_view("II+\0\x08\0\0\0", 8)),  // the 64-bit TIFF variant
      Text("GIF90a"),
      {0xFF, 0xD8},  // shorter than any JPEG's signature
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CAPTURE(i);
    ui::PictureHeader header = ReadPictureHeader(cases[i]);
    CHECK(header.verdict == HeaderVerdict::NotAPicture);
    CHECK(header.format == PictureFormat::Unknown);
  }
}

TEST_CASE("a file cut short anywhere is never read as a picture of another size") {
  for (const Row& row : WholeFiles()) {
    CAPTURE(row.name);
    // Length stops one short of the whole file, so every prefix lacks at least the last byte.
    for (size_t length = 0; length < row.bytes.size(); ++length) {
      CAPTURE(length);
      ui::PictureHeader header = ReadPictureHeader(std::span(row.bytes.data(), length));
      // A prefix may be rejected outright; only the ones the reader still accepts are checked.
      if (header.verdict == HeaderVerdict::Damaged || header.verdict == HeaderVerdict::NotAPicture) continue;
      // Only what a header declared in full: the same size, and never taken for a whole file when an end marker is missing.
      CHECK(header.verdict == row.verdict);
      CHECK(header.width == row.width);
      CHECK(header.height == row.height);
      // For JPEG the lost bytes include the EOI, and for PNG part of IEND, so complete must be
      // false for these two formats.
      if (row.format == PictureFormat::Jpeg || row.format == PictureFormat::Png) CHECK_FALSE(header.complete);
    }
  }
}

TEST_CASE("the desktop's own wallpaper reads as a whole 1280x1024 JPEG") {
  // The path comes from a build macro; REQUIRE stops the test if the file cannot be opened.
  std::ifstream file(TARVELLO_WALLPAPER, std::ios::binary);
  REQUIRE(file);
  Bytes bytes{std::istreambuf_iterator<char>(file), {}};
  Check({"wallpaper.jpg", bytes, PictureFormat::Jpeg, kOk, 1280, 1024, true});
  bytes.resize(bytes.size() - 2);  // without its EOI
  // The size still comes from the frame header, but without the EOI the file is not complete.
  Check({"wallpaper.jpg cut short", bytes, PictureFormat::Jpeg, kOk, 1280, 1024, false});
}
