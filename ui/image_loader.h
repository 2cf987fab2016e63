// Decodes picture files on a worker thread of its own, so the desktop keeps
// answering while a large picture is read; the result comes back to the UI
// thread through a posted message. A later request supersedes an earlier one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ui/image.h"
#include "ui/win.h"

namespace ui {

class ImageLoader {
 public:
  // On the UI thread: the decoded picture, or the text of what went wrong.
  using Done = std::function<void(std::shared_ptr<const Image> image, const std::wstring& error)>;

  ImageLoader() = default;
  // Cancels the decoding under way and waits for the worker; results not yet
  // delivered are freed.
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
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Work();
  void Deliver(std::unique_ptr<Result> result);

  HWND window_ = nullptr;  // message-only, on the UI thread: where results are posted
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_: the request the worker has not taken yet.
  std::wstring path_;
  SIZE keep_{};
  bool requested_ = false;
  bool stopping_ = false;
  // Read by the worker while it decodes: a newer generation cancels it.
  std::atomic<unsigned> generation_{0};
  std::atomic<bool> stop_{false};
  // UI thread only.
  Done done_;
  bool pending_ = false;
};

}  // namespace ui
