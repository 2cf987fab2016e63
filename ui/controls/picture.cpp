#include "ui/controls/picture.h"

#include <wincodec.h>

#include <algorithm>

#include "ui/platform/error.h"
#include "ui/pictures/resource_images.h"

namespace ui {

Picture::~Picture() = default;

void Picture::Create(WinControl& parent, const CreateArgs& args) {
  fit_ = args.fit;
  Attach(parent, args.place, args.align, args.visible, FontSpec{});
  if (args.picture) {
    resource_ = args.picture;
    // Asked ahead, for when it is first drawn; stretched, it is rendered on the worker at this size too.
    hold_ = ResourceImages::Ask(resource_, fit_ == Fit::Stretch ? SIZE{Width(), Height()} : SIZE{});
  }
  Invalidate();
}

void Picture::TakeBuiltIn() const {
  if (resource_.empty() || image_ || replaced_) return;
  // The parent draws the element: it is the window repainted when the picture comes.
  image_ = ResourceImages::Take(resource_, SIZE{}, Parent() ? Parent()->Handle() : nullptr).image;
  if (image_ && fit_ != Fit::Stretch) hold_.reset();
}

void Picture::ShowImage(std::shared_ptr<const Image> image) {
  OwnedBitmap rendered;
  SIZE size{};
  if (image) {
    RECT target = DrawnRectFor(image.get());
    size = SIZE{target.right - target.left, target.bottom - target.top};
    rendered = image->Render(size.cx, size.cy);  // throws before anything changes
  }
  replaced_ = true;  // the built-in picture is let go: it is asked again if ever needed
  hold_.reset();
  image_ = std::move(image);
  rendered_ = std::move(rendered);
  rendered_size_ = size;
  Invalidate();
}

// The request shows the working pointer meanwhile, and a failure in the error box.
void Picture::LoadFile(const std::wstring& path, SIZE keep) {
  loader_.Ask(File{path, keep}, [this](Decoded decoded) {
    if (decoded.image) ShowImage(std::move(decoded.image));
  });
}

Picture::Decoded Picture::Decode(const File& file, const std::function<bool()>& cancelled) {
  ComApartment com;
  ThrowIfFailed(com.Result(), L"Cannot start COM for decoding pictures");
  ComPtr<IWICImagingFactory> factory = NewImagingFactory();  // let go before the apartment ends
  return {Image::FromFile(file.path, file.keep, *factory.Get(), cancelled)};
}

RECT Picture::DrawnRect() const { return DrawnRectFor(Current().get()); }

RECT Picture::DrawnRectFor(const Image* image) const {
  RECT bounds = BoundsRect();
  if (!image) return RECT{bounds.left, bounds.top, bounds.left, bounds.top};
  int width = image->Width();
  int height = image->Height();
  if (fit_ == Fit::Stretch) {
    width = Width();
    height = Height();
  } else if (width > Width() || height > Height()) {
    // Fit the width first; if the height still overflows, fit the height.
    if (static_cast<long long>(Width()) * image->Height() <= static_cast<long long>(Height()) * image->Width()) {
      height = std::max(1, static_cast<int>(static_cast<long long>(image->Height()) * Width() / image->Width()));
      width = Width();
    } else {
      width = std::max(1, static_cast<int>(static_cast<long long>(image->Width()) * Height() / image->Height()));
      height = Height();
    }
  }
  int left = bounds.left, top = bounds.top;
  if (fit_ == Fit::ProportionalCenter) {
    left += (Width() - width) / 2;
    top += (Height() - height) / 2;
  }
  return RECT{left, top, left + width, top + height};
}

bool Picture::IsOpaque() const {
  const auto& image = Current();
  // Not before its first rendering, which may still be on its way.
  return image && !image->HasAlpha() && fit_ == Fit::Stretch && rendered_;
}

void Picture::Paint(HDC dc) {
  if (!Current()) return;
  RECT target = DrawnRect();
  SIZE size{target.right - target.left, target.bottom - target.top};
  if (size.cx <= 0 || size.cy <= 0) return;
  if (!rendered_ && !replaced_ && fit_ == Fit::Stretch) {
    // The built-in picture's first rendering is made on the worker: until it
    // comes nothing is drawn, and its coming repaints the parent.
    ResourceImages::Found found = ResourceImages::Take(resource_, size, Parent()->Handle());
    if (found.rendering) return;
    hold_.reset();
    if (found.rendered) {
      rendered_ = std::move(found.rendered);
      rendered_size_ = size;
    }
  }
  // Rendered once at the size it is drawn at, so that every paint only blits.
  if (!rendered_ || size.cx != rendered_size_.cx || size.cy != rendered_size_.cy) {
    try {
      rendered_ = image_->Render(size.cx, size.cy);
      rendered_size_ = size;
    } catch (...) {
      // Never a blank surface: the last rendering stretched, or else the
      // built-in picture (repainted when it comes, if it must be decoded again).
      if (!rendered_) {
        if (resource_.empty() || !replaced_) return;
        replaced_ = false;
        image_.reset();
        if (Current()) Paint(dc);
        return;
      }
    }
  }
  DrawBitmap(dc, target, rendered_.Get(), rendered_size_, image_->HasAlpha());
}

}  // namespace ui
