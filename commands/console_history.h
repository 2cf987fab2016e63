// The lines entered in the console since the program started, the newest
// kMaxLines of them, for ↑ and ↓ to step through; kept in memory only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

class ConsoleHistory {
 public:
  // Older lines are forgotten, so that a day of commands costs no more memory than a minute's.
  static constexpr size_t kMaxLines = 1000;

  // A line entered with Enter, whether a command or not. A repeat of the
  // newest line is kept once, an empty line not at all; past kMaxLines the
  // oldest goes. Stepping starts again after the newest.
  void Add(std::u16string_view line);
  // The line to show for ↑: one older than the one shown, or the oldest
  // again at the oldest. Nothing when no line has been entered.
  std::optional<std::u16string> Older();
  // The line to show for ↓: one newer, or the empty line past the newest.
  // Nothing when no line is being shown, so a typed line is never lost.
  std::optional<std::u16string> Newer();
  // Stepping starts again after the newest, as when the line is cleared.
  void Rewind() { position_ = lines_.size(); }

  const std::vector<std::u16string>& Lines() const { return lines_; }

 private:
  std::vector<std::u16string> lines_;
  size_t position_ = 0;  // the line shown; lines_.size(): none
};

}  // namespace commands
