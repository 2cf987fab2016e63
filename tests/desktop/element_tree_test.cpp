#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "screen_pixels.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/handles.h"
#include "ui/platform/text.h"

using test::RectInParent;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

LOGFONTW FontOf(HFONT font) {
  LOGFONTW description{};
  GetObjectW(font, sizeof description, &description);
  return description;
}

// A text a window's own paint draws: what, where in its client area, and in which colour.
struct PaintedText {
  std::wstring text;
  LONG x, y;
  COLORREF colour;
  bool operator==(const PaintedText&) const = default;
};

// The texts the window draws on its client area, read from a metafile its paint (WM_PRINTCLIENT) is recorded in.
std::vector<PaintedText> TextsPaintedBy(HWND hwnd) {
  HDC screen = GetDC(nullptr);
  HDC recorder = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
  ReleaseDC(nullptr, screen);
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(recorder), PRF_CLIENT);
  HENHMETAFILE recording = CloseEnhMetaFile(recorder);
  std::vector<BYTE> bytes(GetEnhMetaFileBits(recording, 0, nullptr));
  GetEnhMetaFileBits(recording, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(recording);
  std::vector<PaintedText> texts;
  COLORREF colour = 0;
  for (size_t at = 0; at + sizeof(EMR) <= bytes.size();) {
    const BYTE* record = bytes.data() + at;
    const auto& header = *reinterpret_cast<const EMR*>(record);
    if (header.nSize < sizeof(EMR) || header.nSize > bytes.size() - at) break;
    if (header.iType == EMR_SETTEXTCOLOR) colour = reinterpret_cast<const EMRSETTEXTCOLOR*>(record)->crColor;
    if (header.iType == EMR_EXTTEXTOUTW) {
      const EMRTEXT& text = reinterpret_cast<const EMREXTTEXTOUTW*>(record)->emrtext;
      texts.push_back({std::wstring(reinterpret_cast<const wchar_t*>(record + text.offString), text.nChars),
                       text.ptlReference.x, text.ptlReference.y, colour});
    }
    at += header.nSize;
  }
  return texts;
}

// The place of an element drawn on its window, on the screen.
RECT ScreenPlace(const ui::Control& element) {
  POINT origin = test::ScreenPoint(element, 0, 0);
  return RECT{origin.x, origin.y, origin.x + element.Width(), origin.y + element.Height()};
}

}  // namespace

TEST_SUITE("element-tree") {

TEST_CASE("the desktop window fills the work area, frameless, with an empty caption") {
  test::Desktop desktop;
  HWND hwnd = desktop->Handle();
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT window;
  GetWindowRect(hwnd, &window);
  CHECK(window == area);
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  CHECK((style & WS_POPUP) != 0);
  CHECK((style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER)) == 0);
  CHECK(IsWindowVisible(hwnd));
  CHECK(test::WindowText(hwnd).empty());
  CHECK(GetMenu(hwnd) == desktop->MainMenu1->Handle());

  // The taskbar entry belongs to the unowned application window and shows the title.
  HWND application = ui::Application::Get().Handle();
  CHECK(GetWindow(hwnd, GW_OWNER) == application);
  CHECK(GetWindow(application, GW_OWNER) == nullptr);
  CHECK(IsWindowVisible(application));
  CHECK(test::WindowText(application) == L"Tarvello Alfa 0.5");

  // The desktop surface fills the client area below the menu bar.
  RECT client;
  GetClientRect(hwnd, &client);
  RECT surface = RectInParent(desktop->Panel1->Handle());
  CHECK(surface == client);
  CHECK(client.bottom < window.bottom - window.top);
}

TEST_CASE("the program's own icon: every size in the resource, and the taskbar's and the desktop's class icons") {
  // The icon group as the program file carries it: the sizes drawn for it, each a 32-bit picture.
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC group_resource = FindResourceW(program, L"MAINICON", RT_GROUP_ICON);
  REQUIRE(group_resource);
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(program, group_resource)));
  REQUIRE(group);
  REQUIRE(SizeofResource(program, group_resource) >= 6);
  WORD count = 0;
  std::memcpy(&count, group + 4, sizeof count);
  REQUIRE(count == 5);
  REQUIRE(SizeofResource(program, group_resource) == 6u + 14u * count);
  const int sizes[] = {16, 24, 32, 48, 256};
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;  // width, height, colours, reserved, planes, bits, bytes, id
    int width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
    WORD bits = 0, id = 0;
    std::memcpy(&bits, entry + 6, sizeof bits);
    std::memcpy(&id, entry + 12, sizeof id);
    CAPTURE(width);
    CHECK(width == sizes[i]);
    CHECK(height == width);
    CHECK(bits == 32);
    // The picture behind the entry makes an icon of that size.
    HRSRC image = FindResourceW(program, MAKEINTRESOURCEW(id), RT_ICON);
    REQUIRE(image);
    auto* data = static_cast<BYTE*>(LockResource(LoadResource(program, image)));
    HICON icon = CreateIconFromResourceEx(data, SizeofResource(program, image), TRUE, 0x00030000, width, height, 0);
    REQUIRE(icon);
    ICONINFO info{};
    REQUIRE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    CHECK(colour.bmWidth == width);
    CHECK(colour.bmHeight == height);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }

  // The application window's class (the taskbar and Alt+Tab) and the desktop's, large and small.
  test::Desktop desktop;
  auto own = [&](int width_metric, int height_metric) {
    return reinterpret_cast<ULONG_PTR>(LoadImageW(program, L"MAINICON", IMAGE_ICON, GetSystemMetrics(width_metric),
                                                  GetSystemMetrics(height_metric), LR_SHARED));
  };
  const ULONG_PTR large = own(SM_CXICON, SM_CYICON), small = own(SM_CXSMICON, SM_CYSMICON);
  REQUIRE(large != 0);
  REQUIRE(small != 0);
  CHECK(large != small);
  CHECK(large != reinterpret_cast<ULONG_PTR>(LoadIconW(nullptr, IDI_APPLICATION)));
  for (HWND window : {ui::Application::Get().Handle(), desktop->Handle()}) {
    CAPTURE(test::WindowText(window));
    CHECK(GetClassLongPtrW(window, GCLP_HICON) == large);
    CHECK(GetClassLongPtrW(window, GCLP_HICONSM) == small);
  }
}

TEST_CASE("every element has its place, size and visibility") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  RECT surface;
  GetClientRect(form.Panel1->Handle(), &surface);
  struct Row {
    ui::Control* control;
    ui::WinControl* parent;
    RECT bounds;  // in the parent's client area
    bool visible;
  };
  const Row rows[] = {
      {form.Image3, form.Panel1, {1, 1, surface.right - 1, surface.bottom - 1}, true},
      {form.Label5, form.Panel1, {8, 8, 88, 21}, true},
      {form.Button2, form.Panel1, {8, 32, 40, 64}, true},
      {form.Panel2, form.Panel1, {120, 40, 409, 209}, false},
      {form.Image2, form.Panel2, {0, 0, 289, 9}, true},
      {form.CheckBox1, form.Panel2, {272, 0, 288, 17}, true},
      {form.Memo1, form.Panel2, {1, 24, 288, 161}, true},
      {form.mPanel3, form.Panel2, {1, 152, 288, 168}, true},
      {form.pt1, form.mPanel3, {0, 0, 289, 17}, true},
      {form.Panel3, form.Panel1, {216, 96, 497, 281}, false},
      {form.Image1, form.Panel3, {0, 0, 281, 9}, true},
      {form.CheckBox2, form.Panel3, {265, -3, 281, 14}, true},
      {form.FileListBox1, form.Panel3, {0, 24, 281, 185}, true},
      {form.Panel5, form.Panel1, {216, 24, 401, 217}, false},
      {form.Image5, form.Panel5, {0, 0, 185, 17}, true},
      {form.CheckBox5, form.Panel5, {169, 0, 185, 17}, true},
      {form.Image6, form.Panel5, {16, 32, 121, 137}, true},
      {form.Button1, form.Panel5, {16, 160, 121, 185}, true},
      {form.Panel6, form.Panel1, {73, 152, 529, 393}, false},
      {form.Image7, form.Panel6, {0, 0, 457, 17}, true},
      {form.CheckBox6, form.Panel6, {440, 0, 456, 17}, true},
  };
  for (const Row& row : rows) {
    CAPTURE(ui::Narrow(row.control->Name()));
    CHECK(row.control->Parent() == row.parent);
    RECT bounds = row.control->BoundsRect();
    CHECK(bounds == row.bounds);
    CHECK(row.control->Visible() == row.visible);
    if (auto* windowed = dynamic_cast<ui::WinControl*>(row.control)) {
      CHECK(GetParent(windowed->Handle()) == row.parent->Handle());
      RECT real = RectInParent(windowed->Handle());
      CHECK(real == row.bounds);
      CHECK(((GetWindowLongPtrW(windowed->Handle(), GWL_STYLE) & WS_VISIBLE) != 0) == row.visible);
    }
  }
}

TEST_CASE("texts, fonts, colours and settings of the elements") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  struct Title {
    ui::Label* label;
    const wchar_t* text;
    ui::Panel* window;
    POINT at;  // in the window's client area
  };
  const Title labels[] = {{form.Label5, L"build 1020", form.Panel1, {8, 8}},
                          {form.Label1, L"Консоль", form.Panel2, {0, 8}},
                          {form.Label2, L"Проводник", form.Panel3, {0, 8}},
                          {form.Label4, L"Менеджер файлів", form.Panel5, {0, 8}},
                          {form.Label6, L"Менеджер файлів", form.Panel6, {0, 8}}};
  for (const Title& title : labels) {
    CAPTURE(ui::Narrow(title.label->Name()));
    LOGFONTW font = FontOf(title.label->Font());
    CHECK(std::wstring(font.lfFaceName) == L"Courier");
    CHECK(font.lfHeight == -11);
    CHECK(font.lfCharSet == RUSSIAN_CHARSET);
    // The window's own paint draws the title at its place, in white, once.
    const auto texts = TextsPaintedBy(title.window->Handle());
    CHECK(std::count(texts.begin(), texts.end(), PaintedText{title.text, title.at.x, title.at.y, kWhite}) == 1);
    // And the screen shows it there: every pixel its glyphs cover is white
    // (on the wallpaper; the inner windows are white themselves).
    RECT size{};
    {
      ui::WindowDc screen;
      ui::SelectObjectScope select(screen.Get(), title.label->Font());
      DrawTextW(screen.Get(), title.text, -1, &size, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    }
    const test::ScreenPixels glyphs(size.right, size.bottom, [&](HDC dc) {
      SelectObject(dc, title.label->Font());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, kWhite);
      DrawTextW(dc, title.text, -1, &size, DT_SINGLELINE | DT_NOPREFIX);
    });
    title.window->Show();
    test::Settle();
    POINT origin = test::ScreenPoint(title.window->Handle(), title.at.x, title.at.y);
    const test::ScreenPixels shown(RECT{origin.x, origin.y, origin.x + size.right, origin.y + size.bottom});
    int glyph_pixels = 0, not_white = 0;
    for (int y = 0; y < glyphs.Height(); ++y) {
      for (int x = 0; x < glyphs.Width(); ++x) {
        if (glyphs.At(x, y) != kWhite) continue;
        ++glyph_pixels;
        if (shown.At(x, y) != kWhite) ++not_white;
      }
    }
    CHECK(glyph_pixels > 20);
    CHECK(not_white == 0);
    if (title.window != form.Panel1) title.window->Hide();
  }
  // The build label is drawn without a background: the wallpaper shows around its letters.
  CHECK(test::ScreenPixels(ScreenPlace(*form.Label5)).Commonest() != kWhite);

  LOGFONTW window_font = FontOf(form.Font());
  CHECK(std::wstring(window_font.lfFaceName) == L"MS Sans Serif");
  CHECK(window_font.lfHeight == -11);
  CHECK(FontOf(form.Memo1->Font()).lfHeight == -11);
  CHECK(std::wstring(FontOf(form.Memo1->Font()).lfFaceName) == L"MS Sans Serif");
  CHECK(std::wstring(FontOf(form.pt1->Font()).lfFaceName) == L"Courier");
  CHECK(reinterpret_cast<HFONT>(SendMessageW(form.pt1->Handle(), WM_GETFONT, 0, 0)) == form.pt1->Font());

  CHECK(form.Button2->Text() == L"C");
  CHECK(form.Button1->Text() == L"Прийняти");

  // The log: read-only, borderless, empty (that it keeps every line is a components test).
  HWND memo = form.Memo1->Handle();
  LONG_PTR memo_style = GetWindowLongPtrW(memo, GWL_STYLE);
  CHECK((memo_style & ES_MULTILINE) != 0);
  CHECK((memo_style & ES_READONLY) != 0);
  CHECK((memo_style & WS_BORDER) == 0);
  CHECK((GetWindowLongPtrW(memo, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0);
  CHECK(form.Memo1->Text().empty());

  // The command line: single line, borderless, empty.
  HWND line = form.pt1->Handle();
  CHECK((GetWindowLongPtrW(line, GWL_STYLE) & (ES_MULTILINE | WS_BORDER)) == 0);
  CHECK((GetWindowLongPtrW(line, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0);
  CHECK(form.pt1->Text().empty());

  for (ui::CheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox5, form.CheckBox6}) {
    CAPTURE(ui::Narrow(box->Name()));
    CHECK(box->Checked());
    CHECK(box->Text().empty());
    // Its background, right of the box it draws its mark in, is white on
    // screen, as far as its window shows it.
    auto* window = static_cast<ui::Panel*>(box->Parent());
    window->Show();
    test::Settle();
    const test::ScreenPixels shown(test::Overlap(box->Handle(), window->Handle()));
    int not_white = 0;
    for (int y = 0; y < shown.Height(); ++y) not_white += shown.At(shown.Width() - 1, y) != kWhite;
    CHECK(shown.Height() >= 14);
    CHECK(not_white == 0);
    window->Hide();
  }
  // What each panel paints of itself: a white surface and, but for the
  // console's command strip, a raised bevel of one pixel, its right and
  // bottom edges in the shadow's colour. The wallpaper is hidden for the
  // desktop surface's own colour to show.
  form.Image3->Hide();
  const ui::Panel* const panels[] = {form.Panel1, form.Panel2, form.Panel3, form.Panel5, form.Panel6, form.mPanel3};
  for (const ui::Panel* panel : panels) {
    CAPTURE(ui::Narrow(panel->Name()));
    const test::ScreenPixels painted = test::ScreenPixels::PaintedBy(panel->Handle());
    int width = painted.Width(), height = painted.Height();
    COLORREF edge = panel == form.mPanel3 ? kWhite : GetSysColor(COLOR_BTNSHADOW);
    CHECK(painted.At(width / 2, height / 2) == kWhite);
    CHECK(painted.At(width - 2, height / 2) == kWhite);
    CHECK(painted.At(width / 2, height - 2) == kWhite);
    CHECK(painted.At(width - 1, height / 2) == edge);
    CHECK(painted.At(width / 2, height - 1) == edge);
  }
  form.Image3->Show();
}

TEST_CASE("stacking on the desktop: console, explorer, background, button, file manager") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  const std::vector<HWND> expected = {form.Panel6->Handle(), form.Button2->Handle(), form.Panel5->Handle(),
                                      form.Panel3->Handle(), form.Panel2->Handle()};
  CHECK(test::ChildrenTopToBottom(form.Panel1->Handle()) == expected);

  // Showing, clicking and hiding the windows leaves the order as it was.
  test::DialogWatcher watcher(form.Handle());
  for (ui::MenuItem* item : {form.N5, form.N2, form.N6}) test::ChooseMenuItem(form, *item);
  test::Click(*form.Button2);
  for (ui::Panel* panel : {form.Panel2, form.Panel3, form.Panel5, form.Panel6}) test::Click(test::ScreenPoint(*panel, 3, 20));
  CHECK(test::ChildrenTopToBottom(form.Panel1->Handle()) == expected);
  test::Click(*form.CheckBox2);
  test::Click(*form.CheckBox1);
  CHECK(test::ChildrenTopToBottom(form.Panel1->Handle()) == expected);
}

TEST_CASE("pictures: the wallpaper stretched, title strips scaled down at the top left") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  REQUIRE(form.Image3->GetImage());
  CHECK(form.Image3->GetImage()->Width() == 1280);
  CHECK(form.Image3->GetImage()->Height() == 1024);
  RECT wallpaper = form.Image3->DrawnRect();
  RECT bounds = form.Image3->BoundsRect();
  CHECK(wallpaper == bounds);
  CHECK(form.Image3->GetPopupMenu() == form.PopupMenu1);

  struct Strip {
    ui::Picture* picture;
    RECT drawn;
  };
  // 1000x28 scaled to fit: the width binds for every strip.
  const Strip strips[] = {{form.Image2, {0, 0, 289, 8}},
                          {form.Image1, {0, 0, 281, 7}},
                          {form.Image5, {0, 0, 185, 5}},
                          {form.Image7, {0, 0, 457, 12}}};
  for (const Strip& strip : strips) {
    CAPTURE(ui::Narrow(strip.picture->Name()));
    REQUIRE(strip.picture->GetImage());
    CHECK(strip.picture->GetImage()->Width() == 1000);
    CHECK(strip.picture->GetImage()->Height() == 28);
    RECT drawn = strip.picture->DrawnRect();
    CHECK(drawn == strip.drawn);
  }
  CHECK(form.Image6->GetImage() == nullptr);

  // What reaches the screen: night-blue wallpaper, and a strip running from blue to yellow.
  form.ShowFileManager();
  test::Settle();
  HDC screen = GetDC(nullptr);
  POINT sky = test::ScreenPoint(*form.Image3, 700, 300);
  COLORREF sky_colour = GetPixel(screen, sky.x, sky.y);
  POINT left = test::ScreenPoint(*form.Image7, 20, 6);
  POINT right = test::ScreenPoint(*form.Image7, 437, 6);
  COLORREF left_colour = GetPixel(screen, left.x, left.y);
  COLORREF right_colour = GetPixel(screen, right.x, right.y);
  ReleaseDC(nullptr, screen);
  CHECK(GetBValue(sky_colour) > GetRValue(sky_colour));
  CHECK(GetBValue(sky_colour) < 160);
  CHECK(GetBValue(left_colour) > GetRValue(left_colour) + 60);
  CHECK(GetRValue(right_colour) > GetBValue(right_colour) + 60);

  // The wallpaper stretched over the whole surface: each corner of it on
  // screen shows the picture's own corner pixel.
  const ui::Image& picture = *form.Image3->GetImage();
  ui::OwnedBitmap own_size = picture.Render(picture.Width(), picture.Height());
  const test::ScreenPixels original(picture.Width(), picture.Height(), [&](HDC dc) {
    ui::OwnedDc source(CreateCompatibleDC(dc));
    ui::SelectObjectScope select(source.Get(), own_size.Get());
    BitBlt(dc, 0, 0, picture.Width(), picture.Height(), source.Get(), 0, 0, SRCCOPY);
  });
  const test::ScreenPixels shown(ScreenPlace(*form.Image3));
  REQUIRE(shown.Width() > 0);
  auto close_to = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 12 && std::abs(GetGValue(a) - GetGValue(b)) <= 12 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 12;
  };
  for (auto [right, bottom] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    CAPTURE(right);
    CAPTURE(bottom);
    COLORREF corner = original.At(right ? original.Width() - 1 : 0, bottom ? original.Height() - 1 : 0);
    CHECK(close_to(shown.At(right ? shown.Width() - 1 : 0, bottom ? shown.Height() - 1 : 0), corner));
  }
}


}  // TEST_SUITE
