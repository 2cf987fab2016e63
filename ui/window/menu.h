// The menu bar, context menus and their items, with optional 16x16 pictures.
#pragma once

#include <string>

#include "ui/window/component.h"
#include "ui/window/events.h"
#include "ui/platform/handles.h"
#include "ui/pictures/resource_images.h"

namespace ui {

class Menu;
class Form;

class MenuItem : public Component {
 public:
  struct CreateArgs {
    const wchar_t* caption = L"";
    const wchar_t* picture = nullptr;  // pictures "<name>_16", "_24", "_32" in the program's resources, or none
    bool is_default = false;           // drawn bold
  };

  using Component::Component;
  // Appends the item to a menu, or to another item's drop-down menu.
  void Create(Menu& parent, const CreateArgs& args);
  void Create(MenuItem& parent, const CreateArgs& args);

  UINT Command() const { return id_; }
  // The item's picture, premultiplied 32-bit, once it has been decoded (null
  // until then); the menu asks the form to draw it.
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  // The picture again, in the size nearest the form's scale now.
  void Rescale();
  // Answers the menu's questions about the picture's place (WM_MEASUREITEM) and drawing (WM_DRAWITEM).
  void MeasurePicture(MEASUREITEMSTRUCT& measure) const;
  void DrawPicture(const DRAWITEMSTRUCT& draw) const;
  // The picture's side in pixels (16, 24 or 32 by the scale), 0 without one.
  int PictureSize() const { return bitmap_.Size(); }

  void Click();

  NotifyEvent onClick;

 private:
  void Prepare(Form& form, const CreateArgs& args);
  void InsertInto(HMENU menu);
  HMENU Submenu();

  std::wstring text_;
  ResourceBitmap bitmap_;
  bool is_default_ = false;
  UINT id_ = 0;
  Form* form_ = nullptr;
  HMENU parent_menu_ = nullptr;
  HMENU submenu_ = nullptr;  // owned by the menu it hangs in
};

class Menu : public Component {
 public:
  using Component::Component;
  HMENU Handle() const { return handle_.Get(); }
  Form& OwnerForm() const { return *form_; }

 protected:
  void Create(Form& form, HMENU handle);

 private:
  OwnedMenu handle_;  // destroying it destroys the drop-down menus too
  Form* form_ = nullptr;
};

class MainMenu : public Menu {
 public:
  struct CreateArgs {};
  using Menu::Menu;
  void Create(Form& form, const CreateArgs& args);
};

class PopupMenu : public Menu {
 public:
  struct CreateArgs {};
  using Menu::Menu;
  void Create(Form& form, const CreateArgs& args);
  // Shows the menu at a point on the screen; a chosen item clicks through the form.
  void Popup(int x, int y);
};

}  // namespace ui
