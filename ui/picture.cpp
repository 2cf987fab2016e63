#include "ui/picture.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/resource_images.h"

namespace ui {

void Picture::Create(WinControl& parent, const CreateArgs& args) {
  fit_ = args.fit;
  Attach(parent, args.place, args.align, args.visible, FontSpec{});
  if (args.picture) {
    resource_ = args.picture;
    resource_size_ = BuiltInRenderSize();
    ResourceImages::Request(resource_, resource_size_);
  }
  Invalidate();
}

SIZE Picture::BuiltInRenderSize() const { return fit_ == Fit::Stretch ? SIZE{Width(), Height()} : SIZE{}; }

void Picture::TakeBuiltIn() const {
  if (resource_.empty() || built_in_ || built_in_failed_) return;
  // The parent draws the element: it is the window to repaint when the picture comes.
  HWND repaint = Parent() ? Parent()->Handle() : nullptr;
  ResourceImages::Found found = ResourceImages::Take(resource_, resource_size_, repaint);
  built_in_failed_ = found.failed;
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

void Picture::SetImage(std::shared_ptr<const Image> image) {
  replaced_ = true;
  image_ = std::move(image);
  rendered_.reset();
  rendered_size_ = SIZE{};
  Invalidate();
}

void Picture::ShowImage(std::shared_ptr<const Image> image) {
  if (!image) return SetImage(nullptr);
  RECT target = DrawnRectFor(image.get());
  SIZE size{target.right - target.left, target.bottom - target.top};
  auto rendered = std::make_shared<const OwnedBitmap>(image->Render(size.cx, size.cy));  // throws before anything changes
  replaced_ = true;
  image_ = std::move(image);
  rendered_ = std::move(rendered);
  rendered_size_ = size;
  Invalidate();
}

void Picture::LoadFile(const std::wstring& path, SIZE keep) {
  if (!loader_) loader_ = std::make_unique<ImageLoader>();
  loader_->Load(path, keep, [this](std::shared_ptr<const Image> image, const std::wstring& error) {
    if (!image) {
      // A program on its way out says nothing more: its desktop has gone.
      if (!Application::Get().Terminated()) Application::Get().ShowException(error);
      return;
    }
    ShowImage(std::move(image));
  });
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
  if (image_->HasAlpha()) return BlendPremultiplied(dc, target, rendered_->Get(), rendered_size_);
  OwnedDc memory(CreateCompatibleDC(dc));
  SelectObjectScope select(memory.Get(), rendered_->Get());
  if (size.cx == rendered_size_.cx && size.cy == rendered_size_.cy) {
    BitBlt(dc, target.left, target.top, size.cx, size.cy, memory.Get(), 0, 0, SRCCOPY);
  } else {
    StretchBlt(dc, target.left, target.top, size.cx, size.cy, memory.Get(), 0, 0, rendered_size_.cx,
               rendered_size_.cy, SRCCOPY);
  }
}

}  // namespace ui
