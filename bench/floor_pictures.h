// The floors' one way to a picture: a picture from the program's resources
// decoded by the platform's imaging component, in the fewest plain calls.
#pragma once

#include <windows.h>

struct IWICImagingFactory;

namespace bench {

// The picture stored under name (RCDATA), decoded whole into a top-down
// 32-bit premultiplied DIB section of its own size, or null. Any thread
// that has started COM. With a matte, a picture with transparency comes
// already laid over that colour (opaque), for places that draw bitmaps as
// they are, such as a menu item's picture.
HBITMAP DecodeResourcePicture(IWICImagingFactory& factory, const wchar_t* name, SIZE* size,
                              const COLORREF* matte = nullptr);

}  // namespace bench
