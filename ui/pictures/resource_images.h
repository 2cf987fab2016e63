// The pictures in the program's resources, decoded on a worker so that the UI
// thread never waits for a decoder. A window that shows a picture asks for it
// now: such pictures go ahead of the rest, and once none is left to decode the
// windows are repainted with them (menus open included) and the waiters go on.
// An element not yet on screen asks for its picture ahead of time; those are
// decoded later, once the first waiter has gone on (the first frame is up) or
// a first round of pictures has been announced without one. A stretched
// picture is also rendered on the worker at the size it is shown at.
//
// Nothing is kept that nobody holds: a picture is shared while elements hold
// it, and one decoded ahead of time is kept only while a Hold for it lives
// (its asker lets go once it has taken it); one asked now is kept until the
// windows' repaint that follows its arrival. UI thread only.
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
    // Made on the worker at the size asked, for its first taker; null otherwise.
    OwnedBitmap rendered;
    bool rendering = false;  // a rendering at the size asked is on its way
    bool failed = false;     // it cannot be decoded: asking again gives nothing either
  };
  // Keeps a picture asked for ahead of time until it is taken; shared by all who ask the same.
  using Hold = std::shared_ptr<const void>;

  // Starts decoding, ahead of everything, the picture the first screen takes
  // longest to decode; it is kept until the first frame, for its element to take. Never throws.
  static void Start(const std::wstring& first);
  // Asks for a picture ahead of its first showing, rendered on the worker
  // too at a size if one is given; decoded later (see above). Never throws.
  static Hold Ask(const std::wstring& name, SIZE size = SIZE{});
  // The picture if it is decoded (and, with a size, its rendering there if the
  // worker made it); otherwise nothing, and it is asked for now: when it
  // comes, repaint is drawn again (without one, every window of the thread).
  // A failure is reported once, after the paint that asked. Never throws.
  static Found Take(const std::wstring& name, SIZE size = SIZE{}, HWND repaint = nullptr);
  // Nothing asked is being decoded (ahead-of-time pictures once they may be), and whatever came has been announced.
  static bool Idle();
  // Stops the worker and forgets every picture for good: what asks later gets
  // nothing, waiters wait no more; elements keep the pictures they hold.
  static void Shutdown();

  // Runs a callback once the pictures windows asked for now have come; its owner's death cancels it.
  class Waiter {
   public:
    Waiter() = default;
    ~Waiter() { Cancel(); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Runs done on this thread once the pictures asked for now are decoded (or
    // failed) and the windows repainted with them, or after timeout_ms; at
    // once if they are, or after shutdown. Replaces an earlier wait. Throws if
    // the timer cannot be set.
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
  // Asks ahead for the picture nearest the scale (none without a base). Never throws.
  void Request(int dpi);
  // Premultiplied 32-bit, or null until decoded (it is asked for now then, and
  // repaint, or every window without one, drawn again when it comes). Never
  // throws: it is asked while painting.
  HBITMAP Get(HWND repaint = nullptr) const;
  // Its side in pixels; 0 without a picture.
  int Size() const { return picture_.size; }
  bool Empty() const { return base_.empty(); }

 private:
  std::wstring base_;
  SizedPicture picture_{L"", 0};
  mutable OwnedBitmap bitmap_;
  mutable ResourceImages::Hold hold_;  // until it is rendered
  mutable bool failed_ = false;
};

}  // namespace ui
