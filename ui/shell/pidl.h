// Item ID lists allocated by the shell, owned and freed with it.
#pragma once

#include <memory>

#include "ui/platform/win.h"

#include <shlobj.h>

namespace ui {

struct FreePidl {
  void operator()(ITEMIDLIST* pidl) const { CoTaskMemFree(pidl); }
};
using OwnedPidl = std::unique_ptr<ITEMIDLIST, FreePidl>;

}  // namespace ui
