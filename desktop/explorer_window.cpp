// The explorer: double-clicking a file runs it as a script.
#include "commands/script_files.h"
#include "desktop/form1.h"
#include "ui/platform/error.h"

void TForm1::FileListBox1DblClick(ui::Component*) {
  std::wstring path = FileListBox1->FileName();
  if (path.empty()) throw ui::Error(L"No file is selected in the explorer.");
  commands::RunScriptFile(Handle(), path);
}
