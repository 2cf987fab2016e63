#include <doctest/doctest.h>

#include <wincodec.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"
#include "ui/application.h"
#include "ui/error.h"

namespace {

using ui::ComPtr;

// A picture file made with WIC's own encoder: a diagonal colour ramp, so that
// scaling it shows.
void WritePicture(const std::wstring& path, const GUID& container, UINT width, UINT height) {
  IWICImagingFactory& factory = ui::ImagingFactory();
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
  std::string pixels(static_cast<size_t>(stride) * height, '\0');
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      unsigned char* pixel = reinterpret_cast<unsigned char*>(&pixels[y * stride + x * 3]);
      pixel[0] = static_cast<unsigned char>(255 * x / width);
      pixel[1] = static_cast<unsigned char>(255 * y / height);
      pixel[2] = 160;
    }
  }
  REQUIRE(SUCCEEDED(frame->WritePixels(height, stride, static_cast<UINT>(pixels.size()),
                                       reinterpret_cast<BYTE*>(pixels.data()))));
  REQUIRE(SUCCEEDED(frame->Commit()));
  REQUIRE(SUCCEEDED(encoder->Commit()));
}

std::string ReadBytes(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// "Налаштувати фон" with the open dialog answered by the file; every later
// dialog (an error box) is recorded and closed.
std::vector<test::SeenDialog> PickBackground(TForm1& form, const std::wstring& path) {
  test::DialogWatcher watcher(form.Handle());
  bool answered = false;
  watcher.Answer = [&](HWND dialog) {
    if (answered) return false;
    answered = true;
    return test::AnswerOpenDialog(dialog, path);
  };
  test::ChooseMenuItem(form, *form.N6);
  test::PumpUntil([&] { return answered && IsWindowEnabled(form.Handle()); });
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
    ui::Application::Get().Initialize();  // the imaging component needs COM
    WritePicture(Path(L"wide.png"), GUID_ContainerFormatPng, 300, 150);
    WritePicture(Path(L"tall.jpg"), GUID_ContainerFormatJpeg, 60, 200);
    WritePicture(Path(L"small.bmp"), GUID_ContainerFormatBmp, 40, 30);
    std::string jpeg = ReadBytes(Path(L"tall.jpg"));
    directory.Add(L"cut.jpg", jpeg.substr(0, jpeg.size() / 2));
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

    std::vector<test::SeenDialog> errors = PickBackground(form, fixtures.Path(c.file));
    CHECK(errors.empty());
    CHECK(form.Panel5->Visible());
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

TEST_CASE("a file that is not a readable picture leaves preview and wallpaper as they were and is reported") {
  Fixtures fixtures;
  struct Case {
    const wchar_t* file;
    const wchar_t* reason;  // part of the error text
  };
  const Case cases[] = {
      {L"notes.jpg", L"Cannot decode the picture"},
      {L"cut.jpg", L"cut short"},
      {L"empty.png", L"empty"},
      {L"huge.bmp", L"too large"},
  };
  for (const Case& c : cases) {
    std::string file = ui::Narrow(c.file);
    CAPTURE(file);
    test::Desktop desktop;
    TForm1& form = *desktop;
    PickBackground(form, fixtures.Path(L"small.bmp"));
    test::Click(*form.Button1);
    const ui::Image* preview = form.Image6->GetImage();
    REQUIRE(preview);
    REQUIRE(form.Image3->GetImage() == preview);
    RECT drawn = form.Image6->DrawnRect();

    std::vector<test::SeenDialog> errors = PickBackground(form, fixtures.Path(c.file));
    REQUIRE(errors.size() == 1);
    CHECK(errors[0].caption == L"Tarvello Alfa 0.5");
    std::wstring text;
    for (const std::wstring& line : errors[0].texts) text += line;
    std::string shown = ui::Narrow(text);
    CAPTURE(shown);
    CHECK(text.find(fixtures.Path(c.file)) != std::wstring::npos);
    CHECK(text.find(c.reason) != std::wstring::npos);
    CHECK(form.Image6->GetImage() == preview);
    CHECK(form.Image6->DrawnRect() == drawn);
    CHECK(form.Image3->GetImage() == preview);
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
  std::wstring message;
  try {
    form.PreviewBackground(gone);
  } catch (const ui::Error& error) {
    message = error.Message();
  }
  CHECK(message.find(gone) != std::wstring::npos);
  CHECK(form.Image6->GetImage() == nullptr);
}

}  // TEST_SUITE
