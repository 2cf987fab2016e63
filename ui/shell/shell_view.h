// A view of the shell's namespace, rooted at the Desktop, with the system's
// icons, navigation, context menus and in-place renaming: a window hosting an
// owner-data list view in large icons, so its notifications come straight here.
// A worker binds, reads and sorts each folder, so a folder of any size (or a
// slow one, or one stuck in the shell) never stops the desktop; the view keeps
// each item's PIDL in the shell's order, named and typed as it reads them;
// icons are found by another worker, with the item type's icon until then.
// What the user starts on an item (an open, a rename, a menu's command) is
// bound to that item's PIDL when it starts, never to its place in a list that
// a later read may have replaced.
#pragma once

#include <shlobj.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/window/control.h"
#include "ui/shell/pidl.h"
#include "ui/threading/worker_mailbox.h"

namespace ui {

class ShellView : public WinControl {
 public:
  // The root is the Desktop; the view shows what was there when a folder was
  // opened and does not watch folders for changes.
  struct CreateArgs {
    Place place;
    bool visible = true;
    bool read_only = false;         // false: item names can be edited in place
    bool hide_selection = true;     // false: the selection stays visible without the focus
    bool auto_navigate = true;      // double-click: open a folder in place, or have the shell open the item
    bool auto_context_menu = true;  // the shell's own context menus on items
    int tab_order = -1;             // -1: in creation order
    FontSpec font;
  };

  using WinControl::WinControl;
  ~ShellView() override { Destroy(); }
  void Create(WinControl& parent, const CreateArgs& args);

  // The list view that shows the items.
  HWND ListHandle() const { return list_; }
  // Items of the folder shown whose icons are still being looked for.
  size_t IconsToFind() const;
  // A folder is being read: the shown one stays, with the working pointer over it, until its items come.
  bool Reading() const { return reader_ && reader_->Pending(); }
  // The shown folder's parsing name: a file-system path, or the shell's own name for a virtual folder.
  std::wstring FolderName() const;
  // The items' names as shown, in view order.
  std::vector<std::wstring> ItemNames() const;

  // The folder shown when the view first comes on screen, by its parsing name; the Desktop when empty.
  void SetRoot(std::wstring parsing_name) { root_ = std::move(parsing_name); }
  // Binds a folder to be read, on the reader's thread and in its apartment.
  using FolderBinder = ComPtr<IShellFolder> (*)(PCIDLIST_ABSOLUTE folder);
  // The shell's own binding unless one is given (the tests put a folder of their own in the way).
  void SetFolderBinder(FolderBinder binder) { binder_ = binder; }
  // Shows another folder, given by its absolute PIDL, once it is read; the
  // shown folder stays when it cannot be read. Calls off a read under way.
  void BrowseTo(PCIDLIST_ABSOLUTE folder);
  // Shows the parent of the shown folder; nothing at the Desktop.
  void BrowseUp();
  // Reads the shown folder again, keeping the selected items that still exist;
  // reads the root when none is shown yet; nothing while a folder is being read.
  void Refresh();

  void SetFont(HFONT font) override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnShowing() override;
  void OnDestroying() override;

 private:

  struct Item {
    OwnedPidl pidl;     // relative to the shown folder
    std::wstring name;  // as shown
    std::wstring parsing;  // by which the folder finds it
    std::wstring type;  // what its type's icon is kept by
    int icon = -1;      // in the system's large image list; -1 until some icon is known
    bool icon_found = false;  // the item's own icon, not its type's
  };
  // What the reader is asked for: a folder by its absolute PIDL, else the root by its parsing name.
  struct FolderRequest {
    OwnedPidl folder;
    std::wstring root;  // empty: the Desktop
    HWND owner = nullptr;  // for what the shell may ask the user
    FolderBinder binder = nullptr;
  };
  struct Listing {
    OwnedPidl folder;         // absolute
    std::vector<Item> items;  // in the shell's order, named and typed
    std::vector<OwnedPidl> absolute;  // the items' absolute PIDLs, in the same order
    std::wstring error;               // empty: read whole
    bool cancelled = false;           // by the user, whom the shell has told already
  };
  // What the icon worker shares with the view: the items whose icons are still to be found.
  struct IconWork {
    unsigned generation = 0;  // counts the folders handed over, so an icon found for an earlier one is dropped
    std::vector<OwnedPidl> items;  // absolute, in the items' order; an empty entry is done or being fetched
    size_t next = 0;  // no entry before it waits, but for those hurried or restarted
    std::deque<int> urgent;  // on screen, or renamed: before the rest
    std::vector<std::pair<int, int>> found;  // item index and icon, not yet taken

    bool HasWork() const { return next < items.size() || !urgent.empty(); }
    // The next entry to fetch, or -1 when none waits.
    int NextIndex();
  };
  // An item the user started something on: its PIDL and where it was then.
  // The list it was in is the one shown while generation is generation_.
  struct Chosen {
    OwnedPidl pidl;  // relative to folder
    OwnedPidl folder;  // absolute
    unsigned generation = 0;
    int index = -1;
  };
  // A label edit under way, on the item it began on and that item's folder.
  struct Renaming {
    Chosen item;
    ComPtr<IShellFolder> folder;
    std::wstring editing_name;  // as the shell wants it typed
  };
  // On the icon worker's thread.
  static void FindIcons(WorkerMailbox<IconWork>::Worker& worker);
  // On the reader's thread, with shell objects of its own.
  static Listing ReadFolder(const FolderRequest& request, const std::function<bool()>& cancelled);
  static void ListItems(Listing& listing, const FolderRequest& request, const std::function<bool()>& cancelled);
  static void NameAndType(IShellFolder& folder, Item& item);

  PCUITEMID_CHILD ItemPidl(int index) const;
  // The shown item at the index, for an action on it; empty when there is none.
  Chosen Choose(int index) const;
  // Where the chosen item is in the list shown now; -1 once that list has been replaced.
  int IndexOf(const Chosen& chosen) const;
  // The shown folder, bound on this thread for an action on its items (a
  // menu, a rename) when first needed; the reads never wait for it.
  IShellFolder& ShownFolder();
  int IconOf(int index);
  int TypeIcon(const Item& item);
  std::vector<int> SelectedIndexes() const;

  void OpenRoot();
  void UseSystemImageLists();
  void StartReading(FolderRequest request, bool keep_selection);
  void Deliver(Listing listing, bool keep_selection);
  void ShowItems(OwnedPidl pidl, std::vector<Item> items, std::vector<OwnedPidl> absolute);
  void FetchIcons(std::vector<OwnedPidl> absolute);
  void TakeIcons();
  bool ListNotify(NMHDR& header, LRESULT& result);
  void GetDisplayInfo(NMLVDISPINFOW& info);
  int FindItem(const NMLVFINDITEMW& find);
  void Activate(const Chosen& chosen);
  bool BeginRename(int index);
  void EndRename(const std::wstring& typed);
  void RefuseRename(const std::wstring& old_name, const std::wstring& typed, const std::wstring& why);
  HRESULT Rename(IShellFolder& folder, PCUITEMID_CHILD item, const std::wstring& name,
                 std::wstring& new_parsing_name) const;
  bool ReplaceItem(int index, IShellFolder& folder, const std::wstring& parsing_name);
  void ShowContextMenu(LPARAM screen_point);
  bool ForwardMenuMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

  CreateArgs options_;
  std::wstring root_;
  unsigned generation_ = 0;  // counts the folders shown, so work begun on one is not applied to the next
  HWND list_ = nullptr;
  FolderBinder binder_ = nullptr;
  OwnedPidl folder_pidl_;             // absolute; null until a folder is shown
  ComPtr<IShellFolder> folder_;       // the shown one, once an action has needed it
  std::deque<Chosen> activating_;     // opened by the user, in the order their messages were posted
  std::optional<Renaming> renaming_;
  std::vector<Item> items_;           // in view order
  std::map<std::wstring, int> type_icons_;  // by type: extension, or "\\" for folders
  WorkerMailbox<IconWork> icons_;  // started with the first folder shown
  std::unique_ptr<LatestRequest<FolderRequest, Listing>> reader_;
  // The shell's context menu while it is on screen, for the menu messages it draws itself.
  ComPtr<IContextMenu2> menu2_;
  ComPtr<IContextMenu3> menu3_;
};

}  // namespace ui
