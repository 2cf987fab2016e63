#include "ui/resource_images.h"

#include <wincodec.h>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "ui/application.h"
#include "ui/error.h"
#include "ui/worker_mailbox.h"

namespace ui {
namespace {

bool Empty(SIZE size) { return size.cx <= 0 || size.cy <= 0; }

// A rendering at one size: the worker's, held for the first who takes it and
// shared from then on for as long as anyone holds it.
struct Rendering {
  bool made = false;  // done by the worker; without a bitmap, whoever draws it renders it itself
  std::shared_ptr<const OwnedBitmap> held;
  std::weak_ptr<const OwnedBitmap> shared;

  std::shared_ptr<const OwnedBitmap> Take() {
    if (held) {
      shared = held;
      return std::exchange(held, nullptr);
    }
    return shared.lock();
  }
};

struct Entry {
  bool queued = false;  // its decoding has been asked of the worker
  bool done = false;    // decoded, or failed
  std::shared_ptr<const Image> image;
  std::wstring error;  // why it could not be decoded
  bool error_reported = false;
  std::map<std::pair<LONG, LONG>, Rendering> renderings;  // by size; a map's entries stay where they are
  std::vector<HWND> repaint;  // windows that asked before it was ready

  Rendering* Find(SIZE size) {
    auto found = renderings.find({size.cx, size.cy});
    return found != renderings.end() ? &found->second : nullptr;
  }
  bool Ready() const {
    if (!done) return false;
    return !image || std::all_of(renderings.begin(), renderings.end(),
                                 [](const auto& sized) { return sized.second.made; });
  }
};

// Decoding a picture if it is not yet, then rendering it at the size, if one is given and not made yet.
struct Job {
  std::wstring name;
  SIZE size{};
};

// What the worker shares with the service.
struct Pictures {
  std::map<std::wstring, Entry> entries;  // a map's entries stay where they are
  std::deque<Job> jobs;
  bool busy = false;

  // Queues the picture's decoding unless it is queued or done.
  void QueueDecoding(const std::wstring& name, Entry& entry) {
    if (std::exchange(entry.queued, true)) return;
    jobs.push_back(Job{name, SIZE{}});
  }
  // Queues its rendering at the size unless it has been asked already.
  void QueueRendering(const std::wstring& name, Entry& entry, SIZE size) {
    // A picture that failed is not rendered.
    if (Empty(size) || (entry.done && !entry.image) || entry.Find(size)) return;
    entry.renderings[{size.cx, size.cy}];
    // Rendered as soon as it is decoded, by the job that decodes it if that has not started.
    auto decoding = std::find_if(jobs.begin(), jobs.end(),
                                 [&](const Job& job) { return job.name == name && Empty(job.size); });
    if (decoding != jobs.end()) {
      decoding->size = size;
    } else {
      jobs.push_back(Job{name, size});
    }
  }
  // Every one decoded, or failed, with the renderings asked for made.
  bool AllReady(const std::vector<std::wstring>& names) const {
    return std::all_of(names.begin(), names.end(), [this](const std::wstring& name) {
      auto found = entries.find(name);
      return found == entries.end() || !found->second.queued || found->second.Ready();
    });
  }
};

}  // namespace

// The waiters and their timers: each goes on when its pictures are ready
// (LookAgain) or when its time is up, whichever comes first.
class PictureWaiters {
 public:
  PictureWaiters() = default;
  PictureWaiters(const PictureWaiters&) = delete;
  PictureWaiters& operator=(const PictureWaiters&) = delete;
  ~PictureWaiters() {
    for (ResourceImages::Waiter* waiter : waiters_) {
      KillTimer(nullptr, waiter->timer_);
      waiter->timer_ = 0;
      waiter->done_ = nullptr;
    }
  }

  // Goes on at once if its pictures are ready already; otherwise waits at
  // most the time. Throws if the timer cannot be set.
  template <class AllReady>
  void Add(ResourceImages::Waiter& waiter, unsigned timeout_ms, AllReady all_ready) {
    if (all_ready(waiter.names_)) return Finish(waiter);
    waiter.timer_ = SetTimer(nullptr, 0, timeout_ms, &PictureWaiters::TimedOut);
    if (!waiter.timer_) {
      waiter.done_ = nullptr;
      ThrowLastError(L"Cannot wait for the program's pictures");
    }
    waiters_.push_back(&waiter);
  }

  void Remove(ResourceImages::Waiter& waiter) {
    auto found = std::find(waiters_.begin(), waiters_.end(), &waiter);
    if (found == waiters_.end()) return;
    waiters_.erase(found);
    KillTimer(nullptr, std::exchange(waiter.timer_, 0));
  }

  // Those whose pictures are all ready go on, one at a time, looking afresh
  // each time: a waiter's callback may end other waiters.
  template <class AllReady>
  void LookAgain(AllReady all_ready) {
    for (;;) {
      auto ready = std::find_if(waiters_.begin(), waiters_.end(),
                                [&](ResourceImages::Waiter* waiter) { return all_ready(waiter->names_); });
      if (ready == waiters_.end()) return;
      Finish(**ready);
    }
  }

  void Finish(ResourceImages::Waiter& waiter) {
    Remove(waiter);
    auto done = std::exchange(waiter.done_, nullptr);
    if (done) done();
  }

  static PictureWaiters* current;

 private:
  // A waiter whose time is up goes on without the pictures not yet here.
  static void CALLBACK TimedOut(HWND, UINT, UINT_PTR timer, DWORD) {
    try {
      if (!current) return void(KillTimer(nullptr, timer));
      auto& waiters = current->waiters_;
      auto found = std::find_if(waiters.begin(), waiters.end(),
                                [timer](ResourceImages::Waiter* waiter) { return waiter->timer_ == timer; });
      if (found == waiters.end()) return void(KillTimer(nullptr, timer));
      current->Finish(**found);
    } catch (...) {
      Application::Get().HandleException();
    }
  }

  std::vector<ResourceImages::Waiter*> waiters_;
};

PictureWaiters* PictureWaiters::current = nullptr;

class ResourceImagesService {
 public:
  // Made on first use, gone at Shutdown for good: never destroyed with the program's statics.
  static ResourceImagesService* instance;
  static bool shut_down;
  // Null once shut down. Throws if the service cannot be started.
  static ResourceImagesService* Get() {
    if (!instance && !shut_down) instance = new ResourceImagesService();
    return instance;
  }

  // The worker starts at once; the window its wake-ups come to is made once
  // the first picture is on its way (Listen), so that the program's first
  // window, which starts the display driver, is made while the picture decodes.
  ResourceImagesService() {
    mailbox_.Start([this] { LookAgain(); }, &ResourceImagesService::Work, WorkerMailbox<Pictures>::Listening::Later);
    PictureWaiters::current = &waiters_;
  }

  ~ResourceImagesService() {
    PictureWaiters::current = nullptr;
    mailbox_.Stop([](Pictures& pictures) { pictures.jobs.clear(); });
  }

  void Request(const std::wstring& name, SIZE size) {
    mailbox_.With([&](Pictures& pictures) {
      Entry& entry = pictures.entries[name];
      pictures.QueueDecoding(name, entry);
      pictures.QueueRendering(name, entry, size);
    });
  }

  ResourceImages::Found Take(const std::wstring& name, SIZE size, HWND repaint) {
    mailbox_.Listen();
    ResourceImages::Found found;
    std::wstring error;
    mailbox_.With([&](Pictures& pictures) {
      Entry& entry = pictures.entries[name];
      // Asked for before anyone requested it: requested now, so that it comes.
      pictures.QueueDecoding(name, entry);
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
        if (rendering) found.rendered = rendering->Take();
      }
    });
    // Said after the paint that asked, not in the middle of it.
    if (!error.empty()) Application::Get().ReportLater(error);
    return found;
  }

  bool Idle() const {
    return mailbox_.Read([](const Pictures& pictures) {
      if (!pictures.jobs.empty() || pictures.busy) return false;
      return std::none_of(pictures.entries.begin(), pictures.entries.end(),
                          [](const auto& named) { return !named.second.repaint.empty(); });
    });
  }

  void Wait(ResourceImages::Waiter& waiter, unsigned timeout_ms) {
    mailbox_.Listen();
    waiters_.Add(waiter, timeout_ms, [this](const std::vector<std::wstring>& names) { return AllReady(names); });
  }

  void StopWaiting(ResourceImages::Waiter& waiter) { waiters_.Remove(waiter); }

 private:
  static void Work(WorkerMailbox<Pictures>::Worker& worker) {
    // COM and an imaging factory of its own: nothing made on the UI thread is used here.
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      ComPtr<IWICImagingFactory> factory;
      Pictures& pictures = worker.state();
      while (worker.WaitForWork([](const Pictures& state) { return !state.jobs.empty(); })) {
        Job job = std::move(pictures.jobs.front());
        pictures.jobs.pop_front();
        Entry& entry = pictures.entries[job.name];
        bool decode = !entry.done;
        Rendering* rendering = Empty(job.size) ? nullptr : entry.Find(job.size);
        bool render = rendering && !rendering->made;
        if (decode || render) {
          pictures.busy = true;
          std::shared_ptr<const Image> image = entry.image;
          std::wstring error;
          std::shared_ptr<const OwnedBitmap> rendered;
          worker.Unlocked([&] {
            if (decode) {
              try {
                ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
                if (!factory) factory = NewImagingFactory();
                image = Image::FromResource(job.name.c_str(), *factory.Get());
              } catch (...) {
                error = CurrentExceptionText();
              }
            }
            // Rendered once at the size it is drawn at, so that every paint only blits. A
            // rendering that fails is left to the element, which renders it itself and says why it cannot.
            if (render && image) {
              try {
                rendered = std::make_shared<const OwnedBitmap>(image->Render(job.size.cx, job.size.cy));
              } catch (...) {
              }
            }
          });
          pictures.busy = false;
          if (decode) {
            entry.done = true;
            entry.image = image;
            entry.error = error;
            // Renderings asked for while it was decoded come next: the picture is not ready without them.
            std::stable_partition(pictures.jobs.begin(), pictures.jobs.end(),
                                  [&](const Job& next) { return next.name == job.name; });
          }
          if (render) {
            rendering->made = true;
            rendering->held = std::move(rendered);
          }
        }
        // After every job, even one with nothing left to do: what is ready may have changed meanwhile.
        worker.Ready();
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
  }

  bool AllReady(const std::vector<std::wstring>& names) const {
    return mailbox_.Read([&](const Pictures& pictures) { return pictures.AllReady(names); });
  }

  // The pictures' state, read afresh: windows that asked for ready ones are
  // repainted, waiters whose pictures are all ready go on.
  void LookAgain() {
    std::vector<HWND> repaint;
    mailbox_.With([&](Pictures& pictures) {
      for (auto& [name, entry] : pictures.entries) {
        if (entry.repaint.empty() || !entry.Ready()) continue;
        for (HWND hwnd : entry.repaint) {
          if (std::find(repaint.begin(), repaint.end(), hwnd) == repaint.end()) repaint.push_back(hwnd);
        }
        entry.repaint.clear();
      }
    });
    // The frame too, for the menu bar: its items keep their measured sizes, so
    // repainting it is enough (DrawMenuBar would lay the window's frame out anew).
    for (HWND hwnd : repaint) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    // A drop-down menu already open draws its items' pictures too, in a window of its own.
    if (!repaint.empty()) EnumThreadWindows(GetCurrentThreadId(), &RepaintOpenMenu, 0);
    waiters_.LookAgain([this](const std::vector<std::wstring>& names) { return AllReady(names); });
  }

  static BOOL CALLBACK RepaintOpenMenu(HWND hwnd, LPARAM) {
    constexpr wchar_t kMenuClass[] = L"#32768";
    wchar_t name[16] = {};
    if (IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) && wcscmp(name, kMenuClass) == 0) {
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    }
    return TRUE;
  }

  WorkerMailbox<Pictures> mailbox_;
  PictureWaiters waiters_;
};

ResourceImagesService* ResourceImagesService::instance = nullptr;
bool ResourceImagesService::shut_down = false;

void ResourceImages::Request(const std::wstring& name, SIZE size) {
  try {
    if (ResourceImagesService* service = ResourceImagesService::Get()) service->Request(name, size);
  } catch (...) {
    Application::Get().ReportLater(CurrentExceptionText());
  }
}

ResourceImages::Found ResourceImages::Take(const std::wstring& name, SIZE size, HWND repaint) {
  try {
    if (ResourceImagesService* service = ResourceImagesService::Get()) return service->Take(name, size, repaint);
  } catch (...) {
    Application::Get().ReportLater(CurrentExceptionText());
  }
  return Found{};
}

bool ResourceImages::Idle() {
  return !ResourceImagesService::instance || ResourceImagesService::instance->Idle();
}

void ResourceImages::Shutdown() {
  ResourceImagesService::shut_down = true;
  delete std::exchange(ResourceImagesService::instance, nullptr);
}

void ResourceImages::Waiter::Start(std::vector<std::wstring> names, unsigned timeout_ms, std::function<void()> done) {
  Cancel();
  names_ = std::move(names);
  done_ = std::move(done);
  ResourceImagesService* service = ResourceImagesService::Get();
  if (!service) {
    // Shut down: nothing more will come.
    auto now = std::exchange(done_, nullptr);
    if (now) now();
    return;
  }
  service->Wait(*this, timeout_ms);
}

void ResourceImages::Waiter::Cancel() {
  if (!done_) return;
  done_ = nullptr;
  if (ResourceImagesService::instance) ResourceImagesService::instance->StopWaiting(*this);
}

void ResourceBitmap::Request(const std::wstring& name, int size) {
  name_ = name;
  size_ = size;
  bitmap_.reset();
  settled_ = false;
  if (!name_.empty()) ResourceImages::Request(name_, SIZE{size_, size_});
}

HBITMAP ResourceBitmap::Get(HWND repaint) const {
  if (settled_ || name_.empty()) return Taken();
  ResourceImages::Found found = ResourceImages::Take(name_, SIZE{size_, size_}, repaint);
  if (found.failed) {
    settled_ = true;
  } else if (found.image) {
    settled_ = true;
    if (found.rendered) {
      bitmap_ = std::move(found.rendered);
    } else {
      try {
        bitmap_ = std::make_shared<const OwnedBitmap>(found.image->Render(size_, size_));
      } catch (...) {
        Application::Get().ReportLater(CurrentExceptionText());
      }
    }
  }
  return Taken();
}

}  // namespace ui
