/*
 * Keeps the newest entered lines and a position into them, which Older and Newer move and Add
 * resets.
 */
#include "commands/console_history.h"

namespace commands {

void ConsoleHistory::Add(std::u16string_view line) {
  if (!line.empty() && (lines_.empty() || lines_.back() != line)) {
    if (lines_.size() == kMaxLines) lines_.erase(lines_.begin());
    lines_.emplace_back(line);
  }
  Rewind();
}

std::optional<std::u16string> ConsoleHistory::Older() {
  if (lines_.empty()) return std::nullopt;
  if (position_ > 0) --position_;
  return lines_[position_];
}

std::optional<std::u16string> ConsoleHistory::Newer() {
  if (position_ >= lines_.size()) return std::nullopt;
  ++position_;
  // Stepping past the newest reaches the "none" position and shows an empty line.
  if (position_ == lines_.size()) return std::u16string();
  return lines_[position_];
}

}  // namespace commands
