// The Win32 kinds of platform::Owned that every layer uses: one owning type per
// kind of handle, each released by its own call. Kernel handles count both NULL
// and INVALID_HANDLE_VALUE as "no handle", and their Close reports a failed
// CloseHandle (a write can surface only when the file is closed). The window
// system's kinds (GDI objects, icons, menus) are in winui/handles.hpp.
#pragma once

#include <windows.h>

#include "platform/owned.hpp"

namespace kestro::platform {

namespace traits {

// A pointer handle released by one call whose answer does not matter.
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
  static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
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

}  // namespace traits

using OwnedHandle = Owned<traits::Kernel>;
using OwnedFind = Owned<traits::Find>;
using OwnedKey = Owned<traits::RegistryKey>;
using OwnedService = Owned<traits::Simple<SC_HANDLE, CloseServiceHandle>>;
using OwnedModule = Owned<traits::Simple<HMODULE, FreeLibrary>>;

}  // namespace kestro::platform
