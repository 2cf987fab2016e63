/*
 * Measures the text in its font on a screen DC at creation and at each rescale, and paints it with
 * the same format flags, so its bounds match what is drawn.
 */
#include "ui/controls/label.h"

#include "ui/platform/handles.h"

namespace ui {

constexpr UINT kTextFormat = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

void Label::Create(WinControl& parent, const CreateArgs& args) {
  text_ = args.text ? args.text : L"";
  color_ = ResolveColor(args.color);
  Attach(parent, Place{args.place.left, args.place.top}, Align::None, args.visible, args.font);
  FitText();
}

void Label::Rescale() {
  GraphicControl::Rescale();
  FitText();
}

void Label::FitText() {
  WindowDc screen;
  SelectObjectScope select(screen.Get(), Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
  RECT rect{};
  // Empty text is measured as a space, which gives a line's height, while its width is set to
  // zero.
  DrawTextW(screen.Get(), text_.empty() ? L" " : text_.c_str(), -1, &rect, kTextFormat | DT_CALCRECT);
  SetBounds(Left(), Top(), text_.empty() ? 0 : rect.right - rect.left, rect.bottom - rect.top);
}

void Label::Paint(HDC dc) {
  TextScope text(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT), color_);
  RECT bounds = BoundsRect();
  DrawTextW(dc, text_.c_str(), -1, &bounds, kTextFormat);
}

}  // namespace ui
