// The console's command line: Enter runs the typed command; ↑ and ↓ recall
// the lines entered before, and Esc clears the line.
#include "commands/console_commands.h"
#include "commands/system_actions.h"
#include "desktop/form1.h"
#include "ui/platform/text.h"

namespace {

// Shows a recalled line with the caret at its end; nothing recalled leaves the line as typed.
void Recall(ui::Edit& line, const std::optional<std::u16string>& recalled) {
  if (!recalled) return;
  line.SetText(ui::FromUtf16(*recalled));
  line.MoveCaretToEnd();
}

}  // namespace

void TForm1::pt1KeyDown(ui::Component*, WORD& Key, ui::ShiftState) {
  switch (Key) {
    case VK_UP:
      Recall(*pt1, ConsoleHistory.Older());
      Key = 0;
      return;
    case VK_DOWN:
      Recall(*pt1, ConsoleHistory.Newer());
      Key = 0;
      return;
    case VK_ESCAPE:
      ConsoleHistory.Rewind();
      pt1->SetText(L"");
      Key = 0;
      return;
    case VK_RETURN:
      break;
    default:
      return;
  }
  std::wstring line = pt1->Text();
  ConsoleHistory.Add(ui::AsUtf16(line));
  if (const commands::ConsoleCommand* command = commands::MatchConsoleCommand(ui::AsUtf16(line))) {
    if (!command->log_line.empty()) Memo1->AppendLine(ui::FromUtf16(command->log_line));
    switch (command->action) {
      case commands::ConsoleAction::ShowExplorer:
        ShowExplorer();
        break;
      case commands::ConsoleAction::Shutdown:
        Close();
        return;  // the command line has gone with the window
      case commands::ConsoleAction::CloseTray:
        commands::CloseCdDoor(Handle());
        break;
      case commands::ConsoleAction::OpenTray:
        commands::OpenCdDoor(Handle());
        break;
      case commands::ConsoleAction::HideConsole:
        HideConsole();
        break;
    }
  }
  pt1->SetText(L"");
}
