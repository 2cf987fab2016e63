#include "ui/resource_images.h"

#include <wincodec.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "ui/application.h"
#include "ui/control.h"
#include "ui/error.h"
#include "ui/worker_thread.h"

namespace ui {
namespace {

constexpr wchar_t kAnnouncerClass[] = L"TarvelloResourceImages";
// Posted by the worker after each piece of work: the UI thread looks at the pictures' state again.
constexpr UINT kLookAgain = WM_APP + 2;

bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }
bool Empty(SIZE size) { return size.cx <= 0 || size.cy <= 0; }

// A rendering at one size, for those who asked for it and have not taken it or let it go.
struct Rendering {
  SIZE size{};
  int wanted = 0;
  bool made = false;    // done by the worker; a null bitmap then means "render it yourself"
  OwnedBitmap bitmap;
};

struct Entry {
  bool queued = false;  // its decoding has been asked of the worker
  bool done = false;    // decoded, or failed
  std::shared_ptr<const Image> image;
  std::wstring error;  // why it could not be decoded
  bool error_reported = false;
  std::vector<Rendering> renderings;
  std::vector<HWND> repaint;  // windows that asked before it was ready

  Rendering* Find(SIZE size) {
    auto found = std::find_if(renderings.begin(), renderings.end(),
                              [size](const Rendering& rendering) { return SameSize(rendering.size, size); });
    return found != renderings.end() ? &*found : nullptr;
  }
  void Drop(const Rendering* rendering) {
    renderings.erase(renderings.begin() + (rendering - renderings.data()));
  }
  bool Ready() const {
    if (!done) return false;
    return !image || std::all_of(renderings.begin(), renderings.end(),
                                 [](const Rendering& rendering) { return rendering.made; });
  }
};

// Decoding a picture if it is not yet, then its rendering at the size, if one is still wanted.
struct Job {
  std::wstring name;
  SIZE size{};
};

// What the worker shares with the service: everything it touches.
struct Shared {
  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex.
  std::map<std::wstring, Entry> entries;  // a map's entries stay where they are
  std::deque<Job> jobs;
  bool busy = false;
  bool stopping = false;
  HWND window = nullptr;  // where kLookAgain goes; null once nobody listens
};

}  // namespace

class ResourceImagesService {
 public:
  // Made on first use, gone at Shutdown: never destroyed with the program's statics.
  static ResourceImagesService* instance;
  static ResourceImagesService& Get() {
    if (!instance) instance = new ResourceImagesService();
    return *instance;
  }

  // The worker starts at once; the window it reports to is made once the
  // first picture is on its way (EnsureWindow), so that the program's first
  // window, which starts the display driver, is made while the picture decodes.
  ResourceImagesService() : shared_(std::make_shared<Shared>()) {
    worker_.Start([shared = shared_] { Work(*shared); });
  }

  ~ResourceImagesService() {
    for (ResourceImages::Waiter* waiter : waiters_) {
      KillTimer(window_.Get(), waiter->timer_);
      waiter->timer_ = 0;
      waiter->done_ = nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      shared_->stopping = true;
      shared_->window = nullptr;
      shared_->jobs.clear();
    }
    shared_->wake.notify_all();
    worker_.Wait();
    MSG message;
    while (window_ && PeekMessageW(&message, window_.Get(), kLookAgain, kLookAgain, PM_REMOVE)) {
    }
  }

  void Request(const std::wstring& name, SIZE size) {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      Entry& entry = shared_->entries[name];
      QueueDecoding(name, entry);
      AskRendering(name, entry, size);
    }
    shared_->wake.notify_one();
    EnsureWindow();
  }

  void Forget(const std::wstring& name, SIZE size) {
    if (Empty(size)) return;
    OwnedBitmap unwanted;  // freed outside the lock
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto found = shared_->entries.find(name);
    if (found == shared_->entries.end()) return;
    Rendering* rendering = found->second.Find(size);
    if (!rendering || --rendering->wanted > 0) return;
    unwanted = std::move(rendering->bitmap);
    found->second.Drop(rendering);
  }

  ResourceImages::Found Take(const std::wstring& name, SIZE size, HWND repaint) {
    EnsureWindow();
    ResourceImages::Found found;
    std::wstring error;
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      Entry& entry = shared_->entries[name];
      // Asked for before anyone requested it: requested now, so that it comes.
      QueueDecoding(name, entry);
      Rendering* rendering = Empty(size) ? nullptr : entry.Find(size);
      if (entry.done && !entry.image) {
        found.failed = true;
        if (!std::exchange(entry.error_reported, true)) error = entry.error;
      } else if (!entry.done || (rendering && !rendering->made)) {
        // Not here yet, or a rendering at that size is on its way: worth waiting for, not doing again.
        if (repaint && std::find(entry.repaint.begin(), entry.repaint.end(), repaint) == entry.repaint.end()) {
          entry.repaint.push_back(repaint);
        }
      } else {
        found.image = entry.image;
        if (rendering) {
          found.rendered = std::move(rendering->bitmap);
          if (--rendering->wanted <= 0) entry.Drop(rendering);
        }
      }
    }
    shared_->wake.notify_one();
    // Said after the paint that asked, not in the middle of it.
    if (!error.empty()) Application::Get().ReportLater(error);
    return found;
  }

  bool Idle() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!shared_->jobs.empty() || shared_->busy) return false;
    return std::none_of(shared_->entries.begin(), shared_->entries.end(),
                        [](const auto& named) { return !named.second.repaint.empty(); });
  }

  void Wait(ResourceImages::Waiter& waiter, unsigned timeout_ms) {
    if (AllReady(waiter.names_)) return Finish(waiter);
    EnsureWindow();
    waiter.timer_ = SetTimer(window_.Get(), next_timer_++, timeout_ms, nullptr);
    if (!waiter.timer_) {
      waiter.done_ = nullptr;
      ThrowLastError(L"Cannot wait for the program's pictures");
    }
    waiters_.push_back(&waiter);
  }

  void StopWaiting(ResourceImages::Waiter& waiter) {
    auto found = std::find(waiters_.begin(), waiters_.end(), &waiter);
    if (found == waiters_.end()) return;
    waiters_.erase(found);
    KillTimer(window_.Get(), waiter.timer_);
    waiter.timer_ = 0;
  }

 private:
  // The window the worker's "look again" comes to. What the worker finished
  // before it existed is looked at once it does: readiness is in the state.
  void EnsureWindow() {
    if (window_) return;
    RegisterWindowClass(kAnnouncerClass, &ResourceImagesService::WindowProc, 0);
    window_.Reset(CreateWindowExW(0, kAnnouncerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (!window_) ThrowLastError(L"Cannot start decoding the program's pictures");
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->window = window_.Get();
    PostMessageW(window_.Get(), kLookAgain, 0, 0);
  }

  // Counts one more asker of the rendering at the size, queued unless it is. shared_->mutex held.
  void AskRendering(const std::wstring& name, Entry& entry, SIZE size) {
    // A picture that failed is not rendered.
    if (Empty(size) || (entry.done && !entry.image)) return;
    // Asked for again: whoever takes it second renders it itself.
    if (Rendering* rendering = entry.Find(size)) {
      ++rendering->wanted;
      return;
    }
    entry.renderings.push_back(Rendering{size, 1});
    // Rendered as soon as it is decoded, by the job that decodes it if that has not started.
    auto decoding = std::find_if(shared_->jobs.begin(), shared_->jobs.end(),
                                 [&](const Job& job) { return job.name == name && Empty(job.size); });
    if (decoding != shared_->jobs.end()) {
      decoding->size = size;
    } else {
      shared_->jobs.push_back(Job{name, size});
    }
  }

  // Queues the picture's decoding unless it is queued or done. shared_->mutex held.
  void QueueDecoding(const std::wstring& name, Entry& entry) {
    if (std::exchange(entry.queued, true)) return;
    shared_->jobs.push_back(Job{name, SIZE{}});
  }

  static void Work(Shared& shared) {
    // COM and an imaging factory of its own: nothing made on the UI thread is used here.
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      ComPtr<IWICImagingFactory> factory;
      std::unique_lock<std::mutex> lock(shared.mutex);
      for (;;) {
        shared.wake.wait(lock, [&] { return shared.stopping || !shared.jobs.empty(); });
        if (shared.stopping) break;
        Job job = std::move(shared.jobs.front());
        shared.jobs.pop_front();
        Entry& entry = shared.entries[job.name];
        bool decode = !entry.done;
        Rendering* wanted = Empty(job.size) ? nullptr : entry.Find(job.size);
        if (!decode && (!wanted || wanted->made)) continue;  // let go of meanwhile
        shared.busy = true;
        std::shared_ptr<const Image> image = entry.image;
        lock.unlock();
        std::wstring error;
        if (decode) {
          try {
            ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
            if (!factory) {
              ThrowIfFailed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_PPV_ARGS(&factory)),
                            L"Cannot start the imaging component");
            }
            image = Image::FromResource(job.name.c_str(), *factory.Get());
          } catch (...) {
            error = CurrentExceptionText();
          }
        }
        // One drawn straight from its pixels needs no rendering. A rendering
        // that fails is left to the element, which renders it itself and says why it cannot.
        OwnedBitmap rendered;
        if (image && !Empty(job.size) && !image->DrawsStraight(job.size.cx, job.size.cy)) {
          try {
            rendered = image->Render(job.size.cx, job.size.cy);
          } catch (...) {
          }
        }
        lock.lock();
        shared.busy = false;
        if (decode) {
          entry.done = true;
          entry.image = image;
          entry.error = error;
          if (!image) entry.renderings.clear();
          // Renderings asked for while it was decoded come next: the picture is not ready without them.
          std::stable_partition(shared.jobs.begin(), shared.jobs.end(),
                                [&](const Job& next) { return next.name == job.name; });
        }
        // Looked up again: it may have been let go of while it was made.
        if (Rendering* rendering = Empty(job.size) ? nullptr : entry.Find(job.size); rendering && image) {
          rendering->made = true;
          rendering->bitmap = std::move(rendered);
        }
        if (shared.window) PostMessageW(shared.window, kLookAgain, 0, 0);
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
  }

  // Every one decoded, or failed, with the renderings asked for made.
  bool AllReady(const std::vector<std::wstring>& names) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return std::all_of(names.begin(), names.end(), [this](const std::wstring& name) {
      auto found = shared_->entries.find(name);
      return found == shared_->entries.end() || !found->second.queued || found->second.Ready();
    });
  }

  // The pictures' state, read afresh: windows that asked for ready ones are
  // repainted, waiters whose pictures are all ready go on.
  void LookAgain() {
    std::vector<HWND> repaint;
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      for (auto& [name, entry] : shared_->entries) {
        if (entry.repaint.empty() || !entry.Ready()) continue;
        for (HWND hwnd : entry.repaint) {
          if (std::find(repaint.begin(), repaint.end(), hwnd) == repaint.end()) repaint.push_back(hwnd);
        }
        entry.repaint.clear();
      }
    }
    // The frame too, for the menu bar: its items keep their measured sizes, so
    // repainting it is enough (DrawMenuBar would lay the window's frame out anew).
    for (HWND hwnd : repaint) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    // One at a time, looking afresh each time: a waiter's callback may end other waiters.
    for (;;) {
      auto ready = std::find_if(waiters_.begin(), waiters_.end(),
                                [this](ResourceImages::Waiter* waiter) { return AllReady(waiter->names_); });
      if (ready == waiters_.end()) break;
      Finish(**ready);
    }
  }

  // A waiter whose time is up goes on without the pictures not yet here.
  void TimedOut(UINT_PTR timer) {
    auto found = std::find_if(waiters_.begin(), waiters_.end(),
                              [timer](ResourceImages::Waiter* waiter) { return waiter->timer_ == timer; });
    if (found == waiters_.end()) return void(KillTimer(window_.Get(), timer));
    Finish(**found);
  }

  void Finish(ResourceImages::Waiter& waiter) {
    StopWaiting(waiter);
    auto done = std::move(waiter.done_);
    waiter.done_ = nullptr;
    if (done) done();
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
      if (message == kLookAgain && instance) {
        instance->LookAgain();
        return 0;
      }
      if (message == WM_TIMER && instance) {
        instance->TimedOut(wparam);
        return 0;
      }
    } catch (...) {
      Application::Get().HandleException();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  std::shared_ptr<Shared> shared_;
  WorkerThread worker_;
  OwnedWindow window_;  // message-only: the worker's "look again", the waiters' timers
  std::vector<ResourceImages::Waiter*> waiters_;
  UINT_PTR next_timer_ = 1;
};

ResourceImagesService* ResourceImagesService::instance = nullptr;

void ResourceImages::Request(const std::wstring& name, SIZE size) { ResourceImagesService::Get().Request(name, size); }

void ResourceImages::Forget(const std::wstring& name, SIZE size) {
  if (ResourceImagesService::instance) ResourceImagesService::instance->Forget(name, size);
}

ResourceImages::Found ResourceImages::Take(const std::wstring& name, SIZE size, HWND repaint) {
  return ResourceImagesService::Get().Take(name, size, repaint);
}

bool ResourceImages::Idle() {
  return !ResourceImagesService::instance || ResourceImagesService::instance->Idle();
}

void ResourceImages::Shutdown() { delete std::exchange(ResourceImagesService::instance, nullptr); }

void ResourceImages::Waiter::Start(std::vector<std::wstring> names, unsigned timeout_ms, std::function<void()> done) {
  Cancel();
  names_ = std::move(names);
  done_ = std::move(done);
  ResourceImagesService::Get().Wait(*this, timeout_ms);
}

void ResourceImages::Waiter::Cancel() {
  if (!done_) return;
  done_ = nullptr;
  if (ResourceImagesService::instance) ResourceImagesService::instance->StopWaiting(*this);
}

void ResourceBitmap::Request(const std::wstring& name, int size) {
  if (!name_.empty() && !taken_) ResourceImages::Forget(name_, SIZE{size_, size_});
  name_ = name;
  size_ = size;
  bitmap_.Reset();
  taken_ = false;
  if (!name_.empty()) ResourceImages::Request(name_, SIZE{size_, size_});
}

HBITMAP ResourceBitmap::Get(HWND repaint) const {
  if (taken_ || name_.empty()) return bitmap_.Get();
  ResourceImages::Found found = ResourceImages::Take(name_, SIZE{size_, size_}, repaint);
  if (found.failed) {
    taken_ = true;
  } else if (found.image) {
    taken_ = true;
    if (found.rendered) {
      bitmap_ = std::move(found.rendered);
    } else {
      try {
        bitmap_ = found.image->Render(size_, size_);
      } catch (...) {
        Application::Get().ReportLater(CurrentExceptionText());
      }
    }
  }
  return bitmap_.Get();
}

}  // namespace ui
