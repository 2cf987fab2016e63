#include <doctest/doctest.h>

#include "ui/logic/file_names.h"

TEST_CASE("program files are told by their extension, in any letter case") {
  struct Case {
    const char16_t* name;
    bool program;
  };
  // Only the last extension counts, and it must be exe, com, bat or pif. ".exe" passes with
  // nothing before the dot, "exe" fails with no dot, and cmd and ex fail.
  const Case cases[] = {
      {u"run.exe", true},     {u"RUN.EXE", true},  {u"setup.Com", true},   {u"go.bAt", true},
      {u"old.PIF", true},     {u"exe", false},     {u".exe", true},        {u"notes.txt", false},
      {u"archive.exe.txt", false}, {u"script.cmd", false}, {u"program.ex", false}, {u"", false},
      {u"програма.ЕХЕ", false},  // Cyrillic letters that only look like Latin ones
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CAPTURE(i);
    CHECK(ui::IsProgramFileName(cases[i].name) == cases[i].program);
  }
}

TEST_CASE("a path is the directory, one backslash and the name") {
  // A backslash is added only when the directory does not already end with one.
  CHECK(ui::JoinPath(u"c:\\work", u"open.txt") == u"c:\\work\\open.txt");
  CHECK(ui::JoinPath(u"c:\\", u"open.txt") == u"c:\\open.txt");
  CHECK(ui::JoinPath(u"\\\\server\\share\\", u"a") == u"\\\\server\\share\\a");
}

TEST_CASE("the exact form of a path names the file as listed, never a device or a rewritten name") {
  struct Case {
    const char16_t* path;
    const char16_t* exact;
  };
  const Case cases[] = {
      {u"c:\\work\\x.", u"\\\\?\\c:\\work\\x."},
      {u"c:\\work\\nul.txt", u"\\\\?\\c:\\work\\nul.txt"},
      {u"c:/work/com1.txt", u"\\\\?\\c:\\work\\com1.txt"},
      {u"\\\\server\\share\\a ", u"\\\\?\\UNC\\server\\share\\a "},
      {u"\\\\?\\c:\\already", u"\\\\?\\c:\\already"},
      {u"\\\\.\\c:\\device-form", u"\\\\?\\c:\\device-form"},
  };
  for (const Case& c : cases) {
    CAPTURE(ui::ExactPath(c.path).size());
    CHECK(ui::ExactPath(c.path) == c.exact);
  }
}
