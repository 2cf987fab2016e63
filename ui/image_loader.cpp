#include "ui/image_loader.h"

#include <wincodec.h>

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

ImageLoader::~ImageLoader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The worker stops at its next strip; only a decoder still being created
  // (which decodes the whole picture under Wine) makes this wait.
  if (worker_.joinable()) worker_.join();
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    MSG message;
    while (PeekMessageW(&message, window_, kLoaded, kLoaded, PM_REMOVE)) {
      delete reinterpret_cast<Result*>(message.lParam);
    }
    DestroyWindow(window_);
  }
  if (pending_) Application::Get().EndWork();
}

void ImageLoader::Load(const std::wstring& path, SIZE keep, Done done) {
  if (!window_) {
    RegisterWindowClass(kLoaderClass, &ImageLoader::WindowProc, 0);
    window_ = CreateWindowExW(0, kLoaderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (!window_) ThrowLastError(L"Cannot start decoding pictures");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  if (!worker_.joinable()) worker_ = std::thread(&ImageLoader::Work, this);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    keep_ = keep;
    requested_ = true;
    ++generation_;  // cancels whatever the worker is decoding now
  }
  wake_.notify_one();
  done_ = std::move(done);
  if (!pending_) {
    pending_ = true;
    Application::Get().BeginWork();
  }
}

void ImageLoader::Work() {
  // COM of its own: nothing made on the UI thread is used here.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    ComPtr<IWICImagingFactory> factory;
    for (;;) {
      std::wstring path;
      SIZE keep{};
      unsigned generation = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || requested_; });
        if (stop_) break;
        path = std::move(path_);
        keep = keep_;
        generation = generation_;
        requested_ = false;
      }
      auto cancelled = [&] { return stop_ || generation_ != generation; };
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
      if (cancelled()) continue;
      // Once posted, the window owns the result; if it cannot be posted, it is freed here.
      if (PostMessageW(window_, kLoaded, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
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
