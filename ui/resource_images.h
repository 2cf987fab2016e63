// The pictures stored in the program's resources, decoded on a worker thread
// of their own, so that the desktop is built while its pictures are decoded
// and the UI thread never waits for a decoder. Each is decoded once; where
// the size it will be drawn at is known in advance, the worker renders it at
// that size too, once, for everyone who draws it so. Whatever asks for a picture that is
// not ready yet gets none, and the window it names is repainted when the
// picture is ready: only the windows that asked, never the others.
//
// Readiness is kept in the pictures' own state, in the worker's mailbox; the
// wake-up only says "look again".
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/handles.h"
#include "ui/image.h"
#include "ui/win.h"

namespace ui {

class ResourceImages {
 public:
  struct Found {
    std::shared_ptr<const Image> image;  // null while it is being decoded, or when it cannot be
    // The worker's rendering at the size asked for, shared by everyone who
    // holds it; null when none was asked at that size, or when no one holds
    // it any longer (the caller renders it itself then).
    std::shared_ptr<const OwnedBitmap> rendered;
    bool failed = false;  // it cannot be decoded: asking again gives nothing either
  };

  // Starts decoding the picture, unless that is under way or done, and, with
  // a size, rendering it at that size, unless that is asked already. Never
  // throws: a failure goes to the error box after the message being handled.
  static void Request(const std::wstring& name, SIZE size = SIZE{});
  // The picture if it is decoded, with the rendering at the size when one
  // was asked for; otherwise nothing, and `repaint` (when given) is
  // repainted, frame and open drop-down menus too, once it is ready. A
  // picture that cannot be decoded gives nothing, and its error is reported
  // once in the error box, by a posted message, never in the middle of a
  // paint. Never throws.
  static Found Take(const std::wstring& name, SIZE size = SIZE{}, HWND repaint = nullptr);
  // True when nothing is being decoded or rendered and every window that
  // asked too early has been repainted.
  static bool Idle();
  // Stops the worker (waiting no longer than its bound) and forgets
  // every picture for good: nothing starts it again, and what asks later gets
  // nothing. Elements keep the pictures they hold. Waiters wait no more.
  static void Shutdown();

  // Runs a callback once pictures are ready; its owner's death cancels it.
  class Waiter {
   public:
    Waiter() = default;
    ~Waiter() { Cancel(); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Runs done on this thread once every picture named is decoded (or has
    // failed) with the renderings asked for made, or after timeout_ms,
    // whichever comes first: at once if they are ready already, or if the
    // pictures have been shut down. Replaces an earlier wait.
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

// A built-in picture drawn at one size, never stretched, so that it stays
// crisp: asked for at once, taken when it is first drawn.
class ResourceBitmap {
 public:
  ResourceBitmap() = default;
  ResourceBitmap(const ResourceBitmap&) = delete;
  ResourceBitmap& operator=(const ResourceBitmap&) = delete;

  // The picture of that name at that size; an empty name for none. Never throws.
  void Request(const std::wstring& name, int size);
  // Premultiplied 32-bit, or null: none, or not decoded yet, in which case
  // `repaint` is repainted when it is. Never throws: it is asked while painting.
  HBITMAP Get(HWND repaint) const;
  // What Get gave last, without asking again.
  HBITMAP Taken() const { return bitmap_ ? bitmap_->Get() : nullptr; }
  int Size() const { return name_.empty() ? 0 : size_; }
  bool Empty() const { return name_.empty(); }

 private:
  std::wstring name_;
  int size_ = 0;
  mutable std::shared_ptr<const OwnedBitmap> bitmap_;
  mutable bool settled_ = false;  // taken, rendered here, or known to fail: not asked again
};

}  // namespace ui
