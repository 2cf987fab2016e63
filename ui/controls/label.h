// A line of text drawn on its parent's surface; sized to its text.
#pragma once

#include <string>

#include "ui/window/control.h"

namespace ui {

class Label : public GraphicControl {
 public:
  struct CreateArgs {
    Place place;  // left and top; the size follows the text
    bool visible = true;
    const wchar_t* text = L"";
    FontSpec font;
    COLORREF color = SystemColor(COLOR_WINDOWTEXT);  // drawn on the parent's surface, no background
  };

  using GraphicControl::GraphicControl;
  void Create(WinControl& parent, const CreateArgs& args);

  void Paint(HDC dc) override;

 protected:
  // The size follows the text in the font at the new scale.
  void Rescale() override;

 private:
  void FitText();

  std::wstring text_;
  COLORREF color_{};  // from CreateArgs
};

}  // namespace ui
