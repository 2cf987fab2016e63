#include "desktop/form_builder.h"

#include <memory>

#include "ui/dpi.h"
#include "ui/resource_images.h"

namespace desktop {
namespace {

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

class Builder {
 public:
  explicit Builder(TForm1& form) : form_(form) {}

  void Build(std::span<const Row> rows) {
    for (const Row& row : rows) std::visit([this](const auto& element) { Add(element); }, row);
    if (menu_) form_.SetMainMenu(form_.*menu_);
  }

 private:
  void Add(const FormElement& element) {
    form_.Create(element.args);
    menu_ = element.menu;
  }

  template <class Kind>
  void Add(const Element<Kind>& element) {
    Kind& created = *form_.Own(std::make_unique<Kind>(element.name));
    Create(created, element.parent, element.args);
    form_.*element.field = &created;
    Bind(created, element.events);
  }

  template <class Kind>
  void Create(Kind& element, const ControlParent& parent, const typename Kind::CreateArgs& args) {
    if (parent.panel) {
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
  void Bind(ui::Edit& edit, const KeyEvents& events) {
    if (!events.onKeyDown) return;
    edit.onKeyDown = [form = &form_, handler = events.onKeyDown](ui::Component* sender, WORD& key,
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
  ui::MainMenu* TForm1::*menu_ = nullptr;
};

}  // namespace

void BuildForm(TForm1& form, std::span<const Row> rows) { Builder(form).Build(rows); }

std::vector<FirstPicture> FirstScreenPictures(std::span<const Row> rows) {
  // Whether a panel row, and every panel it lies on, is shown at first.
  auto shown = [rows](ui::Panel* TForm1::*panel) {
    while (panel) {
      const Element<ui::Panel>* found = nullptr;
      for (const Row& row : rows) {
        if (auto* element = std::get_if<Element<ui::Panel>>(&row); element && element->field == panel) found = element;
      }
      if (!found || !found->args.visible) return false;
      panel = found->parent.panel;
    }
    return true;
  };
  std::vector<FirstPicture> pictures;
  // The wallpaper first: it takes longest.
  for (const Row& row : rows) {
    auto* picture = std::get_if<Element<ui::Picture>>(&row);
    if (picture && picture->args.picture && picture->args.visible && shown(picture->parent.panel)) {
      pictures.push_back({picture->args.picture, SIZE{}});
    }
  }
  int dpi = ui::SystemDpi();
  for (const Row& row : rows) {
    auto* item = std::get_if<Element<ui::MenuItem>>(&row);
    if (item && item->args.picture) {
      ui::SizedPicture sized = ui::NearestPicture(item->args.picture, dpi);
      pictures.push_back({sized.name, SIZE{sized.size, sized.size}});
    }
  }
  return pictures;
}

// Decoding only: each element asks for its own rendering when it is made, and takes it.
void PrefetchPictures(std::span<const Row> rows) {
  for (const FirstPicture& picture : FirstScreenPictures(rows)) ui::ResourceImages::Request(picture.name);
}

}  // namespace desktop
