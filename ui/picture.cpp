#include "ui/picture.h"

#include <wincodec.h>

#include <algorithm>

#include "ui/application.h"
#include "ui/error.h"
#include "ui/resource_images.h"

namespace ui {

Picture::~Picture() {
  if (Loading()) Application::Get().EndWork();
}

void Picture::Create(WinControl& parent, const CreateArgs& args) {
  fit_ = args.fit;
  Attach(parent, args.place, args.align, args.visible, FontSpec{});
  if (args.picture) {
    resource_ = args.picture;
    resource_size_ = fit_ == Fit::Stretch ? SIZE{Width(), Height()} : SIZE{};
    ResourceImages::Request(resource_, resource_size_);
  }
  Invalidate();
}

void Picture::TakeBuiltIn() const {
  if (resource_.empty() || built_in_) return;
  // The parent draws the element: it is the window to repaint when the picture comes.
  HWND repaint = Parent() ? Parent()->Handle() : nullptr;
  ResourceImages::Found found = ResourceImages::Take(resource_, resource_size_, repaint);
  if (!found.image) return;
  built_in_ = std::move(found.image);
  if (replaced_) return;
  image_ = built_in_;
  if (found.rendered) {
    // Made for the size first asked; Paint renders anew if the element has been resized since.
    rendered_ = std::move(found.rendered);
    rendered_size_ = resource_size_;
  }
}

void Picture::ShowImage(std::shared_ptr<const Image> image) {
  std::shared_ptr<const OwnedBitmap> rendered;
  SIZE size{};
  if (image) {
    RECT target = DrawnRectFor(image.get());
    size = SIZE{target.right - target.left, target.bottom - target.top};
    rendered = std::make_shared<const OwnedBitmap>(image->Render(size.cx, size.cy));  // throws before anything changes
  }
  replaced_ = true;
  image_ = std::move(image);
  rendered_ = std::move(rendered);
  rendered_size_ = size;
  Invalidate();
}

void Picture::LoadFile(const std::wstring& path, SIZE keep) {
  bool loading = Loading();
  loader_.Ask(File{path, keep}, [this](Decoded decoded) {
    Application::Get().EndWork();
    if (!decoded.image) {
      // A program on its way out says nothing more: its desktop has gone.
      if (!Application::Get().Terminated()) Application::Get().ShowException(decoded.error);
      return;
    }
    ShowImage(std::move(decoded.image));
  });
  if (!loading) Application::Get().BeginWork();
}

Picture::Decoded Picture::Decode(const File& file, const std::function<bool()>& cancelled) {
  Decoded decoded;
  // COM and a factory of its own: nothing made on the UI thread is used here.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  try {
    ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
    decoded.image = Image::FromFile(file.path, file.keep, *NewImagingFactory().Get(), cancelled);
  } catch (...) {
    decoded.error = CurrentExceptionText();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return decoded;
}

RECT Picture::DrawnRect() const { return DrawnRectFor(Current().get()); }

RECT Picture::DrawnRectFor(const Image* image) const {
  RECT bounds = BoundsRect();
  if (!image) return RECT{bounds.left, bounds.top, bounds.left, bounds.top};
  int width = image->Width();
  int height = image->Height();
  switch (fit_) {
    case Fit::Normal:
      break;
    case Fit::Stretch:
      width = Width();
      height = Height();
      break;
    case Fit::Proportional:
    case Fit::ProportionalCenter:
      if (width > Width() || height > Height()) {
        // Fit the width first; if the height still overflows, fit the height.
        if (static_cast<long long>(Width()) * image->Height() <= static_cast<long long>(Height()) * image->Width()) {
          height = std::max(1, static_cast<int>(static_cast<long long>(image->Height()) * Width() / image->Width()));
          width = Width();
        } else {
          width = std::max(1, static_cast<int>(static_cast<long long>(image->Width()) * Height() / image->Height()));
          height = Height();
        }
      }
      break;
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
  return image && !image->HasAlpha() && fit_ == Fit::Stretch;
}

void Picture::Paint(HDC dc) {
  if (!Current()) return;
  RECT target = DrawnRect();
  SIZE size{target.right - target.left, target.bottom - target.top};
  if (size.cx <= 0 || size.cy <= 0) return;
  // Rendered once at the size it is drawn at, so that every paint only blits.
  if (!rendered_ || size.cx != rendered_size_.cx || size.cy != rendered_size_.cy) {
    try {
      rendered_ = std::make_shared<const OwnedBitmap>(image_->Render(size.cx, size.cy));
      rendered_size_ = size;
    } catch (...) {
      // Never a blank surface: the last rendering stretched, or else the built-in picture.
      if (!rendered_) {
        if (!built_in_ || image_ == built_in_) return;
        image_ = built_in_;
        return Paint(dc);
      }
    }
  }
  DrawBitmap(dc, target, rendered_->Get(), rendered_size_, image_->HasAlpha());
}

}  // namespace ui
