// The system's standard dialog for choosing a file to open, run modally.
#pragma once

#include <string>

#include "ui/component.h"
#include "ui/win.h"

namespace ui {

class Form;

class OpenDialog : public Component {
 public:
  struct CreateArgs {};

  using Component::Component;
  void Create(Form& owner, const CreateArgs& args);

  // Runs the dialog over its form; true when the user chose a file.
  bool Execute();
  const std::wstring& FileName() const { return file_name_; }

 private:
  Form* owner_ = nullptr;
  std::wstring file_name_;
};

}  // namespace ui
