/*
 * Finds an RCDATA resource in the program's own module, decodes its first frame with WIC into
 * premultiplied BGRA and copies it into a new top-down 32-bit DIB section, optionally flattening
 * transparency onto a matte colour. Failure at any step gives null, and every COM object made on
 * the way is released before returning.
 */
#include "bench/floor_pictures.h"

#include <wincodec.h>

namespace bench {

HBITMAP DecodeResourcePicture(IWICImagingFactory& factory, const wchar_t* name, SIZE* size, const COLORREF* matte) {
  HRSRC resource = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;

  HBITMAP bitmap = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICBitmapSource* converted = nullptr;
  UINT width = 0, height = 0;
  // The chain stops at the first failing call; objects never made stay null and are skipped by the
  // releases below.
  if (SUCCEEDED(factory.CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(static_cast<BYTE*>(bytes), SizeofResource(nullptr, resource))) &&
      SUCCEEDED(factory.CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame, &converted)) &&
      SUCCEEDED(converted->GetSize(&width, &height))) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes the DIB top-down, so its rows line up with WIC's rows at the stride
    // of width * 4 used in CopyPixels.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(pixels)))) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
    if (bitmap && matte) {
      const BYTE under[3] = {GetBValue(*matte), GetGValue(*matte), GetRValue(*matte)};
      BYTE* pixel = static_cast<BYTE*>(pixels);
      for (UINT i = 0; i < width * height; ++i, pixel += 4) {
        // With premultiplied bytes, laying over the matte is colour + matte * (255 - alpha) / 255;
        // for alpha 128, colour 60 and matte 255 this gives 60 + 127 = 187.
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<BYTE>(pixel[c] + under[c] * (255 - pixel[3]) / 255);
        pixel[3] = 255;
      }
    }
  }
  if (converted) converted->Release();
  if (frame) frame->Release();
  if (decoder) decoder->Release();
  if (stream) stream->Release();
  // The size is written only when a bitmap is returned.
  if (bitmap && size) *size = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
  return bitmap;
}

}  // namespace bench
