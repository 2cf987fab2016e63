/*
 * Answers a window's request for its client accessibility object by wrapping the platform's
 * standard IAccessible in ControlAccessible. The wrapper can replace the control's name and add
 * state flags, and when the answer supplies row_name it presents a list box's rows as children.
 * Their count, role, state, location, focus, selection, hit test and navigation are read from the
 * live window with LB_ messages on every call. Everything else is passed to the standard object.
 * Child ids are 1-based rows, with CHILDID_SELF for the list itself. AnswerGetObject checks that
 * the needed libraries are present, builds and wraps the standard object, and hands it to
 * LresultFromObject.
 */
#include "ui/accessibility/accessible.h"

#include <oleacc.h>

#include <atomic>

#include "ui/application/application.h"
#include "ui/platform/error.h"
#include "ui/application/system_library.h"

namespace ui {
namespace {

// A VT_I4 variant, used here for child ids, roles and state flags.
VARIANT Child(long id) {
  VARIANT child{};
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// The platform's standard object, with the control's own name and, for a
// list, its rows read from the window each time (the object may outlive it).
// A list without strings answers LB_GETTEXT with item data, not names, so the
// names come from the program itself.
class ControlAccessible final : public IAccessible {
 public:
  ControlAccessible(HWND hwnd, ComPtr<IAccessible> standard, AccessibleAnswer answer)
      : hwnd_(hwnd), standard_(std::move(standard)), answer_(std::move(answer)) {}

  // All three interfaces are answered with the same pointer, since IAccessible derives from
  // IDispatch, which derives from IUnknown; each success adds a reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The object deletes itself when the last reference goes; the destructor is private, so only
  // Release can delete it.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    // A non-empty answer_.name replaces the standard name for the control itself; rows take their
    // names from row_name, and a row it has no name for gives E_INVALIDARG.
    if (IsSelf(child) && !answer_.name.empty()) return Text(answer_.name, name);
    long row = Row(child);
    if (row < 0) return standard_->get_accName(child, name);
    std::optional<std::wstring> text = answer_.row_name(hwnd_, row);
    if (!text) return E_INVALIDARG;
    return Text(*text, name);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    // For a list, the count is the window's current row count; the pointer check comes after the
    // delegation, so other controls leave null checks to the standard object.
    if (!ListRows()) return standard_->get_accChildCount(count);
    if (!count) return E_POINTER;
    *count = RowCount();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** found) override {
    if (Row(child) < 0) return standard_->get_accChild(child, found);
    if (!found) return E_POINTER;
    *found = nullptr;
    // Rows have no object of their own, so a client asks the list with the row's child id instead.
    return S_FALSE;  // a row is a simple element of the list
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // The standard object answers for non-lists, a null out pointer, and ids that are neither the
    // list nor one of its rows.
    if (!ListRows() || !role || (!IsSelf(child) && Row(child) < 0)) return standard_->get_accRole(child, role);
    *role = Child(IsSelf(child) ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    long row = Row(child);
    // extra_state is added only to the control itself, and only when the standard result is a
    // VT_I4 flag set.
    if (IsSelf(child) && state && answer_.extra_state) {
      HRESULT result = standard_->get_accState(child, state);
      if (SUCCEEDED(result) && state->vt == VT_I4) state->lVal |= answer_.extra_state;
      return result;
    }
    if (row < 0 || !state) return standard_->get_accState(child, state);
    // Every row is selectable and focusable; it is selected when LB_GETSEL is positive, and
    // focused only while the list window has focus with its caret on that row.
    long flags = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (SendMessageW(hwnd_, LB_GETSEL, row, 0) > 0) flags |= STATE_SYSTEM_SELECTED;
    if (GetFocus() == hwnd_ && SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0) == row) flags |= STATE_SYSTEM_FOCUSED;
    *state = Child(flags);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    long row = Row(child);
    if (row < 0) return standard_->accLocation(left, top, width, height, child);
    if (!left || !top || !width || !height) return E_POINTER;
    RECT rect{};
    // LB_GETITEMRECT gives client coordinates; mapping the two corners to the screen gives the
    // location clients expect.
    if (SendMessageW(hwnd_, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)) == LB_ERR) return E_INVALIDARG;
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    *left = rect.left, *top = rect.top, *width = rect.right - rect.left, *height = rect.bottom - rect.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (!ListRows() || !child || GetFocus() != hwnd_) return standard_->get_accFocus(child);
    LRESULT row = SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0);
    *child = Child(row >= 0 && row < RowCount() ? static_cast<long>(row) + 1 : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (!ListRows() || !children) return standard_->get_accSelection(children);
    // LB_ERR here means no row is selected, answered with an empty variant and S_FALSE.
    LRESULT row = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) {
      VariantInit(children);
      return S_FALSE;
    }
    *children = Child(static_cast<long>(row) + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (!ListRows() || !child) return standard_->accHitTest(x, y, child);
    POINT point{x, y};
    ScreenToClient(hwnd_, &point);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Points outside the client area go to the standard object.
    if (!PtInRect(&client, point)) return standard_->accHitTest(x, y, child);
    LRESULT hit = SendMessageW(hwnd_, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // LB_ITEMFROMPOINT puts the nearest row in the low word and a nonzero high word when the point
    // lies below the rows; such a point names the list itself.
    bool on_row = HIWORD(hit) == 0 && LOWORD(hit) < RowCount();
    *child = Child(on_row ? LOWORD(hit) + 1 : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!ListRows() || !end) return standard_->accNavigate(direction, start, end);
    // From the list, first and last child give row 0 and count - 1; from a row, next or down adds
    // 1 and previous or up subtracts 1. E.g. with 3 rows, next from id 3 gives 3, past the end, so
    // S_FALSE. Last child of an empty list gives -1 and goes to the standard object.
    long count = RowCount(), row = Row(start), to = -1;
    if (IsSelf(start) && direction == NAVDIR_FIRSTCHILD) to = 0;
    if (IsSelf(start) && direction == NAVDIR_LASTCHILD) to = count - 1;
    if (row >= 0 && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)) to = row + 1;
    if (row >= 0 && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)) to = row - 1;
    if (IsSelf(start) && to < 0) return standard_->accNavigate(direction, start, end);
    if (to < 0 || to >= count) {
      VariantInit(end);
      return S_FALSE;
    }
    *end = Child(to + 1);
    return S_OK;
  }

  // The rest is the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override {
    return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argument_error);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~ControlAccessible() = default;

  // A row_name function marks the control as a list whose rows are children.
  bool ListRows() const { return answer_.row_name != nullptr; }
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  static HRESULT Text(const std::wstring& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  long RowCount() const {
    // 0 when the window is gone, since the object may outlive it, or when the count is negative.
    LRESULT count = IsWindow(hwnd_) ? SendMessageW(hwnd_, LB_GETCOUNT, 0, 0) : 0;
    return count > 0 ? static_cast<long>(count) : 0;
  }
  // The row a child id names, from 0; -1 for the list itself or no row of it.
  long Row(const VARIANT& child) const {
    // Ids from 1 to the count name rows 0 to count - 1; e.g. id 1 is row 0, while any id past the
    // count is -1.
    if (!ListRows() || child.vt != VT_I4 || child.lVal <= 0 || child.lVal > RowCount()) return -1;
    return child.lVal - 1;
  }

  HWND hwnd_;
  ComPtr<IAccessible> standard_;
  AccessibleAnswer answer_;
  // Starts at 1 for the creator's reference; atomic so AddRef and Release from several threads
  // stay consistent.
  std::atomic<ULONG> references_{1};
};

}  // namespace

LRESULT AnswerGetObject(HWND hwnd, WPARAM wparam, LPARAM lparam, const AccessibleAnswer& answer) {
  // Only the client object is answered; any other object id gets 0.
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) return 0;
  // Reported once: clients ask often, and without the libraries every control answers as a plain window.
  static bool unavailable = false;
  // After one failure, later requests quietly get 0, so the error is raised only once.
  if (unavailable) return 0;
  try {
    RequireSystemLibrary(L"oleacc.dll");
    RequireSystemLibrary(L"oleaut32.dll");
    Application::Get().RequireOle();
  } catch (const Error&) {
    unavailable = true;
    // The first failure still reaches the caller.
    throw;
  }
  ComPtr<IAccessible> standard;
  // If the standard object cannot be made, the control answers with 0.
  if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible), &standard))) return 0;
  auto* accessible = new ControlAccessible(hwnd, std::move(standard), answer);
  // The result holds its own reference to the object; ours ends here.
  LRESULT result = LresultFromObject(__uuidof(IAccessible), wparam, accessible);
  // LresultFromObject takes its own reference, so releasing the creation reference here leaves the
  // client's alone; a negative result is an error code and becomes 0.
  accessible->Release();
  return result < 0 ? 0 : result;
}

}  // namespace ui
