// What the parts of a window and the application ask of a top-level window
// (scale, fonts, menu commands): they know a Form only so, never including it.
#pragma once

#include "ui/platform/win.h"

namespace ui {

class Form;
class MenuItem;
struct FontSpec;

class TopLevel {
 public:
  virtual HWND WindowHandle() const = 0;
  // The display's pixels per inch; places and fonts are given at 96.
  virtual int Dpi() const = 0;
  // While the window lays itself out at a new scale, places shown are not places the program chose.
  virtual bool Rescaling() const = 0;
  virtual HFONT FontFor(const FontSpec& font) = 0;
  // A menu item's command number, by which the window's WM_COMMAND finds it.
  virtual UINT RegisterMenuItem(MenuItem* item) = 0;
  virtual void Close() = 0;
  // Sees a key message going to one of its windows before it is translated; true if it kept it.
  virtual bool PreTranslateKey(const MSG& message) = 0;
  virtual Form* AsForm() = 0;

  // The top-level window that holds the window, if it is one of ours (else null).
  static TopLevel* Holding(HWND hwnd) {
    HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    return root ? static_cast<TopLevel*>(GetPropW(root, kProperty)) : nullptr;
  }

 protected:
  ~TopLevel() = default;
  // Marks the window as this one's for Holding, until Unmark (before it is destroyed).
  void Mark(HWND hwnd) { SetPropW(hwnd, kProperty, static_cast<HANDLE>(this)); }
  static void Unmark(HWND hwnd) { RemovePropW(hwnd, kProperty); }

 private:
  static constexpr const wchar_t* kProperty = L"TarvelloTopLevel";
};

}  // namespace ui
