// The floor of the start-up figure: the least plain Win32 program that shows
// the desktop's first screen, built with the same manifest, resources, flags
// and toolchain, and run the same way (until it is closed).
//
// What it draws, and no more:
// - a frameless window over the work area with the program's icon and the
//   menu bar "Меню", its picture beside it (laid over the menu's colour when
//   decoded, since a menu draws an item's bitmap as it is);
// - the built-in JPEG wallpaper stretched over the client area inside a raised
//   edge one pixel wide, decoded by the
//   platform's decoder on a thread started before anything else (with the
//   menu's picture), then stretched at each paint straight from the decoded
//   pixels;
// - the build label in white Courier 11 px at 8,8, drawn on the wallpaper;
// - the push button "C" at 8,32, 32x32, in the window's font;
// - the four inner windows, created hidden.
// Why it is the least: one window class, one window procedure, the stock
// button, the system's menu bar drawing a bitmap item itself, one decoding
// thread that hands its bitmaps over by one message, and no component
// layer, element table or accessibility. Until the pictures come, a paint
// fills with black; they then repaint the window once.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <wincodec.h>

#include <iterator>

#include "bench/floor_pictures.h"
#include "ui/platform/messages.h"

namespace {

constexpr wchar_t kFloorClass[] = L"TarvelloBenchFirstScreen";
constexpr wchar_t kPanelClass[] = L"TarvelloBenchHiddenPanel";
constexpr UINT kPicturesDecoded = ui::messages::kBenchPicturesDecoded;
constexpr UINT kMenuItem = 1;

DWORD ui_thread = 0;
HBITMAP wallpaper = nullptr;
SIZE wallpaper_size{};
HBITMAP menu_picture = nullptr;
HFONT label_font = nullptr;

// The menu's picture for the system's scale: 16, 24 or 32 px.
const wchar_t* MenuPictureName() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi >= 168 ? L"ICON_MENU_32" : dpi >= 120 ? L"ICON_MENU_24" : L"ICON_MENU_16";
}

DWORD WINAPI DecodePictures(void*) {
  if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
      wallpaper = bench::DecodeResourcePicture(*factory, L"WALLPAPER", &wallpaper_size);
      COLORREF menu = GetSysColor(COLOR_MENU);
      menu_picture = bench::DecodeResourcePicture(*factory, MenuPictureName(), nullptr, &menu);
      factory->Release();
    }
    CoUninitialize();
  }
  PostThreadMessageW(ui_thread, kPicturesDecoded, 0, 0);
  return 0;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
  InflateRect(&client, -1, -1);
  if (wallpaper) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, wallpaper);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, memory, 0, 0,
               wallpaper_size.cx, wallpaper_size.cy, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  } else {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HGDIOBJ old_font = SelectObject(dc, label_font);
  TextOutW(dc, 8, 8, TARVELLO_BUILD_LABEL, static_cast<int>(std::size(TARVELLO_BUILD_LABEL) - 1));
  SelectObject(dc, old_font);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HFONT Font(const wchar_t* face, BYTE charset) {
  return CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The queue first, so that the decoder's message has somewhere to go.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  ui_thread = GetCurrentThreadId();
  HANDLE decoder = CreateThread(nullptr, 0, DecodePictures, nullptr, 0, nullptr);
  if (!decoder) return 1;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, L"MAINICON");
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kFloorClass;
  if (!RegisterClassExW(&window_class)) return 1;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hIcon = nullptr;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = kPanelClass;
  if (!RegisterClassExW(&window_class)) return 1;

  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, kMenuItem, L"Меню");
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  HWND hwnd = CreateWindowExW(0, kFloorClass, TARVELLO_TITLE, WS_POPUP | WS_CLIPCHILDREN, area.left, area.top,
                              area.right - area.left, area.bottom - area.top, nullptr, bar, instance, nullptr);
  if (!hwnd) return 1;
  label_font = Font(L"Courier", RUSSIAN_CHARSET);
  HFONT window_font = Font(L"MS Sans Serif", RUSSIAN_CHARSET);
  HWND button = CreateWindowExW(0, L"BUTTON", L"C", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 32, 32,
                                32, hwnd, nullptr, instance, nullptr);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(window_font), FALSE);
  const RECT inner[] = {{120, 40, 289, 169}, {216, 96, 281, 185}, {216, 24, 185, 193}, {73, 152, 456, 241}};
  for (const RECT& place : inner) {
    CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER, place.left, place.top, place.right,
                    place.bottom, hwnd, nullptr, instance, nullptr);
  }
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);

  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!message.hwnd && message.message == kPicturesDecoded) {
      if (menu_picture) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_BITMAP;
        item.hbmpItem = menu_picture;
        SetMenuItemInfoW(bar, kMenuItem, FALSE, &item);
        DrawMenuBar(hwnd);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  WaitForSingleObject(decoder, INFINITE);
  CloseHandle(decoder);
  return 0;
}
