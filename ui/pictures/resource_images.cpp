#include "ui/pictures/resource_images.h"

#include <wincodec.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/threading/worker_mailbox.h"

namespace ui {
namespace {

struct Decoded {
  std::wstring name;
  std::shared_ptr<const Image> image;
  std::wstring error;  // why it could not be decoded
};

// What the worker shares with the UI thread.
struct Batch {
  std::vector<std::wstring> asked;  // in the order asked
  bool busy = false;                // decoding one taken from asked
  std::vector<Decoded> decoded;     // until the UI thread collects them

  bool Done() const { return asked.empty() && !busy && decoded.empty(); }
};

// The UI thread's side of one picture.
struct Entry {
  std::shared_ptr<const Image> unclaimed;  // decoded and taken by no one yet
  std::weak_ptr<const Image> shared;       // once taken: there while anyone holds it
  std::wstring error;                      // until it is reported
  bool asked = false;
  bool failed = false;
};

BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(name);
  return TRUE;
}

// The pictures the first screen shows: all the raw resources are pictures, and
// of one carried in sizes ("<base>_16", "_24", "_32") the one for the screen's
// scale is taken; a window at another scale asks for its own.
std::vector<std::wstring> ResourcePictures() {
  std::vector<std::wstring> names;
  EnumResourceNamesW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(10) /* RT_RCDATA */, &AddName,
                     reinterpret_cast<LONG_PTR>(&names));
  std::erase_if(names, [dpi = SystemDpi()](const std::wstring& name) {
    std::wstring base = name.substr(0, name.rfind(L'_'));
    std::wstring nearest = NearestPicture(base.c_str(), dpi).name;
    return nearest != base && nearest != name;
  });
  return names;
}

BOOL CALLBACK RepaintWindow(HWND hwnd, LPARAM) {
  if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

// One picture at a time, so that stopping waits for one at most.
void DecodeAsked(WorkerMailbox<Batch>::Worker& worker) {
  ComApartment com;
  ComPtr<IWICImagingFactory> factory;  // this apartment's: let go before it ends
  Batch& batch = worker.state();
  while (worker.WaitForWork([](const Batch& state) { return !state.asked.empty(); })) {
    Decoded decoded{batch.asked.front()};
    batch.asked.erase(batch.asked.begin());
    batch.busy = true;
    worker.Unlocked([&] {
      try {
        ThrowIfFailed(com.Result(), L"Cannot start COM for decoding pictures");
        if (!factory) factory = NewImagingFactory();
        decoded.image = Image::FromResource(decoded.name.c_str(), *factory.Get());
      } catch (...) {
        decoded.error = CurrentExceptionText();
      }
    });
    batch.busy = false;
    batch.decoded.push_back(std::move(decoded));
    worker.Ready();
  }
}

}  // namespace

struct PictureService {
  PictureService() { mailbox.Start([this] { Announce(); }, &DecodeAsked); }
  ~PictureService() {
    mailbox.Stop([](Batch& batch) { batch.asked.clear(); });
    for (ResourceImages::Waiter* waiter : waiters) {
      KillTimer(nullptr, std::exchange(waiter->timer_, 0));
      waiter->done_ = nullptr;
    }
  }

  // Those not decoded, held or on their way are decoded.
  void Ask(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> wanted;
    for (const std::wstring& name : names) {
      Entry& entry = entries[name];
      if (entry.asked || entry.failed || entry.unclaimed || !entry.shared.expired()) continue;
      entry.asked = true;
      wanted.push_back(name);
    }
    if (!wanted.empty()) {
      mailbox.Request([&](Batch& batch) { batch.asked.insert(batch.asked.end(), wanted.begin(), wanted.end()); });
    }
  }

  // What the worker decoded comes to the entries; it is announced once the worker is done.
  void Collect() {
    std::vector<Decoded> arrived;
    mailbox.With([&](Batch& batch) { arrived.swap(batch.decoded); });
    for (Decoded& decoded : arrived) {
      Entry& entry = entries[decoded.name];
      entry.asked = false;
      entry.failed = !decoded.image;
      entry.unclaimed = std::move(decoded.image);
      entry.error = std::move(decoded.error);
      unannounced = true;
    }
  }

  bool Done() const { return !unannounced && mailbox.Read([](const Batch& batch) { return batch.Done(); }); }

  // Once nothing is left to decode: every window is repainted with what came,
  // the frame for the menu bar and open menus too, before any waiter goes on,
  // so that what it shows next is drawn with them. Then the waiters go on, one
  // at a time, looking afresh each time: a waiter's callback may end others.
  void Announce() {
    Collect();
    if (!mailbox.Read([](const Batch& batch) { return batch.Done(); })) return;
    if (std::exchange(unannounced, false)) EnumThreadWindows(GetCurrentThreadId(), &RepaintWindow, 0);
    while (!waiters.empty() && Done()) Finish(*waiters.front());
  }

  void Finish(ResourceImages::Waiter& waiter) {
    Remove(waiter);
    auto done = std::exchange(waiter.done_, nullptr);
    if (done) done();
  }

  void Remove(ResourceImages::Waiter& waiter) {
    auto found = std::find(waiters.begin(), waiters.end(), &waiter);
    if (found == waiters.end()) return;
    waiters.erase(found);
    KillTimer(nullptr, std::exchange(waiter.timer_, 0));
  }

  // A waiter whose time is up goes on without the pictures not yet here.
  static void CALLBACK TimedOut(HWND, UINT, UINT_PTR timer, DWORD);

  WorkerMailbox<Batch> mailbox;
  std::map<std::wstring, Entry> entries;
  std::vector<ResourceImages::Waiter*> waiters;
  bool unannounced = false;  // collected, and the windows not yet repainted for it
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

void ResourceImages::Start() {
  try {
    if (PictureService* pictures = Service()) pictures->Ask(ResourcePictures());
  } catch (...) {
    Application::Get().ReportLater(CurrentExceptionText());
  }
}

ResourceImages::Found ResourceImages::Take(const std::wstring& name) {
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
    if (!found.image) pictures->Ask({name});
  } catch (...) {
    error = CurrentExceptionText();
  }
  // Said after the paint that asked, not in the middle of it.
  if (!error.empty()) Application::Get().ReportLater(error);
  return found;
}

bool ResourceImages::Idle() { return !service || service->Done(); }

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
  pictures->Announce();  // at once if nothing is left to decode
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
  Get();
}

HBITMAP ResourceBitmap::Get() const {
  if (!bitmap_ && !picture_.name.empty() && !failed_) {
    if (std::shared_ptr<const Image> image = ResourceImages::Take(picture_.name).image) {
      try {
        bitmap_ = image->Render(picture_.size, picture_.size);
      } catch (...) {
        failed_ = true;  // said once, not at every paint
        Application::Get().ReportLater(CurrentExceptionText());
      }
    }
  }
  return bitmap_.Get();
}

}  // namespace ui
