// The floor of the repaint figure: the least a full repaint of the desktop's
// windows can cost. It opens one frameless window over the work area with the
// same tree of child windows as the desktop with every inner window shown
// (the same stock classes, styles and places at 96 dpi, and plain panels that
// only fill themselves and draw their edge), then times full repaints the way
// the start-up benchmark does and prints the median.
//
//   repaint_floor.exe [repaints]     (50 unless given)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "bench/measure.h"

namespace {

constexpr wchar_t kFloorClass[] = L"TarvelloBenchRepaintFloor";
constexpr wchar_t kPanelClass[] = L"TarvelloBenchRepaintPanel";
constexpr DWORD kIdleBetweenRepaintsMs = 30;

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      RECT client;
      GetClientRect(hwnd, &client);
      DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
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

HWND Panel(HWND parent, int left, int top, int width, int height) {
  return Child(kPanelClass, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, left, top, width, height);
}

void CloseBox(HWND panel, int left, int top) {
  HWND box = Child(L"BUTTON", L"", BS_AUTOCHECKBOX, 0, panel, left, top, 16, 17);
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
}

// The desktop's windows with every inner window shown, as the start-up benchmark repaints them.
void BuildTree(HWND form, int width, int height) {
  HWND surface = Panel(form, 0, 0, width, height);
  Child(L"BUTTON", L"C", BS_PUSHBUTTON, 0, surface, 8, 32, 32, 32);

  HWND console = Panel(surface, 120, 40, 289, 169);
  CloseBox(console, 272, 0);
  Child(L"EDIT", L"", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, console, 1, 24, 287, 137);
  HWND line = Panel(console, 1, 152, 287, 16);
  Child(L"EDIT", L"", ES_AUTOHSCROLL, 0, line, 0, 0, 289, 17);

  HWND explorer = Panel(surface, 216, 96, 281, 185);
  CloseBox(explorer, 265, -3);
  HWND list = Child(L"LISTBOX", L"", LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE, explorer, 0, 24, 281, 161);
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));

  HWND background = Panel(surface, 216, 24, 185, 193);
  CloseBox(background, 169, 0);
  Child(L"BUTTON", L"OK", BS_PUSHBUTTON, 0, background, 16, 160, 105, 25);

  HWND files = Panel(surface, 73, 152, 456, 241);
  CloseBox(files, 440, 0);
  HWND host = Panel(files, 0, 40, 457, 201);
  HWND view = Child(WC_LISTVIEWW, L"", LVS_ICON | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE, host, 0, 0,
                    457, 201);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  for (const wchar_t* name : {L"C:", L"D:", L"Z:"}) {
    item.pszText = const_cast<wchar_t*>(name);
    ListView_InsertItem(view, &item);
    ++item.iItem;
  }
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

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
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
  int width = area.right - area.left, height = area.bottom - area.top;
  HWND form = CreateWindowExW(0, kFloorClass, L"repaint floor", WS_POPUP | WS_CLIPCHILDREN, area.left, area.top, width,
                              height, nullptr, nullptr, instance, nullptr);
  if (!form) return 1;
  BuildTree(form, width, height);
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

  bench::ResultLine line("repaint-floor");
  line.Add("repaints", static_cast<long long>(repaints));
  line.Add("paint_median_ms", bench::Median(paint_ms));
  line.Add("paint_max_ms", *std::max_element(paint_ms.begin(), paint_ms.end()));
  line.Emit();
  DestroyWindow(form);
  return 0;
}
