// What the standard BUTTON control's kinds (push button, check box) share.
#pragma once

#include "ui/controls/stock_control.h"

namespace ui {

// The standard BUTTON control's kinds share one click: BN_CLICKED, from the
// mouse or the keyboard, raised after the control has changed its state.
class ButtonControl : public StockControl {
 public:
  using StockControl::StockControl;

  NotifyEvent onClick;

 protected:
  bool OnCommand(WORD code) override;
};

}  // namespace ui
