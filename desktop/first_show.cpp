// The desktop's first show. Its window is created layered (its table asks so)
// and stays so: while the built-in pictures come, it draws itself whole
// where no one sees it, and its attributes then put it on screen at once,
// opaque, with all it drew. The first frame seen is the whole desktop, drawn
// once; the window is never painted over again to come on screen.
#include <utility>

#include "desktop/form1.h"
#include "ui/platform/wine_workarounds.h"

void TForm1::KeepOffScreenUntilDrawn() {
  // At alpha 0 the system keeps what the window draws and shows none of it
  // (Wine differs: see ui/platform/wine_workarounds.h).
  ui::wine::HideLayeredWindowWhileDrawn(Handle());
}

void TForm1::ShowForm() {
  const bool drawn = IsWindowVisible(Handle());  // off screen, while its pictures came
  ui::Form::ShowForm();
  if (std::exchange(shown_whole_, true)) return;
  // What is not drawn yet (all of it, or what came since it was drawn hidden), before it is seen.
  RedrawWindow(Handle(), nullptr, nullptr, (drawn ? 0 : RDW_INVALIDATE | RDW_FRAME) | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ui::wine::ShowDrawnLayeredWindow(Handle());
}

void TForm1::ShowFormWhenReady(unsigned timeout_ms, std::function<void()> shown) {
  // Drawn meanwhile with what it has, off screen: the first drawing's costs
  // (fonts, themes, the window's memory) are paid while the pictures come,
  // and the show draws only them.
  SetVisible(true);
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  show_when_ready_.Start(timeout_ms, [this, shown = std::move(shown)] {
    ShowForm();
    if (shown) shown();
  });
}
