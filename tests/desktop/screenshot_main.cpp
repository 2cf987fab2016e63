// Not a test: puts the desktop on screen with every inner window open and
// spread out, the way a user would, and holds it there for a screenshot.
//   desktop_screenshot [--hold MS] [--picture PATH [--apply]] [--focus surface|explorer]
// With a picture, the background window's open dialog is answered with it,
// so it is previewed; --apply then makes it the wallpaper. --focus takes the
// focus, with F6 as a keyboard user would, to the desktop surface or the
// explorer's list. "ready" is printed once everything is on screen.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

struct Options {
  int hold_ms = 6000;
  std::wstring picture;
  bool apply = false;
  std::wstring focus;  // "surface", "explorer" or empty
};

bool Parse(int argc, wchar_t** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--hold" && i + 1 < argc) {
      options.hold_ms = _wtoi(argv[++i]);
    } else if (arg == L"--picture" && i + 1 < argc) {
      options.picture = argv[++i];
    } else if (arg == L"--focus" && i + 1 < argc) {
      options.focus = argv[++i];
      if (options.focus != L"surface" && options.focus != L"explorer") return false;
    } else if (arg == L"--apply") {
      options.apply = true;
    } else {
      return false;
    }
  }
  return options.hold_ms >= 0 && (!options.apply || !options.picture.empty());
}

// "Налаштувати фон": the open dialog is answered with the picture, or cancelled.
void OpenBackground(TForm1& form, const std::wstring& picture) {
  test::DialogWatcher watcher(form.Handle());
  bool answered = false;
  watcher.Answer = [&](HWND dialog) {
    if (answered || picture.empty()) return false;
    answered = true;
    return test::AnswerOpenDialog(dialog, picture);
  };
  test::ChooseMenuItem(form, *form.N6);
  // The picture is decoded on a worker: wait for the preview too.
  test::PumpUntil([&] { return !watcher.Seen().empty() && IsWindowEnabled(form.Handle()) && !form.Image6->Loading(); },
                  20000);
}

void Run(const Options& options) {
  test::Desktop desktop;
  TForm1& form = *desktop;
  OpenBackground(form, options.picture);
  if (options.apply) test::Click(*form.Button1);
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  test::ChooseMenuItem(form, *form.N5);
  test::ChooseMenuItem(form, *form.N3);
  // Spread the windows out: choose each by its bare surface, then click the
  // wallpaper; points at 96 dpi, scaled as the window is.
  auto move = [&](ui::Panel& window, POINT bare, POINT to) {
    test::Click(window, form.Scaled(bare.x), form.Scaled(bare.y));
    test::Click(test::ScreenPoint(form.Panel1->Handle(), form.Scaled(to.x) + 1, form.Scaled(to.y) + 1));
  };
  move(*form.Panel5, {150, 27}, {560, 40});
  move(*form.Panel2, {80, 15}, {20, 320});
  move(*form.Panel6, {300, 30}, {560, 260});
  form.FileListBox1->SetItemIndex(2);
  form.Memo1->AppendLine(L"Відкрит");
  form.Memo1->AppendLine(L"Закрит");
  form.pt1->SetFocus();
  SetWindowTextW(form.pt1->Handle(), L"st explore");
  SendMessageW(form.pt1->Handle(), EM_SETSEL, 10, 10);
  if (!options.focus.empty()) {
    // F6 goes round the open windows and the surface; into the explorer for the first time, to its list.
    HWND wanted = options.focus == L"surface" ? form.Panel1->Handle() : form.FileListBox1->Handle();
    for (int i = 0; i < 6 && GetFocus() != wanted; ++i) test::PressKey(VK_F6);
    REQUIRE(GetFocus() == wanted);
  }
  // The file manager's icons come from a worker, each after its type's.
  const std::map<std::wstring, int> icons = test::DesktopIcons();
  REQUIRE(test::PumpUntil([&] { return test::ShowsOwnIcons(*form.ShellListView2, icons); }));
  test::Settle();  // everything painted
  std::puts("ready");
  std::fflush(stdout);
  test::Pump(options.hold_ms);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fputs("usage: desktop_screenshot [--hold MS] [--picture PATH [--apply]] [--focus surface|explorer]\n", stderr);
    return 2;
  }
  // The shared helpers check what they do with doctest; a failed check ends the program.
  doctest::Context context;
  context.setAsDefaultForAssertsOutOfTestCases();
  context.setAssertHandler([](const doctest::AssertData& data) {
    std::fprintf(stderr, "desktop_screenshot: failed at %s:%d\n", data.m_file, data.m_line);
    std::exit(1);
  });
  Run(options);
  return 0;
}
