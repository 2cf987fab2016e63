// The pictures in the program's resources, decoded on a worker of their own so
// that the desktop is built meanwhile and the UI thread never waits for a
// decoder. Each is decoded once and rendered once per size asked, shared until
// Shutdown. What asks too early gets nothing, and only the window it names is
// repainted once the picture is ready. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/dpi.h"
#include "ui/handles.h"
#include "ui/image.h"
#include "ui/win.h"

namespace ui {

class ResourceImages {
 public:
  struct Found {
    std::shared_ptr<const Image> image;  // null while it is being decoded, or when it cannot be
    // The rendering at the size asked; null without a size, or when it could not be made.
    std::shared_ptr<const OwnedBitmap> rendered;
    bool failed = false;  // it cannot be decoded: asking again gives nothing either
  };

  // Starts decoding the picture and, with a size, rendering it at that size,
  // unless asked already. Never throws: a failure goes to the error box later.
  static void Request(const std::wstring& name, SIZE size = SIZE{});
  // The picture and its rendering at the size, once both are made; otherwise
  // nothing, they are asked for, and `repaint` (frame and open menus too) is
  // repainted when they are ready. A failure is reported once, never in the
  // middle of a paint. Never throws.
  static Found Take(const std::wstring& name, SIZE size = SIZE{}, HWND repaint = nullptr);
  // Nothing is being decoded or rendered, and every window that asked too early is repainted.
  static bool Idle();
  // Stops the worker and forgets every picture for good: what asks later gets
  // nothing, waiters wait no more; elements keep the pictures they hold.
  static void Shutdown();

  // Runs a callback once pictures are ready; its owner's death cancels it.
  class Waiter {
   public:
    Waiter() = default;
    ~Waiter() { Cancel(); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Runs done on this thread once every picture named is decoded (or failed)
    // and rendered as asked, or after timeout_ms; at once if they are ready or
    // shut down. Replaces an earlier wait.
    void Start(std::vector<std::wstring> names, unsigned timeout_ms, std::function<void()> done);
    void Cancel();
    bool Waiting() const { return static_cast<bool>(done_); }

   private:
    friend class PictureWaiters;
    std::vector<std::wstring> names_;
    std::function<void()> done_;
    UINT_PTR timer_ = 0;
  };
};

// A built-in picture never stretched, so it stays crisp: of "<base>_16", "_24"
// and "_32" in the resources, the one nearest the scale, taken when first drawn.
class ResourceBitmap {
 public:
  explicit ResourceBitmap(const wchar_t* base = nullptr) : base_(base ? base : L"") {}
  // Asks for the picture nearest the scale (none without a base). Never throws.
  void Request(int dpi);
  // Premultiplied 32-bit, or null until ready (then `repaint` is repainted).
  // Never throws: it is asked while painting.
  HBITMAP Get(HWND repaint) const;
  // Its side in pixels; 0 without a picture.
  int Size() const { return picture_.size; }
  bool Empty() const { return base_.empty(); }

 private:
  std::wstring base_;
  SizedPicture picture_{L"", 0};
  mutable std::shared_ptr<const OwnedBitmap> bitmap_;
};

}  // namespace ui
