// The background window: choosing a picture file previews it, "Прийняти"
// makes the preview the wallpaper. Nothing is stored; the next start shows
// the built-in wallpaper again.
#include "desktop/form1.h"

#include <algorithm>

// "Налаштувати фон": shows the background window, then runs the open dialog, every time.
void TForm1::N6Click(ui::Component*) {
  ShowBackground();
  if (OpenDialog1->Execute()) PreviewBackground(OpenDialog1->FileName());
}

void TForm1::PreviewBackground(const std::wstring& path) {
  // Decoded once, on a worker, no larger than the wallpaper or the preview is
  // shown: the preview and the wallpaper are both made from that one copy.
  // A bad file is reported when the worker is done and changes nothing.
  SIZE keep{std::max(Image3->Width(), Image6->Width()), std::max(Image3->Height(), Image6->Height())};
  Image6->LoadFile(path, keep);
}

// "Прийняти": the previewed picture becomes the wallpaper, stretched to fill;
// without a preview there is nothing to apply.
void TForm1::Button1Click(ui::Component*) {
  if (const std::shared_ptr<const ui::Image>& preview = Image6->SharedImage()) Image3->ShowImage(preview);
}
