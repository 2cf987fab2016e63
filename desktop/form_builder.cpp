#include "desktop/form_builder.h"

#include <algorithm>
#include <memory>

namespace desktop {
namespace {

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

// The parent a control's row names; the form's for any other row.
ControlParent ParentNamed(const Row& row) {
  return std::visit(
      [](const auto& element) -> ControlParent {
        if constexpr (requires { element.parent.window; }) {
          return element.parent;
        } else {
          return kForm1;
        }
      },
      row);
}

// The row that makes a field's element.
template <class Kind>
const Element<Kind>* RowOf(std::span<const Row> rows, Kind* TForm1::*field) {
  for (const Row& row : rows) {
    if (auto* element = std::get_if<Element<Kind>>(&row); element && element->field == field) return element;
  }
  return nullptr;
}

// The nearest inner window, among those the row lies in, that is hidden at first; null if none is.
ui::InnerWindow* TForm1::*HiddenHolder(std::span<const Row> rows, const Row& row) {
  for (ControlParent parent = ParentNamed(row); parent.panel || parent.window;) {
    if (parent.window) {
      const Element<ui::InnerWindow>* holder = RowOf(rows, parent.window);
      if (!holder) return nullptr;
      if (!holder->args.visible) return parent.window;
      parent = holder->parent;
    } else {
      const Element<ui::Panel>* holder = RowOf(rows, parent.panel);
      if (!holder) return nullptr;
      parent = holder->parent;
    }
  }
  return nullptr;
}

// What waits for a hidden inner window's first showing: its rows, in table order.
struct Later {
  ui::InnerWindow* TForm1::*window;
  std::vector<const Row*> rows;
};
using LaterRows = std::vector<Later>;

class Builder {
 public:
  Builder(TForm1& form, std::shared_ptr<const LaterRows> later) : form_(form), later_(std::move(later)) {}

  // The rows that lie in no hidden inner window are made now; the others when their window is first shown.
  static void Build(TForm1& form, std::span<const Row> rows) {
    auto later = std::make_shared<LaterRows>();
    std::vector<const Row*> now;
    for (const Row& row : rows) {
      ui::InnerWindow* TForm1::*holder = HiddenHolder(rows, row);
      if (!holder) {
        now.push_back(&row);
        continue;
      }
      auto found = std::find_if(later->begin(), later->end(), [holder](const Later& item) { return item.window == holder; });
      if (found == later->end()) found = later->insert(later->end(), Later{holder, {}});
      found->rows.push_back(&row);
    }
    Builder builder(form, std::move(later));
    builder.AddAll(now);
    builder.AttachMenu();
  }

  void AddAll(const std::vector<const Row*>& rows) {
    for (const Row* row : rows) std::visit([this](const auto& element) { Add(element); }, *row);
  }

 private:
  void Add(const FormElement& element) {
    form_.Create(element.args);
    menu_ = element.menu;
    Bind(static_cast<ui::Form&>(form_), element.events);
  }

  template <class Kind>
  void Add(const Element<Kind>& element) {
    // The menu bar takes its room before the surface is laid out, so that
    // nothing is sized, or its picture rendered, for a client area that then shrinks.
    if constexpr (std::is_same_v<ParentOf<Kind>, ControlParent>) AttachMenu();
    Kind& created = *form_.Own(std::make_unique<Kind>(element.name));
    Create(created, element.parent, element.args);
    form_.*element.field = &created;
    Bind(created, element.events);
    if constexpr (std::is_same_v<Kind, ui::InnerWindow>) MakeLater(created, element.field);
  }

  template <class Element>
  static void Forget(TForm1& form, const Element& element) {
    if constexpr (requires { element.field; }) form.*element.field = nullptr;
  }

  void AttachMenu() {
    if (menu_ && !menu_attached_) form_.SetMainMenu(form_.*menu_);
    menu_attached_ = true;
  }

  // An inner window hidden at first makes what lies in it when it is first shown.
  void MakeLater(ui::InnerWindow& window, ui::InnerWindow* TForm1::*field) {
    auto found = std::find_if(later_->begin(), later_->end(), [field](const Later& item) { return item.window == field; });
    if (found == later_->end()) return;
    window.onFirstShow = [form = &form_, later = later_, rows = &found->rows] {
      size_t made = form->ComponentCount();
      try {
        Builder builder(*form, later);
        builder.menu_attached_ = true;
        builder.AddAll(*rows);
      } catch (...) {
        // All or nothing: the window stays as it was, to be made again at its next showing.
        for (const Row* row : *rows) std::visit([form](const auto& element) { Forget(*form, element); }, *row);
        form->DestroyComponentsFrom(made);
        throw;
      }
    };
  }

  template <class Kind>
  void Create(Kind& element, const ControlParent& parent, const typename Kind::CreateArgs& args) {
    if (parent.window) {
      element.Create(*(form_.*parent.window), args);
    } else if (parent.panel) {
      element.Create(*(form_.*parent.panel), args);
    } else {
      element.Create(form_, args);
    }
  }

  template <class Kind>
  void Create(Kind& element, const FormParent&, const typename Kind::CreateArgs& args) {
    element.Create(form_, args);
  }

  void Create(ui::MenuItem& item, const MenuParent& parent, const ui::MenuItem::CreateArgs& args) {
    std::visit(Overloaded{[&](ui::MenuItem* TForm1::*owner) { item.Create(*(form_.*owner), args); },
                          [&](auto menu) { item.Create(*(form_.*menu), args); }},
               parent.parent);
  }

  void Bind(ui::Component&, const NoEvents&) {}

  template <class Kind>
  void Bind(Kind& element, const ClickEvents& events) {
    element.onClick = Notify(events.onClick);
  }
  void Bind(ui::FileListBox& list, const DoubleClickEvents& events) { list.onDblClick = Notify(events.onDblClick); }
  template <class Kind>
  void Bind(Kind& element, const KeyEvents& events) {
    if (!events.onKeyDown) return;
    element.onKeyDown = [form = &form_, handler = events.onKeyDown](ui::Component* sender, WORD& key,
                                                                      ui::ShiftState shift) {
      (form->*handler)(sender, key, shift);
    };
  }
  void Bind(ui::Picture& picture, const PictureEvents& events) {
    if (events.popup) picture.SetPopupMenu(form_.*events.popup);
    if (events.onMouseMove) {
      picture.onMouseMove = [form = &form_, handler = events.onMouseMove](ui::Component* sender, ui::ShiftState shift,
                                                                          int x, int y) {
        (form->*handler)(sender, shift, x, y);
      };
    }
    if (events.onMouseUp) {
      picture.onMouseUp = [form = &form_, handler = events.onMouseUp](ui::Component* sender, ui::MouseButton button,
                                                                      ui::ShiftState shift, int x, int y) {
        (form->*handler)(sender, button, shift, x, y);
      };
    }
  }

  ui::NotifyEvent Notify(NotifyHandler handler) {
    if (!handler) return nullptr;
    return [form = &form_, handler](ui::Component* sender) { (form->*handler)(sender); };
  }

  TForm1& form_;
  std::shared_ptr<const LaterRows> later_;
  ui::MainMenu* TForm1::*menu_ = nullptr;
  bool menu_attached_ = false;
};

}  // namespace

void BuildForm(TForm1& form, std::span<const Row> rows) { Builder::Build(form, rows); }

}  // namespace desktop
