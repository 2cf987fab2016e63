// The application object: the program's title and taskbar entry, the message
// loop, and the default error box for failures that escape a handler.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui/platform/win.h"

namespace ui {

class TopLevel;

class Application {
 public:
  static Application& Get();

  // Starts the common controls and creates the hidden window that carries
  // the program's taskbar entry.
  void Initialize();
  // Starts OLE on the UI thread when first needed (shell views, the file dialog,
  // screen readers): nothing on the first screen needs it.
  void RequireOle();
  void Shutdown();

  void SetTitle(const std::wstring& title);
  const std::wstring& Title() const { return title_; }
  // Owner of every form; its caption is the text of the taskbar entry.
  HWND Handle() const { return hwnd_; }
  // Makes the entry appear; the main form does this when it is first shown.
  void ShowTaskbarEntry();
  // The program's icon (MAINICON, else the platform's generic one) at the
  // system's large or small icon size.
  HICON Icon(bool small) const { return small ? small_icon_ : icon_; }

  // A new main form starts a new run: the loop has not been ended for it.
  void SetMainForm(TopLevel* form) {
    main_form_ = form;
    terminated_ = false;
  }
  TopLevel* MainForm() const { return main_form_; }
  // The program's top-level windows, which see the keys pressed in them
  // first (TopLevel::PreTranslateKey): each is added once its window exists
  // and removed before its window goes.
  void AddTopLevel(TopLevel* window) { top_levels_.push_back(window); }
  void RemoveTopLevel(TopLevel* window) { std::erase(top_levels_, window); }

  // Runs the message loop until the main form is closed; returns the exit code.
  int Run();
  // Handles every message already queued, then returns (for tests and benchmarks).
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Work under way off the UI thread (pictures being decoded): while any is,
  // the pointer over the program's windows shows it.
  void BeginWork();
  void EndWork();
  bool Working() const { return work_ > 0; }
  // A pointer shape for a mode the program is in (moving a window by
  // keyboard, say), shown over every one of its windows; null: none.
  void SetModeCursor(HCURSOR cursor);
  // The pointer over the program's windows: the mode's, else the busy one
  // while work goes on; null: each window's own.
  HCURSOR Cursor() const {
    return mode_cursor_ ? mode_cursor_ : Working() ? LoadCursorW(nullptr, IDC_APPSTARTING) : nullptr;
  }

  // Call from a catch block: shows the failure in the default error box. Never throws.
  void HandleException();
  void ShowException(const std::wstring& text);
  // Shows the failure in the error box once the message being handled (a
  // paint, say) is over, by a posted message. Never throws.
  void ReportLater(const std::wstring& text) noexcept;

 private:
  Application() = default;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void RefreshCursor();
  void Dispatch(MSG& message);

  std::wstring title_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;        // shared: the system frees it
  HICON small_icon_ = nullptr;  // shared
  TopLevel* main_form_ = nullptr;
  std::vector<TopLevel*> top_levels_;
  bool terminated_ = false;
  bool com_initialized_ = false;
  int work_ = 0;
  HCURSOR mode_cursor_ = nullptr;
  std::deque<std::wstring> reports_;  // waiting for ReportLater's message
};

}  // namespace ui
