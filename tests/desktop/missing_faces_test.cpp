// The desktop where the bitmap faces it names are not installed, as in a
// prefix the user made: ctest's desktop.missing-faces runs this suite in a
// prefix of its own without the Cyrillic "Courier" and "MS Sans Serif".
#include <doctest/doctest.h>

#include <cstdlib>

#include "test_support.h"
#include "ui/platform/dpi.h"
#include "ui/platform/handles.h"

namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

// How many sizes and styles of the face are installed in the character set.
int Installed(const std::wstring& face, BYTE charset) {
  ui::WindowDc screen;
  LOGFONTW wanted{};
  wanted.lfCharSet = charset;
  lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  int count = 0;
  EnumFontFamiliesExW(screen.Get(), &wanted, &CountFace, reinterpret_cast<LPARAM>(&count), 0);
  return count;
}

struct Drawn {
  std::wstring asked;  // the face the program asked for
  std::wstring face;   // the face the platform draws with
  TEXTMETRICW metrics{};
  int narrow = 0, wide = 0;  // widths of "i" and "W"
};

Drawn Draw(HFONT font) {
  Drawn drawn;
  LOGFONTW asked{};
  GetObjectW(font, sizeof asked, &asked);
  drawn.asked = asked.lfFaceName;
  ui::WindowDc screen;
  ui::SelectObjectScope select(screen.Get(), font);
  wchar_t face[LF_FACESIZE]{};
  GetTextFaceW(screen.Get(), LF_FACESIZE, face);
  drawn.face = face;
  GetTextMetricsW(screen.Get(), &drawn.metrics);
  SIZE size{};
  GetTextExtentPoint32W(screen.Get(), L"i", 1, &size);
  drawn.narrow = size.cx;
  GetTextExtentPoint32W(screen.Get(), L"W", 1, &size);
  drawn.wide = size.cx;
  return drawn;
}

}  // namespace

TEST_SUITE("missing-faces") {

TEST_CASE("without the bitmap faces, the label and the command line are fixed-pitch and the window's text sans-serif, at every scale") {
  // The prefix is the one this suite is for.
  REQUIRE(Installed(L"Courier", RUSSIAN_CHARSET) == 0);
  REQUIRE(Installed(L"MS Sans Serif", RUSSIAN_CHARSET) == 0);

  test::Desktop desktop;
  TForm1& form = *desktop;
  const int start = form.Dpi();
  for (int dpi : {start, 120, 144, 192, start}) {
    CAPTURE(dpi);
    if (dpi != form.Dpi()) {
      SendMessageW(form.Handle(), kDpiChanged, MAKEWPARAM(dpi, dpi), 0);
      test::Settle();
    }
    REQUIRE(form.Dpi() == dpi);
    struct Row {
      const char* what;
      HFONT font;
      bool fixed_pitch;
    };
    const Row rows[] = {{"build label", form.Label5->Font(), true},
                        {"titles", form.Label1->Font(), true},
                        {"command line", form.pt1->Font(), true},
                        {"window", form.Font(), false}};
    for (const Row& row : rows) {
      CAPTURE(row.what);
      Drawn drawn = Draw(row.font);
      CAPTURE(ui::Narrow(drawn.asked));
      CAPTURE(ui::Narrow(drawn.face));
      // An installed scalable face with Cyrillic, asked for by name: nothing is left to the font mapper.
      CHECK(drawn.face == drawn.asked);
      CHECK(Installed(drawn.asked, RUSSIAN_CHARSET) > 0);
      CHECK(drawn.metrics.tmCharSet == RUSSIAN_CHARSET);
      CHECK((drawn.metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0);
      CHECK(std::abs(drawn.metrics.tmHeight - drawn.metrics.tmInternalLeading - MulDiv(11, dpi, 96)) <= 1);
      if (row.fixed_pitch) {
        CHECK((drawn.metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0);  // the flag's name says the opposite
        CHECK(drawn.narrow == drawn.wide);
      } else {
        CHECK((drawn.metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0);
        CHECK(drawn.narrow < drawn.wide);
        CHECK((drawn.metrics.tmPitchAndFamily & 0xF0) == FF_SWISS);
      }
    }
  }
}

}  // TEST_SUITE
