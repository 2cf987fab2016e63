/*
 * Implements the visual elements. Control keeps its place and font at 96 dpi and derives pixels
 * from its owner form's scale. GraphicControl repaints by invalidating areas of its parent's
 * window. WinControl either creates a window of its own class or subclasses a stock one, and
 * routes both through Dispatch into HandleMessage. Parents pass notifications back to the child
 * that FromHandle finds and lay out aligned children in Realign. Attach must come before the
 * window is created, and Detach before the window is destroyed.
 */
#include "ui/window/control.h"

#include <algorithm>

#include "ui/application/application.h"
#include "ui/platform/dpi.h"
#include "ui/platform/error.h"
#include "ui/window/form.h"

namespace ui {

// ---- Control ----

Form* Control::OwnerForm() const {
  // The walk ends at the topmost parent, and the dynamic_cast yields null when that root is not a
  // Form, so a control not yet attached under a form has no owner form.
  const Control* control = this;
  while (control->parent_) control = control->parent_;
  return dynamic_cast<Form*>(const_cast<Control*>(control));
}

// Width and height are scaled on their own and added to the scaled corner, so the right edge is
// the scaled left plus the scaled width, not the scaled sum of left and width.
RECT ScaledPlace(const Place& place, int dpi) {
  int left = ScaleFrom96(place.left, dpi), top = ScaleFrom96(place.top, dpi);
  return RECT{left, top, left + ScaleFrom96(place.width, dpi), top + ScaleFrom96(place.height, dpi)};
}

void Control::Attach(WinControl& parent, const Place& place, Align align, bool visible, const FontSpec& font) {
  // parent_ is set first so that OwnerForm can find the form; with no form yet, the place is
  // scaled at 96 dpi, which is unscaled.
  parent_ = &parent;
  Form* form = OwnerForm();
  place_ = place;
  bounds_ = ScaledPlace(place, form ? form->Dpi() : 96);
  align_ = align;
  visible_ = visible;
  // A control attached hidden records that it has not been shown, so its first SetVisible(true)
  // calls BeforeFirstShow.
  shown_before_ = visible;
  SetFont96(font);
  font_ = font.face && form ? form->FontFor(font) : parent.Font();
  // Children are appended, and Realign serves them in this order.
  parent.AddChild(this);
  if (align != Align::None) parent.Realign();
}

void Control::SetBounds(int left, int top, int width, int height) {
  RECT old_bounds = bounds_;
  // A negative width or height becomes an empty extent rather than an inverted rectangle.
  bounds_ = RECT{left, top, left + std::max(width, 0), top + std::max(height, 0)};
  // A value the program changed goes back to 96-dpi units; one it kept stays exact, so rescaling does not drift.
  if (Form* form = parent_ ? OwnerForm() : nullptr; form && !form->Rescaling()) {
    RECT scaled = ScaledPlace(place_, form->Dpi());
    // Example at 144 dpi with a stored width of 100, scaled to 150: a new width of 150 keeps 100,
    // while 151 stores MulDiv(151, 96, 144) = 101. While the form is rescaling this is skipped, so
    // its own SetBounds calls never overwrite the 96-dpi values.
    auto remember = [dpi = form->Dpi()](int& at_96, int shown, int scaled_value) {
      if (shown != scaled_value) at_96 = MulDiv(shown, 96, dpi);
    };
    remember(place_.left, left, scaled.left);
    remember(place_.top, top, scaled.top);
    remember(place_.width, bounds_.right - bounds_.left, scaled.right - scaled.left);
    remember(place_.height, bounds_.bottom - bounds_.top, scaled.bottom - scaled.top);
  }
  // The old rectangle is passed on so that a drawn control can repaint the area it leaves.
  if (!EqualRect(&old_bounds, &bounds_)) ApplyBounds(old_bounds);
}

void Control::SetFont96(const FontSpec& font) {
  font_face_ = font.face ? font.face : L"";
  font_height_ = font.height;
  font_cyrillic_ = font.cyrillic;
}

void Control::Rescale() {
  Form* form = OwnerForm();
  // The form itself has no parent and stops here, because its own font and bounds are handled by
  // the form.
  if (!form || !parent_) return;
  FontSpec own = Font96();
  SetFont(own.face ? form->FontFor(own) : parent_->Font());
  RECT bounds = ScaledPlace(place_, form->Dpi());
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  if (visible && !shown_before_) {
    // BeforeFirstShow runs before either flag changes, so if it throws, nothing has been marked
    // shown.
    BeforeFirstShow();
    shown_before_ = true;
  }
  visible_ = visible;
  ApplyVisible();
}

// ---- GraphicControl ----

void GraphicControl::Invalidate() const {
  if (Parent() && Parent()->Handle()) {
    RECT bounds = BoundsRect();
    // The bounds are in the parent's client coordinates, which is what InvalidateRect on the
    // parent expects; FALSE leaves the background unerased.
    InvalidateRect(Parent()->Handle(), &bounds, FALSE);
  }
}

void GraphicControl::ApplyBounds(const RECT& old_bounds) {
  if (Parent() && Parent()->Handle()) InvalidateRect(Parent()->Handle(), &old_bounds, FALSE);
  Invalidate();
}

// A control that disappears leaves its area to be repainted from below.
void GraphicControl::ApplyVisible() { Invalidate(); }

// ---- WinControl ----

WinControl::~WinControl() { Destroy(); }

void WinControl::RemoveChild(Control* child) {
  // The erase-remove idiom drops every entry equal to child.
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void WinControl::Destroy() {
  // The handle is copied because Detach clears hwnd_; a second call finds hwnd_ null and returns.
  HWND hwnd = hwnd_;
  if (!hwnd) return;
  OnDestroying();
  // The window's last messages must not reach an object whose derived parts may be gone.
  Detach();
  // Because the object is detached first, the WM_DESTROY of this call never reaches Dispatch, so
  // OnDestroying runs once.
  DestroyWindow(hwnd);
}

namespace {

// Answered by our subclass of a stock window alone, with the element it
// serves: no other window knows the message, so any other answers 0.
UINT ElementQuery() {
  // The message is registered once per process; a failed registration gives 0, which both
  // FromHandle and StockSubclassProc treat as "no query".
  static const UINT message = RegisterWindowMessageW(L"TarvelloElement");
  return message;
}

}  // namespace

// An element's own window holds it in GWLP_USERDATA and is known as ours by
// its procedure; a stock window of this thread is asked through our subclass.
// Neither is a window property, which Wine keeps in its server.
WinControl* WinControl::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &WinControl::OwnWindowProc) {
    return reinterpret_cast<WinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Only windows of this thread are asked, so the SendMessageW runs the subclass synchronously; a
  // window without our subclass answers 0, which becomes null.
  if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId() || ElementQuery() == 0) return nullptr;
  return reinterpret_cast<WinControl*>(SendMessageW(hwnd, ElementQuery(), 0, 0));
}

RECT WinControl::AlignRect() const {
  RECT rect{};
  // With no window, the rectangle is empty.
  if (hwnd_) GetClientRect(hwnd_, &rect);
  return rect;
}

void WinControl::Realign() {
  RECT rest = AlignRect();
  for (Control* child : children_) {
    switch (child->align_) {
      case Align::None:
        break;
      // A bottom child keeps its height, sits on the bottom edge of what remains, and takes that
      // strip away. For example, in a 400-pixel-high client area, a 20-high child goes to y 380,
      // and the rest ends at 380.
      case Align::Bottom: {
        int height = child->Height();
        child->SetBounds(rest.left, rest.bottom - height, rest.right - rest.left, height);
        rest.bottom -= height;
        break;
      }
      // A client child fills what remains at its turn without shrinking it, so children aligned
      // after it lie on top of it.
      case Align::Client:
        child->SetBounds(rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top);
        break;
    }
  }
}

void WinControl::Rescale() {
  Control::Rescale();
  RescaleChildren();
}

void WinControl::RescaleChildren() {
  for (Control* child : children_) child->Rescale();
  // Only windows of our own classes lay out aligned children.
  if (!stock_) Realign();
}

bool WinControl::CanFocus() const {
  for (const WinControl* control = this; control; control = control->Parent()) {
    // Every ancestor up to the root must have a window, be marked visible and be enabled.
    if (!control->hwnd_ || !control->Visible() || !IsWindowEnabled(control->hwnd_)) return false;
  }
  return true;
}

void WinControl::SetFocus() {
  if (hwnd_) ::SetFocus(hwnd_);
}

void WinControl::SetFont(HFONT font) {
  Control::SetFont(font);
  // TRUE makes the window redraw with the new font.
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void WinControl::SetText(const std::wstring& text) {
  // Without a window, nothing happens; a failed set throws with the control's name.
  if (hwnd_ && !SetWindowTextW(hwnd_, text.c_str())) ThrowLastError(L"Cannot set the text of " + Name());
}

std::wstring WinControl::Text() const {
  if (!hwnd_) return {};
  int length = GetWindowTextLengthW(hwnd_);
  // One extra character is left for the terminator, and the string is cut to the count actually
  // copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(GetWindowTextW(hwnd_, text.data(), length + 1));
  return text;
}

void WinControl::RegisterOwnClass(const wchar_t* class_name, UINT class_style, HICON icon, HICON small_icon) {
  RegisterWindowClass(class_name, &WinControl::OwnWindowProc, class_style, icon, small_icon);
}

void WinControl::CreateOwnWindow(const wchar_t* class_name, DWORD style, DWORD ex_style, HWND parent_or_owner,
                                 const RECT& bounds) {
  HWND hwnd = CreateWindowExW(ex_style, class_name, L"", style, bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, parent_or_owner, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd) ThrowLastError(L"Cannot create " + Name());
  // Only child windows join a sibling order and take a font.
  if (style & WS_CHILD) Adopt(hwnd);
}

void WinControl::CreateStockWindow(const wchar_t* class_name, DWORD style, DWORD ex_style, const wchar_t* text) {
  RECT bounds = BoundsRect();
  // Requires a parent that already has a window. Messages sent during creation reach only the
  // stock procedure, since the subclass comes afterwards.
  HWND hwnd = CreateWindowExW(ex_style, class_name, text, style | WS_CHILD | WS_CLIPSIBLINGS | VisibleStyle(), bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, Parent()->Handle(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) ThrowLastError(L"Cannot create " + Name());
  // Subclassed the documented way (comctl32 6): our procedure sees the
  // window's messages first, and the window keeps its own for the rest.
  if (!SetWindowSubclass(hwnd, &WinControl::StockSubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    DestroyWindow(hwnd);
    ThrowLastError(L"Cannot subclass " + Name());
  }
  // hwnd_ is set only once subclassing has succeeded; on failure, the window is destroyed first.
  hwnd_ = hwnd;
  stock_ = true;
  Adopt(hwnd);
}

void WinControl::Adopt(HWND hwnd) {
  // Later siblings lie above earlier ones.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // FALSE: the new window is not redrawn here.
  if (Font()) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

LRESULT CALLBACK WinControl::OwnWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<WinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE find GWLP_USERDATA still zero and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    self = static_cast<WinControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->Dispatch(message, wparam, lparam);
}

LRESULT CALLBACK WinControl::StockSubclassProc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                               DWORD_PTR self) {
  // The message != 0 test keeps a failed registration from answering WM_NULL with the pointer.
  if (message != 0 && message == ElementQuery()) return static_cast<LRESULT>(self);
  return reinterpret_cast<WinControl*>(self)->Dispatch(message, wparam, lparam);
}

// The boundary between the platform and the program: nothing thrown by a
// handler goes back through the platform's frames.
LRESULT WinControl::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    if (message == WM_DESTROY) OnDestroying();
    if (message == WM_SETFOCUS) {
      // Every ancestor, not only the direct parent, learns of the focus.
      for (WinControl* holder = Parent(); holder; holder = holder->Parent()) holder->OnFocusWithin(hwnd_);
    }
  } catch (...) {
    Application::Get().HandleException();
  }
  // WM_NCDESTROY gets its default handling while hwnd_ is still valid, then detaches, so no later
  // message reaches the object. HandleMessage never sees it.
  if (message == WM_NCDESTROY) {
    LRESULT result = DefaultHandling(message, wparam, lparam);
    Detach();
    return result;
  }
  try {
    return HandleMessage(message, wparam, lparam);
  } catch (...) {
    Application::Get().HandleException();
    return 0;
  }
}

void WinControl::Detach() {
  if (!hwnd_) return;
  // Removed by its procedure and id, whatever was subclassed in front of it since.
  if (stock_) {
    // For a stock window, the subclass is removed; for our own, GWLP_USERDATA is cleared so that
    // OwnWindowProc falls back to DefWindowProcW.
    RemoveWindowSubclass(hwnd_, &WinControl::StockSubclassProc, kSubclassId);
  } else {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  }
  hwnd_ = nullptr;
}

LRESULT WinControl::DefaultHandling(UINT message, WPARAM wparam, LPARAM lparam) {
  return stock_ ? DefSubclassProc(hwnd_, message, wparam, lparam) : DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT WinControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // A WM_COMMAND with no control handle does not come from a child, so it is not passed to one
      // here.
      if (lparam) {
        WinControl* child = FromHandle(reinterpret_cast<HWND>(lparam));
        if (child && child->OnCommand(HIWORD(wparam))) return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (WinControl* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
        // A null brush leaves the colours to the default handling.
        if (HBRUSH brush = child->OnControlColor(reinterpret_cast<HDC>(wparam))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      WinControl* child = FromHandle(item.hwndItem);
      if (child && child->OnDrawItem(item)) return TRUE;
      break;
    }
    case WM_SIZE:
      if (!stock_) Realign();
      break;
    case WM_SETCURSOR:
      // The low word of lparam is the hit-test code, compared as signed because HTERROR is
      // negative. The application's cursor, when set, replaces the window's own except on HTERROR.
      if (HCURSOR cursor = Application::Get().Cursor(); cursor && static_cast<short>(LOWORD(lparam)) != HTERROR) {
        SetCursor(cursor);
        return TRUE;
      }
      break;
  }
  return DefaultHandling(message, wparam, lparam);
}

void WinControl::ApplyBounds(const RECT&) {
  if (!hwnd_) return;
  RECT bounds = BoundsRect();
  SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinControl::ApplyVisible() {
  if (!hwnd_) return;
  if (!Visible()) {
    // Keys must not go on reaching a control that can no longer be seen.
    HWND focus = GetFocus();
    // The focus moves to the top-level window when it lies in this window or any window inside it.
    if (focus == hwnd_ || IsChild(hwnd_, focus)) ::SetFocus(GetAncestor(hwnd_, GA_ROOT));
  }
  // Showing and hiding never restack or activate anything.
  UINT show = Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, show | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (Visible()) NotifyShowing();
}

void WinControl::NotifyShowing() {
  // IsWindowVisible also checks every parent, so OnShowing runs only once the control is really on
  // screen.
  if (!hwnd_ || !IsWindowVisible(hwnd_)) return;
  OnShowing();
  for (Control* child : children_) {
    // The call recurses into visible windowed children; drawn controls have no OnShowing.
    if (auto* windowed = dynamic_cast<WinControl*>(child); windowed && windowed->Visible()) windowed->NotifyShowing();
  }
}

}  // namespace ui
