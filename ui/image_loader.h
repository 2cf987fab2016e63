// Decodes picture files on a worker thread of its own, so the desktop keeps
// answering while a large picture is read; the result waits in the worker's
// mailbox until the UI thread takes it. A later request supersedes an earlier
// one.
#pragma once

#include <atomic>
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
  // its bound; a result not yet delivered is freed.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Starts decoding the file with its pixels kept at most keep; done runs on
  // this (the UI) thread when it is finished, unless a later Load came first.
  void Load(const std::wstring& path, SIZE keep, Done done);
  // A request whose result has not been delivered yet.
  bool Pending() const { return pending_; }
  // The worker is reading or decoding a picture now.
  bool Decoding() const;

 private:
  // What the worker shares with the loader.
  struct LoadState {
    // The request the worker has not taken yet.
    std::wstring path;
    SIZE keep{};
    bool requested = false;
    bool busy = false;  // the worker is at it
    // The latest request; read by the worker while it decodes, outside the
    // lock, so that a newer one (or stopping) cancels it at once.
    std::atomic<unsigned> generation{0};
    // The result of the latest request, until it is taken.
    bool finished = false;
    unsigned finished_generation = 0;
    std::shared_ptr<const Image> image;
    std::wstring error;
  };
  static void Decode(WorkerMailbox<LoadState>::Worker& worker);
  void Deliver();

  WorkerMailbox<LoadState> mailbox_;
  Done done_;
  unsigned generation_ = 0;
  bool pending_ = false;
};

}  // namespace ui
