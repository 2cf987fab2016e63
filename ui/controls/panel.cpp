#include "ui/controls/panel.h"

#include <windowsx.h>

#include <utility>

#include "ui/window/menu.h"

namespace ui {
namespace {

constexpr wchar_t kPanelClass[] = L"TarvelloPanel";

POINT PointFrom(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

}  // namespace

void Panel::Create(WinControl& parent, const CreateArgs& args) {
  RegisterOwnClass(kPanelClass, CS_DBLCLKS);
  color_ = ResolveColor(args.color);
  bevel_ = args.bevel;
  brush_.Reset(CreateSolidBrush(color_));
  SetTabOrder(args.tab_order);
  Attach(parent, args.place, args.align, args.visible, args.font);
  CreateOwnWindow(kPanelClass, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | VisibleStyle(), WS_EX_CONTROLPARENT,
                  parent.Handle(), BoundsRect());
  if (args.accessible_name && *args.accessible_name) SetText(args.accessible_name);
}

bool Panel::ContextMenuAtFocus() {
  PopupMenu* menu = GetPopupMenu();
  const auto& children = Children();
  for (auto it = children.rbegin(); it != children.rend() && !menu; ++it) {
    auto* graphic = dynamic_cast<GraphicControl*>(*it);
    if (graphic && graphic->Visible() && graphic->GetPopupMenu()) menu = graphic->GetPopupMenu();
  }
  if (!menu) return false;
  // At the top-left corner of the focus rectangle, where the keyboard's menus open.
  RECT client;
  GetClientRect(Handle(), &client);
  POINT at{client.left + BevelWidth() + 2, client.top + BevelWidth() + 2};
  ClientToScreen(Handle(), &at);
  menu->Popup(at.x, at.y);
  return true;
}

RECT Panel::AlignRect() const {
  RECT rect = WinControl::AlignRect();
  InflateRect(&rect, -BevelWidth(), -BevelWidth());
  return rect;
}

void Panel::Paint(HDC dc, const RECT& update) {
  RECT client;
  GetClientRect(Handle(), &client);
  {
    // Fill only what opaque elements will not cover anyway.
    ClipScope clip(dc);
    for (Control* child : Children()) {
      auto* graphic = dynamic_cast<GraphicControl*>(child);
      if (graphic && graphic->Visible() && graphic->IsOpaque()) {
        RECT bounds = graphic->BoundsRect();
        ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
      }
    }
    FillRect(dc, &update, brush_.Get());
    if (bevel_ == Bevel::Raised) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
  }
  for (Control* child : Children()) {
    auto* graphic = dynamic_cast<GraphicControl*>(child);
    if (!graphic || !graphic->Visible()) continue;
    RECT bounds = graphic->BoundsRect();
    RECT overlap;
    if (!IntersectRect(&overlap, &bounds, &update)) continue;
    ClipScope clip(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    graphic->Paint(dc);
  }
  // Drawn last, over the elements, inside the bevel.
  if (focused_ && !(SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
    InflateRect(&client, -BevelWidth() - 1, -BevelWidth() - 1);
    DrawFocusRect(dc, &client);
  }
}

// The topmost visible element under the point; later elements lie above earlier ones.
GraphicControl* Panel::GraphicAt(POINT point) const {
  const auto& children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* graphic = dynamic_cast<GraphicControl*>(*it);
    if (!graphic || !graphic->Visible()) continue;
    RECT bounds = graphic->BoundsRect();
    if (PtInRect(&bounds, point)) return graphic;
  }
  return nullptr;
}

void Panel::MouseButtonDown(MouseButton button, WPARAM flags, POINT point) {
  GraphicControl* target = GraphicAt(point);
  if (button == MouseButton::Left) {
    // Holding the mouse lets the pressed element see moves and the release outside itself.
    SetCapture(Handle());
    captured_ = target;
    left_down_ = true;
  }
  if (target && target->onMouseDown) {
    target->onMouseDown(target, button, MouseShiftState(flags), point.x - target->Left(), point.y - target->Top());
  }
}

void Panel::MouseButtonUp(MouseButton button, WPARAM flags, POINT point) {
  GraphicControl* target = GraphicAt(point);
  bool was_left_press = button == MouseButton::Left && left_down_;
  GraphicControl* pressed = captured_;
  if (was_left_press) {
    target = pressed;
    left_down_ = false;
    captured_ = nullptr;
    ReleaseCapture();
  }
  if (target && target->onMouseUp) {
    target->onMouseUp(target, button, MouseShiftState(flags), point.x - target->Left(), point.y - target->Top());
  }
  if (!was_left_press) return;
  RECT client;
  GetClientRect(Handle(), &client);
  if (!PtInRect(&client, point) || GraphicAt(point) != pressed) return;  // not released on what was pressed
  if (pressed) {
    if (pressed->onClick) pressed->onClick(pressed);
  } else if (onClick) {
    onClick(this);
  }
}

void Panel::MouseMove(WPARAM flags, POINT point) {
  GraphicControl* target = left_down_ ? captured_ : GraphicAt(point);
  if (target && target->onMouseMove) {
    target->onMouseMove(target, MouseShiftState(flags), point.x - target->Left(), point.y - target->Top());
  }
}

bool Panel::ContextMenu(HWND clicked, LPARAM screen_point) {
  // Only a click on this panel's own surface; one passed up from a child window is not ours.
  if (clicked != Handle()) return false;
  if (screen_point == -1) return ContextMenuAtFocus();
  POINT point = PointFrom(screen_point);
  POINT client = point;
  ScreenToClient(Handle(), &client);
  GraphicControl* target = GraphicAt(client);
  PopupMenu* menu = target ? target->GetPopupMenu() : GetPopupMenu();
  if (!menu) return false;
  menu->Popup(point.x, point.y);
  return true;
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      // Ends the paint even when an element fails, so the failure is reported once, not on every repaint.
      struct PaintScope {
        HWND hwnd;
        PAINTSTRUCT paint;
        explicit PaintScope(HWND window) : hwnd(window) {
          BeginPaint(hwnd, &paint);
          // Clipped by the update region alone: the system lends its shared
          // device contexts on with whatever clipping an earlier user left.
          SelectClipRgn(paint.hdc, nullptr);
        }
        ~PaintScope() { EndPaint(hwnd, &paint); }
      } scope(Handle());
      Paint(scope.paint.hdc, scope.paint.rcPaint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      // A themed child asks for what lies under it: only what its clipping lets through is drawn.
      HDC dc = reinterpret_cast<HDC>(wparam);
      RECT update;
      if (GetClipBox(dc, &update) == ERROR) GetClientRect(Handle(), &update);
      Paint(dc, update);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseButtonDown(MouseButton::Left, wparam, PointFrom(lparam));
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      MouseButtonDown(MouseButton::Right, wparam, PointFrom(lparam));
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      MouseButtonDown(MouseButton::Middle, wparam, PointFrom(lparam));
      return 0;
    case WM_LBUTTONUP:
      MouseButtonUp(MouseButton::Left, wparam, PointFrom(lparam));
      return 0;
    case WM_RBUTTONUP:
      MouseButtonUp(MouseButton::Right, wparam, PointFrom(lparam));
      break;  // the default handling raises WM_CONTEXTMENU after the release
    case WM_MBUTTONUP:
      MouseButtonUp(MouseButton::Middle, wparam, PointFrom(lparam));
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(wparam, PointFrom(lparam));
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != Handle()) {
        left_down_ = false;
        captured_ = nullptr;
      }
      break;
    case WM_CONTEXTMENU:
      if (ContextMenu(reinterpret_cast<HWND>(wparam), lparam)) return 0;
      break;
    // The keyboard's context menu keys, where the platform does not turn them into WM_CONTEXTMENU itself.
    case WM_KEYDOWN:
      if (wparam == VK_APPS) {
        apps_key_down_ = ContextMenuAtFocus();
        if (apps_key_down_) return 0;
      }
      break;
    case WM_KEYUP:
      // The menu has been shown for this press already.
      if (wparam == VK_APPS && std::exchange(apps_key_down_, false)) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (wparam == VK_F10 && GetKeyState(VK_SHIFT) < 0 && ContextMenuAtFocus()) return 0;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focused_ = message == WM_SETFOCUS;  // kept here, so that a paint need not ask the system
      [[fallthrough]];
    case WM_UPDATEUISTATE:
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
  }
  return WinControl::HandleMessage(message, wparam, lparam);
}

}  // namespace ui
