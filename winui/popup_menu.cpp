/*
 * Fills and shows the menu that PopupMenu owns. Items go into the top menu unless another menu
 * handle is passed as into. Enable and Check are static, so they work on any menu handle, such as
 * a submenu's.
 */
#include "winui/popup_menu.hpp"

namespace kestro::winui {

void PopupMenu::Add(int command, const wchar_t* caption, HMENU into) const {
  AppendMenuW(into != nullptr ? into : handle(), MF_STRING, static_cast<UINT_PTR>(command), caption);
}

void PopupMenu::AddSeparator(HMENU into) const {
  AppendMenuW(into != nullptr ? into : handle(), MF_SEPARATOR, 0, nullptr);
}

HMENU PopupMenu::AddSubmenu(const wchar_t* caption, HMENU into) const {
  HMENU submenu = CreatePopupMenu();
  // Once appended, the submenu belongs to this menu and goes with it.
  if (!AppendMenuW(into != nullptr ? into : handle(), MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                   caption)) {
    // If appending fails, the new submenu belongs to no menu. Wrapping it in an OwnedMenu destroys
    // it when this scope ends, and nullptr is returned.
    OwnedMenu orphan(submenu);
    return nullptr;
  }
  return submenu;
}

void PopupMenu::Enable(HMENU menu, int command, bool enabled) {
  EnableMenuItem(menu, static_cast<UINT>(command),
                 static_cast<UINT>(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
}

void PopupMenu::Check(HMENU menu, int command, bool checked) {
  CheckMenuItem(menu, static_cast<UINT>(command),
                static_cast<UINT>(MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)));
}

void PopupMenu::SetDefault(int command) const {
  SetMenuDefaultItem(handle(), static_cast<UINT>(command), FALSE);
}

void PopupMenu::Show(HWND owner, POINT screen) const {
  // Without TPM_RETURNCMD the choice is not returned here; the chosen command goes to owner as
  // WM_COMMAND.
  TrackPopupMenuEx(handle(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, owner, nullptr);
}

}  // namespace kestro::winui
