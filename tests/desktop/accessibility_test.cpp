#include <doctest/doctest.h>

#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "screen_pixels.h"
#include "test_support.h"
#include "ui/platform/win.h"

using ui::ComPtr;

namespace {

// A name as assistive technology reads it: the window's accessible object, then its name.
struct ReadName {
  HRESULT object = E_FAIL;
  HRESULT name = E_FAIL;
  std::wstring text;
};
ReadName AccessibleName(HWND hwnd, LONG object_id, long child = CHILDID_SELF) {
  ReadName read;
  IAccessible* accessible = nullptr;
  read.object = AccessibleObjectFromWindow(hwnd, object_id, IID_PPV_ARGS(&accessible));
  if (FAILED(read.object) || !accessible) return read;
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  BSTR name = nullptr;
  read.name = accessible->get_accName(id, &name);
  if (name) read.text = std::wstring(name, SysStringLen(name));
  SysFreeString(name);
  accessible->Release();
  return read;
}

ComPtr<IAccessible> ClientObject(HWND hwnd) {
  ComPtr<IAccessible> accessible;
  REQUIRE(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_PPV_ARGS(&accessible)) == S_OK);
  return accessible;
}

VARIANT Child(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

long Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible& accessible, long child) {
  VARIANT value;
  VariantInit(&value);
  if ((accessible.*get)(Child(child), &value) != S_OK || value.vt != VT_I4) return -1;
  return value.lVal;
}

long AccessibleChildCount(HWND hwnd) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_PPV_ARGS(&accessible)))) {
    return -1;
  }
  long count = -1;
  if (FAILED(accessible->get_accChildCount(&count))) count = -1;
  accessible->Release();
  return count;
}

// What the window shows on screen with its text as it is, and with no text at all.
bool PaintsItsText(HWND hwnd) {
  // The console's blinking caret would differ between the two pictures.
  HideCaret(nullptr);
  auto redraw = [&] {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::Settle();
  };
  redraw();
  test::ScreenPixels with_text(test::ScreenRect(hwnd));
  std::wstring text = test::WindowText(hwnd);
  SetWindowTextW(hwnd, L"");
  redraw();
  test::ScreenPixels without_text(test::ScreenRect(hwnd));
  SetWindowTextW(hwnd, text.c_str());
  redraw();
  ShowCaret(nullptr);
  return !(with_text == without_text);
}

}  // namespace

TEST_SUITE("accessibility") {

TEST_CASE("the inner windows and their close boxes have names that are read, never painted") {
  test::Desktop desktop;
  TForm1& form = *desktop;
  {
    test::DialogWatcher watcher(form.Handle());
    test::ChooseMenuItem(form, *form.N6);  // the background window (its dialog is cancelled)
  }
  for (ui::MenuItem* item : {form.N2, form.N3, form.N5}) test::ChooseMenuItem(form, *item);
  // Nothing on screen may change between two pictures but the text: the
  // windows' pictures and the file manager's icons, drawn as they come, have come.
  test::AwaitPictures();
  REQUIRE(test::PumpUntil([&] { return !form.ShellListView2->Reading() && form.ShellListView2->IconsToFind() == 0; }));
  test::Settle();
  struct Row {
    ui::Panel* window;
    const wchar_t* name;
    ui::CheckBox* close_box;
  };
  const Row rows[] = {{form.Panel2, L"Консоль", form.CheckBox1},
                      {form.Panel3, L"Проводник", form.CheckBox2},
                      {form.Panel5, L"Фон", form.CheckBox5},
                      {form.Panel6, L"Менеджер файлів", form.CheckBox6}};
  for (const Row& row : rows) {
    std::string name = ui::Narrow(row.name);
    CAPTURE(name);
    REQUIRE(IsWindowVisible(row.window->Handle()));
    HWND window = row.window->Handle(), close_box = row.close_box->Handle();
    ReadName read = AccessibleName(window, OBJID_CLIENT);
    CHECK(read.object == S_OK);
    CHECK(read.name == S_OK);
    CHECK(read.text == row.name);
    CHECK(test::WindowText(window) == row.name);  // the panel paints itself, text aside
    CHECK_FALSE(PaintsItsText(window));

    // A caption would move the box by a pixel: the box answers with the name itself.
    read = AccessibleName(close_box, OBJID_CLIENT);
    CHECK(read.object == S_OK);
    CHECK(read.name == S_OK);
    CHECK(read.text == L"Закрити");
    CHECK(test::WindowText(close_box).empty());
    // All else as the platform's standard object says.
    ComPtr<IAccessible> standard;
    REQUIRE(CreateStdAccessibleObject(close_box, OBJID_CLIENT, IID_PPV_ARGS(&standard)) == S_OK);
    for (auto get : {&IAccessible::get_accRole, &IAccessible::get_accState}) {
      CHECK(Long(get, *ClientObject(close_box).Get(), CHILDID_SELF) == Long(get, *standard.Get(), CHILDID_SELF));
    }
  }
}

TEST_CASE("the explorer's rows are named to screen readers; LB_GETTEXT gives item data, as a list without strings does") {
  test::TempDirectory directory(L"tarvello-accessibility");
  // In the list's order; the longest name a file may have among them.
  const std::vector<std::wstring> names = {L"a.txt", std::wstring(251, L'n') + L".txt", L"Run.EXE", L"Відкрит.txt",
                                           std::wstring(120, L'д') + L".txt"};
  for (const std::wstring& name : names) directory.Add(name, "open\n");
  directory.Enter();
  test::Desktop desktop;
  TForm1& form = *desktop;
  test::ChooseMenuItem(form, *form.N2);
  test::AwaitFileList(form);
  HWND list = form.FileListBox1->Handle();
  const int count = static_cast<int>(names.size());
  REQUIRE(SendMessageW(list, LB_GETCOUNT, 0, 0) == count);

  // Another process's caller gets a buffer of one item data value from the
  // system, whatever the name: nothing may be written past it. Rows that do
  // not exist leave it as it was.
  constexpr unsigned char kFill = 0xCD;
  struct Buffer {
    unsigned char bytes[sizeof(ULONG_PTR) + 64];
    bool PastDataUntouched() const {
      return std::all_of(bytes + sizeof(ULONG_PTR), std::end(bytes), [](unsigned char b) { return b == kFill; });
    }
    ULONG_PTR Data() const {
      ULONG_PTR data;
      std::memcpy(&data, bytes, sizeof data);
      return data;
    }
  };
  for (int index = 0; index < count; ++index) {
    std::string name = ui::Narrow(names[index]);
    CAPTURE(name);
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    CHECK((length == LRESULT{sizeof(DWORD)} || length == LRESULT{sizeof(ULONG_PTR)}));
    Buffer buffer;
    std::fill(std::begin(buffer.bytes), std::end(buffer.bytes), kFill);
    CHECK(SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.bytes)) != LB_ERR);
    CHECK(buffer.PastDataUntouched());
    CHECK(buffer.Data() == static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, index, 0)));
  }
  for (int outside : {-1, count, 1000}) {
    CAPTURE(outside);
    Buffer buffer;
    std::fill(std::begin(buffer.bytes), std::end(buffer.bytes), kFill);
    CHECK(SendMessageW(list, LB_GETTEXTLEN, outside, 0) == LB_ERR);
    CHECK(SendMessageW(list, LB_GETTEXT, outside, reinterpret_cast<LPARAM>(buffer.bytes)) == LB_ERR);
    CHECK(std::all_of(std::begin(buffer.bytes), std::end(buffer.bytes), [](unsigned char b) { return b == kFill; }));
  }

  // As assistive technology reads the rows: names, roles, places and the selection.
  CHECK(AccessibleChildCount(list) == count);
  test::Click(*form.FileListBox1, 60, 2 * 16 + 8);
  REQUIRE(form.FileListBox1->ItemIndex() == 2);
  ComPtr<IAccessible> rows = ClientObject(list);
  CHECK(Long(&IAccessible::get_accRole, *rows.Get(), CHILDID_SELF) == ROLE_SYSTEM_LIST);
  for (int index = 0; index < count; ++index) {
    std::string name = ui::Narrow(names[index]);
    CAPTURE(name);
    ReadName read = AccessibleName(list, OBJID_CLIENT, index + 1);
    CHECK(read.name == S_OK);
    CHECK(read.text == names[index]);
    CHECK(Long(&IAccessible::get_accRole, *rows.Get(), index + 1) == ROLE_SYSTEM_LISTITEM);
    long state = Long(&IAccessible::get_accState, *rows.Get(), index + 1);
    CHECK(((state & STATE_SYSTEM_SELECTED) != 0) == (index == 2));
    CHECK(((state & STATE_SYSTEM_FOCUSED) != 0) == (index == 2));
    long left = 0, top = 0, width = 0, height = 0;
    REQUIRE(rows->accLocation(&left, &top, &width, &height, Child(index + 1)) == S_OK);
    POINT corner = test::ScreenPoint(list, 0, index * 16);
    CHECK(left == corner.x);
    CHECK(top == corner.y);
    CHECK(height == 16);
    VARIANT hit;
    REQUIRE(rows->accHitTest(left + 30, top + 8, &hit) == S_OK);
    CHECK(hit.lVal == index + 1);
  }
  CHECK(AccessibleName(list, OBJID_CLIENT, count + 1).name == E_INVALIDARG);
  VARIANT selection;
  REQUIRE(rows->get_accSelection(&selection) == S_OK);
  CHECK(selection.lVal == 3);
}

}  // TEST_SUITE
