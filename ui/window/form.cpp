#include "ui/window/form.h"

#include <algorithm>

#include "ui/application/application.h"
#include "ui/platform/dpi.h"
#include "ui/platform/error.h"
#include "ui/platform/fonts.h"
#include "ui/window/menu.h"

namespace ui {
namespace {

constexpr wchar_t kFormClass[] = L"TarvelloForm";
constexpr UINT kFirstMenuId = 100;
// Not in the headers for the Windows 7 target, which never sends them.
constexpr UINT kDpiChanged = 0x02E0;           // WM_DPICHANGED
constexpr UINT kSetLogicalDpiOverride = 0x009F;  // SPI_SETLOGICALDPIOVERRIDE

RECT PrimaryWorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return area;
}

// The work area of the monitor a rectangle lies on most; the primary's without one.
RECT WorkAreaOf(const RECT* on_monitor) {
  MONITORINFO info{sizeof info};
  if (on_monitor && GetMonitorInfoW(MonitorFromRect(on_monitor, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
  return PrimaryWorkArea();
}

// Children in tab order: explicit orders first as given, the rest as created.
std::vector<Control*> InTabOrder(const std::vector<Control*>& children) {
  std::vector<Control*> ordered = children;
  std::stable_sort(ordered.begin(), ordered.end(), [&](Control* a, Control* b) {
    auto key = [&](Control* control) {
      auto* windowed = dynamic_cast<WinControl*>(control);
      int order = windowed ? windowed->TabOrder() : -1;
      if (order >= 0) return order;
      return static_cast<int>(std::find(children.begin(), children.end(), control) - children.begin());
    };
    return key(a) < key(b);
  });
  return ordered;
}

void CollectTabStops(const WinControl& parent, std::vector<WinControl*>& stops) {
  for (Control* child : InTabOrder(parent.Children())) {
    auto* windowed = dynamic_cast<WinControl*>(child);
    if (!windowed || !windowed->CanFocus()) continue;
    if (GetWindowLongPtrW(windowed->Handle(), GWL_STYLE) & WS_TABSTOP) stops.push_back(windowed);
    CollectTabStops(*windowed, stops);
  }
}

}  // namespace

Form::Form(std::wstring name) : WinControl(std::move(name)) {}

Form::~Form() {
  if (Application::Get().MainForm() == this) Application::Get().SetMainForm(nullptr);
  Destroy();
}

void Form::OnDestroying() {
  Application::Get().RemoveTopLevel(this);
  // The menu belongs to its component, not to the window being destroyed.
  ::SetMenu(Handle(), nullptr);
}

void Form::Create(const CreateArgs& args) {
  RegisterOwnClass(kFormClass, CS_DBLCLKS, Application::Get().Icon(false), Application::Get().Icon(true));
  dpi_ = SystemDpi();
  background_.Reset(CreateSolidBrush(ResolveColor(args.color)));
  SetFont96(args.font);
  SetFont(FontFor(Font96()));
  fill_work_area_ = args.fill_work_area;
  fixed_ = args.fixed;
  RECT bounds = fill_work_area_ ? PrimaryWorkArea() : ScaledPlace(Place{0, 0, 640, 480}, dpi_);
  // Hidden at first, so that ShowForm is what puts the window on screen.
  SetVisible(false);
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  CreateOwnWindow(kFormClass, WS_POPUP | WS_CLIPCHILDREN, args.layered ? WS_EX_LAYERED : 0,
                  Application::Get().Handle(), bounds);
  Application::Get().AddTopLevel(this);
  // A monitor of its own scale: the window knows it only once it exists.
  if (int dpi = WindowDpi(Handle()); dpi != dpi_) ApplyDpi(dpi);
}

void Form::ApplyDpi(int dpi, const RECT* suggested) {
  if (dpi <= 0 || !Handle()) return;
  // The old fonts stay alive until every control has let go of them.
  decltype(fonts_) old_fonts;
  if (dpi != dpi_) {
    dpi_ = dpi;
    old_fonts.swap(fonts_);
    SetFont(FontFor(Font96()));
    rescaling_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{rescaling_};
    RescaleChildren();
    for (auto& [id, item] : menu_items_) item->Rescale();
    if (GetMenu(Handle())) DrawMenuBar(Handle());
  }
  if (fill_work_area_) {
    RECT area = WorkAreaOf(suggested);
    SetBounds(area.left, area.top, area.right - area.left, area.bottom - area.top);
  } else if (suggested) {
    SetBounds(suggested->left, suggested->top, suggested->right - suggested->left, suggested->bottom - suggested->top);
  }
  Realign();
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Form::SetMainMenu(MainMenu* menu) {
  if (!::SetMenu(Handle(), menu ? menu->Handle() : nullptr)) ThrowLastError(L"Cannot attach the menu of " + Name());
  // The menu bar takes room from the client area.
  Realign();
}

void Form::ShowForm() {
  if (Application::Get().MainForm() == this) Application::Get().ShowTaskbarEntry();
  SetVisible(true);
  SetForegroundWindow(Handle());
  SetActiveWindow(Handle());
}

void Form::Close() {
  if (Handle()) SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

HFONT Form::FontFor(const FontSpec& wanted) {
  auto key = std::make_tuple(std::wstring(wanted.face ? wanted.face : L"MS Sans Serif"), wanted.height,
                             wanted.cyrillic);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.Get();
  BYTE charset = wanted.cyrillic ? RUSSIAN_CHARSET : DEFAULT_CHARSET;
  FontChoice choice = ChooseCrispFont(std::get<0>(key), wanted.height, dpi_, charset);
  LOGFONTW font{};  // the rest at their defaults, which are zero
  font.lfHeight = -choice.height;  // character height, without internal leading
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charset;
  lstrcpynW(font.lfFaceName, choice.face.c_str(), LF_FACESIZE);
  HFONT handle = CreateFontIndirectW(&font);
  if (!handle) ThrowLastError(L"Cannot create the font " + choice.face);
  fonts_.emplace(key, OwnedFont(handle));
  return handle;
}

void Form::DestroyComponentsFrom(size_t count) {
  while (components_.size() > count) {
    std::unique_ptr<Component> last = std::move(components_.back());
    components_.pop_back();
    if (auto* control = dynamic_cast<Control*>(last.get()); control && control->Parent()) {
      control->Parent()->RemoveChild(control);
    }
  }
}

UINT Form::RegisterMenuItem(MenuItem* item) {
  UINT id = kFirstMenuId + static_cast<UINT>(menu_items_.size());
  menu_items_[id] = item;
  return id;
}

MenuItem* Form::FindMenuItem(UINT id) const {
  auto found = menu_items_.find(id);
  return found != menu_items_.end() ? found->second : nullptr;
}

void Form::ClickMenuItem(UINT id) {
  if (MenuItem* item = FindMenuItem(id)) item->Click();
}

std::vector<WinControl*> Form::TabStops() const {
  std::vector<WinControl*> stops;
  CollectTabStops(*this, stops);
  return stops;
}

bool Form::PreTranslateKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  // Someone at the keyboard: focus rectangles and access keys are shown from now on.
  if (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & (UISF_HIDEFOCUS | UISF_HIDEACCEL)) {
    SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  }
  if (onKeyDown && message.wParam <= 0xFFFF) {
    WORD key = static_cast<WORD>(message.wParam);
    onKeyDown(this, key, KeyboardShiftState());
    if (key == 0) return true;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) return HandleTabKey(message.hwnd);
  return false;
}

bool Form::HandleTabKey(HWND focus) {
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  std::vector<WinControl*> stops = TabStops();
  if (stops.empty()) return false;
  bool backwards = GetKeyState(VK_SHIFT) < 0;
  auto current = std::find_if(stops.begin(), stops.end(), [&](WinControl* control) {
    return control->Handle() == focus || IsChild(control->Handle(), focus);
  });
  // From outside the stops, the first (or, backwards, the last) is next.
  size_t count = stops.size();
  size_t at = current != stops.end() ? static_cast<size_t>(current - stops.begin()) : backwards ? 0 : count - 1;
  stops[(at + (backwards ? count - 1 : 1)) % count]->SetFocus();
  return true;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(Handle(), &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, background_.Get());
      return 1;
    }
    case WM_COMMAND:
      if (lparam == 0 && HIWORD(wparam) == 0) {
        ClickMenuItem(LOWORD(wparam));
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // Give the focus back to the control that had it when the form was last active.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) last_focus_ = focus;
      } else if (last_focus_ && IsWindow(last_focus_) && IsChild(Handle(), last_focus_) &&
                 IsWindowVisible(last_focus_)) {
        ::SetFocus(last_focus_);
        return 0;
      }
      break;
    case kDpiChanged:
      ApplyDpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SETTINGCHANGE:
      // A system-aware program learns of a new scale only here, if at all.
      if (wparam == SPI_SETWORKAREA || wparam == kSetLogicalDpiOverride || wparam == SPI_SETNONCLIENTMETRICS ||
          (lparam && lstrcmpiW(reinterpret_cast<const wchar_t*>(lparam), L"LogPixels") == 0)) {
        ApplyDpi(WindowDpi(Handle()));  // scale and work area again, as the platform now says
      }
      break;
    case WM_DISPLAYCHANGE:
      ApplyDpi(WindowDpi(Handle()));
      break;
    case WM_MEASUREITEM: {
      // Only the pictures of the form's own menu items; anything else goes on to the default.
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      MenuItem* item = measure.CtlType == ODT_MENU ? FindMenuItem(measure.itemID) : nullptr;
      if (!item) break;
      item->MeasurePicture(measure);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      MenuItem* item = draw.CtlType == ODT_MENU ? FindMenuItem(draw.itemID) : nullptr;
      if (!item) break;
      item->DrawPicture(draw);
      return TRUE;
    }
    case WM_SYSCOMMAND: {
      // A fixed form: Alt+Space opens no window menu, and no command moves, sizes or collapses it.
      WPARAM command = wparam & 0xFFF0;
      if (fixed_ && ((command == SC_KEYMENU && lparam == L' ') || command == SC_MOVE || command == SC_SIZE ||
                     command == SC_MINIMIZE || command == SC_MAXIMIZE)) {
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // Closing the main form ends the application's loop.
      if (Application::Get().MainForm() == this) Application::Get().Terminate();
      DestroyWindow(Handle());
      return 0;
  }
  return WinControl::HandleMessage(message, wparam, lparam);
}

}  // namespace ui
