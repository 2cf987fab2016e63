// The console's command line: Enter runs the typed command.
#include "commands/console_commands.h"
#include "commands/system_actions.h"
#include "desktop/form1.h"
#include "ui/text.h"

void TForm1::pt1KeyDown(ui::Component*, WORD& Key, ui::ShiftState) {
  // Other keys are left alone and pass on with Key unchanged.
  if (Key != VK_RETURN) return;
  // Only text matching a console command does anything; any other line is just cleared below.
  if (const commands::ConsoleCommand* command = commands::MatchConsoleCommand(ui::AsUtf16(pt1->Text()))) {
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
  // Reached after every matched or unmatched Enter except shutdown, so the line starts empty
  // again.
  pt1->SetText(L"");
}
