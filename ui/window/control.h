// Visual elements: those drawn on their parent's surface (GraphicControl) and
// those that are child windows of their own (WinControl).
#pragma once

#include <string>
#include <vector>

#include "ui/window/component.h"
#include "ui/window/events.h"
#include "ui/platform/win.h"
#include "ui/platform/window_class.h"

namespace ui {

class WinControl;
class Form;
class PopupMenu;

enum class Align { None, Client, Bottom };

// Where an element goes in its parent's client area, in pixels at 96 dpi.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A font by face and character height in pixels at 96 dpi; no face: the parent's font.
struct FontSpec {
  const wchar_t* face = nullptr;
  int height = 0;
  bool cyrillic = false;
};

// The place in pixels at a display's scale.
RECT ScaledPlace(const Place& place, int dpi);

class Control : public Component {
 public:
  using Component::Component;

  WinControl* Parent() const { return parent_; }
  // The form the element lies on, if it lies on one yet.
  Form* OwnerForm() const;

  // Place and size in the parent's client coordinates.
  RECT BoundsRect() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.right - bounds_.left; }
  int Height() const { return bounds_.bottom - bounds_.top; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  HFONT Font() const { return font_; }
  virtual void SetFont(HFONT font) { font_ = font; }

  PopupMenu* GetPopupMenu() const { return popup_; }
  void SetPopupMenu(PopupMenu* popup) { popup_ = popup; }

  // The place at 96 dpi: as given, or as the program last moved or sized the control.
  Place PlaceAt96() const { return place_; }

 protected:
  // Joins the parent: records the place, alignment, visibility and font
  // (the parent's unless one is given). Windowed controls create their window afterwards.
  void Attach(WinControl& parent, const Place& place, Align align, bool visible, const FontSpec& font);
  virtual void ApplyBounds(const RECT& old_bounds) = 0;
  virtual void ApplyVisible() = 0;
  // The form's scale has changed: the font and the place again from their 96-dpi values.
  virtual void Rescale();
  // The control's own font at 96 dpi (no face: the parent's), kept for rescaling.
  void SetFont96(const FontSpec& font);
  // Called once, just before a control made hidden is first shown; if it
  // throws, the control stays hidden and the next showing calls it again.
  virtual void BeforeFirstShow() {}
  FontSpec Font96() const { return {font_face_.empty() ? nullptr : font_face_.c_str(), font_height_, font_cyrillic_}; }

 private:
  friend class WinControl;  // rescales and aligns its children
  WinControl* parent_ = nullptr;
  RECT bounds_{};
  Place place_{};
  std::wstring font_face_;  // empty: the parent's font
  int font_height_ = 0;
  bool font_cyrillic_ = false;
  Align align_ = Align::None;
  bool visible_ = true;
  bool shown_before_ = true;  // false until a control made hidden is first shown
  HFONT font_ = nullptr;
  PopupMenu* popup_ = nullptr;
};

// Drawn by its parent in the parent's paint; receives mouse events by hit-testing there.
class GraphicControl : public Control {
 public:
  using Control::Control;

  // Paints into the parent's device context, in the parent's coordinates.
  virtual void Paint(HDC dc) = 0;
  // True when painting covers every pixel of the bounds, so the parent need not paint below.
  virtual bool IsOpaque() const { return false; }
  void Invalidate() const;

  MouseEvent onMouseDown;
  MouseEvent onMouseUp;
  MouseMoveEvent onMouseMove;
  NotifyEvent onClick;

 protected:
  void ApplyBounds(const RECT& old_bounds) override;
  void ApplyVisible() override;
};

// A control that is a real child window and may hold other controls.
class WinControl : public Control {
 public:
  using Control::Control;
  ~WinControl() override;

  HWND Handle() const { return hwnd_; }
  static WinControl* FromHandle(HWND hwnd);

  // OnDestroying, then stops the window's messages reaching the object and
  // destroys it with its children. Safe to repeat. A derived class whose
  // OnDestroying matters calls it from its own destructor, while its parts live.
  void Destroy();

  const std::vector<Control*>& Children() const { return children_; }
  // The rectangle that aligned children share: the client area less any border.
  virtual RECT AlignRect() const;
  void Realign();

  int TabOrder() const { return tab_order_; }
  bool CanFocus() const;
  void SetFocus();

  void SetFont(HFONT font) override;
  void SetText(const std::wstring& text);
  std::wstring Text() const;

 protected:
  // Creates a window of one of the program's own classes (its messages come to HandleMessage).
  void CreateOwnWindow(const wchar_t* class_name, DWORD style, DWORD ex_style, HWND parent_or_owner,
                       const RECT& bounds);
  // Creates a standard control and subclasses it (its messages come to
  // HandleMessage first, and DefaultHandling passes them on to its own procedure).
  void CreateStockWindow(const wchar_t* class_name, DWORD style, DWORD ex_style, const wchar_t* text);
  static void RegisterOwnClass(const wchar_t* class_name, UINT class_style, HICON icon = nullptr,
                               HICON small_icon = nullptr);
  void SetTabOrder(int order) { tab_order_ = order; }

  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DefaultHandling(UINT message, WPARAM wparam, LPARAM lparam);

  // Notifications the parent passes back to the control they concern.
  virtual bool OnCommand(WORD /*code*/) { return false; }
  virtual HBRUSH OnControlColor(HDC /*dc*/) { return nullptr; }
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
  // The control has come on screen: it and every parent are visible now.
  virtual void OnShowing() {}
  // The window is about to go, whether the object or the platform (a parent's
  // end) destroys it: the one place to release what depends on it.
  virtual void OnDestroying() {}
  // A window inside this one, at any depth, has taken the focus.
  virtual void OnFocusWithin(HWND /*focused*/) {}

  void ApplyBounds(const RECT& old_bounds) override;
  void ApplyVisible() override;
  void Rescale() override;
  // Every child again at the form's scale, then the aligned ones fitted.
  void RescaleChildren();
  DWORD VisibleStyle() const { return Visible() ? WS_VISIBLE : 0; }

 private:
  friend class Control;
  static LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK StockSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                            DWORD_PTR self);
  static constexpr UINT_PTR kSubclassId = 0;
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  // Takes the new window into the sibling order and the parent's font.
  void Adopt(HWND hwnd);
  void Detach();
  void NotifyShowing();
  void AddChild(Control* child) { children_.push_back(child); }
  friend class Form;  // takes back the elements a failed making left (Form::DestroyComponentsFrom)
  void RemoveChild(Control* child);

  HWND hwnd_ = nullptr;
  bool stock_ = false;  // a stock window, subclassed; else one of our own classes
  int tab_order_ = -1;
  std::vector<Control*> children_;
};

}  // namespace ui
