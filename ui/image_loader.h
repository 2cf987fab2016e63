// Decodes picture files on a worker thread of its own, so the desktop keeps
// answering while a large picture is read; the result comes back to the UI
// thread through a posted message that owns it. A later request supersedes
// an earlier one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/handles.h"
#include "ui/image.h"
#include "ui/win.h"
#include "ui/worker_thread.h"

namespace ui {

class ImageLoader {
 public:
  // On the UI thread: the decoded picture, or the text of what went wrong.
  using Done = std::function<void(std::shared_ptr<const Image> image, const std::wstring& error)>;

  ImageLoader() = default;
  // Cancels the decoding under way and waits for the worker no longer than
  // WorkerThread's bound; results not yet delivered are freed.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Starts decoding the file with its pixels kept at most keep; done runs on
  // this (the UI) thread when it is finished, unless a later Load came first.
  void Load(const std::wstring& path, SIZE keep, Done done);
  // A request whose result has not been delivered yet.
  bool Pending() const { return pending_; }

 private:
  struct Result;
  struct Shared;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static void Work(const std::shared_ptr<Shared>& shared);
  void Deliver(std::unique_ptr<Result> result);

  // With the worker: the request, the cancelling and the window results go to.
  std::shared_ptr<Shared> shared_;
  WorkerThread worker_;
  // UI thread only.
  OwnedWindow window_;  // message-only: where results are posted
  Done done_;
  unsigned generation_ = 0;
  bool pending_ = false;
};

}  // namespace ui
