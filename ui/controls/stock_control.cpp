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

}  // namespace ui
