// The desktop window: its elements, built from the element table in
// desktop_window.cpp, and the handlers their events are bound to.
#pragma once

#include <array>
#include <functional>

#include "commands/console_history.h"
#include "desktop/window_placement.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/file_list_box.h"
#include "ui/controls/inner_window.h"
#include "ui/window/form.h"
#include "ui/controls/label.h"
#include "ui/controls/memo.h"
#include "ui/window/menu.h"
#include "ui/shell/open_dialog.h"
#include "ui/controls/panel.h"
#include "ui/controls/picture.h"
#include "ui/pictures/resource_images.h"
#include "ui/shell/shell_view.h"

class TForm1 : public ui::Form {
 public:
  // Builds the window from the element table; what lies on the inner windows
  // is made when each is first shown (until then those fields are null).
  TForm1();
  ~TForm1() override;

  // The first show (first_show.cpp): the window draws itself whole where no
  // one sees it and then comes on screen at once, with all it drew.
  void ShowForm() override;
  // Shows the desktop once the built-in pictures are decoded, or after
  // timeout_ms at most; then runs shown. The window's end cancels it.
  void ShowFormWhenReady(unsigned timeout_ms, std::function<void()> shown = {});

  // Desktop surface
  ui::Panel* Panel1 = nullptr;
  ui::Picture* Image3 = nullptr;
  ui::Label* Label5 = nullptr;
  ui::Button* Button2 = nullptr;
  ui::MainMenu* MainMenu1 = nullptr;
  ui::MenuItem* N1 = nullptr;
  ui::MenuItem* N2 = nullptr;
  ui::MenuItem* N3 = nullptr;
  ui::MenuItem* N5 = nullptr;
  ui::MenuItem* N4 = nullptr;
  ui::PopupMenu* PopupMenu1 = nullptr;
  ui::MenuItem* N6 = nullptr;
  ui::OpenDialog* OpenDialog1 = nullptr;

  // Console window
  ui::InnerWindow* Panel2 = nullptr;
  ui::Picture* Image2 = nullptr;
  ui::Label* Label1 = nullptr;
  ui::CheckBox* CheckBox1 = nullptr;
  ui::Memo* Memo1 = nullptr;
  ui::Panel* mPanel3 = nullptr;
  ui::Edit* pt1 = nullptr;
  // The lines entered in pt1 since the program started.
  commands::ConsoleHistory ConsoleHistory;

  // Explorer window
  ui::InnerWindow* Panel3 = nullptr;
  ui::Picture* Image1 = nullptr;
  ui::Label* Label2 = nullptr;
  ui::CheckBox* CheckBox2 = nullptr;
  ui::FileListBox* FileListBox1 = nullptr;

  // Background window
  ui::InnerWindow* Panel5 = nullptr;
  ui::Picture* Image5 = nullptr;
  ui::Label* Label4 = nullptr;
  ui::CheckBox* CheckBox5 = nullptr;
  ui::Picture* Image6 = nullptr;
  ui::Button* Button1 = nullptr;

  // File-manager window
  ui::InnerWindow* Panel6 = nullptr;
  ui::Picture* Image7 = nullptr;
  ui::Label* Label6 = nullptr;
  ui::CheckBox* CheckBox6 = nullptr;
  ui::ShellView* ShellListView2 = nullptr;

  // Which window the wallpaper moves, and where the pointer last was over it.
  desktop::WindowPlacement Placement;

  // Showing and hiding the inner windows: visibility only, never place or stacking.
  void ShowConsole();
  void HideConsole();
  void ShowExplorer();
  void HideExplorer();
  void ShowBackground();
  void HideBackground();
  void ShowFileManager();
  void HideFileManager();

  // The background window's preview: the picture file, decoded on a worker
  // and shown in Image6 when ready; one that is not a picture the program
  // shows is reported in the error box and changes nothing.
  void PreviewBackground(const std::wstring& path);

  // Event handlers. Their names are the elements' they have always served, on
  // purpose where they differ: CheckBox3Click serves CheckBox6, the file manager's close box.
  void Button2Click(ui::Component* Sender);
  void N2Click(ui::Component* Sender);
  void N3Click(ui::Component* Sender);
  void N5Click(ui::Component* Sender);
  void N4Click(ui::Component* Sender);
  void N6Click(ui::Component* Sender);
  void Button1Click(ui::Component* Sender);
  void CheckBox1Click(ui::Component* Sender);
  void CheckBox2Click(ui::Component* Sender);
  void CheckBox5Click(ui::Component* Sender);
  void CheckBox3Click(ui::Component* Sender);
  void pt1KeyDown(ui::Component* Sender, WORD& Key, ui::ShiftState Shift);
  void FileListBox1DblClick(ui::Component* Sender);
  void Panel6Click(ui::Component* Sender);
  void Panel5Click(ui::Component* Sender);
  void Panel2Click(ui::Component* Sender);
  void Image3MouseMove(ui::Component* Sender, ui::ShiftState Shift, int X, int Y);
  void Image3MouseUp(ui::Component* Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);

  // The keyboard's ways to what the mouse does: F6 between the windows,
  // Alt+F7 and the arrows to move one (keyboard.cpp).
  void FormKeyDown(ui::Component* Sender, WORD& Key, ui::ShiftState Shift);

 private:
  // The four inner windows, in the table's order, each with its main content:
  // where the focus goes when the keyboard first enters it (null until made).
  struct InnerWindow {
    ui::InnerWindow* window;  // null: the desktop surface
    ui::WinControl* content;
  };
  std::array<InnerWindow, 4> InnerWindows() const {
    return {{{Panel2, pt1}, {Panel3, FileListBox1}, {Panel5, Button1}, {Panel6, ShellListView2}}};
  }
  // The window the wallpaper moves now (Placement), or null.
  ui::InnerWindow* ChosenWindow() const;
  // The inner window that holds the focus, or null when it is on the desktop surface or nowhere.
  ui::InnerWindow* FocusedInnerWindow() const;
  void FocusNextWindow(bool backwards);
  void StartKeyboardMove();
  void KeyboardMoveKey(WORD key, ui::ShiftState shift);
  void EndKeyboardMove(bool keep);

  // Made layered by the table, the window shows nothing of what it draws until ShowForm.
  void KeepOffScreenUntilDrawn();
  ui::ResourceImages::Waiter show_when_ready_;
  bool shown_whole_ = false;  // the first show is over: the window is opaque
};
