// Pictures checked against their own headers, decoded once by the platform's
// imaging component (WIC) into 32-bit pixels no larger than they are shown,
// and rendered from those to bitmaps at the sizes they are drawn at.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "ui/platform/handles.h"
#include "ui/platform/win.h"

struct IWICImagingFactory;

namespace ui {

// An imaging factory for the calling thread, which must have started COM:
// kept and let go within that apartment, before the thread ends COM. COM's
// apartment model has an interface pointer used only in the apartment it was
// made in unless marshaled ("Multithreaded Issues", COM documentation,
// learn.microsoft.com/windows/win32/com/multithreaded-issues), so each
// apartment makes its own. Throws if it cannot be made.
ComPtr<IWICImagingFactory> NewImagingFactory();

// The one way pictures are drawn: a 32-bit bitmap of the size given, scaled to
// the target, blended when it has (premultiplied) transparency, else copied.
// Only on the thread that paints the windows (the first to draw): anywhere
// else it throws, as its source device context is that thread's alone.
void DrawBitmap(HDC dc, const RECT& target, HBITMAP bitmap, SIZE size, bool transparent = true);

class Image {
 public:
  // Asked now and then while decoding; true stops the decoding (nothing is returned).
  using Cancelled = std::function<bool()>;
  // No limit on the size the pixels are kept at: the picture's own.
  static constexpr SIZE kOwnSize{INT_MAX, INT_MAX};

  // Each decodes with the factory on the calling thread, which has started COM.
  // A picture in the program's resources (RCDATA), kept at its own size.
  static std::shared_ptr<const Image> FromResource(const wchar_t* name, IWICImagingFactory& factory);
  // A picture file, read whole (at most kMaxFileBytes), its pixels kept at
  // most keep in each direction. Throws an Error naming the file and the
  // reason when it is not a picture the program shows; null when cancelled.
  static std::shared_ptr<const Image> FromFile(const std::wstring& path, SIZE keep, IWICImagingFactory& factory,
                                               const Cancelled& cancelled = {});
  // The same for a picture already in memory; what names it in messages.
  static std::shared_ptr<const Image> Decode(std::span<const unsigned char> bytes, const std::wstring& what,
                                             SIZE keep, IWICImagingFactory& factory, const Cancelled& cancelled = {});

  static constexpr unsigned long long kMaxFileBytes = 256ull << 20;

  // The picture's own size.
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool HasAlpha() const { return has_alpha_; }
  // The size its pixels are kept at: its own, or less where it is never shown larger.
  SIZE KeptSize() const { return SIZE{kept_width_, kept_height_}; }

  // A top-down 32-bit bitmap (premultiplied alpha) of the picture scaled to
  // the size, made from the kept pixels without decoding again. Any thread.
  OwnedBitmap Render(int width, int height) const;

 private:
  Image() = default;

  std::unique_ptr<unsigned char[]> pixels_;  // premultiplied BGRA, kept_width_ * 4 bytes a row, kept_height_ rows
  int width_ = 0;
  int height_ = 0;
  int kept_width_ = 0;
  int kept_height_ = 0;
  bool has_alpha_ = false;
};

}  // namespace ui
