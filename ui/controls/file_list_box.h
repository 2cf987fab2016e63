// The files of one directory, a glyph for programs or other files beside each
// name, in an owner-drawn list box whose rows read as any list box's. A worker
// reads and sorts the directory, so a folder of any size never stops the desktop.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/window/control.h"
#include "ui/platform/handles.h"
#include "ui/pictures/resource_images.h"
#include "ui/threading/worker_mailbox.h"

namespace ui {

class FileListBox : public WinControl {
 public:
  struct Entry {
    std::wstring name;
    bool program = false;  // .exe, .com, .bat or .pif
  };
  struct CreateArgs {
    Place place;
    bool visible = true;
    const wchar_t* mask = L"*.*";
    int item_height = 16;                    // at 96 dpi
    // Pictures "<name>_16", "_24", "_32" in the program's resources; the size nearest the scale is drawn.
    const wchar_t* program_glyph = nullptr;
    const wchar_t* file_glyph = nullptr;
    int tab_order = -1;  // -1: in creation order
    FontSpec font;
  };

  using WinControl::WinControl;
  // Stops a read under way, waiting for the worker no longer than its bound.
  ~FileListBox() override;
  // The directory is the current one now; its files are read when the list first comes on screen.
  void Create(WinControl& parent, const CreateArgs& args);

  bool Loaded() const { return loaded_; }
  // The directory is being read: the list stays empty, and its rows all come at once when done.
  bool Reading() const { return reader_.Pending(); }
  const std::vector<Entry>& Items() const { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The selected file's full path, or empty text when nothing is selected.
  std::wstring FileName() const;
  // The side of the glyphs as drawn, in pixels (both come in the same sizes).
  int GlyphSize() const { return std::max(program_bitmap_.Size(), file_bitmap_.Size()); }

  // A double-click on a row, or Enter with a row selected.
  NotifyEvent onDblClick;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnShowing() override;
  bool OnCommand(WORD code) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  void Rescale() override;

 private:
  struct Folder {
    std::wstring directory;
    std::wstring pattern;
  };
  struct Listing {
    std::vector<Entry> items;  // sorted
    std::wstring error;        // empty: read whole
  };
  static Listing Read(const Folder& folder, const std::function<bool()>& cancelled);
  // Reading() has just changed.
  void ReadingChanged();
  // A row's name for screen readers, from the list's window.
  static std::optional<std::wstring> AccessibleRowName(HWND list, long row);
  // Typing a name's first letters selects it: letters typed within a second
  // of each other make one search, as in the platform's own lists.
  void TypeAhead(wchar_t letter, DWORD time);
  // Glyphs and row height for the form's scale now.
  void ScaleRows();

  std::wstring directory_;
  std::wstring mask_;
  std::vector<Entry> items_;
  bool loaded_ = false;
  LatestRequest<Folder, Listing> reader_{&FileListBox::Read};
  int item_height_ = 0;  // at 96 dpi, from CreateArgs
  ResourceBitmap program_bitmap_;
  ResourceBitmap file_bitmap_;
  std::wstring typed_;
  DWORD typed_at_ = 0;
};

}  // namespace ui
