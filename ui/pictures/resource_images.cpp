#include "ui/pictures/resource_images.h"

#include <wincodec.h>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/threading/worker_mailbox.h"

namespace ui {
namespace {

bool Empty(SIZE size) { return size.cx <= 0 || size.cy <= 0; }
bool Same(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

// One piece of work: a picture to decode (no image yet) and, with a size, to render there.
struct Job {
  std::wstring name;
  std::shared_ptr<const Image> image;  // decoded already: only rendered
  SIZE size{};
};

struct Decoded {
  std::wstring name;
  std::shared_ptr<const Image> image;
  OwnedBitmap rendered;
  SIZE size{};         // what it was rendered at
  std::wstring error;  // why it could not be decoded or rendered
};

// What the worker shares with the UI thread.
struct Batch {
  std::deque<Job> now;    // for windows showing them, first
  std::deque<Job> later;  // asked ahead of time, once later_open
  bool later_open = false;
  // A size asked for while the picture decodes, rendered right after without waiting for the UI thread.
  std::map<std::wstring, SIZE> render_next;
  std::vector<Decoded> decoded;  // until the UI thread collects them
};

// The UI thread's side of one picture.
struct Entry {
  std::shared_ptr<const Image> unclaimed;  // arrived and taken by no one yet
  std::weak_ptr<const Image> shared;       // once taken: there while anyone holds it
  OwnedBitmap rendered;                    // made on the worker, for its first taker at rendered_size
  SIZE rendered_size{};
  SIZE rendering{};                 // a rendering asked for at this size, not yet here
  std::weak_ptr<const void> hold;   // the claim of those who asked ahead and have not taken it yet
  std::wstring error;               // until it is reported
  bool asked = false;               // a job for it is on its way
  bool now = false;                 // it goes first, and the waiters wait for it
  bool missed = false;              // a window was drawn without it: repainted when it comes
  std::vector<HWND> repaint;        // those windows; none named: every window
  bool first = false;               // what the first screen waits for longest: asked now until the first frame
  bool failed = false;              // it cannot be decoded
  bool render_failed = false;       // the worker could not render it: its element does, or says why

  bool Kept() const { return unclaimed || rendered; }
};

// Drawn at once, so that what arrived for the window is taken before anything
// unclaimed is let go: a window named by its asker alone (it draws the
// picture itself), or every window with its children.
BOOL CALLBACK RepaintWindow(HWND hwnd, LPARAM children) {
  if (IsWindowVisible(hwnd)) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | (children ? RDW_ALLCHILDREN : 0));
  }
  return TRUE;
}

// One job at a time, so that stopping waits for one at most.
void DecodeAsked(WorkerMailbox<Batch>::Worker& worker) {
  ComApartment com;
  ComPtr<IWICImagingFactory> factory;  // this apartment's: let go before it ends
  Batch& batch = worker.state();
  auto work = [](const Batch& state) { return !state.now.empty() || (state.later_open && !state.later.empty()); };
  while (worker.WaitForWork(work)) {
    std::deque<Job>& queue = batch.now.empty() ? batch.later : batch.now;
    Job job = std::move(queue.front());
    queue.pop_front();
    Decoded decoded{job.name, std::move(job.image), {}, job.size};
    worker.Unlocked([&] {
      try {
        if (!decoded.image) {
          ThrowIfFailed(com.Result(), L"Cannot start COM for decoding pictures");
          if (!factory) factory = NewImagingFactory();
          decoded.image = Image::FromResource(decoded.name.c_str(), *factory.Get());
        }
      } catch (...) {
        decoded.error = CurrentExceptionText();
      }
    });
    if (auto next = batch.render_next.find(decoded.name); next != batch.render_next.end()) {
      if (decoded.image && Empty(decoded.size)) decoded.size = next->second;
      batch.render_next.erase(next);
    }
    worker.Unlocked([&] {
      try {
        // Rendered here at the size it is shown at, so that its first paint only blits.
        if (decoded.image && !Empty(decoded.size)) {
          decoded.rendered = decoded.image->Render(decoded.size.cx, decoded.size.cy);
        }
      } catch (...) {
        decoded.error = CurrentExceptionText();
      }
    });
    batch.decoded.push_back(std::move(decoded));
    worker.Ready();
  }
}

}  // namespace

struct PictureService {
  PictureService() { mailbox.Start([this] { Announce(); }, &DecodeAsked); }
  ~PictureService() {
    mailbox.Stop([](Batch& batch) {
      batch.now.clear();
      batch.later.clear();
    });
    for (ResourceImages::Waiter* waiter : waiters) {
      KillTimer(nullptr, std::exchange(waiter->timer_, 0));
      waiter->done_ = nullptr;
    }
  }

  // The picture is decoded unless it is already, is held or is on its way;
  // with a size, rendered there too unless that is on its way or here. Now:
  // ahead of what was asked ahead of time, and its arrival repaints the window
  // named (none: every window) before the waiters go on.
  void Ask(Entry& entry, const std::wstring& name, SIZE size, bool now, HWND repaint = nullptr) {
    if (entry.failed) return;
    // A window drew without it (now), or the first screen will.
    bool missed = now;
    now = now || (entry.first && !later_open);
    std::shared_ptr<const Image> image = entry.unclaimed ? entry.unclaimed : entry.shared.lock();
    bool render = !Empty(size) && !entry.render_failed && !Same(size, entry.rendering) &&
                  !(entry.rendered && Same(size, entry.rendered_size));
    if (image && !render) return;
    if (now && entry.asked && !entry.now) {
      // Asked ahead of time and not yet made: it goes ahead now, unless the worker is at it already.
      mailbox.Request([&](Batch& batch) {
        auto found = std::find_if(batch.later.begin(), batch.later.end(), [&](const Job& job) { return job.name == name; });
        if (found == batch.later.end()) return;
        batch.now.push_back(std::move(*found));
        batch.later.erase(found);
      });
    }
    if (missed) {
      // Once an asker names no window of its own, every window is repainted for it.
      bool every = !repaint || (entry.missed && entry.repaint.empty());
      if (every) {
        entry.repaint.clear();
      } else if (std::find(entry.repaint.begin(), entry.repaint.end(), repaint) == entry.repaint.end()) {
        entry.repaint.push_back(repaint);
      }
      entry.missed = true;
    }
    entry.now = entry.now || now;
    if (render) entry.rendering = size;
    // One job at a time for a picture: a rendering asked while it decodes is
    // made right after; one asked while it renders, once it is back.
    if (entry.asked) {
      if (render) mailbox.Request([&](Batch& batch) { batch.render_next[name] = size; });
      return;
    }
    entry.asked = true;
    Job job{name, std::move(image), render ? size : SIZE{}};
    mailbox.Request([&](Batch& batch) { (entry.now ? batch.now : batch.later).push_back(std::move(job)); });
  }

  // What the worker made comes to the entries; it is announced once no window waits for more.
  void Collect() {
    std::vector<Decoded> arrived;
    mailbox.With([&](Batch& batch) { arrived.swap(batch.decoded); });
    for (Decoded& decoded : arrived) {
      Entry& entry = entries[decoded.name];
      entry.asked = false;
      entry.failed = !decoded.image;
      entry.error = std::move(decoded.error);
      if (entry.now) unannounced = true;
      if (entry.missed) {
        unannounced = true;
        if (entry.repaint.empty()) repaint_all = true;
        for (HWND hwnd : entry.repaint) {
          if (std::find(repaint.begin(), repaint.end(), hwnd) == repaint.end()) repaint.push_back(hwnd);
        }
      }
      if (decoded.image && entry.shared.expired()) entry.unclaimed = decoded.image;
      SIZE wanted = std::exchange(entry.rendering, SIZE{});
      if (decoded.rendered && Same(decoded.size, wanted)) {
        entry.rendered = std::move(decoded.rendered);
        entry.rendered_size = wanted;
      } else if (decoded.image && !Empty(decoded.size) && !decoded.rendered) {
        entry.render_failed = true;  // reported; the element renders it itself, or shows none
      } else if (decoded.image && !Empty(wanted)) {
        Ask(entry, decoded.name, wanted, false);  // asked at another size meanwhile, as urgent as before
        continue;
      }
      entry.now = entry.missed = false;
      entry.repaint.clear();
    }
  }

  // A window waits for a picture still on its way.
  bool NowOnItsWay() const {
    return std::any_of(entries.begin(), entries.end(), [](const auto& named) { return named.second.asked && named.second.now; });
  }
  // No window waits for a picture: nothing asked now is on its way or unannounced.
  bool NowDone() const { return !unannounced && !NowOnItsWay(); }

  // What arrived and no one took, nor holds a claim on, is let go.
  void LetGoUnclaimed() {
    for (auto& [name, entry] : entries) {
      if (entry.Kept() && entry.hold.expired()) {
        entry.unclaimed.reset();
        entry.rendered.Reset();
      }
    }
  }

  // Once no window waits for a picture: every window is drawn again with what
  // came (the frame for the menu bar and open menus too) before any waiter goes
  // on, so that what it shows next is drawn with them; what no one took is let
  // go. Then the waiters go on, one at a time, looking afresh each time: a
  // waiter's callback may end others. With no waiter left, the pictures asked
  // ahead of time may decode.
  void Announce() {
    Collect();
    if (NowOnItsWay()) return;
    if (std::exchange(unannounced, false)) {
      if (std::exchange(repaint_all, false)) {
        EnumThreadWindows(GetCurrentThreadId(), &RepaintWindow, TRUE);
      } else {
        for (HWND hwnd : repaint) {
          if (IsWindow(hwnd)) RepaintWindow(hwnd, FALSE);
        }
      }
      repaint.clear();
      Collect();  // what the repaint asked for, if it came meanwhile
    }
    // What came for a window since is kept until its own repaint.
    if (!unannounced) LetGoUnclaimed();
    while (!waiters.empty() && NowDone()) Finish(*waiters.front());
    if (waiters.empty()) OpenLater();
  }

  void Finish(ResourceImages::Waiter& waiter) {
    Remove(waiter);
    auto done = std::exchange(waiter.done_, nullptr);
    if (done) done();
    if (waiters.empty()) OpenLater();
  }

  // The pictures asked ahead of time decode from now on; what Start asked for is no longer kept for its element.
  void OpenLater() {
    if (later_open) return;
    later_open = true;
    first_hold.reset();
    mailbox.Request([](Batch& batch) { batch.later_open = true; });
  }

  void Remove(ResourceImages::Waiter& waiter) {
    auto found = std::find(waiters.begin(), waiters.end(), &waiter);
    if (found == waiters.end()) return;
    waiters.erase(found);
    KillTimer(nullptr, std::exchange(waiter.timer_, 0));
  }

  ResourceImages::Hold HoldFor(Entry& entry) {
    ResourceImages::Hold hold = entry.hold.lock();
    if (!hold) {
      hold = std::make_shared<char>(0);
      entry.hold = hold;
    }
    return hold;
  }

  // A waiter whose time is up goes on without the pictures not yet here.
  static void CALLBACK TimedOut(HWND, UINT, UINT_PTR timer, DWORD);

  WorkerMailbox<Batch> mailbox;
  std::map<std::wstring, Entry> entries;
  std::vector<ResourceImages::Waiter*> waiters;
  bool unannounced = false;  // collected for a window, and the windows not yet repainted for it
  std::vector<HWND> repaint;  // the windows to repaint then
  bool repaint_all = false;   // or all of them
  bool later_open = false;   // the pictures asked ahead of time may decode
  ResourceImages::Hold first_hold;  // what Start asked for, until the first frame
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

void CALLBACK PictureService::TimedOut(HWND, UINT, UINT_PTR timer, DWORD) {
  try {
    KillTimer(nullptr, timer);
    if (!service) return;
    auto& waiters = service->waiters;
    auto found = std::find_if(waiters.begin(), waiters.end(),
                              [timer](ResourceImages::Waiter* waiter) { return waiter->timer_ == timer; });
    if (found != waiters.end()) service->Finish(**found);
  } catch (...) {
    Application::Get().HandleException();
  }
}

void ResourceImages::Start(const std::wstring& first) {
  try {
    PictureService* pictures = Service();
    if (!pictures || pictures->later_open) return;
    Entry& entry = pictures->entries[first];
    entry.first = true;
    pictures->first_hold = pictures->HoldFor(entry);
    pictures->Ask(entry, first, SIZE{}, true);
  } catch (...) {
    Application::Get().ReportLater(CurrentExceptionText());
  }
}

ResourceImages::Hold ResourceImages::Ask(const std::wstring& name, SIZE size) {
  try {
    PictureService* pictures = Service();
    if (!pictures) return nullptr;
    pictures->Collect();
    Entry& entry = pictures->entries[name];
    Hold hold = pictures->HoldFor(entry);
    pictures->Ask(entry, name, size, false);
    return hold;
  } catch (...) {
    Application::Get().ReportLater(CurrentExceptionText());
    return nullptr;
  }
}

ResourceImages::Found ResourceImages::Take(const std::wstring& name, SIZE size, HWND repaint) {
  Found found;
  std::wstring error;
  try {
    PictureService* pictures = Service();
    if (!pictures) return found;
    pictures->Collect();
    Entry& entry = pictures->entries[name];
    if (entry.unclaimed) entry.shared = entry.unclaimed;
    found.image = entry.unclaimed ? std::move(entry.unclaimed) : entry.shared.lock();
    found.failed = entry.failed;
    error = std::exchange(entry.error, {});
    if (!Empty(size) && entry.rendered && Same(size, entry.rendered_size)) {
      found.rendered = std::move(entry.rendered);
    } else if (!found.failed) {
      pictures->Ask(entry, name, size, true, repaint);
      found.rendering = !Empty(size) && Same(size, entry.rendering);
    }
  } catch (...) {
    error = CurrentExceptionText();
  }
  // Said after the paint that asked, not in the middle of it.
  if (!error.empty()) Application::Get().ReportLater(error);
  return found;
}

bool ResourceImages::Idle() {
  if (!service) return true;
  return service->NowDone() && std::none_of(service->entries.begin(), service->entries.end(), [](const auto& named) {
           return named.second.asked && service->later_open;
         }) && service->mailbox.Read([](const Batch& batch) { return batch.decoded.empty(); });
}

void ResourceImages::Shutdown() {
  shut_down = true;
  delete std::exchange(service, nullptr);
}

void ResourceImages::Waiter::Start(unsigned timeout_ms, std::function<void()> done) {
  Cancel();
  PictureService* pictures = Service();
  if (!pictures) return done ? done() : void();  // shut down: nothing more will come
  done_ = std::move(done);
  timer_ = SetTimer(nullptr, 0, timeout_ms, &PictureService::TimedOut);
  if (!timer_) {
    done_ = nullptr;
    ThrowLastError(L"Cannot wait for the program's pictures");
  }
  pictures->waiters.push_back(this);
  pictures->Announce();  // at once if no window waits for a picture
}

void ResourceImages::Waiter::Cancel() {
  if (service) service->Remove(*this);
  done_ = nullptr;
}

void ResourceBitmap::Request(int dpi) {
  if (base_.empty()) return;
  picture_ = NearestPicture(base_.c_str(), dpi);
  bitmap_.Reset();
  failed_ = false;
  hold_ = ResourceImages::Ask(picture_.name);
}

HBITMAP ResourceBitmap::Get(HWND repaint) const {
  if (!bitmap_ && !picture_.name.empty() && !failed_) {
    ResourceImages::Found found = ResourceImages::Take(picture_.name, SIZE{}, repaint);
    if (found.image) {
      try {
        bitmap_ = found.image->Render(picture_.size, picture_.size);
      } catch (...) {
        failed_ = true;  // said once, not at every paint
        Application::Get().ReportLater(CurrentExceptionText());
      }
    }
    if (found.image || found.failed) hold_.reset();
  }
  return bitmap_.Get();
}

}  // namespace ui
