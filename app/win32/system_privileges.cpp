/*
 * Turns on the debug privilege in the current process's access token and reports whether the
 * system granted it.
 */
#include "app/win32/system_privileges.hpp"

#include <windows.h>

#include "winui/handles.hpp"

namespace kestro::app {

bool EnableDebugPrivilege() {
  winui::OwnedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Out())) return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges can succeed without granting a privilege the token lacks, setting
  // ERROR_NOT_ALL_ASSIGNED instead, so only a clean last error counts as success.
  bool ok = LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr) &&
            GetLastError() == ERROR_SUCCESS;
  return ok;
}

}  // namespace kestro::app
