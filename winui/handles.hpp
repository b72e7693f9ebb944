// The Win32 kinds of winui::Owned. The kinds every layer uses (kernel, find,
// registry, service, module handles) are platform's (platform/win32/
// owned_handles.hpp) and are named here too; the window system's own kinds
// (GDI objects, DCs, icons, menus) are defined here.
#pragma once

#include <windows.h>

#include "platform/win32/owned_handles.hpp"
#include "winui/owned.hpp"

namespace kestro::winui {

namespace traits {

using platform::traits::Find;
using platform::traits::Kernel;
using platform::traits::RegistryKey;
using platform::traits::Simple;

inline void DeleteGdiObject(HGDIOBJ object) {
  DeleteObject(object);
}
// A DC from GetDC / GetWindowDC goes back to the window it came from.
inline void ReleaseWindowDc(HDC dc) {
  ReleaseDC(WindowFromDC(dc), dc);
}

}  // namespace traits

using platform::OwnedFind;
using platform::OwnedHandle;
using platform::OwnedKey;
using platform::OwnedModule;
using platform::OwnedService;
template <typename Gdi>
using OwnedGdi = Owned<traits::Simple<Gdi, traits::DeleteGdiObject>>;
using OwnedFont = OwnedGdi<HFONT>;
using OwnedBrush = OwnedGdi<HBRUSH>;
using OwnedPen = OwnedGdi<HPEN>;
using OwnedBitmap = OwnedGdi<HBITMAP>;
using OwnedMemoryDc = Owned<traits::Simple<HDC, DeleteDC>>;                 // CreateCompatibleDC
using OwnedWindowDc = Owned<traits::Simple<HDC, traits::ReleaseWindowDc>>;  // GetDC
using OwnedIcon = Owned<traits::Simple<HICON, DestroyIcon>>;
using OwnedMenu = Owned<traits::Simple<HMENU, DestroyMenu>>;

// An object selected into a DC for a scope, the previous one put back after.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace kestro::winui
