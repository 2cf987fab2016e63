// The element table's row types and the builder that walks it once.
//
// Each row names an element, the TForm1 field it fills, its parent, the
// kind's own creation arguments and its events bound to TForm1's handlers.
// The types do the checking: a field of another kind, a parent that cannot
// hold the element, an event the kind does not raise or a handler with the
// wrong parameters does not compile.
#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "desktop/form1.h"

namespace desktop {

using NotifyHandler = void (TForm1::*)(ui::Component*);
using KeyHandler = void (TForm1::*)(ui::Component*, WORD&, ui::ShiftState);
using MouseHandler = void (TForm1::*)(ui::Component*, ui::MouseButton, ui::ShiftState, int, int);
using MouseMoveHandler = void (TForm1::*)(ui::Component*, ui::ShiftState, int, int);

// The form itself, as a parent.
struct ThisForm {};
inline constexpr ThisForm kForm1{};

// What may hold an element of a kind: controls go on the form, a panel or an
// inner window, menus and the dialog belong to the form, menu items hang in a
// menu or under an item.
struct ControlParent {
  constexpr ControlParent(ThisForm) {}
  constexpr ControlParent(ui::Panel* TForm1::*panel) : panel(panel) {}
  constexpr ControlParent(ui::InnerWindow* TForm1::*window) : window(window) {}
  // Both null: the form.
  ui::Panel* TForm1::*panel = nullptr;
  ui::InnerWindow* TForm1::*window = nullptr;
};
struct FormParent {
  constexpr FormParent(ThisForm) {}
};
struct MenuParent {
  constexpr MenuParent(ui::MainMenu* TForm1::*menu) : parent(menu) {}
  constexpr MenuParent(ui::PopupMenu* TForm1::*menu) : parent(menu) {}
  constexpr MenuParent(ui::MenuItem* TForm1::*item) : parent(item) {}
  std::variant<ui::MainMenu* TForm1::*, ui::PopupMenu* TForm1::*, ui::MenuItem* TForm1::*> parent;
};

template <class Kind, class... Kinds>
inline constexpr bool kIsOneOf = (std::is_same_v<Kind, Kinds> || ...);

template <class Kind>
using ParentOf = std::conditional_t<
    std::is_same_v<Kind, ui::MenuItem>, MenuParent,
    std::conditional_t<kIsOneOf<Kind, ui::MainMenu, ui::PopupMenu, ui::OpenDialog>, FormParent, ControlParent>>;

// The events each kind raises and the other elements it refers to.
struct NoEvents {};
struct ClickEvents {
  NotifyHandler onClick = nullptr;
};
struct PictureEvents {
  ui::PopupMenu* TForm1::*popup = nullptr;
  MouseMoveHandler onMouseMove = nullptr;
  MouseHandler onMouseUp = nullptr;
};
struct KeyEvents {
  KeyHandler onKeyDown = nullptr;
};
struct DoubleClickEvents {
  NotifyHandler onDblClick = nullptr;
};

template <class Kind>
using EventsOf = std::conditional_t<
    kIsOneOf<Kind, ui::Panel, ui::InnerWindow, ui::Button, ui::CheckBox, ui::MenuItem>, ClickEvents,
    std::conditional_t<std::is_same_v<Kind, ui::Picture>, PictureEvents,
                       std::conditional_t<std::is_same_v<Kind, ui::Edit>, KeyEvents,
                                          std::conditional_t<std::is_same_v<Kind, ui::FileListBox>,
                                                             DoubleClickEvents, NoEvents>>>>;

template <class Kind>
struct Element {
  const wchar_t* name;  // for messages only
  Kind* TForm1::*field;
  ParentOf<Kind> parent;
  typename Kind::CreateArgs args;
  EventsOf<Kind> events{};
};

// The form's own row: its creation arguments and its menu bar.
struct FormElement {
  const wchar_t* name;
  ui::Form::CreateArgs args;
  ui::MainMenu* TForm1::*menu = nullptr;
  KeyEvents events{};  // keys pressed anywhere in the window, before the focused control sees them
};

using Row = std::variant<FormElement, Element<ui::MainMenu>, Element<ui::PopupMenu>, Element<ui::MenuItem>,
                         Element<ui::OpenDialog>, Element<ui::Panel>, Element<ui::InnerWindow>,
                         Element<ui::Picture>, Element<ui::Label>,
                         Element<ui::Button>, Element<ui::CheckBox>, Element<ui::Memo>, Element<ui::Edit>,
                         Element<ui::FileListBox>, Element<ui::ShellView>>;

// The desktop window, row by row in creation order (desktop_window.cpp); the
// form's own row comes first.
std::span<const Row> DesktopWindow();

// Creates the elements in order, fills TForm1's fields and binds the events.
// What lies in an inner window that is hidden at first is made, in the same
// order, just before that window is first shown (or by its MakeContents);
// until then those fields are null.
void BuildForm(TForm1& form, std::span<const Row> rows);

}  // namespace desktop
