// The pictures in the program's resources, decoded on a worker so that the UI
// thread never waits for a decoder: the first screen's in one batch at start,
// any other when asked (again, once everyone let it go). Once nothing is left
// to decode, every window of the thread is repainted (menus open included) and
// the waiters go on. A picture is shared while someone holds it and given back
// when no one does; each element renders it at its own size. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/platform/dpi.h"
#include "ui/platform/handles.h"
#include "ui/pictures/image.h"
#include "ui/pictures/picture_names.h"
#include "ui/platform/win.h"

namespace ui {

class ResourceImages {
 public:
  struct Found {
    std::shared_ptr<const Image> image;  // null while it is being decoded, or when it cannot be
    bool failed = false;  // it cannot be decoded: asking again gives nothing either
  };

  // Starts decoding the first screen's pictures not held already. Never throws.
  static void Start();
  // The picture if it is decoded; otherwise nothing, and it is asked for. A
  // failure is reported once, after the paint that asked. Never throws.
  static Found Take(const std::wstring& name);
  // Nothing is being decoded, and whatever came has been announced.
  static bool Idle();
  // Stops the worker and forgets every picture for good: what asks later gets
  // nothing, waiters wait no more; elements keep the pictures they hold.
  static void Shutdown();

  // Runs a callback once nothing is left to decode; its owner's death cancels it.
  class Waiter {
   public:
    Waiter() = default;
    ~Waiter() { Cancel(); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Runs done on this thread once the pictures asked are decoded (or failed)
    // and announced, or after timeout_ms; at once if they are, or after shutdown.
    // Replaces an earlier wait. Throws if the timer cannot be set.
    void Start(unsigned timeout_ms, std::function<void()> done);
    void Cancel();
    bool Waiting() const { return static_cast<bool>(done_); }

   private:
    friend struct PictureService;
    std::function<void()> done_;
    UINT_PTR timer_ = 0;
  };
};

// A built-in picture never stretched, so it stays crisp: of "<base>_16", "_24"
// and "_32" in the resources, the one nearest the scale, rendered once it is decoded.
class ResourceBitmap {
 public:
  explicit ResourceBitmap(const wchar_t* base = nullptr) : base_(base ? base : L"") {}
  // Takes the picture nearest the scale (none without a base). Never throws.
  void Request(int dpi);
  // Premultiplied 32-bit, or null until decoded. Never throws: it is asked while painting.
  HBITMAP Get() const;
  // Its side in pixels; 0 without a picture.
  int Size() const { return picture_.size; }
  bool Empty() const { return base_.empty(); }

 private:
  std::wstring base_;
  SizedPicture picture_{L"", 0};
  mutable OwnedBitmap bitmap_;
  mutable bool failed_ = false;
};

}  // namespace ui
