// The pictures stored in the program's resources, decoded on a worker thread
// of their own, so that the desktop is built while its pictures are decoded
// and the UI thread never waits for a decoder. Each is decoded once and
// rendered once at each size it is asked at; the renderings are kept until
// Shutdown, shared by everyone who draws the picture at that size. Whatever
// asks for a picture that is not ready yet gets none, and the window it names
// is repainted when the picture is ready: only the windows that asked, never
// the others.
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

#include "ui/dpi.h"
#include "ui/handles.h"
#include "ui/image.h"
#include "ui/win.h"

namespace ui {

class ResourceImages {
 public:
  struct Found {
    std::shared_ptr<const Image> image;  // null while it is being decoded, or when it cannot be
    // The rendering at the size asked for; null without a size, or when it
    // could not be made (the caller renders it itself then).
    std::shared_ptr<const OwnedBitmap> rendered;
    bool failed = false;  // it cannot be decoded: asking again gives nothing either
  };

  // Starts decoding the picture, unless that is under way or done, and, with
  // a size, rendering it at that size, unless that is asked already. Never
  // throws: a failure goes to the error box after the message being handled.
  static void Request(const std::wstring& name, SIZE size = SIZE{});
  // The picture, with its rendering at the size (when one is given), once
  // both are made; otherwise nothing, they are asked for, and `repaint` (when
  // given) is repainted, frame and open drop-down menus too, once they are
  // ready. A picture that cannot be decoded or rendered is reported once in
  // the error box, by a posted message, never in the middle of a paint.
  // Never throws.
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
// crisp: of the pictures "<base>_16", "_24" and "_32" in the program's
// resources, the one nearest the scale, asked for at once and taken when it
// is first drawn.
class ResourceBitmap {
 public:
  explicit ResourceBitmap(const wchar_t* base = nullptr) : base_(base ? base : L"") {}
  // Asks for the picture nearest the scale (none without a base). Never throws.
  void Request(int dpi);
  // Premultiplied 32-bit, or null: none, or not ready yet, in which case
  // `repaint` is repainted when it is. Never throws: it is asked while painting.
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
