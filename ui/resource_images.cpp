#include "ui/resource_images.h"

#include <wincodec.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ui/application.h"
#include "ui/control.h"
#include "ui/error.h"

namespace ui {
namespace {

constexpr wchar_t kAnnouncerClass[] = L"TarvelloResourceImages";
// Posted when pictures asked for too early are ready.
constexpr UINT kArrived = WM_APP + 2;

bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }
bool Empty(SIZE size) { return size.cx <= 0 || size.cy <= 0; }
bool Contains(const std::vector<SIZE>& sizes, SIZE size) {
  return std::any_of(sizes.begin(), sizes.end(), [size](SIZE other) { return SameSize(other, size); });
}

struct Entry {
  bool queued = false;  // its decoding has been asked of the worker
  bool done = false;    // decoded, or failed
  std::shared_ptr<const Image> image;
  std::wstring error;  // why it could not be decoded; emptied once reported
  std::vector<SIZE> asked;  // renderings asked for and not made yet
  std::vector<std::pair<SIZE, OwnedBitmap>> renderings;  // made by the worker, not taken yet
  bool wanted = false;  // asked for before it was ready: announce it when it is
  bool Ready() const { return done && asked.empty(); }
};

struct Job {
  std::wstring name;
  SIZE size{};
};

class Service {
 public:
  static Service& Get() {
    static Service service;
    return service;
  }
  // A program that ends without Application::Shutdown still stops its worker first.
  ~Service() { Shutdown(); }

  void Request(const std::wstring& name, SIZE size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!Enqueue(name, size)) return;
    }
    Start();
    wake_.notify_one();
  }

  ResourceImages::Found Take(const std::wstring& name, SIZE size) {
    ResourceImages::Found found;
    std::wstring error;
    bool queued = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Entry& entry = entries_[name];
      // A rendering at that size is on its way: it is worth waiting for, not doing again.
      if (!entry.done || (entry.image && !Empty(size) && Contains(entry.asked, size))) {
        // Asked for before anyone requested it: requested now, so that it comes.
        if (!entry.queued) queued = Enqueue(name, SIZE{});
        entry.wanted = true;
      } else {
        found.image = entry.image;
        error = std::exchange(entry.error, std::wstring());
        for (auto rendering = entry.renderings.begin(); rendering != entry.renderings.end(); ++rendering) {
          if (SameSize(rendering->first, size)) {
            found.rendered = std::move(rendering->second);
            entry.renderings.erase(rendering);
            break;
          }
        }
      }
    }
    if (queued) {
      Start();
      wake_.notify_one();
    }
    if (!error.empty()) throw Error(error);
    return found;
  }

  bool Idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!jobs_.empty() || busy_ || announcing_) return false;
    for (const auto& [name, entry] : entries_) {
      if (entry.wanted) return false;
    }
    return true;
  }

  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (window_) {
      MSG message;
      while (PeekMessageW(&message, window_, kArrived, kArrived, PM_REMOVE)) {
      }
      DestroyWindow(window_);
      window_ = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    jobs_.clear();
    waiters_.clear();  // their timers went with the window
    stopping_ = false;
    announcing_ = false;
    repaint_ = false;
    waiting_ = false;
  }

  void WhenReady(std::vector<std::wstring> names, DWORD timeout_ms, std::function<void()> done) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!AllReady(names)) {
        Start();
        UINT_PTR timer = SetTimer(window_, next_timer_++, timeout_ms, nullptr);
        waiters_.push_back(Waiter{std::move(names), std::move(done), timer});
        waiting_ = true;
        return;
      }
    }
    done();
  }

 private:
  // Queues the work the request needs, if any; true if it queued some. mutex_ held.
  bool Enqueue(const std::wstring& name, SIZE size) {
    Entry& entry = entries_[name];
    bool decode = !entry.queued;
    entry.queued = true;
    // A picture that failed is neither decoded again nor rendered.
    if (entry.done && !entry.image) return false;
    bool render = !Empty(size) && !Asked(entry, size);
    if (!decode && !render) return false;
    if (render) {
      entry.asked.push_back(size);
      // Rendered as soon as it is decoded, by the job that decodes it if that has not started.
      for (Job& job : jobs_) {
        if (job.name == name && Empty(job.size)) {
          job.size = size;
          return decode;
        }
      }
    }
    jobs_.push_back(Job{name, render ? size : SIZE{}});
    return true;
  }

  static bool Asked(const Entry& entry, SIZE size) {
    if (Contains(entry.asked, size)) return true;
    for (const auto& rendering : entry.renderings) {
      if (SameSize(rendering.first, size)) return true;
    }
    return false;
  }

  void Start() {
    if (!window_) {
      RegisterWindowClass(kAnnouncerClass, &Service::WindowProc, 0);
      window_ = CreateWindowExW(0, kAnnouncerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
      if (!window_) ThrowLastError(L"Cannot start decoding the program's pictures");
    }
    if (!worker_.joinable()) worker_ = std::thread(&Service::Work, this);
  }

  void Work() {
    // COM and an imaging factory of its own: nothing made on the UI thread is used here.
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      ComPtr<IWICImagingFactory> factory;
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        Entry& entry = entries_[job.name];  // a map's entries stay where they are
        busy_ = true;
        std::shared_ptr<const Image> image = entry.image;
        bool decode = !entry.done;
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
        busy_ = false;
        if (decode) {
          entry.done = true;
          entry.image = image;
          entry.error = error;
          // Renderings asked for while it was decoded come next: the picture is not ready without them.
          std::stable_partition(jobs_.begin(), jobs_.end(), [&](const Job& next) { return next.name == job.name; });
        }
        if (!Empty(job.size)) {
          std::erase_if(entry.asked, [&](SIZE asked) { return SameSize(asked, job.size); });
          if (rendered) entry.renderings.emplace_back(job.size, std::move(rendered));
        }
        if (entry.wanted && entry.Ready()) {
          entry.wanted = false;
          repaint_ = true;
        }
        // Told when it matters: a picture asked for too early is here, or someone waits for pictures.
        if ((repaint_ || waiting_) && !announcing_) {
          announcing_ = PostMessageW(window_, kArrived, 0, 0) != FALSE;
        }
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
  }

  void Announced() {
    bool repaint = false;
    std::vector<std::function<void()>> ready;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      announcing_ = false;
      repaint = std::exchange(repaint_, false);
      for (auto waiter = waiters_.begin(); waiter != waiters_.end();) {
        if (!AllReady(waiter->names)) {
          ++waiter;
          continue;
        }
        KillTimer(window_, waiter->timer);
        ready.push_back(std::move(waiter->done));
        waiter = waiters_.erase(waiter);
      }
      waiting_ = !waiters_.empty();
    }
    if (repaint) EnumThreadWindows(GetCurrentThreadId(), &Service::Repaint, 0);
    for (auto& done : ready) done();
  }

  // A waiter whose time is up goes on without the pictures not yet here.
  void TimedOut(UINT_PTR timer) {
    KillTimer(window_, timer);
    std::function<void()> done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto waiter = waiters_.begin(); waiter != waiters_.end(); ++waiter) {
        if (waiter->timer != timer) continue;
        done = std::move(waiter->done);
        waiters_.erase(waiter);
        break;
      }
      waiting_ = !waiters_.empty();
    }
    if (done) done();
  }

  // Every one decoded, or failed, with the renderings asked for made. mutex_ held.
  bool AllReady(const std::vector<std::wstring>& names) const {
    return std::all_of(names.begin(), names.end(), [this](const std::wstring& name) {
      auto found = entries_.find(name);
      return found == entries_.end() || !found->second.queued || found->second.Ready();
    });
  }

  // The frame too, for the menu bar: its items keep their measured sizes, so
  // repainting it is enough (DrawMenuBar would lay the window's frame out anew).
  static BOOL CALLBACK Repaint(HWND hwnd, LPARAM) {
    if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    return TRUE;
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
      if (message == kArrived) {
        Get().Announced();
        return 0;
      }
      if (message == WM_TIMER) {
        Get().TimedOut(wparam);
        return 0;
      }
    } catch (...) {
      Application::Get().HandleException();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_.
  std::map<std::wstring, Entry> entries_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  bool announcing_ = false;  // a kArrived is on its way
  bool repaint_ = false;     // a picture asked for too early has arrived
  bool waiting_ = false;     // someone waits in WhenReady
  struct Waiter {
    std::vector<std::wstring> names;
    std::function<void()> done;
    UINT_PTR timer;
  };
  std::vector<Waiter> waiters_;
  // UI thread only.
  std::thread worker_;
  HWND window_ = nullptr;
  UINT_PTR next_timer_ = 1;
};

}  // namespace

void ResourceImages::Request(const std::wstring& name, SIZE size) { Service::Get().Request(name, size); }

ResourceImages::Found ResourceImages::Take(const std::wstring& name, SIZE size) { return Service::Get().Take(name, size); }

bool ResourceImages::Idle() { return Service::Get().Idle(); }

void ResourceImages::WhenReady(std::vector<std::wstring> names, DWORD timeout_ms, std::function<void()> done) {
  Service::Get().WhenReady(std::move(names), timeout_ms, std::move(done));
}

void ResourceImages::Shutdown() { Service::Get().Shutdown(); }

void ResourceBitmap::Request(const std::wstring& name, int size) {
  name_ = name;
  size_ = size;
  bitmap_.Reset();
  if (!name_.empty()) ResourceImages::Request(name_, SIZE{size_, size_});
}

HBITMAP ResourceBitmap::Get() const {
  if (!bitmap_ && !name_.empty()) {
    ResourceImages::Found found = ResourceImages::Take(name_, SIZE{size_, size_});
    if (found.rendered) {
      bitmap_ = std::move(found.rendered);
    } else if (found.image) {
      bitmap_ = found.image->Render(size_, size_);
    }
  }
  return bitmap_.Get();
}

}  // namespace ui
