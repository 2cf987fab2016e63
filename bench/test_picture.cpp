/*
 * Writes a synthetic JPEG through WIC for the wallpaper benchmarks and says where it lives in the
 * temporary folder. MakeTestJpeg does nothing if the file already exists. Otherwise WriteJpeg
 * encodes the picture under a ".part" name in stripes of 64 rows, and the file is renamed onto the
 * target only when complete. On any failure the partial file is deleted.
 */
#include "bench/test_picture.h"

#include <wrl/client.h>

#include <algorithm>
#include <vector>

namespace bench {

using Microsoft::WRL::ComPtr;

std::wstring TestJpegPath() {
  wchar_t temp[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, temp);
  // If the temporary folder cannot be read or its path does not fit, the bare name is used, which
  // is relative to the current directory.
  if (length == 0 || length >= MAX_PATH) return L"tarvello-wallpaper-4000x3000.jpg";
  return std::wstring(temp) + L"tarvello-wallpaper-4000x3000.jpg";
}

namespace {

bool WriteJpeg(IWICImagingFactory& factory, const std::wstring& path, UINT width, UINT height) {
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(factory.CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory.CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format))) {
    return false;
  }
  // Each row is padded to a multiple of 4 bytes: width 4000 gives 12000, already aligned, while
  // width 5 gives 15, rounded to 16.
  UINT stride = (width * 3 + 3) & ~3u;
  const UINT rows = 64;
  std::vector<BYTE> stripe(static_cast<size_t>(stride) * rows);
  for (UINT top = 0; top < height; top += rows) {
    // The last stripe may be short: 3000 rows make 46 full stripes and one of 56.
    UINT count = std::min(rows, height - top);
    for (UINT y = 0; y < count; ++y) {
      for (UINT x = 0; x < width; ++x) {
        BYTE* pixel = &stripe[y * stride + x * 3];
        pixel[0] = static_cast<BYTE>(x * 255 / width);
        pixel[1] = static_cast<BYTE>((top + y) * 255 / height);
        pixel[2] = static_cast<BYTE>((x ^ (top + y)) & 0xFF);
      }
    }
    if (FAILED(frame->WritePixels(count, stride, stride * count, stripe.data()))) return false;
  }
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool MakeTestJpeg(IWICImagingFactory& factory, const std::wstring& path, UINT width, UINT height) {
  // Any existing file counts as done, whatever its size.
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Written under another name and renamed when complete, so that a run cut
  // short never leaves a truncated picture for the next run to measure.
  std::wstring partial = path + L".part";
  if (WriteJpeg(factory, partial, width, height) && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  DeleteFileW(partial.c_str());
  return false;
}

}  // namespace bench
