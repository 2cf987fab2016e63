/*
 * Converts between UTF-8 and UTF-16 in two calls: the first asks only for the length, and the
 * second fills a string of exactly that size. Input that is empty, or longer than an int can
 * count, gives an empty string.
 */
#include "ui/platform/text.h"

#include <climits>

#include "ui/platform/win.h"

namespace ui {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // If the length call fails it returns 0, and the result stays empty.
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
  return result;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), result.data(), size, nullptr, nullptr);
  return result;
}

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view start) {
  // Only the first start.size() characters of text are compared, so a longer text still matches.
  if (text.size() < start.size() || start.size() > INT_MAX) return false;
  int length = static_cast<int>(start.size());
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.data(), length, start.data(), length) == CSTR_EQUAL;
}

}  // namespace ui
