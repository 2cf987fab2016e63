// How long the explorer takes to list a large folder the first time it is
// shown: the desktop starts in the folder, the explorer is shown, and the
// time from the show to the rows being there and painted is reported, with
// the private memory the rows hold per file. The UI thread's longest wait on
// a message meanwhile says whether the desktop kept answering.
//
//   file_list_bench FOLDER
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/desktop_app.h"
#include "bench/measure.h"
#include "desktop/form1.h"
#include "ui/application/application.h"
#include "ui/pictures/resource_images.h"

namespace {

double PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return static_cast<double>(counters.PagefileUsage);  // private memory; Wine leaves PrivateUsage at 0
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  if (!command_line || !*command_line || !SetCurrentDirectoryW(command_line)) return 2;

  std::unique_ptr<TForm1> form = app::StartDesktop();
  if (!form) return 1;
  bool on_screen = false;
  app::ShowDesktopWhenReady(*form, [&] { on_screen = true; });
  ui::Application& application = ui::Application::Get();
  // As a user finds it: shown as the program shows it, drawn, with every picture asked for in place.
  while (!on_screen || bench::AnythingToPaint(form->Handle()) || !ui::ResourceImages::Idle()) {
    application.ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }

  double memory_before = PrivateBytes();
  double start = bench::NowMs();
  form->N2Click(form->N2);  // what choosing "Все" does
  double shown = bench::NowMs();
  // The rows come from a worker: until then the thread handles what comes, as the desktop's loop does.
  double longest_wait = 0;
  double delivery = 0;  // the handling in which the rows came
  double longest_at = 0;  // when the longest began, from the choice
  while (form->FileListBox1->Reading()) {
    double before = bench::NowMs();
    application.ProcessMessages();
    double took = bench::NowMs() - before;
    if (took > longest_wait) longest_at = before - start;
    longest_wait = std::max(longest_wait, took);
    if (!form->FileListBox1->Reading()) delivery = took;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  double rows = bench::NowMs();
  RedrawWindow(form->Panel3->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  while (bench::AnythingToPaint(form->Handle())) application.ProcessMessages();
  double painted = bench::NowMs();
  size_t files = form->FileListBox1->Items().size();

  bench::ResultLine line("file_list");
  line.Add("files", static_cast<long long>(files));
  line.Add("shown_ms", shown - start);
  line.Add("rows_ms", rows - start);
  line.Add("first_show_ms", painted - start);
  line.Add("longest_handling_ms", longest_wait);
  line.Add("delivery_ms", delivery);
  line.Add("longest_at_ms", longest_at);
  line.Add("bytes_per_file", files ? (PrivateBytes() - memory_before) / static_cast<double>(files) : 0.0);
  line.Emit();
  form.reset();
  app::StopDesktop();
  return 0;
}
