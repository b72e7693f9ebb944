// The Win32 kinds of winui::Owned: one owning type per kind of handle, each
// released by its own call. Kernel handles count both NULL and
// INVALID_HANDLE_VALUE as "no handle".
#pragma once

#include <windows.h>

#include "winui/owned.hpp"

namespace kestro::winui {

namespace traits {

template <typename H, auto CloseFn>
struct Simple {
  using Handle = H;
  static Handle None() { return nullptr; }
  static bool IsNone(Handle handle) { return handle == nullptr; }
  static void Close(Handle handle) { CloseFn(handle); }
};

struct Kernel {
  using Handle = HANDLE;
  static Handle None() { return nullptr; }
  static bool IsNone(Handle handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};

// FindFirstFile answers INVALID_HANDLE_VALUE when it finds nothing.
struct Find {
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static bool IsNone(Handle handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { FindClose(handle); }
};

// A predefined root (HKEY_CURRENT_USER and the others) is never closed.
struct RegistryKey {
  using Handle = HKEY;
  static Handle None() { return nullptr; }
  static bool IsNone(Handle key) {
    return key == nullptr || (reinterpret_cast<ULONG_PTR>(key) & 0xFFFFFFF0u) == 0x80000000u;
  }
  static void Close(Handle key) { RegCloseKey(key); }
};

inline void DeleteGdiObject(HGDIOBJ object) {
  DeleteObject(object);
}
// A DC from GetDC / GetWindowDC goes back to the window it came from.
inline void ReleaseWindowDc(HDC dc) {
  ReleaseDC(WindowFromDC(dc), dc);
}

}  // namespace traits

using OwnedHandle = Owned<traits::Kernel>;
using OwnedFind = Owned<traits::Find>;
using OwnedKey = Owned<traits::RegistryKey>;
using OwnedService = Owned<traits::Simple<SC_HANDLE, CloseServiceHandle>>;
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
using OwnedModule = Owned<traits::Simple<HMODULE, FreeLibrary>>;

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
