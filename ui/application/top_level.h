// What the application asks of a top-level window of the program: its
// window, its closing, and the keys pressed in it before they are translated.
// The application holds none of the window layer, which lies above it.
#pragma once

#include "ui/platform/win.h"

namespace ui {

class TopLevel {
 public:
  virtual HWND WindowHandle() const = 0;
  virtual void Close() = 0;
  // Sees a key message going to one of its windows before it is translated; true if it kept it.
  virtual bool PreTranslateKey(const MSG& message) = 0;

 protected:
  ~TopLevel() = default;
};

}  // namespace ui
