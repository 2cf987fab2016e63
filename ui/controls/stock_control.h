// Shared part of the controls built on the platform's standard window classes:
// an optional background colour answered through the parent's colour notifications.
#pragma once

#include "ui/window/control.h"
#include "ui/platform/handles.h"

namespace ui {

class StockControl : public WinControl {
 public:
  using WinControl::WinControl;

 protected:
  // Before the window is made.
  void SetColor(COLORREF color);
  HBRUSH OnControlColor(HDC dc) override;

 private:
  COLORREF color_{};
  OwnedBrush brush_;  // none: the platform's own colours
};

}  // namespace ui
