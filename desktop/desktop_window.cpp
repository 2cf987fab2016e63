// The desktop window, element by element in creation
// order. Places are pixels at 96 dpi from the parent's top-left corner
// (inside a panel's bevel for aligned elements); among the children of one
// parent, later rows lie above earlier ones.
#include "desktop/form_builder.h"
#include "desktop/product.h"

namespace desktop {
namespace {

using namespace ui;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr FontSpec kCourier{L"Courier", 11, true};
constexpr FontSpec kSansSerif{L"MS Sans Serif", 11, true};

// Every inner window shares one frame: a white panel with a raised bevel and
// a name for screen readers, the title strip drawn proportionally at its
// top-left corner, a white title in Courier, and a close box that screen
// readers call "Закрити".
constexpr InnerWindow::CreateArgs Window(Place place, const wchar_t* accessible_name) {
  return {.place = place, .visible = false, .color = kWhite, .accessible_name = accessible_name};
}
constexpr Picture::CreateArgs TitleStrip(int width, int height) {
  return {.place = {0, 0, width, height}, .picture = L"TITLE_STRIP", .fit = Picture::Fit::Proportional};
}
constexpr Label::CreateArgs Title(const wchar_t* text) {
  return {.place = {0, 8}, .text = text, .font = kCourier, .color = kWhite};
}
constexpr CheckBox::CreateArgs CloseBox(int left, int top, int tab_order = -1) {
  return {.place = {left, top, 16, 17},
          .checked = true,
          .color = kWhite,
          .tab_order = tab_order,
          .accessible_name = L"Закрити"};
}

// The background window's file types: the pictures whose headers the program checks, then everything.
constexpr OpenDialog::Filter kPictureFiles[] = {
    {L"Зображення (*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.bmp;*.dib;*.tif;*.tiff;*.ico)",
     L"*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;*.bmp;*.dib;*.tif;*.tiff;*.ico"},
    {L"Усі файли (*.*)", L"*.*"},
};

// Constant: the table costs no code at start.
constinit const Row kRows[] = {
    // Frameless over the whole work area, never moved, sized or minimised, and
    // layered for its first show (first_show.cpp).
    FormElement{L"Form1",
                {.fill_work_area = true,
                 .fixed = true,
                 .layered = true,
                 .color = SystemColor(COLOR_BTNFACE),
                 .font = kSansSerif},
                &TForm1::MainMenu1,
                {.onKeyDown = &TForm1::FormKeyDown}},

    Element<MainMenu>{L"MainMenu1", &TForm1::MainMenu1, kForm1, {}},
    Element<MenuItem>{L"N1", &TForm1::N1, &TForm1::MainMenu1, {.caption = L"Меню", .picture = L"ICON_MENU"}},
    Element<MenuItem>{L"N2", &TForm1::N2, &TForm1::N1, {.caption = L"Все", .picture = L"ICON_ALL"},
                      {.onClick = &TForm1::N2Click}},
    Element<MenuItem>{L"N3", &TForm1::N3, &TForm1::N1,
                      {.caption = L"Консоль", .picture = L"ICON_CONSOLE", .is_default = true},
                      {.onClick = &TForm1::N3Click}},
    Element<MenuItem>{L"N5", &TForm1::N5, &TForm1::N1, {.caption = L"Менеджер файлів"}, {.onClick = &TForm1::N5Click}},
    Element<MenuItem>{L"N4", &TForm1::N4, &TForm1::N1, {.caption = L"Вийти з системи", .picture = L"ICON_POWER"},
                      {.onClick = &TForm1::N4Click}},

    Element<PopupMenu>{L"PopupMenu1", &TForm1::PopupMenu1, kForm1, {}},
    Element<MenuItem>{L"N6", &TForm1::N6, &TForm1::PopupMenu1, {.caption = L"Налаштувати фон"},
                      {.onClick = &TForm1::N6Click}},

    Element<OpenDialog>{L"OpenDialog1", &TForm1::OpenDialog1, kForm1, {.filters = kPictureFiles}},

    // The desktop surface: the wallpaper and the build label are drawn on it.
    Element<Panel>{L"Panel1", &TForm1::Panel1, kForm1, {.align = Align::Client, .color = kWhite}},
    Element<Picture>{L"Image3", &TForm1::Image3, &TForm1::Panel1,
                     {.align = Align::Client, .picture = L"WALLPAPER", .fit = Picture::Fit::Stretch},
                     {.popup = &TForm1::PopupMenu1,
                      .onMouseMove = &TForm1::Image3MouseMove,
                      .onMouseUp = &TForm1::Image3MouseUp}},
    Element<Label>{L"Label5", &TForm1::Label5, &TForm1::Panel1,
                   {.place = {8, 8}, .text = kBuildLabel, .font = kCourier, .color = kWhite}},

    // Console window
    Element<InnerWindow>{L"Panel2", &TForm1::Panel2, &TForm1::Panel1, Window({120, 40, 289, 169}, L"Консоль"),
                   {.onClick = &TForm1::Panel2Click}},
    Element<Picture>{L"Image2", &TForm1::Image2, &TForm1::Panel2, TitleStrip(289, 9)},
    Element<Label>{L"Label1", &TForm1::Label1, &TForm1::Panel2, Title(L"Консоль")},
    Element<CheckBox>{L"CheckBox1", &TForm1::CheckBox1, &TForm1::Panel2, CloseBox(272, 0, 2),
                      {.onClick = &TForm1::CheckBox1Click}},
    Element<Memo>{L"Memo1", &TForm1::Memo1, &TForm1::Panel2,
                  {.place = {1, 24, 287, 137}, .border = false, .read_only = true, .tab_order = 0}},
    Element<Panel>{L"mPanel3", &TForm1::mPanel3, &TForm1::Panel2,
                   {.place = {0, 0, 287, 16},
                    .align = Align::Bottom,
                    .color = kWhite,
                    .bevel = Panel::Bevel::None,
                    .tab_order = 1}},
    Element<Edit>{L"pt1", &TForm1::pt1, &TForm1::mPanel3,
                  {.place = {0, 0, 289, 17}, .border = false, .font = kCourier},
                  {.onKeyDown = &TForm1::pt1KeyDown}},

    // Explorer window
    Element<InnerWindow>{L"Panel3", &TForm1::Panel3, &TForm1::Panel1, Window({216, 96, 281, 185}, L"Проводник")},
    Element<Picture>{L"Image1", &TForm1::Image1, &TForm1::Panel3, TitleStrip(281, 9)},
    Element<Label>{L"Label2", &TForm1::Label2, &TForm1::Panel3, Title(L"Проводник")},
    Element<CheckBox>{L"CheckBox2", &TForm1::CheckBox2, &TForm1::Panel3, CloseBox(265, -3),
                      {.onClick = &TForm1::CheckBox2Click}},
    Element<FileListBox>{L"FileListBox1", &TForm1::FileListBox1, &TForm1::Panel3,
                         {.place = {0, 24, 281, 161},
                          .mask = L"*.*",
                          .item_height = 16,
                          .program_glyph = L"GLYPH_PROGRAM",
                          .file_glyph = L"GLYPH_FILE"},
                         {.onDblClick = &TForm1::FileListBox1DblClick}},

    // Background window
    Element<InnerWindow>{L"Panel5", &TForm1::Panel5, &TForm1::Panel1, Window({216, 24, 185, 193}, L"Фон"),
                   {.onClick = &TForm1::Panel5Click}},
    Element<Picture>{L"Image5", &TForm1::Image5, &TForm1::Panel5, TitleStrip(185, 17)},
    Element<Label>{L"Label4", &TForm1::Label4, &TForm1::Panel5, Title(L"Менеджер файлів")},
    Element<CheckBox>{L"CheckBox5", &TForm1::CheckBox5, &TForm1::Panel5, CloseBox(169, 0),
                      {.onClick = &TForm1::CheckBox5Click}},
    Element<Picture>{L"Image6", &TForm1::Image6, &TForm1::Panel5,
                     {.place = {16, 32, 105, 105}, .fit = Picture::Fit::ProportionalCenter}},
    Element<Button>{L"Button1", &TForm1::Button1, &TForm1::Panel5,
                    {.place = {16, 160, 105, 25}, .caption = L"Прийняти"}, {.onClick = &TForm1::Button1Click}},

    Element<Button>{L"Button2", &TForm1::Button2, &TForm1::Panel1, {.place = {8, 32, 32, 32}, .caption = L"C"},
                    {.onClick = &TForm1::Button2Click}},

    // File-manager window
    Element<InnerWindow>{L"Panel6", &TForm1::Panel6, &TForm1::Panel1, Window({73, 152, 456, 241}, L"Менеджер файлів"),
                   {.onClick = &TForm1::Panel6Click}},
    Element<Picture>{L"Image7", &TForm1::Image7, &TForm1::Panel6, TitleStrip(457, 17)},
    Element<Label>{L"Label6", &TForm1::Label6, &TForm1::Panel6, Title(L"Менеджер файлів")},
    Element<CheckBox>{L"CheckBox6", &TForm1::CheckBox6, &TForm1::Panel6, CloseBox(440, 0),
                      {.onClick = &TForm1::CheckBox3Click}},
    Element<ShellView>{L"ShellListView2", &TForm1::ShellListView2, &TForm1::Panel6,
                       {.place = {0, 40, 457, 201},
                        .read_only = false,
                        .hide_selection = false,
                        .auto_navigate = true,
                        .auto_context_menu = true}},
};

}  // namespace

std::span<const Row> DesktopWindow() { return kRows; }

}  // namespace desktop

TForm1::TForm1() : ui::Form(L"Form1") {
  desktop::BuildForm(*this, desktop::DesktopWindow());
  KeepOffScreenUntilDrawn();
}

// The windows go while every element and handler they might reach is alive.
TForm1::~TForm1() { Destroy(); }
