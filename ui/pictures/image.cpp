#include "ui/pictures/image.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ui/platform/error.h"
#include "ui/logic/picture_header.h"
#include "ui/logic/pixel_scale.h"
#include "ui/platform/wine_workarounds.h"

#ifndef __IWICBitmapSourceTransform_INTERFACE_DEFINED__
#define __IWICBitmapSourceTransform_INTERFACE_DEFINED__
// MinGW-w64's wincodec.h leaves out this interface of WIC's decoders (a frame
// that can decode straight to a smaller size); its layout is the platform's.
MIDL_INTERFACE("3b16811b-6a43-4ec9-b713-3d5a0c13b940")
IWICBitmapSourceTransform : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                               WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                                               UINT stride, UINT buffer_size, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a, 0x0c, 0x13, 0xb9, 0x40)
#endif

namespace ui {

ComPtr<IWICImagingFactory> NewImagingFactory() {
  ComPtr<IWICImagingFactory> made;
  ThrowIfFailed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made)),
                L"Cannot start the imaging component");
  return made;
}

namespace {

// The rows handed over in one piece while decoding: small enough that the
// format converter's own copy of them costs little.
constexpr size_t kStripBytes = 1u << 20;
// What is read of a file before its header is first looked at.
constexpr size_t kHeadBytes = 64u << 10;

// A buffer the caller overwrites whole at once: not zero-filled first, which
// for a large picture would cost as much as writing it.
std::unique_ptr<unsigned char[]> ForOverwrite(size_t bytes) {
  return std::make_unique_for_overwrite<unsigned char[]>(bytes);
}

// The decoder's failure in words: its codes alone read "System error 0x88982F07".
std::wstring DecoderFailure(HRESULT result) {
  switch (result) {
    case WINCODEC_ERR_COMPONENTNOTFOUND:
      return L"it is not a picture the system can read";
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
      // The header was whole, so the decoder of its format balked at what follows.
      return L"the system cannot read it: the picture data is damaged or of a kind it does not know";
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADHEADER:
    case WINCODEC_ERR_BADMETADATAHEADER:
    case WINCODEC_ERR_BADSTREAMDATA:
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_FRAMEMISSING:
    case WINCODEC_ERR_CODECTOOMANYSCANLINES:
    case WINCODEC_ERR_UNEXPECTEDSIZE:
    case WINCODEC_ERR_INVALIDPROGRESSIVELEVEL:
    case WINCODEC_ERR_INVALIDJPEGSCANINDEX:
    case static_cast<HRESULT>(0x80070026):  // the end of the data came first
    case E_FAIL:  // how the platform's decoders pass on their libraries' complaints about the data
      return L"the picture data is damaged or cut short";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
    case WINCODEC_ERR_UNSUPPORTEDVERSION:
    case WINCODEC_ERR_UNSUPPORTEDOPERATION:
      return L"the picture is stored in a way the system cannot read";
    case WINCODEC_ERR_IMAGESIZEOUTOFRANGE:
      return L"the picture is too large for the system to decode";
    case E_OUTOFMEMORY:
      return L"there is not enough memory to decode it";
  }
  return SystemMessage(static_cast<DWORD>(result));
}

void ThrowIfDecodeFailed(HRESULT result, const std::wstring& context) {
  if (FAILED(result)) throw Error(context + L": " + DecoderFailure(result));
}

// The verdict of the picture's own header, before any decoder reads it.
void CheckHeader(const PictureHeader& header, const std::wstring& what, const std::wstring& context) {
  switch (header.verdict) {
    case HeaderVerdict::Ok:
      break;
    case HeaderVerdict::NotAPicture:
      throw Error(context + L": it is not a picture in a format the program reads (JPEG, PNG, GIF, BMP, TIFF, ICO)");
    case HeaderVerdict::Damaged:
      throw Error(context + L": the " + reinterpret_cast<const wchar_t*>(PictureFormatName(header.format)) +
                  L" header is damaged or cut short");
    case HeaderVerdict::TooLarge:
      throw Error(L"The picture " + what + L" declares " + std::to_wstring(header.width) + L" \u00D7 " +
                  std::to_wstring(header.height) + L" pixels; at most " +
                  std::to_wstring(kMaxPicturePixels / 1'000'000) + L" million pixels, and " +
                  std::to_wstring(kMaxPictureSide) + L" on a side, are shown");
  }
  // The decoder fills a JPEG's missing rows with grey without complaint.
  if (header.format == PictureFormat::Jpeg && !header.complete) throw Error(context + L": the JPEG data is cut short");
}

GUID ContainerOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return GUID_ContainerFormatJpeg;
    case PictureFormat::Png: return GUID_ContainerFormatPng;
    case PictureFormat::Gif: return GUID_ContainerFormatGif;
    case PictureFormat::Bmp: return GUID_ContainerFormatBmp;
    case PictureFormat::Tiff: return GUID_ContainerFormatTiff;
    case PictureFormat::Ico: return GUID_ContainerFormatIco;
    case PictureFormat::Unknown: break;
  }
  return GUID_NULL;
}

// The frame decoded straight to a smaller size no smaller than the one kept,
// where the decoder can (JPEG's 1/2, 1/4, 1/8 on Windows; none under Wine).
ComPtr<IWICBitmapSource> DecodedSmaller(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame, UINT width,
                                        UINT height, UINT kept_width, UINT kept_height, const std::wstring& context) {
  ComPtr<IWICBitmapSourceTransform> transform;
  if ((kept_width == width && kept_height == height) || FAILED(frame.QueryInterface(IID_PPV_ARGS(&transform)))) {
    return nullptr;
  }
  BOOL plain = FALSE;
  UINT scaled_width = kept_width, scaled_height = kept_height;
  if (FAILED(transform->DoesSupportTransform(WICBitmapTransformRotate0, &plain)) || !plain ||
      FAILED(transform->GetClosestSize(&scaled_width, &scaled_height)) || scaled_width < kept_width ||
      scaled_height < kept_height || scaled_width > width || scaled_height > height ||
      (scaled_width == width && scaled_height == height)) {
    return nullptr;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
  ComPtr<IWICComponentInfo> info;
  ComPtr<IWICPixelFormatInfo> format_info;
  UINT bits_per_pixel = 0;
  ThrowIfDecodeFailed(transform->GetClosestPixelFormat(&format), context);
  ThrowIfDecodeFailed(factory.CreateComponentInfo(format, &info), context);
  ThrowIfDecodeFailed(info->QueryInterface(IID_PPV_ARGS(&format_info)), context);
  ThrowIfDecodeFailed(format_info->GetBitsPerPixel(&bits_per_pixel), context);
  uint64_t stride = (uint64_t{scaled_width} * bits_per_pixel + 31) / 32 * 4;
  uint64_t bytes = stride * scaled_height;
  if (bits_per_pixel == 0 || bytes > std::numeric_limits<UINT>::max() / 2) return nullptr;
  std::unique_ptr<BYTE[]> buffer = ForOverwrite(static_cast<size_t>(bytes));
  ThrowIfDecodeFailed(transform->CopyPixels(nullptr, scaled_width, scaled_height, &format, WICBitmapTransformRotate0,
                                            static_cast<UINT>(stride), static_cast<UINT>(bytes), buffer.get()),
                      context);
  ComPtr<IWICBitmap> scaled;
  ThrowIfDecodeFailed(factory.CreateBitmapFromMemory(scaled_width, scaled_height, format, static_cast<UINT>(stride),
                                                     static_cast<UINT>(bytes), buffer.get(), &scaled),
                      context);
  return scaled;
}

}  // namespace

std::shared_ptr<const Image> Image::FromResource(const wchar_t* name, IWICImagingFactory& factory) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!resource) ThrowLastError(std::wstring(L"Cannot find the picture ") + name);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) ThrowLastError(std::wstring(L"Cannot load the picture ") + name);
  std::span<const unsigned char> bytes(static_cast<const unsigned char*>(data), SizeofResource(module, resource));
  return Decode(bytes, name, kOwnSize, factory);
}

std::shared_ptr<const Image> Image::FromFile(const std::wstring& path, SIZE keep, IWICImagingFactory& factory,
                                             const Cancelled& cancelled) {
  std::wstring context = L"Cannot read the picture " + path;
  // Shared for deleting too: the program holds the file only while it reads it.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowLastError(context);
  OwnedHandle closer(file);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) ThrowLastError(context);
  if (size.QuadPart == 0) throw Error(context + L": the file is empty");
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxFileBytes) {
    throw Error(context + L": the file is larger than " + std::to_wstring(kMaxFileBytes >> 20) + L" MB");
  }
  const size_t length = static_cast<size_t>(size.QuadPart);
  std::unique_ptr<unsigned char[]> bytes = ForOverwrite(length);
  size_t done = 0;
  bool checked = false;
  while (done < length) {
    if (cancelled && cancelled()) return nullptr;
    // The first piece alone tells a file of no known format, or one declaring
    // too large a size, so such a file is refused without being read whole.
    if (!checked && done >= kHeadBytes) {
      checked = true;
      PictureHeader head = ReadPictureHeader(std::span<const unsigned char>(bytes.get(), done));
      if (head.verdict == HeaderVerdict::NotAPicture || head.verdict == HeaderVerdict::TooLarge) {
        CheckHeader(head, path, L"Cannot show the picture " + path);
      }
    }
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, checked ? 16u << 20 : kHeadBytes));
    DWORD read = 0;
    if (!ReadFile(file, bytes.get() + done, chunk, &read, nullptr)) ThrowLastError(context);
    if (read == 0) throw Error(context + L": the file became shorter while it was read");
    done += read;
  }
  closer.Reset();
  return Decode(std::span<const unsigned char>(bytes.get(), length), path, keep, factory, cancelled);
}

std::shared_ptr<const Image> Image::Decode(std::span<const unsigned char> bytes, const std::wstring& what, SIZE keep,
                                           IWICImagingFactory& factory, const Cancelled& cancelled) {
  std::wstring context = L"Cannot show the picture " + what;
  // The header's sizes are checked before any decoder is made: the platform's
  // decoders decode while they are created and trust what the header says.
  PictureHeader header = ReadPictureHeader(bytes);
  CheckHeader(header, what, context);
  if (bytes.size() > std::numeric_limits<DWORD>::max()) throw Error(context + L": the file is too large");

  ComPtr<IWICStream> stream;
  ThrowIfDecodeFailed(factory.CreateStream(&stream), context);
  ThrowIfDecodeFailed(
      stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())), context);
  // The decoder of the format whose header was checked, never one the system guesses.
  ComPtr<IWICBitmapDecoder> decoder;
  ThrowIfDecodeFailed(factory.CreateDecoder(ContainerOf(header.format), nullptr, &decoder), context);
  ThrowIfDecodeFailed(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), context);
  ComPtr<IWICBitmapFrameDecode> frame;
  ThrowIfDecodeFailed(decoder->GetFrame(0, &frame), context);
  UINT width = 0, height = 0;
  ThrowIfDecodeFailed(frame->GetSize(&width, &height), context);
  if (width == 0 || height == 0 || width > header.width || height > header.height) {
    throw Error(context + L": the picture data does not match its header");
  }

  WICPixelFormatGUID source_format{};
  ThrowIfDecodeFailed(frame->GetPixelFormat(&source_format), context);
  ComPtr<IWICComponentInfo> info;
  ComPtr<IWICPixelFormatInfo2> format_info;
  BOOL transparency = FALSE;
  if (SUCCEEDED(factory.CreateComponentInfo(source_format, &info)) &&
      SUCCEEDED(info->QueryInterface(IID_PPV_ARGS(&format_info)))) {
    format_info->SupportsTransparency(&transparency);
  }

  std::shared_ptr<Image> image(new Image);
  image->width_ = static_cast<int>(width);
  image->height_ = static_cast<int>(height);
  image->has_alpha_ = transparency != FALSE;
  UINT kept_width = std::clamp<UINT>(static_cast<UINT>(std::max<LONG>(keep.cx, 1)), 1, width);
  UINT kept_height = std::clamp<UINT>(static_cast<UINT>(std::max<LONG>(keep.cy, 1)), 1, height);
  image->kept_width_ = static_cast<int>(kept_width);
  image->kept_height_ = static_cast<int>(kept_height);

  ComPtr<IWICBitmapSource> source = DecodedSmaller(factory, *frame.Get(), width, height, kept_width, kept_height, context);
  if (!source) source = frame;
  UINT source_width = 0, source_height = 0;
  ThrowIfDecodeFailed(source->GetSize(&source_width, &source_height), context);
  // 24-bit BGR (JPEG's pixels, and opaque PNG's and BMP's) is widened here:
  // the platform's format converter takes about twice as long for the same pixels.
  WICPixelFormatGUID given_format{};
  bool widen = SUCCEEDED(source->GetPixelFormat(&given_format)) && given_format == GUID_WICPixelFormat24bppBGR;
  ComPtr<IWICFormatConverter> converter;
  if (!widen) {
    ThrowIfDecodeFailed(factory.CreateFormatConverter(&converter), context);
    ThrowIfDecodeFailed(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                              nullptr, 0.0, WICBitmapPaletteTypeCustom),
                        context);
  }

  // Strip by strip, straight into the kept pixels or through the shrinker:
  // the picture is never held whole at its own size beside the decoder's copy.
  size_t kept_stride = size_t{kept_width} * 4;
  // Every kept row is written below, straight or by the shrinker.
  image->pixels_ = ForOverwrite(kept_stride * kept_height);
  wine::BringIn(image->pixels_.get(), kept_stride * kept_height);
  size_t source_stride = size_t{source_width} * 4;
  size_t given_stride = (size_t{source_width} * 3 + 3) & ~size_t{3};
  UINT strip_rows = static_cast<UINT>(std::clamp<size_t>(kStripBytes / source_stride, 1, source_height));
  bool same_size = source_width == kept_width && source_height == kept_height;
  std::unique_ptr<unsigned char[]> strip = same_size ? nullptr : ForOverwrite(source_stride * strip_rows);
  std::unique_ptr<unsigned char[]> given = widen ? ForOverwrite(given_stride * strip_rows) : nullptr;
  RowShrinker shrinker(source_width, source_height, kept_width, kept_height, image->pixels_.get(), kept_stride);
  for (UINT top = 0; top < source_height; top += strip_rows) {
    if (cancelled && cancelled()) return nullptr;
    UINT rows = std::min(strip_rows, source_height - top);
    WICRect rect{0, static_cast<INT>(top), static_cast<INT>(source_width), static_cast<INT>(rows)};
    unsigned char* into = same_size ? image->pixels_.get() + top * kept_stride : strip.get();
    if (widen) {
      ThrowIfDecodeFailed(source->CopyPixels(&rect, static_cast<UINT>(given_stride),
                                             static_cast<UINT>(given_stride * rows), given.get()),
                          context);
      WidenBgrRows(given.get(), given_stride, source_width, rows, into, source_stride);
    } else {
      ThrowIfDecodeFailed(converter->CopyPixels(&rect, static_cast<UINT>(source_stride),
                                                static_cast<UINT>(source_stride * rows), into),
                          context);
    }
    if (!same_size) shrinker.AddRows(strip.get(), rows, source_stride);
  }
  return image;
}

namespace {

// What pictures are drawn from, made once: making one for every picture costs
// more than blitting a small one. A DC is not shared between threads, so only
// the thread that made it (the painting one) may draw from it.
HDC PictureSourceDc() {
  static const DWORD painter = GetCurrentThreadId();
  static OwnedDc source;
  if (GetCurrentThreadId() != painter) throw Error(L"A picture was drawn outside the thread that paints the windows");
  if (!source) source.Reset(CreateCompatibleDC(nullptr));
  return source.Get();
}

}  // namespace

void DrawBitmap(HDC dc, const RECT& target, HBITMAP bitmap, SIZE size, bool transparent) {
  if (!bitmap) return;
  HDC source = PictureSourceDc();
  if (!source) return;
  SelectObjectScope select(source, bitmap);
  int width = target.right - target.left, height = target.bottom - target.top;
  if (transparent) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, target.left, target.top, width, height, source, 0, 0, size.cx, size.cy, blend);
  } else if (width == size.cx && height == size.cy) {
    BitBlt(dc, target.left, target.top, width, height, source, 0, 0, SRCCOPY);
  } else {
    StretchBlt(dc, target.left, target.top, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
  }
}

OwnedBitmap Image::Render(int width, int height) const {
  if (width <= 0 || height <= 0 || !pixels_) return {};
  uint64_t stride = static_cast<uint64_t>(width) * 4;
  uint64_t bytes = stride * static_cast<uint64_t>(height);
  if (bytes > std::numeric_limits<UINT>::max() / 2) throw Error(L"A picture cannot be shown that large");

  BITMAPINFO info{{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB}};  // top-down, as the pixels are kept
  void* bits = nullptr;
  OwnedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) ThrowLastError(L"Cannot create a bitmap for a picture");
  wine::BringIn(bits, static_cast<size_t>(bytes));
  ScalePixels(pixels_.get(), static_cast<uint32_t>(kept_width_), static_cast<uint32_t>(kept_height_),
              size_t{static_cast<size_t>(kept_width_)} * 4, static_cast<unsigned char*>(bits),
              static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<size_t>(stride));
  return bitmap;
}

}  // namespace ui
