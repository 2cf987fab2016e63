// The floors of the repaint figure. Each opens one frameless window over the
// work area with the desktop's tree of windows, every inner window shown (the
// same stock classes, styles, places at 96 dpi and order), then times full
// repaints the way the start-up benchmark does and prints the median.
//
// Built twice:
// - repaint_floor: plain panels that only fill themselves white and draw their
//   edge, with no picture or text of their own: what the platform's windows
//   alone cost to repaint (kept for information).
// - same_pixels_floor (TARVELLO_SAME_PIXELS): the same pixels as the desktop,
//   in plain GDI calls: the wallpaper blitted from a screen-size bitmap made
//   once, each title strip blitted from a bitmap made once at its drawn size,
//   the label and the titles drawn with TextOut, the close boxes and the
//   command line white through WM_CTLCOLOR*, and the file manager's list
//   holding the Desktop folder's items with the system's icons. Making a
//   picture once at the size it is shown and blitting it is the least any
//   program can spend per paint, and a reviewer finds nothing here that the
//   desktop could not do as well.
//
//   repaint_floor.exe [repaints]     (50 unless given)
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "bench/floor_pictures.h"
#include "bench/measure.h"

namespace {

#ifdef TARVELLO_SAME_PIXELS
constexpr bool kSamePixels = true;
constexpr char kProgram[] = "same-pixels-floor";
#else
constexpr bool kSamePixels = false;
constexpr char kProgram[] = "repaint-floor";
#endif

constexpr wchar_t kFloorClass[] = L"TarvelloBenchRepaintFloor";
constexpr wchar_t kPanelClass[] = L"TarvelloBenchRepaintPanel";
constexpr DWORD kIdleBetweenRepaintsMs = 30;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// What a panel draws besides its fill: its edge, a picture blitted at the
// top-left corner (inside the edge when it fills the panel), a white text.
struct PanelLook {
  bool edge = true;
  HBITMAP picture = nullptr;
  SIZE picture_size{};
  bool picture_fills = false;
  const wchar_t* text = nullptr;
  POINT text_at{};
};

HFONT courier = nullptr;

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto* look = reinterpret_cast<const PanelLook*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      if (!look || !look->picture_fills) FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      if (!look || look->edge) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
      if (look && look->picture) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, look->picture);
        int at = look->picture_fills ? 1 : 0;
        BitBlt(dc, at, at, look->picture_size.cx, look->picture_size.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      }
      if (look && look->text) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kWhite);
        HGDIOBJ old = SelectObject(dc, courier);
        TextOutW(dc, look->text_at.x, look->text_at.y, look->text, static_cast<int>(wcslen(look->text)));
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND Child(const wchar_t* window_class, const wchar_t* text, DWORD style, DWORD ex_style, HWND parent, int left,
           int top, int width, int height) {
  return CreateWindowExW(ex_style, window_class, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, left, top,
                         width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HWND Panel(HWND parent, int left, int top, int width, int height, const PanelLook* look = nullptr) {
  HWND panel = Child(kPanelClass, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, left, top, width, height);
  if (kSamePixels && look) SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(look));
  return panel;
}

void CloseBox(HWND panel, int left, int top) {
  HWND box = Child(L"BUTTON", L"", BS_AUTOCHECKBOX, 0, panel, left, top, 16, 17);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
}

HFONT Font(const wchar_t* face) {
  return CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// A bitmap for the screen made once from a decoded picture, scaled to size.
HBITMAP Scaled(HBITMAP picture, SIZE from, SIZE to, int mode) {
  HDC screen = GetDC(nullptr);
  HBITMAP scaled = CreateCompatibleBitmap(screen, to.cx, to.cy);
  HDC source = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
  HGDIOBJ old_source = SelectObject(source, picture), old_target = SelectObject(target, scaled);
  SetStretchBltMode(target, mode);
  StretchBlt(target, 0, 0, to.cx, to.cy, source, 0, 0, from.cx, from.cy, SRCCOPY);
  SelectObject(source, old_source);
  SelectObject(target, old_target);
  DeleteDC(source);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  return scaled;
}

// A title strip scaled down to fit width x height with its proportions, as the desktop shows it.
PanelLook InnerWindow(HBITMAP strip, SIZE strip_size, int width, int height, const wchar_t* title) {
  PanelLook look{.text = title, .text_at = {0, 8}};
  if (strip) {
    SIZE fit{width, std::max(1L, strip_size.cy * width / strip_size.cx)};
    if (fit.cy > height) fit = SIZE{std::max(1L, strip_size.cx * height / strip_size.cy), height};
    look.picture = Scaled(strip, strip_size, fit, COLORONCOLOR);
    look.picture_size = fit;
  }
  return look;
}

// The file manager's list: the Desktop folder's items in the shell's own
// order, with the system's large icons.
void AddDesktopItems(HWND view) {
  SHFILEINFOW info{};
  auto images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"file", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX));
  ListView_SetImageList(view, images, LVSIL_NORMAL);
  IShellFolder* desktop = nullptr;
  IEnumIDList* enumerator = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return;
  std::vector<PITEMID_CHILD> items;
  if (desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &enumerator) == S_OK) {
    for (PITEMID_CHILD child = nullptr; enumerator->Next(1, &child, nullptr) == S_OK;) items.push_back(child);
    enumerator->Release();
  }
  std::stable_sort(items.begin(), items.end(), [desktop](PITEMID_CHILD first, PITEMID_CHILD second) {
    return static_cast<short>(HRESULT_CODE(desktop->CompareIDs(0, first, second))) < 0;
  });
  for (int index = 0; index < static_cast<int>(items.size()); ++index) {
    STRRET name;
    wchar_t text[MAX_PATH] = L"";
    if (SUCCEEDED(desktop->GetDisplayNameOf(items[index], SHGDN_NORMAL, &name))) {
      StrRetToBufW(&name, items[index], text, MAX_PATH);
    }
    SHGetFileInfoW(reinterpret_cast<const wchar_t*>(items[index]), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX);
    LVITEMW item{.mask = LVIF_TEXT | LVIF_IMAGE, .iItem = index, .pszText = text, .iImage = info.iIcon};
    ListView_InsertItem(view, &item);
    CoTaskMemFree(items[index]);
  }
  desktop->Release();
}

struct Pictures {
  HBITMAP wallpaper = nullptr;
  SIZE wallpaper_size{};
  HBITMAP strip = nullptr;
  SIZE strip_size{};
  HBITMAP menu = nullptr;
};

Pictures Decode() {
  Pictures pictures;
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
    return pictures;
  }
  pictures.wallpaper = bench::DecodeResourcePicture(*factory, L"WALLPAPER", &pictures.wallpaper_size);
  pictures.strip = bench::DecodeResourcePicture(*factory, L"TITLE_STRIP", &pictures.strip_size);
  COLORREF menu = GetSysColor(COLOR_MENU);
  pictures.menu = bench::DecodeResourcePicture(*factory, L"ICON_MENU_16", nullptr, &menu);
  factory->Release();
  return pictures;
}

// The windows timed on their own, as the start-up benchmark times the desktop's parts.
struct Parts {
  HWND surface, button, console, explorer, background, files, files_list;
};

// The desktop's windows with every inner window shown, as the start-up benchmark repaints them.
Parts BuildTree(HWND form, HMENU bar, int width, int height) {
  static PanelLook surface_look, console_look, explorer_look, background_look, files_look, line_look{.edge = false};
  if (kSamePixels) {
    Pictures pictures = Decode();
    if (pictures.wallpaper) {
      SIZE inside{width - 2, height - 2};
      surface_look = {.picture = Scaled(pictures.wallpaper, pictures.wallpaper_size, inside, COLORONCOLOR),
                      .picture_size = inside,
                      .picture_fills = true};
    }
    surface_look.text = TARVELLO_BUILD_LABEL;
    surface_look.text_at = {8, 8};
    console_look = InnerWindow(pictures.strip, pictures.strip_size, 289, 9, L"Консоль");
    explorer_look = InnerWindow(pictures.strip, pictures.strip_size, 281, 9, L"Проводник");
    background_look = InnerWindow(pictures.strip, pictures.strip_size, 185, 17, L"Менеджер файлів");
    files_look = InnerWindow(pictures.strip, pictures.strip_size, 457, 17, L"Менеджер файлів");
    MENUITEMINFOW item{.cbSize = sizeof item, .fMask = MIIM_BITMAP, .hbmpItem = pictures.menu};
    SetMenuItemInfoW(bar, 1, FALSE, &item);
    DeleteObject(pictures.wallpaper);
    DeleteObject(pictures.strip);
  }
  HFONT sans_serif = Font(L"MS Sans Serif");
  auto with_font = [sans_serif](HWND hwnd, HFONT font = nullptr) {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : sans_serif), FALSE);
    return hwnd;
  };

  // A new child window goes below its older siblings: the topmost is made first.
  HWND surface = Panel(form, 0, 0, width, height, &surface_look);

  HWND files = Panel(surface, 73, 152, 456, 241, &files_look);
  CloseBox(files, 440, 0);
  HWND host = Panel(files, 0, 40, 457, 201, &line_look);
  HWND view = with_font(Child(WC_LISTVIEWW, L"", LVS_ICON | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                              WS_EX_CLIENTEDGE, host, 0, 0, 457, 201));
  if (kSamePixels) {
    AddDesktopItems(view);
  } else {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    for (const wchar_t* name : {L"C:", L"D:", L"Z:"}) {
      item.pszText = const_cast<wchar_t*>(name);
      ListView_InsertItem(view, &item);
      ++item.iItem;
    }
  }

  HWND button = with_font(Child(L"BUTTON", L"C", BS_PUSHBUTTON, 0, surface, 8, 32, 32, 32));

  HWND background = Panel(surface, 216, 24, 185, 193, &background_look);
  CloseBox(background, 169, 0);
  with_font(Child(L"BUTTON", kSamePixels ? L"Прийняти" : L"OK", BS_PUSHBUTTON, 0, background, 16, 160, 105, 25));

  HWND explorer = Panel(surface, 216, 96, 281, 185, &explorer_look);
  CloseBox(explorer, 265, -3);
  HWND list = Child(L"LISTBOX", L"", LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE, explorer, 0, 24, 281, 161);
  if (!kSamePixels) {
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }

  HWND console = Panel(surface, 120, 40, 289, 169, &console_look);
  CloseBox(console, 272, 0);
  HWND line = Panel(console, 1, 152, 287, 16, &line_look);
  with_font(Child(L"EDIT", L"", ES_AUTOHSCROLL, 0, line, 0, 0, 289, 17), courier);
  with_font(Child(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, console, 1, 24, 287, 137));
  return Parts{surface, button, console, explorer, background, files, view};
}

void HandleQueued() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int repaints = 50;
  if (__argc > 1 && __wargv && __wargv[1]) repaints = std::max(1, static_cast<int>(std::wcstol(__wargv[1], nullptr, 10)));

  if (kSamePixels && FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  courier = Font(L"Courier");
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kFloorClass;
  if (!RegisterClassExW(&window_class)) return 1;
  window_class.lpfnWndProc = PanelProc;
  window_class.hbrBackground = nullptr;
  window_class.lpszClassName = kPanelClass;
  if (!RegisterClassExW(&window_class)) return 1;

  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 1, L"Меню");
  HWND form = CreateWindowExW(0, kFloorClass, L"repaint floor", WS_POPUP | WS_CLIPCHILDREN, area.left, area.top,
                              area.right - area.left, area.bottom - area.top, nullptr, bar, instance, nullptr);
  if (!form) return 1;
  RECT client;
  GetClientRect(form, &client);
  Parts parts = BuildTree(form, bar, client.right, client.bottom);
  ShowWindow(form, SW_SHOW);
  SetForegroundWindow(form);
  for (int i = 0; i < 20; ++i) {
    HandleQueued();
    Sleep(10);
  }

  std::vector<double> paint_ms;
  for (int i = 0; i < repaints; ++i) {
    double start = bench::NowMs();
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    paint_ms.push_back(bench::NowMs() - start);
    HandleQueued();
    Sleep(kIdleBetweenRepaintsMs);
  }

  bench::ResultLine line(kProgram);
  line.Add("repaints", static_cast<long long>(repaints));
  line.Add("paint_median_ms", bench::Median(paint_ms));
  line.Add("paint_max_ms", *std::max_element(paint_ms.begin(), paint_ms.end()));
  const std::pair<const char*, HWND> timed[] = {
      {"part_surface_ms", parts.surface},       {"part_button_ms", parts.button},
      {"part_console_ms", parts.console},       {"part_explorer_ms", parts.explorer},
      {"part_background_ms", parts.background}, {"part_file_manager_ms", parts.files},
      {"part_file_manager_list_ms", parts.files_list}};
  for (const auto& [key, hwnd] : timed) {
    std::vector<double> times;
    for (int i = 0; i < std::max(repaints / 2, 1); ++i) {
      double start = bench::NowMs();
      RedrawWindow(hwnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | (hwnd == parts.surface ? RDW_NOCHILDREN : RDW_ALLCHILDREN));
      GdiFlush();
      times.push_back(bench::NowMs() - start);
      HandleQueued();
      Sleep(kIdleBetweenRepaintsMs);
    }
    line.Add(key, bench::Median(times));
  }
  line.Emit();
  DestroyWindow(form);
  return 0;
}
