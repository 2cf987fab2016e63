// The pictures stored in the program's resources, decoded on a worker thread
// of their own, so that the desktop is built while its pictures are decoded
// and the UI thread never waits for a decoder. Each is decoded once; where
// the size it will be drawn at is known in advance, the worker renders it at
// that size too. Whatever asks for a picture that is not ready yet gets none
// and is repainted when it arrives: every window of the UI thread is
// invalidated, frame and menu bar included.
//
// UI thread only, except where said.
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
    std::shared_ptr<const Image> image;  // null while it is being decoded
    OwnedBitmap rendered;                // the worker's rendering at the size asked, if it made one
  };

  // Starts decoding the picture, unless that is under way or done, and then
  // rendering it at the size if one is given (empty: no rendering).
  static void Request(const std::wstring& name, SIZE size = SIZE{});
  // The picture if it is decoded, with the worker's rendering at the size
  // when one was asked for and no one has taken it yet; otherwise nothing,
  // and a repaint when it is ready. A picture that cannot be decoded throws
  // its error once, to the first that asks after it failed.
  static Found Take(const std::wstring& name, SIZE size = SIZE{});
  // Runs done on this thread once every picture named is decoded (or has
  // failed) with the renderings asked for made, or after timeout_ms,
  // whichever comes first; at once if they are ready already.
  static void WhenReady(std::vector<std::wstring> names, DWORD timeout_ms, std::function<void()> done);
  // True when nothing is being decoded or rendered and every picture asked
  // for too early has been announced.
  static bool Idle();
  // Stops the worker and forgets every picture (elements keep the ones they hold).
  static void Shutdown();
};

// A built-in picture drawn at one size, never stretched, so that it stays
// crisp: asked for at once, taken when it is first drawn.
class ResourceBitmap {
 public:
  // The picture of that name at that size; an empty name for none.
  void Request(const std::wstring& name, int size);
  // Premultiplied 32-bit, or null: none, or not decoded yet.
  HBITMAP Get() const;
  // Taken already: what Get gives is what is drawn (it does not look).
  bool Taken() const { return static_cast<bool>(bitmap_); }
  int Size() const { return name_.empty() ? 0 : size_; }
  bool Empty() const { return name_.empty(); }

 private:
  std::wstring name_;
  int size_ = 0;
  mutable OwnedBitmap bitmap_;
};

}  // namespace ui
