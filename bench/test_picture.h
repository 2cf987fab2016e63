// The large JPEG the wallpaper benchmarks decode, made once and then reused.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <string>

namespace bench {

// Where the 4000x3000 test picture lives: the temporary folder.
std::wstring TestJpegPath();

// Writes a width x height baseline JPEG to path unless the file exists. The
// picture is written in stripes, so the maker never holds it whole.
bool MakeTestJpeg(IWICImagingFactory& factory, const std::wstring& path, UINT width, UINT height);

}  // namespace bench
