// The floor of the wallpaper benchmark: the least the platform's decoder
// needs to turn a picture file into 32-bit pixels. It reads the file into
// memory, as the desktop does, decodes its first frame whole once, converts
// it to premultiplied BGRA and copies the pixels into one buffer; then it
// prints the time that took and the peak memory.
//
//   decode_floor.exe [picture]     (default: the 4000x3000 test JPEG, made if missing)
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/test_picture.h"

namespace {

using Microsoft::WRL::ComPtr;

bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 31);
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  }
  CloseHandle(file);
  return ok;
}

// Decodes the picture whole into pixels; false if any step fails.
bool Decode(IWICImagingFactory& factory, std::vector<BYTE>& bytes, std::vector<BYTE>& pixels, UINT& width,
            UINT& height) {
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory.CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory.CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
      FAILED(factory.CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  // The bench's own pictures are far below the 32-bit limits checked here.
  unsigned long long stride = 4ULL * width, total = stride * height;
  if (width == 0 || height == 0 || total > 0x7FFFFFFFULL) return false;
  pixels.resize(static_cast<size_t>(total));
  return SUCCEEDED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(total), pixels.data()));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = __argc;
  wchar_t** argv = __wargv;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int status = 0;
  {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
      CoUninitialize();
      return 1;
    }
    std::wstring path = argc > 1 ? argv[1] : bench::TestJpegPath();
    if (argc <= 1 && !bench::MakeTestJpeg(*factory.Get(), path, 4000, 3000)) status = 2;

    std::vector<BYTE> bytes, pixels;
    UINT width = 0, height = 0;
    bench::ProcessFigures before = bench::ReadProcessFigures();
    double start = bench::NowMs();
    if (status == 0 && !(ReadWholeFile(path, bytes) && Decode(*factory.Get(), bytes, pixels, width, height))) status = 3;
    double decode_ms = bench::NowMs() - start;
    bench::ProcessFigures after = bench::ReadProcessFigures();

    if (status == 0) {
      bench::ResultLine result("decode_floor");
      result.Add("width", static_cast<long long>(width));
      result.Add("height", static_cast<long long>(height));
      result.Add("decode_ms", decode_ms);
      result.Add("peak_ws_before_mb", before.peak_working_set_mb);
      result.Add("peak_ws_mb", after.peak_working_set_mb);
      result.Add("peak_pagefile_mb", after.peak_pagefile_mb);
      result.Emit();
    }
  }
  CoUninitialize();
  return status;
}
