/*
 * Raises onClick on BN_CLICKED and reports it handled; other codes return false.
 */
#include "ui/controls/button_control.h"

namespace ui {

bool ButtonControl::OnCommand(WORD code) {
  if (code != BN_CLICKED) return false;
  if (onClick) onClick(this);
  return true;
}

}  // namespace ui
