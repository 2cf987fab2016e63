#include <doctest/doctest.h>

#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/logic/picture_header.h"

namespace {

using namespace std::string_literals;
using ui::ComPtr;

// A picture file made with WIC's own encoder: a diagonal colour ramp, so that
// scaling it shows.
void WritePicture(const std::wstring& path, const GUID& container, UINT width, UINT height) {
  ui::Application::Get().RequireOle();  // COM on this thread
  ComPtr<IWICImagingFactory> made = ui::NewImagingFactory();
  IWICImagingFactory& factory = *made.Get();
  ComPtr<IWICStream> stream;
  REQUIRE(SUCCEEDED(factory.CreateStream(&stream)));
  REQUIRE(SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)));
  ComPtr<IWICBitmapEncoder> encoder;
  REQUIRE(SUCCEEDED(factory.CreateEncoder(container, nullptr, &encoder)));
  REQUIRE(SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)));
  ComPtr<IWICBitmapFrameEncode> frame;
  REQUIRE(SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)));
  REQUIRE(SUCCEEDED(frame->Initialize(nullptr)));
  REQUIRE(SUCCEEDED(frame->SetSize(width, height)));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  REQUIRE(SUCCEEDED(frame->SetPixelFormat(&format)));
  REQUIRE(IsEqualGUID(format, GUID_WICPixelFormat24bppBGR));
  UINT stride = (width * 3 + 3) & ~3u;
  // In strips, so that a big picture costs the writer little of the memory the reader is measured by.
  const UINT strip = std::min<UINT>(height, 256);
  std::string pixels(static_cast<size_t>(stride) * strip, '\0');
  for (UINT top = 0; top < height; top += strip) {
    UINT lines = std::min(strip, height - top);
    for (UINT y = 0; y < lines; ++y) {
      for (UINT x = 0; x < width; ++x) {
        unsigned char* pixel = reinterpret_cast<unsigned char*>(&pixels[y * stride + x * 3]);
        pixel[0] = static_cast<unsigned char>(255 * x / width);
        pixel[1] = static_cast<unsigned char>(255 * uint64_t{top + y} / height);
        pixel[2] = 160;
      }
    }
    REQUIRE(SUCCEEDED(frame->WritePixels(lines, stride, stride * lines, reinterpret_cast<BYTE*>(pixels.data()))));
  }
  REQUIRE(SUCCEEDED(frame->Commit()));
  REQUIRE(SUCCEEDED(encoder->Commit()));
}

std::string ReadBytes(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

uint32_t Crc32(const std::string& bytes, size_t at, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = at; i < at + count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
}

// A whole, valid JPEG whose frame header declares another size; the data stays the small picture's.
std::string WithJpegSize(std::string jpeg, uint32_t width, uint32_t height) {
  size_t frame = jpeg.find("\xFF\xC0");
  REQUIRE(frame != std::string::npos);
  PutBigEndian(jpeg, frame + 5, height, 2);
  PutBigEndian(jpeg, frame + 7, width, 2);
  return jpeg;
}

// The same for a PNG: IHDR's size, and its checksum made right again so only the size is hostile.
std::string WithPngSize(std::string png, uint32_t width, uint32_t height) {
  REQUIRE(png.compare(12, 4, "IHDR") == 0);
  PutBigEndian(png, 16, width, 4);
  PutBigEndian(png, 20, height, 4);
  PutBigEndian(png, 29, Crc32(png, 12, 17), 4);
  return png;
}

BOOL CALLBACK CollectComboBoxes(HWND child, LPARAM found) {
  if (test::ClassName(child) == L"ComboBox" && IsWindowVisible(child)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
  }
  return TRUE;
}

// The open dialog's list of file types, if it has one: its items, the chosen one first.
std::vector<std::wstring> FileTypes(HWND dialog) {
  std::vector<HWND> boxes;
  EnumChildWindows(dialog, &CollectComboBoxes, reinterpret_cast<LPARAM>(&boxes));
  for (HWND box : boxes) {
    std::vector<std::wstring> items{test::WindowText(box)};
    LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring item(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      item.resize(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
      items.push_back(item);
    }
    if (items.front().find(L"(*.") != std::wstring::npos) return items;
  }
  return {};
}

// "Налаштувати фон" with the open dialog answered by the file, then until the
// picture is decoded; every later dialog (an error box) is recorded and closed.
std::vector<test::SeenDialog> PickBackground(TForm1& form, const std::wstring& path,
                                             std::vector<std::wstring>* file_types = nullptr) {
  test::DialogWatcher watcher(form.Handle());
  bool answered = false;
  watcher.Answer = [&](HWND dialog) {
    if (answered) return false;
    answered = true;
    if (file_types) *file_types = FileTypes(dialog);
    return test::AnswerOpenDialog(dialog, path);
  };
  test::ChooseMenuItem(form, *form.N6);
  test::PumpUntil([&] { return answered && IsWindowEnabled(form.Handle()) && !form.Image6->Loading(); }, 10000);
  test::Settle();
  REQUIRE(answered);
  std::vector<test::SeenDialog> seen = watcher.Seen();
  REQUIRE_FALSE(seen.empty());
  CHECK(seen.front().window_class == L"#32770");  // the open dialog itself
  seen.erase(seen.begin());
  return seen;
}

struct Fixtures {
  test::TempDirectory directory{L"tarvello-background-test"};
  std::wstring Path(const std::wstring& name) const { return directory.Path() + L"\\" + name; }
  Fixtures() {
    ui::Application::Get().RequireOle();  // the imaging component needs COM
    WritePicture(Path(L"wide.png"), GUID_ContainerFormatPng, 300, 150);
    WritePicture(Path(L"tall.jpg"), GUID_ContainerFormatJpeg, 60, 200);
    WritePicture(Path(L"small.bmp"), GUID_ContainerFormatBmp, 40, 30);
    std::string jpeg = ReadBytes(Path(L"tall.jpg"));
    directory.Add(L"cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    // Cut short after an EXIF-style segment whose thumbnail has an end marker of its own.
    std::string thumbnail = "Exif\0\0\xFF\xD8\xFF\xDB\0\x04\0\0\xFF\xD9"s;
    std::string segment = "\xFF\xE1"s + char((thumbnail.size() + 2) >> 8) + char((thumbnail.size() + 2) & 0xFF) + thumbnail;
    std::string with_thumbnail = jpeg.substr(0, 2) + segment + jpeg.substr(2);
    directory.Add(L"cut-with-thumbnail.jpg", with_thumbnail.substr(0, with_thumbnail.size() - 64));
    directory.Add(L"hostile.jpg", WithJpegSize(jpeg, 60000, 24000));
    std::string png = ReadBytes(Path(L"wide.png"));
    directory.Add(L"hostile.png", WithPngSize(png, 60000, 24000));
    directory.Add(L"long.jpg", WithJpegSize(jpeg, 65000, 8000));
    // Compressed data spoilt in the middle, the header left whole.
    std::string damaged = png;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i) damaged[i] = static_cast<char>(~damaged[i]);
    directory.Add(L"damaged.png", damaged);
    directory.Add(L"surface.dds", "DDS \x7C\0\0\0\x07\x10\0\0"s + std::string(120, '\0'));
    directory.Add(L"notes.jpg", "Not a picture, only text.\r\n");
    directory.Add(L"empty.png", "");
    // A bitmap header claiming 20000x20000 pixels with no pixels behind it.
    std::string huge(54, '\0');
    auto put32 = [&](size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    huge[0] = 'B';
    huge[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    huge[26] = 1;
    huge[28] = 24;
    directory.Add(L"huge.bmp", huge);
  }
};

}  // namespace

TEST_SUITE("background") {

TEST_CASE("a chosen picture is previewed, scaled down proportionally and centred; \"Прийняти\" makes it the wallpaper") {
  Fixtures fixtures;
  struct Case {
    const wchar_t* file;
    int width, height;  // of the picture
    RECT drawn;         // in the background window, Image6 being at 16,32 and 105x105
  };
  const Case cases[] = {
      {L"wide.png", 300, 150, {16, 32 + 26, 16 + 105, 32 + 26 + 52}},
      {L"tall.jpg", 60, 200, {16 + 37, 32, 16 + 37 + 31, 32 + 105}},
      {L"small.bmp", 40, 30, {16 + 32, 32 + 37, 16 + 32 + 40, 32 + 37 + 30}},  // never enlarged
  };
  for (const Case& c : cases) {
    std::string file = ui::Narrow(c.file);
    CAPTURE(file);
    test::Desktop desktop;
    TForm1& form = *desktop;
    const ui::Image* built_in = form.Image3->GetImage();
    REQUIRE(built_in);
    CHECK(form.Image6->GetImage() == nullptr);

    std::vector<std::wstring> file_types;
    std::vector<test::SeenDialog> errors = PickBackground(form, fixtures.Path(c.file), &file_types);
    CHECK(errors.empty());
    CHECK(form.Panel5->Visible());
    // Pictures offered first and chosen, every file second.
    CHECK(file_types == std::vector<std::wstring>{
                            L"Зображення (*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.bmp;*.dib;*.tif;*.tiff;*.ico)",
                            L"Зображення (*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.bmp;*.dib;*.tif;*.tiff;*.ico)",
                            L"Усі файли (*.*)"});
    const ui::Image* preview = form.Image6->GetImage();
    REQUIRE(preview);
    CHECK(preview->Width() == c.width);
    CHECK(preview->Height() == c.height);
    CHECK(form.Image6->DrawnRect() == c.drawn);
    CHECK(form.Image3->GetImage() == built_in);  // only previewed so far

    test::Click(*form.Button1);
    CHECK(form.Image3->GetImage() == preview);
    CHECK(form.Image3->DrawnRect() == form.Image3->BoundsRect());  // stretched to fill, like the built-in one
    CHECK(form.Image6->GetImage() == preview);
    // Decoded once, no larger than the picture or the desktop: the wallpaper needed no second decoding.
    CHECK(preview->KeptSize().cx == std::min(c.width, form.Image3->Width()));
    CHECK(preview->KeptSize().cy == std::min(c.height, form.Image3->Height()));
  }
}

TEST_CASE("\"Прийняти\" without a preview, and a cancelled dialog, change nothing") {
  Fixtures fixtures;
  test::Desktop desktop;
  TForm1& form = *desktop;
  const ui::Image* built_in = form.Image3->GetImage();
  form.ShowBackground();
  test::Click(*form.Button1);
  test::Settle();
  CHECK(form.Image3->GetImage() == built_in);
  CHECK(form.Image6->GetImage() == nullptr);

  PickBackground(form, fixtures.Path(L"wide.png"));
  const ui::Image* preview = form.Image6->GetImage();
  REQUIRE(preview);
  {
    test::DialogWatcher watcher(form.Handle());  // cancels the dialog
    test::ChooseMenuItem(form, *form.N6);
    test::PumpUntil([&] { return !watcher.Seen().empty() && IsWindowEnabled(form.Handle()); });
    CHECK(watcher.Seen().size() == 1);
  }
  CHECK(form.Image6->GetImage() == preview);
  CHECK(form.Image3->GetImage() == built_in);
}

TEST_CASE("a file that is not a picture the program shows leaves preview and wallpaper as they were and is reported") {
  Fixtures fixtures;
  struct Case {
    const wchar_t* file;
    const wchar_t* reason;  // part of the error text
    bool through_dialog;    // chosen in the open dialog; otherwise handed on as the dialog's closing does
  };
  const Case cases[] = {
      {L"notes.jpg", L"not a picture in a format the program reads", true},
      {L"surface.dds", L"not a picture in a format the program reads", false},
      {L"cut.jpg", L"cut short", false},
      {L"cut-with-thumbnail.jpg", L"cut short", false},
      {L"empty.png", L"empty", false},
      {L"damaged.png", L"the picture data is damaged", false},
      {L"huge.bmp", L"declares 20000 \u00D7 20000 pixels; at most 67 million pixels", false},
      // Whole pictures whose headers claim sizes that crash or exhaust the platform's decoders.
      {L"hostile.jpg", L"declares 60000 \u00D7 24000 pixels; at most 67 million pixels", true},
      {L"hostile.png", L"declares 60000 \u00D7 24000 pixels; at most 67 million pixels", false},
      {L"long.jpg", L"declares 65000 \u00D7 8000 pixels", false},
  };
  test::Desktop desktop;
  TForm1& form = *desktop;
  PickBackground(form, fixtures.Path(L"small.bmp"));
  test::Click(*form.Button1);
  const ui::Image* preview = form.Image6->GetImage();
  REQUIRE(preview);
  REQUIRE(form.Image3->GetImage() == preview);
  RECT drawn = form.Image6->DrawnRect();
  for (const Case& c : cases) {
    std::string file = ui::Narrow(c.file);
    CAPTURE(file);
    std::vector<test::SeenDialog> errors;
    if (c.through_dialog) {
      errors = PickBackground(form, fixtures.Path(c.file));
    } else {
      test::DialogWatcher watcher(form.Handle());
      form.PreviewBackground(fixtures.Path(c.file));
      test::PumpUntil([&] { return !form.Image6->Loading() && !watcher.Seen().empty() && IsWindowEnabled(form.Handle()); });
      test::Settle();
      errors = watcher.Seen();
    }
    REQUIRE(errors.size() == 1);
    CHECK(errors[0].caption == L"Tarvello Alfa 0.5");
    std::wstring text;
    for (const std::wstring& line : errors[0].texts) text += line;
    std::string shown = ui::Narrow(text);
    CAPTURE(shown);
    CHECK(text.find(fixtures.Path(c.file)) != std::wstring::npos);
    CHECK(text.find(c.reason) != std::wstring::npos);
    CHECK(text.find(L"System error") == std::wstring::npos);
    // Alive and unchanged.
    CHECK(IsWindow(form.Handle()));
    CHECK(form.Image6->GetImage() == preview);
    CHECK(form.Image6->DrawnRect() == drawn);
    CHECK(form.Image3->GetImage() == preview);
  }
  // Still answering: a good picture is previewed after them all.
  PickBackground(form, fixtures.Path(L"wide.png"));
  REQUIRE(form.Image6->GetImage());
  CHECK(form.Image6->GetImage()->Width() == 300);
}

TEST_CASE("a header declaring too large a size is refused at once, before any decoder could reserve it") {
  Fixtures fixtures;
  for (const wchar_t* file : {L"hostile.jpg", L"hostile.png", L"long.jpg", L"huge.bmp"}) {
    std::string name = ui::Narrow(file);
    CAPTURE(name);
    PROCESS_MEMORY_COUNTERS before{}, after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    std::wstring message;
    ui::Application::Get().RequireOle();
    try {
      ui::Image::FromFile(fixtures.Path(file), ui::Image::kOwnSize, *ui::NewImagingFactory().Get());
    } catch (const ui::Error& error) {
      message = error.Message();
    }
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    // The header's own verdict: a decoder given these files crashes, or fails with its own words.
    CHECK(message.find(L" pixels; at most ") != std::wstring::npos);
    CHECK(after.PeakWorkingSetSize < std::max(before.PeakWorkingSetSize, before.WorkingSetSize) + (16u << 20));
  }
}

TEST_CASE("a file gone between choosing and reading is reported with its name, changing nothing") {
  Fixtures fixtures;
  test::Desktop desktop;
  TForm1& form = *desktop;
  std::wstring gone = fixtures.Path(L"gone.png");
  WritePicture(gone, GUID_ContainerFormatPng, 8, 8);
  REQUIRE(DeleteFileW(gone.c_str()));
  // The step after the dialog, as N6Click takes it once the dialog has returned the name.
  test::DialogWatcher watcher(form.Handle());
  form.PreviewBackground(gone);
  test::PumpUntil([&] { return !form.Image6->Loading() && !watcher.Seen().empty() && IsWindowEnabled(form.Handle()); });
  REQUIRE(watcher.Seen().size() == 1);
  std::wstring text;
  for (const std::wstring& line : watcher.Seen()[0].texts) text += line;
  CHECK(text.find(gone) != std::wstring::npos);
  CHECK(form.Image6->GetImage() == nullptr);
}

TEST_CASE("a large picture decodes while the desktop answers; a later choice supersedes it; closing mid-decode is clean") {
  Fixtures fixtures;
  // Large enough that decoding it outlasts the desktop's own work on a busy
  // machine (about a second here), so the checks made meanwhile see it
  // decoding; made once for every subcase.
  constexpr UINT kLargeWidth = 8192, kLargeHeight = 6144;
  static test::TempDirectory large_directory{L"tarvello-background-large"};
  static const std::wstring large = [] {
    std::wstring path = large_directory.Path() + L"\\large.jpg";
    WritePicture(path, GUID_ContainerFormatJpeg, kLargeWidth, kLargeHeight);
    return path;
  }();
  HCURSOR busy = LoadCursorW(nullptr, IDC_APPSTARTING);
  auto cursor_over_desktop = [](TForm1& form) {
    HWND surface = form.Panel1->Handle();
    SendMessageW(surface, WM_SETCURSOR, reinterpret_cast<WPARAM>(surface), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };

  SUBCASE("the desktop answers and shows it is busy until the preview is shown") {
    test::Desktop desktop;
    TForm1& form = *desktop;
    form.ShowBackground();
    CHECK(cursor_over_desktop(form) != busy);
    form.PreviewBackground(large);
    REQUIRE(form.Image6->Loading());
    CHECK(cursor_over_desktop(form) == busy);
    // A menu command is carried out while the picture is still being decoded.
    test::ChooseMenuItem(form, *form.N3);
    CHECK(form.Panel2->Visible());
    CHECK(form.Image6->Loading());
    REQUIRE(test::PumpUntil([&] { return !form.Image6->Loading(); }, 20000));
    REQUIRE(form.Image6->GetImage());
    CHECK(form.Image6->GetImage()->Width() == kLargeWidth);
    CHECK(cursor_over_desktop(form) != busy);
  }

  SUBCASE("a second choice made while the first decodes is the one shown") {
    test::Desktop desktop;
    TForm1& form = *desktop;
    form.PreviewBackground(large);
    form.PreviewBackground(fixtures.Path(L"tall.jpg"));
    // No decoding left anywhere, so the first one's result, were it not dropped, has come by now.
    REQUIRE(test::PumpUntil([&] { return !form.Image6->Loading() && !ui::Application::Get().Working(); }, 20000));
    test::Settle();
    REQUIRE(form.Image6->GetImage());
    CHECK(form.Image6->GetImage()->Width() == 60);
    CHECK(form.Image6->GetImage()->Height() == 200);
  }

  SUBCASE("closing the desktop while a picture decodes") {
    {
      test::Desktop desktop;
      desktop->PreviewBackground(large);
      REQUIRE(desktop->Image6->Loading());
    }
    // Nothing left working, and the next desktop decodes pictures as ever.
    CHECK_FALSE(ui::Application::Get().Working());
    test::Desktop next;
    next->PreviewBackground(fixtures.Path(L"tall.jpg"));
    REQUIRE(test::PumpUntil([&] { return !next->Image6->Loading(); }));
    REQUIRE(next->Image6->GetImage());
    CHECK(next->Image6->GetImage()->Height() == 200);
  }
}

TEST_CASE("the largest picture the header check admits is decoded and previewed, by the 32-bit program too") {
  static_assert(uint64_t{8192} * 8192 == ui::kMaxPicturePixels);
  ui::Application::Get().RequireOle();  // the imaging component needs COM
  test::TempDirectory directory{L"tarvello-background-largest"};
  const std::wstring path = directory.Path() + L"\\largest.jpg";
  WritePicture(path, GUID_ContainerFormatJpeg, 8192, 8192);
  PROCESS_MEMORY_COUNTERS before{}, after{};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);

  test::Desktop desktop;
  TForm1& form = *desktop;
  test::DialogWatcher watcher(form.Handle());
  form.PreviewBackground(path);
  REQUIRE(test::PumpUntil([&] { return !form.Image6->Loading(); }, 240000));
  CHECK(watcher.Seen().empty());
  const ui::Image* preview = form.Image6->GetImage();
  REQUIRE(preview);
  CHECK(preview->Width() == 8192);
  CHECK(preview->Height() == 8192);
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  MESSAGE("peak working set " << (after.PeakWorkingSetSize >> 20) << " MiB (" << (before.PeakWorkingSetSize >> 20)
                              << " MiB before), peak committed " << (after.PeakPagefileUsage >> 20) << " MiB");
}

TEST_CASE("a wallpaper that cannot be rendered at a new size keeps its last rendering on screen") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const ui::Image* wallpaper = form.Image3->GetImage();
  REQUIRE(wallpaper);
  RECT client;
  GetClientRect(form.Panel1->Handle(), &client);
  // 40000 x 40000 at 32 bits a pixel is more than a bitmap may hold: rendering it fails.
  form.Image3->SetBounds(0, 0, 40000, 40000);
  test::DialogWatcher watcher(form.Handle());
  ui::WindowDc screen;
  ui::OwnedDc memory(CreateCompatibleDC(screen.Get()));
  ui::OwnedBitmap surface(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
  ui::SelectObjectScope select(memory.Get(), surface.Get());
  SendMessageW(form.Panel1->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT);
  test::Settle();
  CHECK(watcher.Seen().empty());
  CHECK(form.Image3->GetImage() == wallpaper);
  // The panel below is white; the wallpaper's last rendering, stretched, is not.
  int coloured = 0;
  for (int x = 1; x < 8; ++x) {
    COLORREF pixel = GetPixel(memory.Get(), client.right * x / 8, client.bottom / 2);
    if (pixel != RGB(255, 255, 255)) ++coloured;
  }
  CHECK(coloured > 0);
}

TEST_CASE("a replaced wallpaper gives its memory back: after 20 changes the working set is within 2 MB of the second's") {
  test::TempDirectory directory(L"tarvello-wallpapers");
  // Two pictures larger than the screen, so each change decodes and renders megabytes anew.
  const std::wstring pictures[] = {directory.Path() + L"\\wide.jpg", directory.Path() + L"\\tall.jpg"};
  WritePicture(pictures[0], GUID_ContainerFormatJpeg, 2400, 1600);
  WritePicture(pictures[1], GUID_ContainerFormatJpeg, 1600, 2400);
  test::Desktop desktop;
  TForm1& form = *desktop;
  std::weak_ptr<const ui::Image> built_in = form.Image3->SharedImage();
  REQUIRE_FALSE(built_in.expired());
  auto working_set = [] {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    REQUIRE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    return static_cast<long long>(counters.WorkingSetSize);
  };
  long long after_second = 0;
  for (int change = 1; change <= 20; ++change) {
    CAPTURE(change);
    REQUIRE(PickBackground(form, pictures[change % 2]).empty());
    test::Click(*form.Button1);  // "Прийняти"
    REQUIRE(form.Image3->GetImage() == form.Image6->GetImage());
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // rendered at the screen's size
    if (change == 1) CHECK(built_in.expired());  // the built-in one's pixels too
    if (change == 2) after_second = working_set();
  }
  const long long grown = working_set() - after_second;
  MESSAGE("working set after the 2nd change " << after_second / 1024 << " KB, grown by " << grown / 1024
                                              << " KB after the 20th");
  CHECK(grown < 2 * 1024 * 1024);
}

}  // TEST_SUITE
