// Conversions between the UTF-8 of data files and the UTF-16 of the W APIs,
// and the one way names are matched as the user types them.
#pragma once

#include <string>
#include <string_view>

namespace ui {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The text starts with `start`, letter case aside, as the user's language compares them.
bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view start);

// The window-free code speaks char16_t; on Windows wchar_t is the same UTF-16.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected");
inline std::u16string_view AsUtf16(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}
inline std::wstring FromUtf16(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

}  // namespace ui
