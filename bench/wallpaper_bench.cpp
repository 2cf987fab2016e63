// Previewing a 4000x3000 JPEG in the background window and applying it as
// the wallpaper at the desktop's size, next to rendering the built-in
// wallpaper at that size as start-up does: the time of each, how long the
// desktop could not answer meanwhile, and how far the peak memory grew.
#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <string>

#include "app/desktop_app.h"
#include "bench/measure.h"
#include "bench/test_picture.h"
#include "desktop/form1.h"
#include "ui/application/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::unique_ptr<TForm1> form = app::StartDesktop();
  if (!form) return 1;
  ui::Application::Get().RequireOle();
  std::wstring path = bench::TestJpegPath();
  ui::ComPtr<IWICImagingFactory> factory = ui::NewImagingFactory();  // let go before COM ends
  if (!bench::MakeTestJpeg(*factory.Get(), path, 4000, 3000)) return 2;
  form->ShowForm();
  ui::Application::Get().ProcessMessages();
  int width = form->Image3->Width(), height = form->Image3->Height();
  ui::Application& application = ui::Application::Get();

  // The built-in wallpaper, rendered at the desktop's size as its first paint does.
  double start = bench::NowMs();
  ui::OwnedBitmap built_in = ui::Image::FromResource(L"WALLPAPER", *factory.Get())->Render(width, height);
  double built_in_ms = bench::NowMs() - start;
  built_in.Reset();

  // The step after the open dialog has closed, to the preview on screen. The
  // loop keeps the desktop's queue served as the real loop does and notes the
  // longest stretch in which the desktop could not have answered input.
  form->ShowBackground();
  application.ProcessMessages();
  UpdateWindow(form->Handle());
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  bench::ProcessFigures before = bench::ReadProcessFigures();
  // The working set now, not its peak: start-up may have peaked higher than it stays.
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  double working_set_before_mb = memory.WorkingSetSize / double(1 << 20);
  start = bench::NowMs();
  form->PreviewBackground(path);
  double longest_unanswered_ms = bench::NowMs() - start;
  while (form->Image6->Loading()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    double served = bench::NowMs();
    application.ProcessMessages();
    longest_unanswered_ms = std::max(longest_unanswered_ms, bench::NowMs() - served);
  }
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  double preview_ms = bench::NowMs() - start;
  if (!form->Image6->GetImage()) return 3;

  // "Прийняти", to the wallpaper painted.
  start = bench::NowMs();
  form->Button1Click(form->Button1);
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  double apply_ms = bench::NowMs() - start;
  bench::ProcessFigures after = bench::ReadProcessFigures();

  const ui::Image& picture = *form->Image6->GetImage();
  bench::ResultLine result("wallpaper");
  result.Add("desktop_width", static_cast<long long>(width));
  result.Add("desktop_height", static_cast<long long>(height));
  result.Add("built_in_render_ms", built_in_ms);
  result.Add("preview_ms", preview_ms);
  result.Add("apply_ms", apply_ms);
  result.Add("longest_unanswered_ms", longest_unanswered_ms);
  result.Add("kept_width", static_cast<long long>(picture.KeptSize().cx));
  result.Add("kept_height", static_cast<long long>(picture.KeptSize().cy));
  result.Add("full_copy_mb", 4.0 * picture.Width() * picture.Height() / (1 << 20));
  result.Add("peak_ws_before_mb", before.peak_working_set_mb);
  result.Add("ws_before_mb", working_set_before_mb);
  result.Add("peak_ws_mb", after.peak_working_set_mb);
  result.Add("peak_pagefile_mb", after.peak_pagefile_mb);
  result.Emit();
  factory.Reset();
  form.reset();
  app::StopDesktop();
  return 0;
}
