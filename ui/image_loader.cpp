#include "ui/image_loader.h"

#include <wincodec.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ui/application.h"
#include "ui/control.h"
#include "ui/error.h"

namespace ui {
namespace {

constexpr wchar_t kLoaderClass[] = L"TarvelloImageLoader";
// Carries a Result the window's procedure then owns.
constexpr UINT kLoaded = WM_APP + 1;

}  // namespace

struct ImageLoader::Result {
  unsigned generation = 0;
  std::shared_ptr<const Image> image;
  std::wstring error;
};

struct ImageLoader::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex: the request the worker has not taken yet, and the
  // window results go to (null once the owner stops listening).
  std::wstring path;
  SIZE keep{};
  bool requested = false;
  HWND window = nullptr;
  // Read by the worker while it decodes: a newer generation, or stopping, cancels it.
  std::atomic<unsigned> generation{0};
  std::atomic<bool> stop{false};
};

ImageLoader::~ImageLoader() {
  if (shared_) {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->stop = true;
      shared_->window = nullptr;  // nothing is posted from now on
    }
    shared_->wake.notify_all();
  }
  // The worker stops at its next strip; one inside a decoder's creation
  // (which decodes the whole picture under Wine) finishes alone.
  worker_.Wait();
  if (window_) {
    MSG message;
    while (PeekMessageW(&message, window_.Get(), kLoaded, kLoaded, PM_REMOVE)) {
      delete reinterpret_cast<Result*>(message.lParam);
    }
  }
  if (pending_) Application::Get().EndWork();
}

void ImageLoader::Load(const std::wstring& path, SIZE keep, Done done) {
  if (!window_) {
    RegisterWindowClass(kLoaderClass, &ImageLoader::WindowProc, 0);
    window_.Reset(CreateWindowExW(0, kLoaderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (!window_) ThrowLastError(L"Cannot start decoding pictures");
    SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  if (!shared_) {
    shared_ = std::make_shared<Shared>();
    shared_->window = window_.Get();
    worker_.Start([shared = shared_] { Work(shared); });
  }
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->path = path;
    shared_->keep = keep;
    shared_->requested = true;
    generation_ = ++shared_->generation;  // cancels whatever the worker is decoding now
  }
  shared_->wake.notify_one();
  done_ = std::move(done);
  if (!pending_) {
    pending_ = true;
    Application::Get().BeginWork();
  }
}

void ImageLoader::Work(const std::shared_ptr<Shared>& shared) {
  // COM of its own: nothing made on the UI thread is used here.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    ComPtr<IWICImagingFactory> factory;
    for (;;) {
      std::wstring path;
      SIZE keep{};
      unsigned generation = 0;
      {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->wake.wait(lock, [&] { return shared->stop || shared->requested; });
        if (shared->stop) break;
        path = std::move(shared->path);
        keep = shared->keep;
        generation = shared->generation;
        shared->requested = false;
      }
      auto cancelled = [&] { return shared->stop || shared->generation != generation; };
      auto result = std::make_unique<Result>();
      result->generation = generation;
      try {
        ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
        if (!factory) {
          ThrowIfFailed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
                        L"Cannot start the imaging component");
        }
        result->image = Image::FromFile(path, keep, *factory.Get(), cancelled);
      } catch (...) {
        result->error = CurrentExceptionText();
      }
      // Posted under the lock, so that none is posted once the owner has
      // stopped listening; once posted, the window owns the result.
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (cancelled() || !shared->window) continue;
      if (PostMessageW(shared->window, kLoaded, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

void ImageLoader::Deliver(std::unique_ptr<Result> result) {
  if (!pending_ || result->generation != generation_) return;  // superseded by a later Load
  pending_ = false;
  Application::Get().EndWork();
  Done done = done_;  // the handler may start another Load
  done(std::move(result->image), result->error);
}

LRESULT CALLBACK ImageLoader::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kLoaded) return DefWindowProcW(hwnd, message, wparam, lparam);
  std::unique_ptr<Result> result(reinterpret_cast<Result*>(lparam));
  auto* self = reinterpret_cast<ImageLoader*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return 0;
  try {
    self->Deliver(std::move(result));
  } catch (...) {
    Application::Get().HandleException();
  }
  return 0;
}

}  // namespace ui
