#include "ui/logic/file_names.h"

namespace ui {

bool IsProgramFileName(std::u16string_view name) {
  if (name.size() < 4) return false;
  std::u16string extension(name.substr(name.size() - 4));
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return extension == u".exe" || extension == u".com" || extension == u".bat" || extension == u".pif";
}

std::u16string JoinPath(std::u16string_view directory, std::u16string_view name) {
  std::u16string path(directory);
  if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) path += u'\\';
  path += name;
  return path;
}

std::u16string ExactPath(std::u16string_view full_path) {
  std::u16string path(full_path);
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  if (path.starts_with(u"\\\\?\\") || path.starts_with(u"\\??\\")) return path;
  if (path.starts_with(u"\\\\.\\")) return u"\\\\?\\" + path.substr(4);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + path.substr(2);
  return u"\\\\?\\" + path;
}

}  // namespace ui
