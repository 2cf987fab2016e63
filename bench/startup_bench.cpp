// The desktop's start-up and paint benchmark: the same sources as the
// shipped program, started the way app::RunDesktop starts them, then timed
// to the end of the desktop's first complete paint and through a series of
// full repaints with every inner window shown.
//
//   startup_bench.exe [repaints]     (50 repaints unless given)
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <functional>
#include <cwchar>
#include <memory>
#include <vector>

#include "app/desktop_app.h"
#include "bench/measure.h"
#include "desktop/form1.h"
#include "desktop/form_builder.h"
#include "ui/application/application.h"
#include "ui/pictures/image.h"
#include "ui/pictures/resource_images.h"

namespace {

constexpr int kDefaultRepaints = 50;
constexpr DWORD kIdleBetweenRepaintsMs = 30;
// Rounds of message handling allowed for the desktop to settle; it normally takes one.
constexpr int kSettleRounds = 1000;

BOOL CALLBACK NotePendingPaint(HWND hwnd, LPARAM pending) {
  if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE)) *reinterpret_cast<bool*>(pending) = true;
  return TRUE;
}

BOOL CALLBACK NotePendingPaintWithChildren(HWND hwnd, LPARAM pending) {
  NotePendingPaint(hwnd, pending);
  EnumChildWindows(hwnd, NotePendingPaint, pending);
  return TRUE;
}

// True while some visible window of this thread, at any depth, still has an
// update region, i.e. still owes a WM_PAINT.
bool PaintPending() {
  bool pending = false;
  EnumThreadWindows(GetCurrentThreadId(), NotePendingPaintWithChildren, reinterpret_cast<LPARAM>(&pending));
  return pending;
}

// Lets the desktop do what its message loop would do next, until it is done
// drawing. The loop hands out WM_PAINT only once nothing else is queued, so
// the messages are handled exactly as Application::Run handles them
// (ProcessMessages uses the same dispatch) until the queue is empty and no
// visible window of the thread, child windows included, has an update region
// left. That moment is the end of the first complete paint: every visible
// window has drawn itself at least once.
//
// The figures are read as soon as the queue has run dry, before the check for
// pending paints, so the check's own cost is not counted; they do include the
// loop's last empty look at the queue, where Wine hands the drawn frame to
// the display (about half a millisecond), which the floor's reading does not.
struct Settled {
  bench::ProcessFigures figures;
  int rounds = 0;  // rounds of message handling it took; -1 if it had to be forced
};

// in_place: what else the desktop waits for besides its paints. The desktop is
// shown once the wallpaper and the menu bar's picture are decoded (on a
// worker, while the window is built and drawn off screen); its first paint is
// complete once it is on screen, no picture is on its way and every window
// that asked for one too early has been told (the paints then follow).
Settled SettleAndPaint(ui::Application& application, const TForm1& form, const std::function<bool()>& in_place) {
  Settled settled;
  for (int round = 1; round <= kSettleRounds; ++round) {
    application.ProcessMessages();
    GdiFlush();
    settled.figures = bench::ReadProcessFigures();
    if (!PaintPending() && in_place()) {
      settled.rounds = round;
      return settled;
    }
    // Waiting for a worker: sleep until a message comes rather than spin.
    if (!PaintPending()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  // Not expected: a window that the queue would not give a WM_PAINT for. Paint
  // it directly, so that the figure still ends after a complete paint.
  RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  settled.figures = bench::ReadProcessFigures();
  settled.rounds = -1;
  return settled;
}

// From the C runtime's arguments: CommandLineToArgvW would import the shell,
// which the program itself does not load at start.
int RepaintsFromCommandLine() {
  if (__argc > 1 && __wargv && __wargv[1]) {
    int value = static_cast<int>(std::wcstol(__wargv[1], nullptr, 10));
    if (value > 0) return value;
  }
  return kDefaultRepaints;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  double entry_ms = bench::MsSinceCreation();

  // app::RunDesktop's start: StartDesktop, then ShowDesktopWhenReady. The pictures' start and
  // Initialize run on their own first only to time them apart; StartDesktop's
  // own calls then find both done and do nothing more, so the work done and
  // its order are the same as in the program.
  ui::Application& application = ui::Application::Get();
  try {
    ui::ResourceImages::Start(app::kFirstPicture);
    application.Initialize();
  } catch (...) {
    application.HandleException();
    return 1;
  }
  double initialized_ms = bench::MsSinceCreation();

  std::unique_ptr<TForm1> form = app::StartDesktop();
  if (!form) {
    app::StopDesktop();
    return 1;
  }
  double built_ms = bench::MsSinceCreation();

  double shown_ms = 0;
  bool shown = false;
  app::ShowDesktopWhenReady(*form, [&] {
    shown_ms = bench::MsSinceCreation();
    shown = true;
  });
  double drawn_ms = bench::MsSinceCreation();  // built and drawn off screen, waiting for its pictures

  auto first_screen = [&] { return shown && ui::ResourceImages::Idle(); };
  Settled first_paint = SettleAndPaint(application, *form, first_screen);
  const bench::ProcessFigures& figures = first_paint.figures;

  // Full repaints with all four inner windows up.
  int repaints = RepaintsFromCommandLine();
  form->Panel2->Show();
  form->Panel3->Show();
  form->Panel5->Show();
  form->Panel6->Show();
  // The file manager's folder is read as it is first shown and its icons come
  // from a worker: the repaints are timed once they are all in place, as the
  // floor's are, not while they arrive.
  SettleAndPaint(application, *form, [&] {
    return first_screen() && !form->ShellListView2->FolderName().empty() && form->ShellListView2->IconsToFind() == 0;
  });
  long long panels_visible = 0;
  for (ui::Panel* panel : {form->Panel2, form->Panel3, form->Panel5, form->Panel6}) {
    if (IsWindowVisible(panel->Handle())) ++panels_visible;
  }
  std::vector<double> paint_ms;
  paint_ms.reserve(repaints);
  for (int i = 0; i < repaints; ++i) {
    double start = bench::NowMs();
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    paint_ms.push_back(bench::NowMs() - start);
    // Between two real repaints the desktop is idle: its loop handles what is
    // queued (under Wine that is also when the finished frame goes to the
    // display) and then waits. Do the same, outside the timing, so that each
    // repaint starts from an idle desktop instead of competing with the
    // display server still copying the previous frame.
    application.ProcessMessages();
    Sleep(kIdleBetweenRepaintsMs);
  }

  // Where a full repaint goes: each part repainted on its own, children and all.
  struct Part {
    const char* key;
    HWND hwnd;
    UINT flags;
  };
  const Part parts[] = {
      {"part_surface_ms", form->Panel1->Handle(), RDW_NOCHILDREN},
      {"part_button_ms", form->Button2->Handle(), RDW_ALLCHILDREN},
      {"part_console_ms", form->Panel2->Handle(), RDW_ALLCHILDREN},
      {"part_explorer_ms", form->Panel3->Handle(), RDW_ALLCHILDREN},
      {"part_background_ms", form->Panel5->Handle(), RDW_ALLCHILDREN},
      {"part_file_manager_ms", form->Panel6->Handle(), RDW_ALLCHILDREN},
      {"part_file_manager_list_ms", form->ShellListView2->ListHandle(), RDW_ALLCHILDREN},
  };
  std::vector<std::pair<const char*, double>> part_ms;
  for (const Part& part : parts) {
    std::vector<double> times;
    for (int i = 0; i < std::max(repaints / 2, 1); ++i) {
      double start = bench::NowMs();
      RedrawWindow(part.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | part.flags);
      GdiFlush();
      times.push_back(bench::NowMs() - start);
      application.ProcessMessages();
      Sleep(kIdleBetweenRepaintsMs);
    }
    part_ms.emplace_back(part.key, bench::Median(times));
  }

  // Where the start-up time might go: the wallpaper decoded and scaled to the
  // size it is shown at, once more, on this thread. The imaging component is
  // warm by now, so this is a lower bound of what the start-up worker spends on it.
  ui::Application::Get().RequireOle();
  double decode_start = bench::NowMs();
  std::shared_ptr<const ui::Image> wallpaper = ui::Image::FromResource(L"WALLPAPER", *ui::NewImagingFactory().Get());
  double scale_start = bench::NowMs();
  ui::OwnedBitmap scaled = wallpaper->Render(form->Image3->Width(), form->Image3->Height());
  double scale_end = bench::NowMs();

  RECT window{};
  GetWindowRect(form->Handle(), &window);

  bench::ResultLine line("desktop");
  line.Add("startup_ms", figures.since_creation_ms);
  line.Add("cpu_ms", figures.cpu_ms);
  line.Add("peak_ws_mb", figures.peak_working_set_mb);
  line.Add("peak_pagefile_mb", figures.peak_pagefile_mb);
  line.Add("entry_ms", entry_ms);
  line.Add("initialized_ms", initialized_ms);
  line.Add("built_ms", built_ms);
  line.Add("drawn_ms", drawn_ms);
  line.Add("shown_ms", shown_ms);
  line.Add("settle_rounds", static_cast<long long>(first_paint.rounds));
  line.Add("width", static_cast<long long>(window.right - window.left));
  line.Add("height", static_cast<long long>(window.bottom - window.top));
  line.Add("panels_visible", panels_visible);
  line.Add("icons_to_find", static_cast<long long>(form->ShellListView2->IconsToFind()));
  line.Add("repaints", static_cast<long long>(repaints));
  line.Add("paint_median_ms", bench::Median(paint_ms));
  line.Add("paint_max_ms", paint_ms.empty() ? 0.0 : *std::max_element(paint_ms.begin(), paint_ms.end()));
  for (const auto& [key, ms] : part_ms) line.Add(key, ms);
  line.Add("wallpaper_decode_ms", scale_start - decode_start);
  line.Add("wallpaper_scale_ms", scale_end - scale_start);
  line.Emit();

  scaled.Reset();
  wallpaper.reset();
  form.reset();
  app::StopDesktop();
  return 0;
}
