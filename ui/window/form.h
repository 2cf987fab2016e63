// A top-level window that owns every element placed on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ui/window/control.h"
#include "ui/platform/dpi.h"
#include "ui/platform/handles.h"
#include "ui/pictures/resource_images.h"
#include "ui/application/top_level.h"

namespace ui {

class MainMenu;
class MenuItem;

class Form : public WinControl, public TopLevel {
 public:
  struct CreateArgs {
    bool fill_work_area = false;  // sized to the primary screen's work area, and kept so
    COLORREF color = SystemColor(COLOR_BTNFACE);
    FontSpec font{L"MS Sans Serif", 11, false};
  };

  explicit Form(std::wstring name);
  ~Form() override;

  // Creates the window: frameless, owned by the application window, hidden until ShowForm.
  void Create(const CreateArgs& args);
  void SetMainMenu(MainMenu* menu);
  void ShowForm();
  // Shows the form once the built-in pictures are decoded, or after
  // timeout_ms at most; then runs shown. The form's end cancels it.
  void ShowFormWhenReady(unsigned timeout_ms, std::function<void()> shown = {});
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

  int Dpi() const override { return dpi_; }
  int Scaled(int value) const { return ScaleFrom96(value, dpi_); }
  int Unscaled(int value) const { return MulDiv(value, 96, dpi_); }
  // One font per face, height and character set, owned by the form; at a
  // scale a bitmap face lacks, a scalable face of its kind stands in.
  HFONT FontFor(const FontSpec& font) override;
  // Lays every element out again from its 96-dpi values at another scale; then
  // fits the work area, if the form fills it, or takes the suggested rectangle.
  void ApplyDpi(int dpi, const RECT* suggested = nullptr);
  bool Rescaling() const override { return rescaling_; }
  UINT RegisterMenuItem(MenuItem* item) override;
  MenuItem* FindMenuItem(UINT id) const;
  void ClickMenuItem(UINT id);

  // Moves the focus to the next (or, with Shift, the previous) control in tab order.
  bool HandleTabKey(HWND focus);
  // The windows of the form that take part in the tab order, in that order.
  std::vector<WinControl*> TabStops() const;

  // Sees every key pressed in the form before the control with the focus
  // does; setting the key to 0 keeps it from the control.
  KeyEvent onKeyDown;

  HWND WindowHandle() const override { return Handle(); }
  bool PreTranslateKey(const MSG& message) override;
  Form* AsForm() override { return this; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnDestroying() override;

 private:
  std::vector<std::unique_ptr<Component>> components_;
  std::map<std::tuple<std::wstring, int, bool>, OwnedFont> fonts_;  // by face, height and set at 96 dpi
  std::map<UINT, MenuItem*> menu_items_;
  OwnedBrush background_;
  HWND last_focus_ = nullptr;
  int dpi_ = 96;
  bool fill_work_area_ = false;
  bool rescaling_ = false;
  ResourceImages::Waiter show_when_ready_;
};

}  // namespace ui
