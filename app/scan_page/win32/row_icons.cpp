/*
 * Draws the detection list's three icons with GDI and packs them into a masked image list.
 * MakeRowIcons paints each image on a bitmap filled with the key colour through a memory DC.
 * ImageList_AddMasked then makes the key colour transparent, so no painter may draw in it. The
 * order of the painter list sets the image indices: cleaned, detected, quarantined.
 */
#include "app/scan_page/win32/row_icons.hpp"

#include <initializer_list>

#include "winui/handles.hpp"

namespace kestro::app::scan_page {
namespace {

using winui::OwnedBrush;
using winui::OwnedPen;
using winui::Selected;

// The transparency key, which the painters must never use as a colour.
constexpr COLORREF kKey = RGB(255, 0, 255);

using Painter = void (*)(HDC dc, int size);

// The Selected guards are declared after the owned brush and pen, so they are destroyed first.
// Each object is therefore deselected from the DC before it is deleted.
void Disc(HDC dc, int size, COLORREF fill, COLORREF edge) {
  OwnedBrush brush(CreateSolidBrush(fill));
  OwnedPen pen(CreatePen(PS_SOLID, 1, edge));
  Selected withBrush(dc, brush.get());
  Selected withPen(dc, pen.get());
  Ellipse(dc, 0, 0, size, size);
}

OwnedPen WhitePen(int width) {
  return OwnedPen(CreatePen(PS_SOLID, width, RGB(255, 255, 255)));
}

// At size 16 the pen is 3 pixels wide and the tick runs through (4,8), (7,11) and (12,5).
void Cleaned(HDC dc, int size) {
  Disc(dc, size, RGB(46, 160, 67), RGB(24, 110, 40));
  const OwnedPen pen = WhitePen(size / 8 + 1);
  Selected withPen(dc, pen.get());
  const POINT tick[] = {
      {size * 4 / 16, size * 8 / 16}, {size * 7 / 16, size * 11 / 16}, {size * 12 / 16, size * 5 / 16}};
  Polyline(dc, tick, 3);
}

// At size 16 the bar runs from y 3 to y 10 and the dot from y 12 to y 13, both at x 8.
void Detected(HDC dc, int size) {
  Disc(dc, size, RGB(217, 0, 0), RGB(140, 0, 0));
  const OwnedPen pen = WhitePen(size / 8 + 1);
  Selected withPen(dc, pen.get());
  MoveToEx(dc, size / 2, size * 3 / 16, nullptr);
  LineTo(dc, size / 2, size * 10 / 16);
  MoveToEx(dc, size / 2, size * 12 / 16, nullptr);
  LineTo(dc, size / 2, size * 13 / 16);
}

// The blocks release the shackle's pen and null brush before the body is drawn, so the body's fill
// covers the shackle's lower half.
void Quarantined(HDC dc, int size) {
  // A padlock: the shackle as an open rectangle, the body filled.
  {
    OwnedPen shackle(CreatePen(PS_SOLID, size / 8 + 1, RGB(30, 80, 170)));
    Selected withPen(dc, shackle.get());
    Selected withBrush(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, size * 4 / 16, size * 1 / 16, size * 12 / 16, size * 10 / 16, size / 3, size / 3);
  }
  {
    OwnedBrush body(CreateSolidBrush(RGB(40, 100, 200)));
    OwnedPen edge(CreatePen(PS_SOLID, 1, RGB(20, 60, 140)));
    Selected withBrush(dc, body.get());
    Selected withPen(dc, edge.get());
    Rectangle(dc, size * 2 / 16, size * 7 / 16, size * 14 / 16, size);
  }
  OwnedBrush hole(CreateSolidBrush(RGB(255, 255, 255)));
  RECT keyhole{size * 7 / 16, size * 10 / 16, size * 9 / 16, size * 14 / 16};
  FillRect(dc, &keyhole, hole.get());
}

}  // namespace

// The inner scope deselects each bitmap from the memory DC before the bitmap is given to the image
// list. The list is made for three images and does not grow.
HIMAGELIST MakeRowIcons(int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 3, 0);
  winui::OwnedWindowDc screen(GetDC(nullptr));
  winui::OwnedMemoryDc dc(CreateCompatibleDC(screen.get()));
  for (Painter paint : {&Cleaned, &Detected, &Quarantined}) {
    winui::OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), size, size));
    {
      Selected drawing(dc.get(), bitmap.get());
      OwnedBrush key(CreateSolidBrush(kKey));
      RECT all{0, 0, size, size};
      FillRect(dc.get(), &all, key.get());
      paint(dc.get(), size);
    }
    ImageList_AddMasked(list, bitmap.get(), kKey);
  }
  return list;
}

}  // namespace kestro::app::scan_page
