// One tab strip: a real tab control (so Tab reaches it and the arrow keys move
// between its tabs, and screen readers know it), drawn flat: the captions on
// the page background, the current one bold with an accent underline.
// Ctrl+Tab and Ctrl+Shift+Tab anywhere inside the strip's parent move to the
// next and previous tab (a thread message hook sees them before any message
// loop, so no loop needs to know). Every change of tab, by mouse, arrow,
// Ctrl+Tab or Select, reaches the parent as WM_NOTIFY TCN_SELCHANGE.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace kestro::winui {

class Theme;

// Plain: the current caption bold in the text colour, the others regular and
// muted. Accent (the main window's pages): every caption bold, the current one
// in the accent colour, with more room around the captions and a rule under
// the whole strip.
enum class TabLook { Plain, Accent };

class TabStrip {
 public:
  void Create(HWND parent, int id, std::initializer_list<const wchar_t*> captions, const Theme& theme,
              TabLook look = TabLook::Plain);
  HWND hwnd() const { return tabs_; }
  int Current() const;
  int Count() const;
  // Makes `index` current and tells the parent, as a click would.
  void Select(int index) const;
  void Move(const RECT& where) const;

 private:
  HWND tabs_ = nullptr;
};

}  // namespace kestro::winui
