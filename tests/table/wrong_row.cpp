// One row of the element table that must not compile, chosen by WRONG_ROW:
// the build's own test that the table's types do the checking.
#include "desktop/form_builder.h"

using namespace desktop;

#if WRONG_ROW == 1  // a handler with another event's parameters
const Row kRow = Element<ui::InnerWindow>{L"Panel2", &TForm1::Panel2, kForm1, {}, {.onClick = &TForm1::pt1KeyDown}};
#elif WRONG_ROW == 2  // a field of another kind
const Row kRow = Element<ui::Button>{L"Button2", &TForm1::Panel2, kForm1, {}};
#elif WRONG_ROW == 3  // an event the kind does not raise
const Row kRow = Element<ui::Edit>{L"pt1", &TForm1::pt1, &TForm1::mPanel3, {}, {.onClick = &TForm1::N2Click}};
#elif WRONG_ROW == 4  // a parent that cannot hold elements
const Row kRow = Element<ui::InnerWindow>{L"Panel2", &TForm1::Panel2, &TForm1::Image3, {}};
#elif WRONG_ROW == 5  // a menu item outside a menu
const Row kRow = Element<ui::MenuItem>{L"N2", &TForm1::N2, &TForm1::Panel1, {}};
#else  // the same row done right, so that a failure above is the type check's
const Row kRow = Element<ui::InnerWindow>{L"Panel2", &TForm1::Panel2, kForm1, {}, {.onClick = &TForm1::Panel2Click}};
#endif
