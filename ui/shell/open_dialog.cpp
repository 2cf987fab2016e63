/*
 * Runs the system's file-open dialog over the owner form and keeps the chosen file's path. Create
 * only records the owner and the filters; each Execute builds a fresh dialog from them.
 */
#include "ui/shell/open_dialog.h"

#include <shobjidl.h>

#include <vector>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/window/form.h"

namespace ui {

void OpenDialog::Create(Form& owner, const CreateArgs& args) {
  owner_ = &owner;
  // A span only refers to the caller's array, so the filters must stay alive until the last
  // Execute.
  filters_ = args.filters;
}

bool OpenDialog::Execute() {
  Application::Get().RequireOle();
  ComPtr<IFileOpenDialog> dialog;
  ThrowIfFailed(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)),
                L"Cannot open the file dialog");
  FILEOPENDIALOGOPTIONS options = 0;
  if (SUCCEEDED(dialog->GetOptions(&options))) {
    // The flags are added to the dialog's own options, keeping those already set.
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
  }
  if (!filters_.empty()) {
    std::vector<COMDLG_FILTERSPEC> types;
    for (const Filter& filter : filters_) types.push_back({filter.name, filter.patterns});
    ThrowIfFailed(dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data()), L"Cannot open the file dialog");
    dialog->SetFileTypeIndex(1);  // counted from one
  }
  HRESULT shown = dialog->Show(owner_ ? owner_->Handle() : nullptr);
  // A cancel returns false and leaves the earlier file name as it was.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return false;
  ThrowIfFailed(shown, L"The file dialog failed");

  ComPtr<IShellItem> item;
  ThrowIfFailed(dialog->GetResult(&item), L"The file dialog failed");
  wchar_t* path = nullptr;
  ThrowIfFailed(item->GetDisplayName(SIGDN_FILESYSPATH, &path), L"The chosen item is not a file");
  file_name_ = path;
  // The shell allocated the path, so it is freed only after being copied.
  CoTaskMemFree(path);
  return true;
}

}  // namespace ui
