// A picture element: drawn on its parent, stretched or scaled down to fit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/window/control.h"
#include "ui/platform/handles.h"
#include "ui/pictures/image.h"
#include "ui/pictures/resource_images.h"
#include "ui/threading/worker_mailbox.h"

namespace ui {

class Picture : public GraphicControl {
 public:
  enum class Fit {
    Stretch,             // fills the element, proportions not kept
    Proportional,        // scaled down to fit, proportions kept, at the top-left corner
    ProportionalCenter,  // scaled down to fit, proportions kept, centred
  };

  struct CreateArgs {
    Place place;
    Align align = Align::None;
    bool visible = true;
    const wchar_t* picture = nullptr;  // a picture in the program's resources, or none
    Fit fit = Fit::Stretch;
  };

  using GraphicControl::GraphicControl;
  // Stops a decoding under way, waiting for its worker no longer than its bound.
  ~Picture() override;
  void Create(WinControl& parent, const CreateArgs& args);

  // Shows the picture (none: nothing), rendered now at the size it is drawn
  // at: a picture that cannot be rendered throws and leaves the element as it was.
  void ShowImage(std::shared_ptr<const Image> image);
  // Decodes the picture file on a worker, its pixels kept at most keep, and
  // shows it when ready; meanwhile the pointer shows that work goes on. A file
  // that is not a picture is reported and changes nothing. A later call supersedes.
  void LoadFile(const std::wstring& path, SIZE keep);
  bool Loading() const { return loader_.Pending(); }
  // Its worker is reading or decoding the file now.
  bool Decoding() const { return loader_.Busy(); }
  // The picture shown; a built-in one still being decoded counts as none yet.
  const Image* GetImage() const { return Current().get(); }
  const std::shared_ptr<const Image>& SharedImage() const { return Current(); }

  // Where the picture is drawn, in the parent's coordinates (empty without a picture).
  RECT DrawnRect() const;

  void Paint(HDC dc) override;
  bool IsOpaque() const override;

 private:
  struct File {
    std::wstring path;
    SIZE keep{};
  };
  struct Decoded {
    std::shared_ptr<const Image> image;
    std::wstring error;
  };
  // On the worker: the file's picture (none when cancelled); what it throws comes back as the error.
  static Decoded Decode(const File& file, const std::function<bool()>& cancelled);
  RECT DrawnRectFor(const Image* image) const;
  // Takes the built-in picture once it has been decoded, unless another has been set.
  void TakeBuiltIn() const;
  const std::shared_ptr<const Image>& Current() const {
    TakeBuiltIn();
    return image_;
  }

  // Mutable: the built-in picture arrives whenever it is first looked at after it is decoded.
  mutable std::shared_ptr<const Image> image_;
  Fit fit_ = Fit::Stretch;
  // The picture rendered at the size last drawn; redone only when that size changes.
  mutable OwnedBitmap rendered_;
  mutable SIZE rendered_size_{};
  // The picture from the program's resources it starts with: what it falls back to.
  std::wstring resource_;
  bool replaced_ = false;  // another picture was set: the built-in one is not taken
  // Keeps the built-in picture asked ahead until it is taken (rendered, when stretched).
  mutable ResourceImages::Hold hold_;
  // Last, so that its worker is stopped before anything it reports to goes away.
  LatestRequest<File, Decoded> loader_{&Picture::Decode};
};

}  // namespace ui
