/*
 * Checks that the console command matcher accepts only the five exact command texts, each mapped
 * to its action. Case changes, leading, trailing or doubled spaces, a trailing carriage return,
 * truncations, the empty string and look-alike letters must all find nothing.
 */
#include <doctest/doctest.h>

#include "commands/console_commands.h"

using commands::ConsoleAction;

TEST_CASE("console commands match the whole text exactly, and nothing else does") {
  struct Case {
    const char16_t* text;
    const ConsoleAction* action;  // null: no command
  };
  static constexpr ConsoleAction explore = ConsoleAction::ShowExplorer, shutdown = ConsoleAction::Shutdown,
                                 close = ConsoleAction::CloseTray, open = ConsoleAction::OpenTray,
                                 exit = ConsoleAction::HideConsole;
  const Case cases[] = {
      {u"st explore", &explore}, {u"shutdown", &shutdown}, {u"close", &close},     {u"open", &open},
      {u"exit", &exit},          {u"Open", nullptr},       {u"OPEN", nullptr},     {u" open", nullptr},
      {u"open ", nullptr},       {u"st  explore", nullptr}, {u"stexplore", nullptr}, {u"", nullptr},
      {u"оpen", nullptr},  // Cyrillic о
      {u"\uFF4Fpen", nullptr},  // fullwidth o, which a lossy conversion to an 8-bit code page could turn into "open"
      {u"open\r", nullptr},      {u"exi", nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CAPTURE(i);
    const commands::ConsoleCommand* found = commands::MatchConsoleCommand(cases[i].text);
    // REQUIRE stops at the first row whose match or non-match is wrong, so the dereference on the
    // next line only runs when both pointers are non-null.
    REQUIRE((found != nullptr) == (cases[i].action != nullptr));
    if (found) CHECK(found->action == *cases[i].action);
  }
}
