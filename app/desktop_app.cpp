#include "app/desktop_app.h"

#include "desktop/form1.h"
#include "desktop/product.h"
#include "ui/application/application.h"
#include "ui/pictures/resource_images.h"
#include "ui/threading/worker_mailbox.h"

namespace app {

std::unique_ptr<TForm1> StartDesktop() {
  ui::Application& application = ui::Application::Get();
  try {
    // The wallpaper, the first screen's slowest picture, decodes on a worker
    // from the start, while the display is opened and the window is built;
    // the rest as the window asks for them.
    ui::ResourceImages::Start(kFirstPicture);
    application.Initialize();
    application.SetTitle(desktop::kTitle);
    auto form = std::make_unique<TForm1>();
    application.SetMainForm(form.get());
    return form;
  } catch (...) {
    // A broken window description or a missing system component: say so, loudly.
    application.SetTitle(desktop::kTitle);
    application.HandleException();
    return nullptr;
  }
}

void StopDesktop() {
  // The pictures' worker first: nothing it posts may reach the application afterwards.
  ui::ResourceImages::Shutdown();
  ui::Application::Get().Shutdown();
}

void ShowDesktopWhenReady(TForm1& form, std::function<void()> shown) {
  form.ShowFormWhenReady(kLongestHiddenMs, std::move(shown));
}

int EndProgram(int exit_code) {
  // ExitProcess stops every other thread before anything of the process is torn down.
  if (ui::any_worker_left_running) ExitProcess(static_cast<UINT>(exit_code));
  return exit_code;
}

int RunDesktop(const std::function<void(TForm1&)>& shown) {
  std::unique_ptr<TForm1> form = StartDesktop();
  if (!form) {
    StopDesktop();
    return 1;
  }
  TForm1& desktop = *form;
  ShowDesktopWhenReady(desktop, [&] {
    if (shown) shown(desktop);
  });
  int exit_code = ui::Application::Get().Run();
  form.reset();
  StopDesktop();
  return exit_code;
}

}  // namespace app
