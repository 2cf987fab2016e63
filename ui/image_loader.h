// Decodes picture files on a worker thread of its own, so the desktop keeps
// answering while a large picture is read. A later request supersedes an
// earlier one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/image.h"
#include "ui/win.h"
#include "ui/worker_mailbox.h"

namespace ui {

class ImageLoader {
 public:
  // On the UI thread: the decoded picture, or the text of what went wrong.
  using Done = std::function<void(std::shared_ptr<const Image> image, const std::wstring& error)>;

  ImageLoader() = default;
  // Cancels the decoding under way and waits for the worker no longer than
  // its bound: one inside a decoder's creation (which decodes the whole
  // picture under Wine) finishes alone.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Starts decoding the file with its pixels kept at most keep; done runs on
  // this (the UI) thread when it is finished, unless a later Load came first.
  void Load(const std::wstring& path, SIZE keep, Done done);
  // A request whose result has not been delivered yet.
  bool Pending() const { return decoding_.Pending(); }
  // The worker is reading or decoding a picture now.
  bool Decoding() const { return decoding_.Busy(); }

 private:
  struct File {
    std::wstring path;
    SIZE keep{};
  };
  struct Decoded {
    std::shared_ptr<const Image> image;
    std::wstring error;
  };
  static Decoded Decode(const File& file, const std::function<bool()>& cancelled);

  LatestRequest<File, Decoded> decoding_{&ImageLoader::Decode};
};

}  // namespace ui
