// Long use: rounds of console commands and script runs leave the program's
// private bytes where they were.
#include <doctest/doctest.h>

#include "recording_system_calls.h"
#include "test_support.h"

#include <psapi.h>

namespace {

size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  // Wine 8 leaves PrivateUsage at 0 and counts the private pages in memory as PagefileUsage.
  return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// A command typed into the console's command line and entered: the line's own Enter handling.
void Enter(TForm1& form, const wchar_t* command) {
  SetWindowTextW(form.pt1->Handle(), command);
  SendMessageW(form.pt1->Handle(), WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace

TEST_SUITE("memory") {

TEST_CASE("500 rounds of console commands and script runs grow private bytes by less than 1 MB") {
  test::TempDirectory directory(L"tarvello-memory");
  directory.Add(L"a-open.txt", "open\r\n");
  directory.Add(L"b-close.txt", "close\r\n");
  directory.Enter();
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::RecordingSystemCalls system;

  // A round as a user goes: the console from the menu, the explorer shown by
  // its command, the tray opened and closed, the console hidden by "exit";
  // then a script double-clicked in the explorer, and the explorer closed.
  auto round = [&](int i) {
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(form.N3->Command(), 0), 0);  // "Консоль", as the menu sends it
    Enter(form, L"st explore");
    Enter(form, L"open");
    Enter(form, L"close");
    Enter(form, L"exit");
    form.FileListBox1->SetItemIndex(i % 2);
    form.FileListBox1->onDblClick(form.FileListBox1);
    form.HideExplorer();
  };
  // Every round did all of it: three tray commands each; the rest is seen on screen.
  auto rounds = [&](int count) {
    for (int i = 0; i < count; ++i) {
      round(i);
      if (i % 50 == 49) {
        test::Settle();
        REQUIRE(system.calls.size() == 50u * 3);
        system.calls.clear();
      }
    }
    CHECK_FALSE(form.Panel2->Visible());
    CHECK_FALSE(form.Panel3->Visible());
  };

  // The explorer reads its folder once, on a worker, when first shown: its rows are there for every round.
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  form.HideExplorer();
  rounds(50);  // first uses: the explorer's folder, the log's buffer, the platform's caches
  const size_t before = PrivateBytes();
  REQUIRE(before > 0);
  rounds(500);
  const long long grown = static_cast<long long>(PrivateBytes()) - static_cast<long long>(before);
  MESSAGE("500 rounds: private bytes " << before / 1024 << " KB, grown by " << grown / 1024 << " KB; the log has "
                                       << form.Memo1->LineCount() << " lines");
  CHECK(form.Memo1->LineCount() == 2 * 550);
  CHECK(grown < 1024 * 1024);
}

}  // TEST_SUITE
