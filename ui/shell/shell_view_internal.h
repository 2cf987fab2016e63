// What the shell view's source files share and nothing else needs.
#pragma once

#include <shlobj.h>

#include <string>

#include "ui/platform/messages.h"
#include "ui/shell/shell_view.h"

namespace ui::shell_view {

inline const HRESULT kCancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);
// Folders' icons are kept by a type no extension can be ("" is that of files without one).
inline constexpr wchar_t kFolderType[] = L"\\";

// An item's name as one folder gives it; empty when the folder cannot say.
std::wstring NameIn(IShellFolder& folder, PCUITEMID_CHILD item, SHGDNF flags);
// Those of the wanted attributes the folder gives the item; none when it cannot say.
SFGAOF AttributesIn(IShellFolder& folder, PCUITEMID_CHILD item, SFGAOF wanted);
// A folder's name in the form asked: by default as the user knows it.
std::wstring FolderName(PCIDLIST_ABSOLUTE folder, SIGDN form = SIGDN_NORMALDISPLAY);
// Copies of PIDLs, owned by the caller.
OwnedPidl Clone(PCUIDLIST_RELATIVE pidl);
// The same ID list, byte for byte: no folder is asked.
bool SamePidl(PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second);
OwnedPidl Combine(PCIDLIST_ABSOLUTE folder, PCUITEMID_CHILD item);

}  // namespace ui::shell_view
