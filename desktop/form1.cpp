#include "desktop/form1.h"

#include "desktop/form_builder.h"

TForm1::TForm1() : ui::Form(L"Form1") { desktop::BuildForm(*this, desktop::DesktopWindow()); }

// The windows go while every element and handler they might reach is alive.
TForm1::~TForm1() { Destroy(); }
