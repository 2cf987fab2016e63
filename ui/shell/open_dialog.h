// The system's standard dialog for choosing a file to open, run modally.
#pragma once

#include <span>
#include <string>

#include "ui/window/component.h"
#include "ui/platform/win.h"

namespace ui {

class Form;

class OpenDialog : public Component {
 public:
  // One entry of the dialog's list of file types: its name as shown, and its
  // patterns separated by semicolons ("*.jpg;*.png").
  struct Filter {
    const wchar_t* name;
    const wchar_t* patterns;
  };
  struct CreateArgs {
    std::span<const Filter> filters;  // none: every file is listed; the first is chosen at first
  };

  using Component::Component;
  void Create(Form& owner, const CreateArgs& args);

  // Runs the dialog over its form; true when the user chose a file.
  bool Execute();
  const std::wstring& FileName() const { return file_name_; }

 private:
  Form* owner_ = nullptr;
  std::span<const Filter> filters_;
  std::wstring file_name_;
};

}  // namespace ui
