// The desktop at the display's scale: run once per scale (ctest's desktop.dpi-*
// entries, each in a prefix of its own with that scale set).
#include <doctest/doctest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "ui/platform/dpi.h"
#include "ui/platform/handles.h"

namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

bool Near(const RECT& a, const RECT& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
         std::abs(a.bottom - b.bottom) <= 1;
}

int Scale(int value, int dpi) { return MulDiv(value, dpi, 96); }

RECT Scale(const RECT& r, int dpi) {
  int left = Scale(r.left, dpi), top = Scale(r.top, dpi);
  return RECT{left, top, left + Scale(r.right - r.left, dpi), top + Scale(r.bottom - r.top, dpi)};
}

TEXTMETRICW MetricsOf(HFONT font) {
  ui::WindowDc screen;
  ui::SelectObjectScope select(screen.Get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Get(), &metrics);
  return metrics;
}

std::wstring FaceOf(HFONT font) {
  ui::WindowDc screen;
  ui::SelectObjectScope select(screen.Get(), font);
  wchar_t face[LF_FACESIZE]{};
  GetTextFaceW(screen.Get(), LF_FACESIZE, face);
  return face;
}

int CALLBACK AddRasterHeight(const LOGFONTW*, const TEXTMETRICW* metric, DWORD type, LPARAM heights) {
  if (type & RASTER_FONTTYPE) {
    reinterpret_cast<std::vector<int>*>(heights)->push_back(metric->tmHeight - metric->tmInternalLeading);
  }
  return 1;
}

// The character heights a bitmap face has in a character set; none for a scalable face.
std::vector<int> BitmapFaceHeights(const std::wstring& face, BYTE charset) {
  std::vector<int> heights;
  ui::WindowDc screen;
  LOGFONTW wanted{};
  wanted.lfCharSet = charset;
  lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  EnumFontFamiliesExW(screen.Get(), &wanted, &AddRasterHeight, reinterpret_cast<LPARAM>(&heights), 0);
  return heights;
}

int BitmapWidth(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return info.bmWidth;
}

// The size the menu icons and list glyphs come in nearest to 16 px at the scale.
int PictureSize(int dpi) {
  int wanted = Scale(16, dpi);
  int best = 16;
  for (int size : {24, 32}) {
    if (std::abs(size - wanted) < std::abs(best - wanted)) best = size;
  }
  return best;
}

// Every element's place and size, its fonts, rows and pictures, as laid out at the dpi.
void CheckLayout(TForm1& form, int dpi) {
  CAPTURE(dpi);
  REQUIRE(form.Dpi() == dpi);
  RECT surface;
  GetClientRect(form.Panel1->Handle(), &surface);
  struct Row {
    ui::Control* control;
    RECT at_96;  // in the parent's client area
  };
  const Row rows[] = {
      {form.Button2, {8, 32, 40, 64}},       {form.Panel2, {120, 40, 409, 209}},  {form.Image2, {0, 0, 289, 9}},
      {form.CheckBox1, {272, 0, 288, 17}},   {form.Memo1, {1, 24, 288, 161}},     {form.pt1, {0, 0, 289, 17}},
      {form.Panel3, {216, 96, 497, 281}},    {form.Image1, {0, 0, 281, 9}},       {form.CheckBox2, {265, -3, 281, 14}},
      {form.FileListBox1, {0, 24, 281, 185}}, {form.Panel5, {216, 24, 401, 217}}, {form.Image5, {0, 0, 185, 17}},
      {form.CheckBox5, {169, 0, 185, 17}},   {form.Image6, {16, 32, 121, 137}},   {form.Button1, {16, 160, 121, 185}},
      {form.Panel6, {73, 152, 529, 393}},    {form.Image7, {0, 0, 457, 17}},      {form.CheckBox6, {440, 0, 456, 17}},
      {form.ShellListView2, {0, 40, 457, 241}},
  };
  for (const Row& row : rows) {
    CAPTURE(ui::Narrow(row.control->Name()));
    RECT expected = Scale(row.at_96, dpi);
    RECT bounds = row.control->BoundsRect();
    CHECK(Near(bounds, expected));
    if (auto* windowed = dynamic_cast<ui::WinControl*>(row.control)) {
      CHECK(test::RectInParent(windowed->Handle()) == bounds);
    }
  }
  // Aligned elements: the wallpaper inside the one-pixel bevel, the command line's strip at the console's foot.
  CHECK(form.Image3->BoundsRect() == RECT{1, 1, surface.right - 1, surface.bottom - 1});
  RECT console;
  GetClientRect(form.Panel2->Handle(), &console);
  CHECK(form.mPanel3->BoundsRect() == RECT{1, console.bottom - 1 - form.mPanel3->Height(), console.right - 1, console.bottom - 1});
  CHECK(std::abs(form.mPanel3->Height() - Scale(16, dpi)) <= 1);

  // Titles and the build label: at their scaled corners, as tall as their text.
  for (ui::Label* label : {form.Label5, form.Label1, form.Label2, form.Label4, form.Label6}) {
    CAPTURE(ui::Narrow(label->Name()));
    CHECK(std::abs(label->Left() - Scale(label == form.Label5 ? 8 : 0, dpi)) <= 1);
    CHECK(std::abs(label->Top() - Scale(8, dpi)) <= 1);
    CHECK(label->Height() == MetricsOf(label->Font()).tmHeight);
  }

  // Fonts: the character height scaled, from a bitmap face only at a size of its own.
  struct FontRow {
    const char* what;
    HFONT font;
    const wchar_t* face;
  };
  const FontRow fonts[] = {{"window", form.Font(), L"MS Sans Serif"},
                           {"titles", form.Label1->Font(), L"Courier"},
                           {"command line", form.pt1->Font(), L"Courier"}};
  for (const FontRow& row : fonts) {
    CAPTURE(row.what);
    TEXTMETRICW metrics = MetricsOf(row.font);
    int height = metrics.tmHeight - metrics.tmInternalLeading;
    std::wstring face = FaceOf(row.font);
    CAPTURE(ui::Narrow(face));
    bool scalable = (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0;
    if (dpi == 96) {
      // As the window was drawn: the face asked for, at 11 px (a bitmap face draws its nearest size).
      LOGFONTW asked{};
      GetObjectW(row.font, sizeof asked, &asked);
      CHECK(std::wstring(asked.lfFaceName) == row.face);
      CHECK(asked.lfHeight == -11);
      CHECK(face == row.face);
      continue;
    }
    CHECK(std::abs(height - Scale(11, dpi)) <= 1);
    if (!scalable) {
      std::vector<int> own = BitmapFaceHeights(face, RUSSIAN_CHARSET);
      CHECK(std::find(own.begin(), own.end(), height) != own.end());
    }
    // The command line keeps a typewriter face at every scale.
    if (row.font == form.pt1->Font()) CHECK((metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0);
  }

  // Rows and lines grow with their fonts.
  int row_height = static_cast<int>(SendMessageW(form.FileListBox1->Handle(), LB_GETITEMHEIGHT, 0, 0));
  CHECK(row_height == Scale(16, dpi));
  CHECK(row_height >= MetricsOf(form.FileListBox1->Font()).tmHeight);
  CHECK(form.FileListBox1->GlyphSize() == PictureSize(dpi));
  CHECK(form.FileListBox1->GlyphSize() <= row_height);
  CHECK(form.pt1->Height() >= MetricsOf(form.pt1->Font()).tmHeight);
  CHECK(reinterpret_cast<HFONT>(SendMessageW(form.pt1->Handle(), WM_GETFONT, 0, 0)) == form.pt1->Font());
  CHECK(reinterpret_cast<HFONT>(SendMessageW(form.Memo1->Handle(), WM_GETFONT, 0, 0)) == form.Memo1->Font());
  HWND memo = form.Memo1->Handle();
  while (form.Memo1->LineCount() < 2) form.Memo1->AppendLine(L"Відкрит");
  auto line_top = [memo](int line) {
    WPARAM start = static_cast<WPARAM>(SendMessageW(memo, EM_LINEINDEX, line, 0));
    return static_cast<int>(HIWORD(SendMessageW(memo, EM_POSFROMCHAR, start, 0)));
  };
  CHECK(line_top(1) - line_top(0) == MetricsOf(form.Memo1->Font()).tmHeight);

  for (ui::MenuItem* item : {form.N1, form.N2, form.N3, form.N4}) {
    CAPTURE(ui::Narrow(item->Name()));
    CHECK(BitmapWidth(item->Bitmap()) == PictureSize(dpi));
  }
}

// The awareness the platform gives the window (2: per monitor), or -1 where it has no such notion.
int WindowAwareness(HWND hwnd) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto context_of = reinterpret_cast<HANDLE(WINAPI*)(HWND)>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  auto awareness_of = reinterpret_cast<int(WINAPI*)(HANDLE)>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  return context_of && awareness_of ? awareness_of(context_of(hwnd)) : -1;
}

// As the platform tells the window of a new scale; returns once the pictures
// asked for at their new sizes have arrived and everything has been redrawn.
void ChangeScale(TForm1& form, int dpi, RECT* suggested = nullptr) {
  SendMessageW(form.Handle(), kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(suggested));
  test::AwaitPictures();
  test::Settle();
}

int ExpectedDpi() {
  const char* expected = std::getenv("TARVELLO_EXPECT_DPI");
  return expected ? std::atoi(expected) : ui::SystemDpi();
}

}  // namespace

TEST_SUITE("dpi") {

TEST_CASE("places, sizes, fonts, rows and pictures follow the scale, at start and when it changes") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  const int start = form.Dpi();
  CHECK(ui::SystemDpi() == ExpectedDpi());
  CHECK(start == ExpectedDpi());
  // The manifest asks for per-monitor awareness, so the platform never stretches the window as a bitmap.
  CHECK(WindowAwareness(form.Handle()) == 2);
  CheckLayout(form, start);
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT window;
  GetWindowRect(form.Handle(), &window);
  CHECK(window == area);

  form.ShowConsole();
  form.ShowBackground();
  const RECT before[] = {form.Panel2->BoundsRect(), form.Memo1->BoundsRect(), form.Label1->BoundsRect(),
                         form.Button2->BoundsRect()};
  for (int dpi : {start == 192 ? 120 : 192, start == 144 ? 96 : 144}) {
    // The suggested rectangle is where the platform would put a window; the desktop fills its work area instead.
    RECT suggested{10, 10, 400, 300};
    ChangeScale(form, dpi, &suggested);
    CheckLayout(form, dpi);
    GetWindowRect(form.Handle(), &window);
    CHECK(window == area);
  }
  // Back at the first scale, pixel for pixel as before.
  ChangeScale(form, start);
  CheckLayout(form, start);
  const RECT after[] = {form.Panel2->BoundsRect(), form.Memo1->BoundsRect(), form.Label1->BoundsRect(),
                        form.Button2->BoundsRect()};
  for (int i = 0; i < 4; ++i) CHECK(after[i] == before[i]);
}

TEST_CASE("a window moved from the wallpaper keeps its place across a change of scale; display changes refit") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  const int start = form.Dpi();
  test::Click(*form.Button2);
  test::Click(*form.Panel2, form.Scaled(200), form.Scaled(15));
  REQUIRE(form.Placement.SelectedWindow == 3);
  // The corner lands where the pointer was, less the wallpaper's one-pixel inset, in the window's own pixels.
  POINT at{form.Scaled(500), form.Scaled(300)};
  test::Click(test::ScreenPoint(form.Panel1->Handle(), at.x, at.y));
  CHECK(form.Panel2->Left() == at.x - 1);
  CHECK(form.Panel2->Top() == at.y - 1);
  // Remembered in 96-dpi units, so that another scale puts it at the same place on the wallpaper.
  const ui::Place moved = form.Panel2->PlaceAt96();
  CHECK(moved.left == MulDiv(at.x - 1, 96, form.Dpi()));
  CHECK(moved.top == MulDiv(at.y - 1, 96, form.Dpi()));

  int other = start == 192 ? 96 : 192;
  ChangeScale(form, other);
  CHECK(std::abs(form.Panel2->Left() - Scale(moved.left, other)) <= 1);
  CHECK(std::abs(form.Panel2->Top() - Scale(moved.top, other)) <= 1);
  CHECK(std::abs(form.Panel2->Width() - Scale(289, other)) <= 1);
  ChangeScale(form, start);
  CHECK(std::abs(form.Panel2->Left() - (at.x - 1)) <= 1);
  CHECK(std::abs(form.Panel2->Top() - (at.y - 1)) <= 1);

  // A smaller work area, then the display mode: the desktop fits the work area each time.
  RECT original;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &original, 0);
  RECT smaller{original.left, original.top + 40, original.right - 100, original.bottom - 60};
  REQUIRE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &smaller, 0));
  SendMessageW(form.Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  RECT window;
  GetWindowRect(form.Handle(), &window);
  CHECK(window == smaller);
  SystemParametersInfoW(SPI_SETWORKAREA, 0, &original, 0);
  SendMessageW(form.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(original.right, original.bottom));
  GetWindowRect(form.Handle(), &window);
  CHECK(window == original);
  CHECK(form.Dpi() == start);
}

}  // TEST_SUITE
