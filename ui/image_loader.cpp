#include "ui/image_loader.h"

#include <wincodec.h>

#include "ui/application.h"
#include "ui/error.h"

namespace ui {

ImageLoader::~ImageLoader() {
  // The worker stops at its next strip; one inside a decoder's creation
  // (which decodes the whole picture under Wine) finishes alone.
  mailbox_.Stop([](LoadState& decoding) {
    ++decoding.generation;
    decoding.image.reset();
  });
  if (pending_) Application::Get().EndWork();
}

void ImageLoader::Load(const std::wstring& path, SIZE keep, Done done) {
  if (!mailbox_.Started()) mailbox_.Start([this] { Deliver(); }, &ImageLoader::Decode);
  generation_ = mailbox_.With([&](LoadState& decoding) {
    decoding.path = path;
    decoding.keep = keep;
    decoding.requested = true;
    return ++decoding.generation;  // cancels whatever the worker is decoding now
  });
  done_ = std::move(done);
  if (!pending_) {
    pending_ = true;
    Application::Get().BeginWork();
  }
}

void ImageLoader::Decode(WorkerMailbox<LoadState>::Worker& worker) {
  // COM of its own: nothing made on the UI thread is used here.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    ComPtr<IWICImagingFactory> factory;
    LoadState& decoding = worker.state();
    while (worker.WaitForWork([](const LoadState& state) { return state.requested; })) {
      std::wstring path = std::move(decoding.path);
      SIZE keep = decoding.keep;
      unsigned generation = decoding.generation;
      decoding.requested = false;
      decoding.busy = true;
      std::shared_ptr<const Image> image;
      std::wstring error;
      worker.Unlocked([&] {
        auto cancelled = [&] { return decoding.generation != generation; };
        try {
          ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
          if (!factory) factory = NewImagingFactory();
          image = Image::FromFile(path, keep, *factory.Get(), cancelled);
        } catch (...) {
          error = CurrentExceptionText();
        }
      });
      decoding.busy = false;
      if (decoding.generation != generation) continue;  // superseded, or the loader is gone
      decoding.finished = true;
      decoding.finished_generation = generation;
      decoding.image = std::move(image);
      decoding.error = std::move(error);
      worker.Ready();
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

bool ImageLoader::Decoding() const {
  return mailbox_.Started() && mailbox_.Read([](const LoadState& decoding) { return decoding.busy; });
}

void ImageLoader::Deliver() {
  std::shared_ptr<const Image> image;
  std::wstring error;
  bool current = mailbox_.With([&](LoadState& decoding) {
    if (!decoding.finished) return false;
    decoding.finished = false;
    image = std::move(decoding.image);
    error = std::move(decoding.error);
    return decoding.finished_generation == generation_;
  });
  if (!pending_ || !current) return;  // superseded by a later Load
  pending_ = false;
  Application::Get().EndWork();
  Done done = done_;  // the handler may start another Load
  done(std::move(image), error);
}

}  // namespace ui
