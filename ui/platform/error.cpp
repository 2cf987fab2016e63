/*
 * Turns system error codes into words and throws them as Error, which keeps a UTF-8 copy of its
 * message for what(). SystemMessage tries the system's own text, then the Win32 code inside a
 * wrapped HRESULT, then a few known codes, then a fixed phrase, so it never returns empty text.
 * Every Throw function ends in ThrowSystemError, which puts the caller's description before that
 * text. CurrentExceptionText works by rethrowing, so it is only called while an exception is being
 * handled.
 */
#include "ui/platform/error.h"

#include <new>

#include "ui/platform/text.h"

namespace ui {

// message_ is declared before utf8_ and so is initialised first: Narrow reads the moved-in text,
// not the emptied parameter.
Error::Error(std::wstring message) : message_(std::move(message)), utf8_(Narrow(message_)) {}

namespace {

std::wstring FormattedMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length && buffer) text.assign(buffer, length);
  // FormatMessageW allocated the buffer with LocalAlloc, so it is freed here even when no text
  // came back.
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

// Words for codes the system keeps no text for; image.cpp tells a decoder's codes apart.
std::wstring KnownReason(DWORD code) {
  constexpr DWORD kPictureFacility = 0x898;
  if (HRESULT_FACILITY(code) == kPictureFacility) return L"the picture cannot be read";
  if (code == static_cast<DWORD>(E_FAIL)) return L"the operation failed";
  if (code == static_cast<DWORD>(E_NOTIMPL)) return L"this is not supported here";
  return {};
}

}  // namespace

std::wstring SystemMessage(DWORD code) {
  std::wstring text = FormattedMessage(code);
  // A Win32 error wrapped in an HRESULT: the system's text for the error itself.
  if (text.empty() && HRESULT_FACILITY(code) == FACILITY_WIN32) text = FormattedMessage(HRESULT_CODE(code));
  if (text.empty()) text = KnownReason(code);
  if (text.empty()) text = L"the system gave no reason";
  return text;
}

void ThrowSystemError(std::wstring_view what, DWORD code) {
  throw Error(std::wstring(what) + L": " + SystemMessage(code));
}

void ThrowLastError(std::wstring_view what) { ThrowSystemError(what, GetLastError()); }

void ThrowIfFailed(HRESULT result, std::wstring_view what) {
  if (FAILED(result)) ThrowSystemError(what, static_cast<DWORD>(result));
}

std::wstring CurrentExceptionText() {
  try {
    // With no exception being handled, this rethrow calls std::terminate.
    throw;
  } catch (const Error& error) {
    return error.Message();
  } catch (const std::bad_alloc&) {
    return L"Out of memory";
  } catch (const std::exception& error) {
    std::wstring text = Widen(error.what());
    return text.empty() ? L"Unknown error" : text;
  } catch (...) {
    return L"Unknown error";
  }
}

}  // namespace ui
