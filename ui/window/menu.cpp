#include "ui/window/menu.h"

#include "ui/platform/error.h"
#include "ui/pictures/image.h"
#include "ui/window/form.h"

namespace ui {

void MenuItem::Create(Menu& parent, const CreateArgs& args) {
  Prepare(parent.OwnerForm(), args);
  InsertInto(parent.Handle());
}

void MenuItem::Create(MenuItem& parent, const CreateArgs& args) {
  Prepare(*parent.form_, args);
  InsertInto(parent.Submenu());
}

void MenuItem::Prepare(Form& form, const CreateArgs& args) {
  form_ = &form;
  text_ = args.caption ? args.caption : L"";
  is_default_ = args.is_default;
  id_ = form.RegisterMenuItem(this);
  bitmap_ = ResourceBitmap(args.picture);
  bitmap_.Request(form.Dpi());
}

void MenuItem::Rescale() {
  if (bitmap_.Empty() || !parent_menu_) return;
  // The menu draws through the form's callback, so only the picture changes;
  // setting the callback again has the menu measure the item anew.
  bitmap_.Request(form_->Dpi());
  MENUITEMINFOW info{sizeof info};
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = HBMMENU_CALLBACK;
  if (!SetMenuItemInfoW(parent_menu_, id_, FALSE, &info)) ThrowLastError(L"Cannot change the picture of " + Name());
}

void MenuItem::InsertInto(HMENU menu) {
  parent_menu_ = menu;
  MENUITEMINFOW info{sizeof info};
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  info.fType = MFT_STRING;
  info.wID = id_;
  info.dwTypeData = const_cast<wchar_t*>(text_.c_str());
  if (!bitmap_.Empty()) {
    // Drawn by the program: some menus put a picture with transparency on black.
    info.fMask |= MIIM_BITMAP;
    info.hbmpItem = HBMMENU_CALLBACK;
  }
  int position = GetMenuItemCount(menu);
  if (!InsertMenuItemW(menu, static_cast<UINT>(position), TRUE, &info)) ThrowLastError(L"Cannot add the menu item " + Name());
  if (is_default_ && !SetMenuDefaultItem(menu, id_, FALSE)) ThrowLastError(L"Cannot make " + Name() + L" the default");
}

// The drop-down menu that this item's own items go into, made with the first of them.
HMENU MenuItem::Submenu() {
  if (submenu_) return submenu_;
  OwnedMenu submenu(CreatePopupMenu());
  if (!submenu) ThrowLastError(L"Cannot create the menu of " + Name());
  MENUITEMINFOW info{sizeof info};
  info.fMask = MIIM_SUBMENU;
  info.hSubMenu = submenu.Get();
  if (!SetMenuItemInfoW(parent_menu_, id_, FALSE, &info)) ThrowLastError(L"Cannot create the menu of " + Name());
  submenu_ = submenu.Release();  // the parent menu owns it now
  return submenu_;
}

void MenuItem::MeasurePicture(MEASUREITEMSTRUCT& measure) const {
  measure.itemWidth = static_cast<UINT>(PictureSize());
  measure.itemHeight = static_cast<UINT>(PictureSize());
}

void MenuItem::DrawPicture(const DRAWITEMSTRUCT& draw) const {
  int size = PictureSize();
  HBITMAP bitmap = Bitmap();
  if (size == 0 || !bitmap) return;  // not decoded yet: the menu bar is redrawn when it is
  // Blended over the background the menu has already painted, selected or not.
  const RECT& place = draw.rcItem;
  int x = place.left + (place.right - place.left - size) / 2;
  int y = place.top + (place.bottom - place.top - size) / 2;
  DrawBitmap(draw.hDC, RECT{x, y, x + size, y + size}, bitmap, SIZE{size, size});
}

void MenuItem::Click() {
  if (onClick) onClick(this);
}

void Menu::Create(Form& form, HMENU handle) {
  if (!handle) ThrowLastError(L"Cannot create the menu " + Name());
  handle_.Reset(handle);
  form_ = &form;
}

void MainMenu::Create(Form& form, const CreateArgs&) { Menu::Create(form, CreateMenu()); }

void PopupMenu::Create(Form& form, const CreateArgs&) { Menu::Create(form, CreatePopupMenu()); }

void PopupMenu::Popup(int x, int y) {
  HWND owner = OwnerForm().Handle();
  // A menu shown for a window that is not in the foreground would not close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  TrackPopupMenuEx(Handle(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
}

}  // namespace ui
