// libFuzzer target: any bytes as a picture file. The header reader must never
// read past what it was given, and a size it lets through must be one the
// limits allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/logic/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::PictureHeader header = ui::ReadPictureHeader({data, size});
  uint64_t pixels = uint64_t{header.width} * header.height;
  bool within = header.width <= ui::kMaxPictureSide && header.height <= ui::kMaxPictureSide &&
                pixels <= ui::kMaxPicturePixels;
  switch (header.verdict) {
    case ui::HeaderVerdict::Ok:
      if (header.format == ui::PictureFormat::Unknown || pixels == 0 || !within) std::abort();
      break;
    case ui::HeaderVerdict::TooLarge:
      if (header.format == ui::PictureFormat::Unknown || pixels == 0 || within) std::abort();
      break;
    case ui::HeaderVerdict::Damaged:
      if (header.format == ui::PictureFormat::Unknown || pixels != 0 || header.complete) std::abort();
      break;
    case ui::HeaderVerdict::NotAPicture:
      if (header.format != ui::PictureFormat::Unknown || pixels != 0 || header.complete) std::abort();
      break;
  }
  return 0;
}
