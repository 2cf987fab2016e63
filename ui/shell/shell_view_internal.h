// What the shell view's source files share and nothing else needs.
#pragma once

#include <shlobj.h>

#include <string>

#include "ui/platform/messages.h"
#include "ui/shell/shell_view.h"

namespace ui::shell_view {

// Work done after the list view has finished the notification that asked for it.
using messages::kActivateItem;
using messages::kOpenRoot;
using messages::kRefreshView;

inline const HRESULT kCancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);

// The shell folder of an absolute PIDL, bound in the calling thread's apartment: the Desktop's own for the empty one.
ComPtr<IShellFolder> BindFolder(PCIDLIST_ABSOLUTE pidl);
// An item's name as one folder gives it; empty when the folder cannot say.
std::wstring NameIn(IShellFolder& folder, PCUITEMID_CHILD item, SHGDNF flags);
// A folder's name in the form asked: by default as the user knows it.
std::wstring FolderName(PCIDLIST_ABSOLUTE folder, SIGDN form = SIGDN_NORMALDISPLAY);
// Copies of PIDLs, owned by the caller.
OwnedPidl Clone(PCUIDLIST_RELATIVE pidl);
OwnedPidl Combine(PCIDLIST_ABSOLUTE folder, PCUITEMID_CHILD item);

}  // namespace ui::shell_view
