// A frameless top-level window that owns every element placed on it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ui/window/control.h"
#include "ui/platform/dpi.h"
#include "ui/platform/handles.h"
#include "ui/application/top_level.h"

namespace ui {

class MainMenu;
class MenuItem;

class Form : public WinControl, public TopLevel {
 public:
  struct CreateArgs {
    bool fill_work_area = false;  // sized to the work area of its monitor, and kept so
    // Neither moved, sized, minimised nor maximised by the system's commands,
    // and Alt+Space opens no window menu.
    bool fixed = false;
    // Created layered (WS_EX_LAYERED), without its attributes: nothing of it
    // is on screen until its owner sets them (the desktop's first show).
    bool layered = false;
    COLORREF color = SystemColor(COLOR_BTNFACE);
    FontSpec font{L"MS Sans Serif", 11, false};
  };

  explicit Form(std::wstring name);
  ~Form() override;

  // Creates the window: owned by the application window, hidden until ShowForm.
  void Create(const CreateArgs& args);
  void SetMainMenu(MainMenu* menu);
  // Puts the form on screen, in the foreground and active.
  virtual void ShowForm();
  // Closes the window; closing the main form ends the application's loop.
  void Close() override;

  // The form owns its components; they live as long as it does.
  template <class T>
  T* Own(std::unique_ptr<T> component) {
    T* raw = component.get();
    components_.push_back(std::move(component));
    return raw;
  }
  // How many it owns; DestroyComponentsFrom(count) destroys those made since,
  // newest first, each taken from its parent: what a making that failed halfway leaves.
  size_t ComponentCount() const { return components_.size(); }
  void DestroyComponentsFrom(size_t count);

  // The display's pixels per inch; places and fonts are given at 96.
  int Dpi() const { return dpi_; }
  int Scaled(int value) const { return ScaleFrom96(value, dpi_); }
  // One font per face, height and character set, owned by the form; at a
  // scale a bitmap face lacks, a scalable face of its kind stands in.
  HFONT FontFor(const FontSpec& font);
  // Lays every element out again from its 96-dpi values at another scale; then
  // fits the work area, if the form fills it, or takes the suggested rectangle.
  void ApplyDpi(int dpi, const RECT* suggested = nullptr);
  // While the form lays itself out at a new scale, places shown are not places the program chose.
  bool Rescaling() const { return rescaling_; }
  // A menu item's command number, by which the window's WM_COMMAND finds it.
  UINT RegisterMenuItem(MenuItem* item);

  // The windows of the form that take part in the tab order, in that order.
  std::vector<WinControl*> TabStops() const;

  // Sees every key pressed in the form before the control with the focus
  // does; setting the key to 0 keeps it from the control.
  KeyEvent onKeyDown;

  HWND WindowHandle() const override { return Handle(); }
  bool PreTranslateKey(const MSG& message) override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnDestroying() override;

 private:
  MenuItem* FindMenuItem(UINT id) const;
  void ClickMenuItem(UINT id);
  // Moves the focus to the next (or, with Shift, the previous) control in tab order.
  bool HandleTabKey(HWND focus);

  std::vector<std::unique_ptr<Component>> components_;
  std::map<std::tuple<std::wstring, int, bool>, OwnedFont> fonts_;  // by face, height and set at 96 dpi
  std::map<UINT, MenuItem*> menu_items_;
  OwnedBrush background_;
  HWND last_focus_ = nullptr;
  int dpi_ = 96;
  bool fill_work_area_ = false;
  bool fixed_ = false;
  bool rescaling_ = false;
};

}  // namespace ui
