// How long the explorer takes to list a large directory the first time it is
// shown: the desktop starts in a directory of many files, then the explorer
// window is shown and painted, and the time from the show to the end of that
// paint is reported.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/desktop_app.h"
#include "bench/measure.h"
#include "desktop/form1.h"
#include "ui/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  int count = command_line && *command_line ? _wtoi(command_line) : 10000;
  if (count <= 0) count = 10000;
  // Every tenth a program, so both glyphs are drawn.
  std::initializer_list<const wchar_t*> extensions = {L"exe", L"txt", L"txt", L"txt", L"txt",
                                                      L"txt", L"txt", L"txt", L"txt", L"txt"};
  SetCurrentDirectoryW(bench::FolderOfFiles(L"tarvello-bench-files", count, L"file", extensions).c_str());

  std::unique_ptr<TForm1> form = app::StartDesktop();
  if (!form) return 1;
  form->ShowForm();
  ui::Application& application = ui::Application::Get();
  while (bench::AnythingToPaint(form->Handle())) application.ProcessMessages();

  double start = bench::NowMs();
  form->N2Click(form->N2);  // what choosing "Все" does
  double listed = bench::NowMs();
  application.ProcessMessages();
  RedrawWindow(form->Panel3->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  while (bench::AnythingToPaint(form->Handle())) application.ProcessMessages();
  double painted = bench::NowMs();

  bench::ResultLine line("file_list");
  line.Add("files", static_cast<long long>(form->FileListBox1->Items().size()));
  line.Add("listed_ms", listed - start);
  line.Add("first_show_ms", painted - start);
  line.Emit();
  form.reset();
  app::StopDesktop();
  return 0;
}
