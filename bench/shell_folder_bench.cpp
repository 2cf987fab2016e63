// How the file manager's shell view copes with a folder of many files: the
// desktop starts, the file manager is shown, then the view is sent to a folder
// of that many files. Reports, as medians over several runs: the time from
// the request to the end of the first paint of its items, read by a worker, the longest the
// message loop was kept busy meanwhile against its longest turn when idle (the
// desktop's answer while the folder is read, its items arrive and are first
// painted), the longest in the second after (the view must go on answering
// while icons come in), and the time to scroll through the whole folder page
// by page, painting each page.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop_app.h"
#include "bench/measure.h"
#include "desktop/form1.h"
#include "ui/application/application.h"

namespace {

void PaintAll(HWND hwnd) {
  ui::Application& application = ui::Application::Get();
  application.ProcessMessages();
  while (bench::AnythingToPaint(hwnd)) application.ProcessMessages();
}

// Handles messages until the view has read the folder it was sent to (a worker reads it).
void AwaitRead(const ui::ShellView& view) {
  while (view.Reading()) {
    ui::Application::Get().ProcessMessages();
    if (view.Reading()) WaitMessage();
  }
}

// The longest single turn of the message loop while busy() holds: the longest a posted message could wait.
template <class Busy>
double LongestTurnWhileMs(Busy busy) {
  ui::Application& application = ui::Application::Get();
  double longest = 0;
  while (busy()) {
    double before = bench::NowMs();
    application.ProcessMessages();
    longest = std::max(longest, bench::NowMs() - before);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  return longest;
}

// The longest single turn of the message loop over a stretch of time.
double LongestTurnMs(double stretch_ms) {
  ui::Application& application = ui::Application::Get();
  double longest = 0;
  double end = bench::NowMs() + stretch_ms;
  while (bench::NowMs() < end) {
    double before = bench::NowMs();
    application.ProcessMessages();
    longest = std::max(longest, bench::NowMs() - before);
    Sleep(1);
  }
  return longest;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  int count = 10000, runs = 5;
  if (command_line && *command_line) swscanf(command_line, L"%d %d", &count, &runs);
  if (count <= 0) count = 10000;
  if (runs <= 0) runs = 5;
  std::wstring folder =
      bench::FolderOfFiles(L"tarvello-bench-shell", count, L"item", {L"txt", L"exe", L"bmp", L"ini", L"html"});

  std::unique_ptr<TForm1> form = app::StartDesktop();
  if (!form) return 1;
  form->ShowForm();
  PaintAll(form->Handle());
  form->N5Click(form->N5);  // what choosing the file manager does
  PaintAll(form->Handle());
  ui::ShellView& view = *form->ShellListView2;
  HWND list = view.ListHandle();

  PIDLIST_ABSOLUTE target = nullptr, desktop = nullptr;
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, &target, 0, nullptr)) ||
      FAILED(SHGetFolderLocation(nullptr, CSIDL_DESKTOP, nullptr, 0, &desktop))) {
    return 1;
  }
  std::vector<double> first_screen, busy, scroll, answer, idle;
  int listed = 0, pages = 0;
  for (int run = 0; run < runs; ++run) {
    view.BrowseTo(desktop);
    AwaitRead(view);
    PaintAll(form->Handle());
    LongestTurnMs(300);  // the Desktop's own icons settle
    idle.push_back(LongestTurnMs(300));

    // Icons go on arriving after the first paint, so the clock stops when the
    // first screen of items has been painted, not when the queue runs dry.
    double start = bench::NowMs();
    view.BrowseTo(target);
    answer.push_back(LongestTurnWhileMs([&] { return view.Reading() || GetUpdateRect(list, nullptr, FALSE); }));
    first_screen.push_back(bench::NowMs() - start);
    listed = ListView_GetItemCount(list);
    busy.push_back(LongestTurnMs(1000));

    start = bench::NowMs();
    pages = 0;
    SCROLLINFO info{sizeof info, SIF_ALL};
    for (;;) {
      GetScrollInfo(list, SB_VERT, &info);
      if (info.nPos + static_cast<int>(info.nPage) > info.nMax || pages > 100000) break;
      SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
      UpdateWindow(list);
      ++pages;
    }
    PaintAll(form->Handle());
    scroll.push_back(bench::NowMs() - start);
  }
  CoTaskMemFree(target);
  CoTaskMemFree(desktop);

  bench::ResultLine line("shell_folder");
  line.Add("files", static_cast<long long>(count));
  line.Add("listed", static_cast<long long>(listed));
  line.Add("runs", static_cast<long long>(runs));
  line.Add("first_screen_ms", bench::Median(first_screen));
  line.Add("longest_answer_ms", bench::Median(answer));
  line.Add("idle_answer_ms", bench::Median(idle));
  line.Add("answer_over_idle_ms", bench::Median(answer) - bench::Median(idle));
  line.Add("longest_turn_ms", bench::Median(busy));
  line.Add("scroll_pages", static_cast<long long>(pages));
  line.Add("scroll_through_ms", bench::Median(scroll));
  line.Emit();
  form.reset();
  app::StopDesktop();
  return 0;
}
