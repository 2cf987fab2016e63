/*
 * Drives the console history the way the command line does and checks both the line left showing
 * and the lines kept. Play turns each Enter, ↑, ↓ and Esc into Add, Older, Newer or Rewind, and
 * each case starts from a fresh history. The second test fills the history past kMaxLines to show
 * that the oldest lines are dropped.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "commands/console_history.h"

namespace {

// One key on the command line: Enter with the line as typed, or ↑, ↓, Esc.
struct Key {
  enum Kind { Enter, Up, Down, Esc } kind;
  const char16_t* typed = u"";  // Enter only
};
constexpr Key kUp{Key::Up}, kDown{Key::Down}, kEsc{Key::Esc};
Key Enter(const char16_t* typed) { return {Key::Enter, typed}; }

// Plays the keys as the command line does and returns the line left showing.
std::u16string Play(commands::ConsoleHistory& history, const std::vector<Key>& keys) {
  std::u16string line;
  for (const Key& key : keys) {
    switch (key.kind) {
      case Key::Enter:
        history.Add(key.typed);
        line.clear();
        break;
      case Key::Up:
        // When Older has nothing to give, the line keeps what it showed, so ↑ with no history
        // leaves it empty.
        if (auto recalled = history.Older()) line = *recalled;
        break;
      case Key::Down:
        // The case "↓ past the newest gives an empty line" shows that Newer does return a value
        // there. After a and b, ↑ shows b, so ↓ must hand back an engaged empty string for the
        // line to end up empty.
        if (auto recalled = history.Newer()) line = *recalled;
        break;
      case Key::Esc:
        history.Rewind();
        line.clear();
        break;
    }
  }
  return line;
}

}  // namespace

TEST_CASE("console history: ↑ and ↓ step through the entered lines, oldest to newest") {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::u16string shown;
    std::vector<std::u16string> kept;
  };
  // In the repeat case, open, open, close, open keeps three lines: only a line equal to the newest
  // kept one is dropped, so the last open stays.
  const Case cases[] = {
      {"nothing entered: ↑ and ↓ change nothing", {kUp, kDown, kUp}, u"", {}},
      {"↑ shows the newest", {Enter(u"open"), Enter(u"close"), kUp}, u"close", {u"open", u"close"}},
      {"↑ again goes older", {Enter(u"open"), Enter(u"close"), kUp, kUp}, u"open", {u"open", u"close"}},
      {"past the oldest stays at the oldest", {Enter(u"open"), Enter(u"close"), kUp, kUp, kUp, kUp}, u"open",
       {u"open", u"close"}},
      {"↓ goes newer", {Enter(u"a"), Enter(u"b"), Enter(u"c"), kUp, kUp, kUp, kDown}, u"b", {u"a", u"b", u"c"}},
      {"↓ past the newest gives an empty line", {Enter(u"a"), Enter(u"b"), kUp, kDown}, u"", {u"a", u"b"}},
      {"↓ past the newest and ↑ again", {Enter(u"a"), Enter(u"b"), kUp, kDown, kDown, kUp}, u"b", {u"a", u"b"}},
      {"unknown lines and odd spacing are kept as typed", {Enter(u"Open"), Enter(u" st  explore "), kUp, kUp},
       u"Open", {u"Open", u" st  explore "}},
      {"a consecutive repeat is kept once", {Enter(u"open"), Enter(u"open"), Enter(u"close"), Enter(u"open"), kUp,
                                             kUp, kUp, kUp},
       u"open", {u"open", u"close", u"open"}},
      {"an empty Enter is not kept", {Enter(u"open"), Enter(u""), kUp, kUp}, u"open", {u"open"}},
      {"Enter starts again from the newest", {Enter(u"a"), Enter(u"b"), kUp, kUp, Enter(u"a"), kUp}, u"a",
       {u"a", u"b", u"a"}},
      {"Esc clears and starts again from the newest", {Enter(u"a"), Enter(u"b"), kUp, kUp, kEsc, kUp}, u"b",
       {u"a", u"b"}},
      {"Esc alone clears", {Enter(u"a"), kUp, kEsc}, u"", {u"a"}},
      {"Cyrillic text whole", {Enter(u"відкрити"), kUp}, u"відкрити", {u"відкрити"}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.what);
    commands::ConsoleHistory history;
    CHECK(Play(history, c.keys) == c.shown);
    CHECK(history.Lines() == c.kept);
  }
}

TEST_CASE("console history: past its limit the oldest lines go, and ↑ stops at the oldest kept") {
  // Widens each ASCII digit to a char16_t to build the u16string.
  auto numbered = [](size_t i) {
    std::string digits = std::to_string(i);
    return u"line " + std::u16string(digits.begin(), digits.end());
  };
  commands::ConsoleHistory history;
  const size_t limit = commands::ConsoleHistory::kMaxLines;
  // Two more lines than the limit, so the list ends full with exactly two of the oldest pushed
  // out.
  for (size_t i = 0; i < limit + 2; ++i) history.Add(numbered(i));
  REQUIRE(history.Lines().size() == limit);
  CHECK(history.Lines().front() == numbered(2));  // lines 0 and 1 went
  CHECK(history.Lines().back() == numbered(limit + 1));
  std::u16string shown;
  // Older is dereferenced on every press: limit + 5 presses run past the oldest kept line, and the
  // earlier case shows that Older still hands back that line there rather than nothing.
  for (size_t i = 0; i < limit + 5; ++i) shown = *history.Older();
  CHECK(shown == numbered(2));
  CHECK(*history.Newer() == numbered(3));
}
