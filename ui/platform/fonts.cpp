#include "ui/platform/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "ui/platform/dpi.h"
#include "ui/platform/handles.h"

namespace ui {
namespace {

struct FaceEntry {
  std::wstring face;
  bool raster = false;
  bool fixed_pitch = false;
  bool swiss = false;
  int height = 0;  // character height of a raster size
};

int CALLBACK AddFaceEntry(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM data) {
  reinterpret_cast<std::vector<FaceEntry>*>(data)->push_back(
      {font->lfFaceName, (type & RASTER_FONTTYPE) != 0, (font->lfPitchAndFamily & 3) == FIXED_PITCH,
       (font->lfPitchAndFamily & 0xF0) == FF_SWISS, metric->tmHeight - metric->tmInternalLeading});
  return 1;
}

// The sizes of a face installed in the character set; with no face, one entry a face.
std::vector<FaceEntry> EnumerateFace(const std::wstring& face, BYTE charset) {
  std::vector<FaceEntry> entries;
  WindowDc screen;
  LOGFONTW wanted{};
  wanted.lfCharSet = charset;
  lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  EnumFontFamiliesExW(screen.Get(), &wanted, &AddFaceEntry, reinterpret_cast<LPARAM>(&entries), 0);
  return entries;
}

// The system's own face for message texts: scalable, and the one its dialogs use.
std::wstring MessageFace() {
  NONCLIENTMETRICSW metrics{sizeof metrics};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return metrics.lfMessageFont.lfFaceName;
  return {};
}

// The first candidate installed as a scalable face in the character set.
std::wstring FirstScalable(std::initializer_list<std::wstring> candidates, BYTE charset) {
  for (const std::wstring& face : candidates) {
    if (face.empty()) continue;
    std::vector<FaceEntry> entries = EnumerateFace(face, charset);
    if (std::any_of(entries.begin(), entries.end(), [](const FaceEntry& entry) { return !entry.raster; })) return face;
  }
  return {};
}

enum class FaceKind { Unknown, FixedPitch, SansSerif };

// What a face that is not installed must be stood in by: the platform's
// bitmap faces by their kind; any other face is left to the font mapper.
FaceKind KindOfMissing(const std::wstring& face) {
  struct Known {
    const wchar_t* face;
    FaceKind kind;
  };
  static constexpr Known kBitmapFaces[] = {
      {L"Courier", FaceKind::FixedPitch},      {L"Fixedsys", FaceKind::FixedPitch},
      {L"Terminal", FaceKind::FixedPitch},     {L"MS Sans Serif", FaceKind::SansSerif},
      {L"Small Fonts", FaceKind::SansSerif},   {L"System", FaceKind::SansSerif},
  };
  for (const Known& known : kBitmapFaces) {
    if (lstrcmpiW(face.c_str(), known.face) == 0) return known.kind;
  }
  return FaceKind::Unknown;
}

// Any scalable face of the kind installed in the character set, the same one every time.
std::wstring AnyScalable(FaceKind kind, BYTE charset) {
  std::wstring chosen;
  for (const FaceEntry& entry : EnumerateFace(L"", charset)) {
    bool of_kind = kind == FaceKind::FixedPitch ? entry.fixed_pitch : (!entry.fixed_pitch && entry.swiss);
    bool vertical = entry.face.starts_with(L'@');
    if (of_kind && !entry.raster && !vertical && (chosen.empty() || entry.face < chosen)) chosen = entry.face;
  }
  return chosen;
}

// A scalable face of the kind: one of the usual ones where installed, else any there is.
std::wstring ScalableStandIn(FaceKind kind, BYTE charset) {
  std::wstring face =
      kind == FaceKind::FixedPitch
          ? FirstScalable({L"Courier New", L"Lucida Console", L"Consolas", L"DejaVu Sans Mono", L"Liberation Mono"},
                          charset)
          : FirstScalable({MessageFace(), L"Segoe UI", L"Tahoma", L"Microsoft Sans Serif", L"Arial"}, charset);
  return face.empty() ? AnyScalable(kind, charset) : face;
}

}  // namespace

FontChoice ChooseCrispFont(const std::wstring& face, int height_at_96, int dpi, BYTE charset) {
  int wanted = ScaleFrom96(height_at_96, dpi);
  std::vector<FaceEntry> entries = EnumerateFace(face, charset);
  if (entries.empty()) {
    // Not installed, or not in this character set: the font mapper would
    // give whatever it likes, a proportional face for Courier among them.
    FaceKind kind = KindOfMissing(face);
    std::wstring stand_in = kind == FaceKind::Unknown ? std::wstring() : ScalableStandIn(kind, charset);
    return {stand_in.empty() ? face : stand_in, wanted};
  }
  // At 96 dpi the layout is the one the window was drawn for, pixel for pixel.
  if (dpi == 96) return {face, wanted};
  int nearest = 0;  // stays 0 for a scalable face
  for (const FaceEntry& entry : entries) {
    if (entry.raster && (nearest == 0 || std::abs(entry.height - wanted) < std::abs(nearest - wanted))) {
      nearest = entry.height;
    }
  }
  if (nearest == 0) return {face, wanted};
  if (std::abs(nearest - wanted) <= 1) return {face, nearest};
  bool fixed_pitch = std::any_of(entries.begin(), entries.end(), [](const FaceEntry& entry) { return entry.fixed_pitch; });
  // A bitmap face stretched to a size it lacks is blocky; a scalable face of the same kind is not.
  std::wstring stand_in = ScalableStandIn(fixed_pitch ? FaceKind::FixedPitch : FaceKind::SansSerif, charset);
  return {stand_in.empty() ? face : stand_in, wanted};
}

}  // namespace ui
