#include "ui/resource_images.h"

#include <wincodec.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "ui/application.h"
#include "ui/error.h"
#include "ui/worker_mailbox.h"

namespace ui {
namespace {

bool Empty(SIZE size) { return size.cx <= 0 || size.cy <= 0; }

struct Entry {
  bool done = false;  // decoded, or failed
  std::shared_ptr<const Image> image;
  std::wstring error;  // why it could not be decoded or rendered, until it is reported
  // By size: nothing until made, then the rendering (null when it could not be).
  std::map<std::pair<LONG, LONG>, std::optional<std::shared_ptr<const OwnedBitmap>>> renderings;
  std::vector<HWND> repaint;  // windows that asked before it was ready

  bool Ready() const {
    return done && (!image || std::all_of(renderings.begin(), renderings.end(),
                                          [](const auto& sized) { return sized.second.has_value(); }));
  }
};

// What the worker shares with the service.
struct Pictures {
  std::map<std::wstring, Entry> entries;  // a map's entries stay where they are
  // The names with work left, in the order asked; the first stays until it is
  // decoded and rendered at every size asked, even one asked while it decodes.
  std::deque<std::wstring> queue;

  // The picture's entry, its decoding and its rendering at the size asked for unless they are already.
  Entry& Ask(const std::wstring& name, SIZE size) {
    auto [found, added] = entries.try_emplace(name);
    Entry& entry = found->second;
    // A picture that failed is not rendered.
    bool render = !Empty(size) && (!entry.done || entry.image) &&
                  entry.renderings.try_emplace({size.cx, size.cy}).second;
    if ((added || render) && std::find(queue.begin(), queue.end(), name) == queue.end()) queue.push_back(name);
    return entry;
  }
  // Every one decoded, or failed, with the renderings asked for made.
  bool AllReady(const std::vector<std::wstring>& names) const {
    return std::all_of(names.begin(), names.end(), [this](const std::wstring& name) {
      auto found = entries.find(name);
      return found == entries.end() || found->second.Ready();
    });
  }
};

BOOL CALLBACK RepaintOpenMenu(HWND hwnd, LPARAM) {
  constexpr wchar_t kMenuClass[] = L"#32768";
  wchar_t name[16] = {};
  if (IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) && wcscmp(name, kMenuClass) == 0) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  }
  return TRUE;
}

// Windows that asked for pictures now ready are repainted: before any waiter
// goes on, so that what it shows next is drawn with them.
void RepaintReady(WorkerMailbox<Pictures>& mailbox) {
  std::vector<HWND> repaint;
  mailbox.With([&](Pictures& pictures) {
    for (auto& [name, entry] : pictures.entries) {
      if (entry.repaint.empty() || !entry.Ready()) continue;
      for (HWND hwnd : entry.repaint) {
        if (std::find(repaint.begin(), repaint.end(), hwnd) == repaint.end()) repaint.push_back(hwnd);
      }
      entry.repaint.clear();
    }
  });
  // The frame too, for the menu bar: repainting it is enough, as the items keep their sizes.
  for (HWND hwnd : repaint) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  // A drop-down menu already open draws its items' pictures too, in a window of its own.
  if (!repaint.empty()) EnumThreadWindows(GetCurrentThreadId(), &RepaintOpenMenu, 0);
}

}  // namespace

// The waiters and their timers: each goes on when its pictures are ready
// (LookAgain) or its time is up, whichever comes first.
class PictureWaiters {
 public:
  explicit PictureWaiters(WorkerMailbox<Pictures>& pictures) : pictures_(pictures) {}
  PictureWaiters(const PictureWaiters&) = delete;
  PictureWaiters& operator=(const PictureWaiters&) = delete;
  ~PictureWaiters() {
    for (ResourceImages::Waiter* waiter : waiters_) {
      KillTimer(nullptr, waiter->timer_);
      waiter->timer_ = 0;
      waiter->done_ = nullptr;
    }
  }

  // Goes on at once if its pictures are ready. Throws if the timer cannot be set.
  void Add(ResourceImages::Waiter& waiter, unsigned timeout_ms) {
    if (AllReady(waiter)) return Finish(waiter);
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

  // The windows that asked for pictures now ready are told; then the waiters
  // whose pictures are ready go on, one at a time, looking afresh each time:
  // a waiter's callback may end others.
  void LookAgain() {
    RepaintReady(pictures_);
    for (;;) {
      auto ready = std::find_if(waiters_.begin(), waiters_.end(),
                                [this](ResourceImages::Waiter* waiter) { return AllReady(*waiter); });
      if (ready == waiters_.end()) return;
      Finish(**ready);
    }
  }

 private:
  bool AllReady(const ResourceImages::Waiter& waiter) const {
    return pictures_.Read([&](const Pictures& pictures) { return pictures.AllReady(waiter.names_); });
  }

  void Finish(ResourceImages::Waiter& waiter) {
    RepaintReady(pictures_);  // also when it goes on at once, or at its time, before any wake-up
    Remove(waiter);
    auto done = std::exchange(waiter.done_, nullptr);
    if (done) done();
  }

  // A waiter whose time is up goes on without the pictures not yet here.
  static void CALLBACK TimedOut(HWND, UINT, UINT_PTR timer, DWORD);

  WorkerMailbox<Pictures>& pictures_;
  std::vector<ResourceImages::Waiter*> waiters_;
};

// The worker and what it shares with the UI thread, with the waiters.
struct PictureService {
  // The wake-ups' window waits for the first Listen, so that the program's first
  // window, which starts the display driver, is made while the picture decodes.
  PictureService() {
    mailbox.Start([this] { waiters.LookAgain(); }, &PictureService::Work, WorkerMailbox<Pictures>::Listening::Later);
  }
  ~PictureService() { mailbox.Stop([](Pictures& pictures) { pictures.queue.clear(); }); }

  // Runs work outside the lock; what it throws comes back as text.
  template <class Work>
  static std::wstring Attempt(WorkerMailbox<Pictures>::Worker& worker, Work work) {
    std::wstring error;
    worker.Unlocked([&] {
      try {
        work();
      } catch (...) {
        error = CurrentExceptionText();
      }
    });
    return error;
  }

  // One step at a time for the first name queued: its decoding, then each rendering asked for.
  static void Work(WorkerMailbox<Pictures>::Worker& worker) {
    // COM and an imaging factory of its own: nothing made on the UI thread is used here.
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      ComPtr<IWICImagingFactory> factory;
      Pictures& pictures = worker.state();
      while (worker.WaitForWork([](const Pictures& state) { return !state.queue.empty(); })) {
        const std::wstring name = pictures.queue.front();
        Entry& entry = pictures.entries[name];
        auto unmade = std::find_if(entry.renderings.begin(), entry.renderings.end(),
                                   [](const auto& sized) { return !sized.second; });
        if (!entry.done) {
          std::shared_ptr<const Image> image;
          std::wstring error = Attempt(worker, [&] {
            ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
            if (!factory) factory = NewImagingFactory();
            image = Image::FromResource(name.c_str(), *factory.Get());
          });
          entry.done = true;
          entry.image = std::move(image);
          entry.error = std::move(error);
        } else if (entry.image && unmade != entry.renderings.end()) {
          // Rendered once at the size it is drawn at, so that every paint only blits.
          std::shared_ptr<const Image> image = entry.image;
          auto [width, height] = unmade->first;
          std::shared_ptr<const OwnedBitmap> rendered;
          std::wstring error =
              Attempt(worker, [&] { rendered = std::make_shared<const OwnedBitmap>(image->Render(width, height)); });
          unmade->second = std::move(rendered);
          if (!error.empty()) entry.error = std::move(error);
        } else {
          pictures.queue.pop_front();
        }
        // After every step: what is ready may have changed meanwhile.
        worker.Ready();
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
  }

  WorkerMailbox<Pictures> mailbox;
  PictureWaiters waiters{mailbox};
};

namespace {

// Made on first use, gone at Shutdown for good: never destroyed with the program's statics.
PictureService* service = nullptr;
bool shut_down = false;

// Null once shut down. Throws if the service cannot be started.
PictureService* Service() {
  if (!service && !shut_down) service = new PictureService();
  return service;
}

}  // namespace

void CALLBACK PictureWaiters::TimedOut(HWND, UINT, UINT_PTR timer, DWORD) {
  try {
    if (!service) return void(KillTimer(nullptr, timer));
    auto& waiters = service->waiters.waiters_;
    auto found = std::find_if(waiters.begin(), waiters.end(),
                              [timer](ResourceImages::Waiter* waiter) { return waiter->timer_ == timer; });
    if (found == waiters.end()) return void(KillTimer(nullptr, timer));
    service->waiters.Finish(**found);
  } catch (...) {
    Application::Get().HandleException();
  }
}

void ResourceImages::Request(const std::wstring& name, SIZE size) {
  try {
    if (PictureService* pictures = Service()) pictures->mailbox.With([&](Pictures& state) { state.Ask(name, size); });
  } catch (...) {
    Application::Get().ReportLater(CurrentExceptionText());
  }
}

ResourceImages::Found ResourceImages::Take(const std::wstring& name, SIZE size, HWND repaint) {
  Found found;
  std::wstring error;
  try {
    PictureService* pictures = Service();
    if (!pictures) return found;
    pictures->mailbox.Listen();
    pictures->mailbox.With([&](Pictures& state) {
      Entry& entry = state.Ask(name, size);
      auto rendering = Empty(size) ? entry.renderings.end() : entry.renderings.find({size.cx, size.cy});
      error = std::exchange(entry.error, {});
      found.failed = entry.done && !entry.image;
      if (found.failed) return;
      if (!entry.done || (rendering != entry.renderings.end() && !rendering->second)) {
        if (repaint && std::find(entry.repaint.begin(), entry.repaint.end(), repaint) == entry.repaint.end()) {
          entry.repaint.push_back(repaint);
        }
        return;
      }
      found.image = entry.image;
      if (rendering != entry.renderings.end()) found.rendered = *rendering->second;
    });
  } catch (...) {
    error = CurrentExceptionText();
  }
  // Said after the paint that asked, not in the middle of it.
  if (!error.empty()) Application::Get().ReportLater(error);
  return found;
}

bool ResourceImages::Idle() {
  return !service || service->mailbox.Read([](const Pictures& pictures) {
    return pictures.queue.empty() && std::none_of(pictures.entries.begin(), pictures.entries.end(),
                                                  [](const auto& named) { return !named.second.repaint.empty(); });
  });
}

void ResourceImages::Shutdown() {
  shut_down = true;
  delete std::exchange(service, nullptr);
}

void ResourceImages::Waiter::Start(std::vector<std::wstring> names, unsigned timeout_ms, std::function<void()> done) {
  Cancel();
  PictureService* pictures = Service();
  if (!pictures) return done ? done() : void();  // shut down: nothing more will come
  names_ = std::move(names);
  done_ = std::move(done);
  pictures->mailbox.Listen();
  pictures->waiters.Add(*this, timeout_ms);
}

void ResourceImages::Waiter::Cancel() {
  if (!done_) return;
  done_ = nullptr;
  if (service) service->waiters.Remove(*this);
}

void ResourceBitmap::Request(int dpi) {
  if (base_.empty()) return;
  picture_ = NearestPicture(base_.c_str(), dpi);
  bitmap_.reset();
  ResourceImages::Request(picture_.name, SIZE{picture_.size, picture_.size});
}

HBITMAP ResourceBitmap::Get(HWND repaint) const {
  if (!bitmap_ && !picture_.name.empty()) {
    bitmap_ = ResourceImages::Take(picture_.name, SIZE{picture_.size, picture_.size}, repaint).rendered;
  }
  return bitmap_ ? bitmap_->Get() : nullptr;
}

}  // namespace ui
