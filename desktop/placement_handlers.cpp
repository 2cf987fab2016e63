// The placement handlers: choosing a window and moving it from the wallpaper.
#include "desktop/form1.h"

void TForm1::Panel6Click(ui::Component*) { Placement.Choose(desktop::WindowPlacement::kFileManager); }
void TForm1::Panel5Click(ui::Component*) { Placement.Choose(desktop::WindowPlacement::kBackground); }
void TForm1::Panel2Click(ui::Component*) { Placement.Choose(desktop::WindowPlacement::kConsole); }

void TForm1::Image3MouseMove(ui::Component*, ui::ShiftState, int X, int Y) { Placement.PointerMoved(X, Y); }

// Any button released on the wallpaper moves the chosen window: left edge,
// then top edge, to the last pointer position. That position is in the
// wallpaper's coordinates, which start one pixel in from the desktop's, so
// the corner lands one pixel up and left of the pointer. All of it is in the
// window's own pixels at any scale: the bevel stays one pixel wide, as the
// platform's own edges do, and the moved window's place is kept at 96 dpi.
void TForm1::Image3MouseUp(ui::Component*, ui::MouseButton, ui::ShiftState, int, int) {
  ui::InnerWindow* window = ChosenWindow();
  if (!window) return;
  window->SetLeft(Placement.LastMouseX);
  window->SetTop(Placement.LastMouseY);
}

ui::InnerWindow* TForm1::ChosenWindow() const {
  switch (Placement.SelectedWindow) {
    case desktop::WindowPlacement::kFileManager:
      return Panel6;
    case desktop::WindowPlacement::kBackground:
      return Panel5;
    case desktop::WindowPlacement::kConsole:
      return Panel2;
  }
  return nullptr;
}
