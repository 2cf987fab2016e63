#include "ui/controls/stock_control.h"

namespace ui {

void StockControl::SetColor(COLORREF color) {
  color_ = color;
  brush_.Reset(CreateSolidBrush(color));
}

HBRUSH StockControl::OnControlColor(HDC dc) {
  if (!brush_) return nullptr;
  SetBkColor(dc, color_);
  return brush_.Get();
}

bool ButtonControl::OnCommand(WORD code) {
  if (code != BN_CLICKED) return false;
  if (onClick) onClick(this);
  return true;
}

}  // namespace ui
