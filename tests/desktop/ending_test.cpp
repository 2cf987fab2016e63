// The program ends at once when its desktop closes, whatever its workers are
// doing: the real program's run, in a process of its own, measured from outside.
#include <doctest/doctest.h>

#include <wincodec.h>

#include <cstdio>
#include <string>

#include "app/desktop_app.h"
#include "test_support.h"
#include "ui/application/application.h"
#include "ui/platform/handles.h"
#include "ui/threading/worker_mailbox.h"

namespace {

constexpr wchar_t kPictureVariable[] = L"TARVELLO_TEST_PICTURE";
constexpr wchar_t kFolderVariable[] = L"TARVELLO_TEST_FOLDER";
constexpr wchar_t kListedVariable[] = L"TARVELLO_TEST_LISTED";  // the explorer's folder
constexpr wchar_t kBusyVariable[] = L"TARVELLO_TEST_BUSY";
constexpr wchar_t kClosingEvent[] = L"TarvelloTestDesktopClosing";
constexpr wchar_t kCloseEvent[] = L"TarvelloTestDesktopClose";
// Set by the child when it closes its desktop with the picture's worker at work.
constexpr wchar_t kDecodingEvent[] = L"TarvelloTestDecodingAtClose";
// And when its desktop had stopped with that worker still at work (most runs here).
constexpr wchar_t kLeftDecodingEvent[] = L"TarvelloTestLeftDecoding";

std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2] = {};
  GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  return value;
}

// The child's desktop, for the timer that waits until its workers are busy.
TForm1* busy_desktop = nullptr;

void SetNamedEvent(const wchar_t* name) {
  if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
    SetEvent(event);
    CloseHandle(event);
  }
}

// A named event of this test's, made if need be and left unset; REQUIREd.
ui::OwnedHandle UnsetEvent(const wchar_t* name) {
  ui::OwnedHandle event(CreateEventW(nullptr, TRUE, FALSE, name));
  REQUIRE(event);
  ResetEvent(event.Get());
  return event;
}

// "Вийти з системи", chosen as a user would, once the parent, told it is on
// its way, has found the desktop it will watch leave the screen.
void ChooseLogOff(TForm1& form) {
  if (HANDLE close = OpenEventW(SYNCHRONIZE, FALSE, kCloseEvent)) {
    SetNamedEvent(kClosingEvent);
    WaitForSingleObject(close, test::Scaled(60000ul));
    CloseHandle(close);
  }
  PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(form.N4->Command(), 0), 0);
}


// Once the folder is listed and its icons are still coming, a damaged picture
// starts decoding (it will throw when the decoder reaches the damage), and
// once its worker is in it, the explorer starts reading a folder of 100,000
// files, and the desktop is closed.
void CALLBACK CloseWhenBusy(HWND, UINT, UINT_PTR timer, DWORD) {
  TForm1& form = *busy_desktop;
  size_t icons = form.ShellListView2->IconsToFind();
  if (icons == 0) {
    // All found before this thread looked (one core, a slow first paint): read it again for more.
    form.ShellListView2->Refresh();
    return;
  }
  if (!form.Image6->Loading()) form.PreviewBackground(Variable(kPictureVariable));
  if (!form.Image6->Decoding()) return;
  KillTimer(nullptr, timer);
  form.ShowExplorer();
  if (!form.FileListBox1->Reading()) return;  // never closed: the test fails on its wait
  std::printf("closing with %u icons to find, a picture decoding and a folder being read\n",
              static_cast<unsigned>(icons));
  std::fflush(stdout);
  SetNamedEvent(kDecodingEvent);
  ChooseLogOff(form);
}

// A large picture in a container; a PNG's data is cut short near its end, so
// that its decoder works through most of it (seconds, here) before it fails.
void WriteLargePicture(const std::wstring& path, const GUID& container, UINT width, UINT height) {
  ui::Application::Get().RequireOle();  // COM on this thread
  ui::ComPtr<IWICImagingFactory> factory;
  REQUIRE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))));
  ui::ComPtr<IWICStream> stream;
  REQUIRE(SUCCEEDED(factory->CreateStream(&stream)));
  REQUIRE(SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)));
  ui::ComPtr<IWICBitmapEncoder> encoder;
  REQUIRE(SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder)));
  REQUIRE(SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)));
  ui::ComPtr<IWICBitmapFrameEncode> frame;
  ui::ComPtr<IPropertyBag2> options;
  REQUIRE(SUCCEEDED(encoder->CreateNewFrame(&frame, &options)));
  if (container == GUID_ContainerFormatPng && options) {
    // Interlaced: seven passes over the picture make its decoding take the longer.
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"InterlaceOption");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    options->Write(1, &option, &value);
  }
  REQUIRE(SUCCEEDED(frame->Initialize(options.Get())));
  REQUIRE(SUCCEEDED(frame->SetSize(width, height)));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  REQUIRE(SUCCEEDED(frame->SetPixelFormat(&format)));
  UINT stride = (width * 3 + 3) & ~3u;
  std::string row(stride, '\0');
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      row[x * 3] = static_cast<char>(x * 7 + y);
      row[x * 3 + 1] = static_cast<char>(y * 3);
      row[x * 3 + 2] = static_cast<char>(x ^ y);
    }
    REQUIRE(SUCCEEDED(frame->WritePixels(1, stride, stride, reinterpret_cast<BYTE*>(row.data()))));
  }
  REQUIRE(SUCCEEDED(frame->Commit()));
  REQUIRE(SUCCEEDED(encoder->Commit()));
  frame.Reset();
  encoder.Reset();
  stream.Reset();  // the file is closed
  if (container != GUID_ContainerFormatPng) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  REQUIRE(file != INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  REQUIRE(GetFileSizeEx(file, &size));
  LARGE_INTEGER cut{};
  cut.QuadPart = size.QuadPart * 19 / 20;
  REQUIRE(SetFilePointerEx(file, cut, nullptr, FILE_BEGIN));
  REQUIRE(SetEndOfFile(file));
  CloseHandle(file);
}

HWND ChildDesktop(DWORD process) {
  for (HWND hwnd = FindWindowExW(nullptr, nullptr, L"TarvelloForm", nullptr); hwnd;
       hwnd = FindWindowExW(nullptr, hwnd, L"TarvelloForm", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == process) return hwnd;
  }
  return nullptr;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

namespace test {

// The child: the program's own run, ended from the menu, idle or with every worker busy.
int EndWhileBusy() {
  int code = app::RunDesktop([](TForm1& form) {
    if (Variable(kBusyVariable) != L"1") return ChooseLogOff(form);
    busy_desktop = &form;
    // The explorer's list reads the folder the process works in when it is made.
    SetCurrentDirectoryW(Variable(kListedVariable).c_str());
    form.Panel3->MakeContents();
    form.Panel6->MakeContents();  // the file manager's view, made now to be pointed at the folder before it shows
    form.ShellListView2->SetRoot(Variable(kFolderVariable));
    form.ShowFileManager();
    form.ShowBackground();
    SetTimer(nullptr, 0, 10, &CloseWhenBusy);
  });
  if (ui::any_worker_left_running && busy_desktop) SetNamedEvent(kLeftDecodingEvent);
  return app::EndProgram(code);
}

}  // namespace test

TEST_SUITE("ending") {

TEST_CASE("closing the desktop ends the process at once and cleanly: idle, and with a damaged picture decoding, a large folder's icons coming and another being read") {
  // 10,000 items, half of a type the shell knows and half of none.
  static const std::wstring folder = test::LargeTestFolder(L"items-10000");
  static test::TempDirectory pictures{L"tarvello-ending-picture"};
  static const std::wstring picture = [] {
    std::wstring path = pictures.Path() + L"\\damaged.png";
    WriteLargePicture(path, GUID_ContainerFormatPng, 8000, 8000);
    return path;
  }();
  SetEnvironmentVariableW(kPictureVariable, picture.c_str());
  SetEnvironmentVariableW(kFolderVariable, folder.c_str());
  SetEnvironmentVariableW(kListedVariable, test::LargeTestFolder(L"files-100000").c_str());
  bool busy = false;
  SUBCASE("idle") { busy = false; }
  SUBCASE("every worker busy") { busy = true; }
  CAPTURE(busy);
  SetEnvironmentVariableW(kBusyVariable, busy ? L"1" : L"0");

  ui::OwnedHandle closing = UnsetEvent(kClosingEvent), close = UnsetEvent(kCloseEvent);
  ui::OwnedHandle decoding = UnsetEvent(kDecodingEvent), left_decoding = UnsetEvent(kLeftDecodingEvent);
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) + L"\" --end-while-busy";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION child{};
  REQUIRE(CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  CloseHandle(child.hThread);
  ui::OwnedHandle process(child.hProcess);

  // Until the child is about to close, holding on until its desktop is found here; then
  // until that desktop has left the screen.
  HANDLE started[] = {closing.Get(), process.Get()};
  REQUIRE(WaitForMultipleObjects(2, started, FALSE, test::Scaled(120000ul)) == WAIT_OBJECT_0);
  HWND desktop = nullptr;
  for (int tries = 0; tries < test::Scaled(100000) && !desktop; ++tries) {
    desktop = ChildDesktop(child.dwProcessId);
    if (!desktop && WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) break;
    if (!desktop) Sleep(1);
  }
  SetEvent(close.Get());  // found (or not): the child goes on
  REQUIRE(desktop);
  while (IsWindow(desktop) && WaitForSingleObject(process.Get(), 1) == WAIT_TIMEOUT) {
  }
  LARGE_INTEGER gone, ended;
  QueryPerformanceCounter(&gone);
  REQUIRE(WaitForSingleObject(process.Get(), test::Scaled(30000ul)) == WAIT_OBJECT_0);
  QueryPerformanceCounter(&ended);
  DWORD code = 1;
  GetExitCodeProcess(process.Get(), &code);
  bool decoding_at_close = WaitForSingleObject(decoding.Get(), 0) == WAIT_OBJECT_0;
  bool decoding_at_end = WaitForSingleObject(left_decoding.Get(), 0) == WAIT_OBJECT_0;

  double after = Seconds(gone, ended);
  MESSAGE("the process ended " << after << " s after its desktop left the screen");
  CHECK(code == 0);  // no std::terminate when the decoder throws at last
  // Busy means busy: the picture's worker was at work when the desktop was closed.
  CHECK(decoding_at_close == busy);
  // Whether the decoder outlived the desktop (and so the process ended past it)
  // depends on how long the platform takes to take the window off the screen.
  if (busy) MESSAGE("the damaged picture's decoder was " << std::string(decoding_at_end ? "still" : "no longer") << " at work when the desktop had stopped");
  // A join behind a decoder or the shell, or a window left for the platform to clean up, takes seconds.
  CHECK(after < test::Scaled(1.0));
}

}  // TEST_SUITE
