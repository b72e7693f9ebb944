// A pop-up menu built once from its items and kept for the window's life (its
// submenus are destroyed with it), shown at the mouse or, when asked from the
// keyboard (Shift+F10, the menu key), under the focused row.
#pragma once

#include <windows.h>

#include "winui/handles.hpp"

namespace kestro::winui {

class PopupMenu {
 public:
  PopupMenu() : menu_(CreatePopupMenu()) {}
  HMENU handle() const { return menu_.get(); }

  // Items are added to this menu or to a submenu (`into`) made by AddSubmenu.
  void Add(int command, const wchar_t* caption, HMENU into = nullptr) const;
  void AddSeparator(HMENU into = nullptr) const;
  HMENU AddSubmenu(const wchar_t* caption, HMENU into = nullptr) const;

  static void Enable(HMENU menu, int command, bool enabled);
  static void Check(HMENU menu, int command, bool checked);
  void SetDefault(int command) const;

  // Shows the menu at `screen`; the chosen command reaches `owner` as WM_COMMAND.
  void Show(HWND owner, POINT screen) const;

 private:
  OwnedMenu menu_;
};

}  // namespace kestro::winui
