/*
 * Provides the system versions of the page's dialogs and of the power control. Message boxes and
 * yes/no questions go through MessageBoxW, folder choice through the shell browse dialog, and
 * opening a file through ShellExecuteW. Shutdown is a forced one, requested after the shutdown
 * privilege is enabled. SystemDialogs and SystemPower each return a single function-local static,
 * so every caller shares one object, built on first use.
 */
#include "app/scan_page/win32/page_services.hpp"

#include <shellapi.h>
#include <shlobj.h>

#include "winui/handles.hpp"

namespace kestro::app::scan_page {
namespace {

class SystemDialogBoxes final : public PageDialogs {
 public:
  void Message(HWND owner, const std::wstring& caption, const std::wstring& text, UINT icon) override {
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | icon);
  }
  bool AskYesNo(HWND owner, const std::wstring& caption, const std::wstring& text, UINT icon) override {
    return MessageBoxW(owner, text.c_str(), caption.c_str(), MB_YESNO | icon) == IDYES;
  }
  // Returns nothing if the user cancels (a null ID list), if the ID list has no file-system path,
  // or if the path comes back empty. Once the path has been read, the ID list is freed with
  // CoTaskMemFree whatever the outcome.
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title) override {
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (list == nullptr) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(list, path) != FALSE;
    CoTaskMemFree(list);
    if (!ok || path[0] == L'\0') return std::nullopt;
    return std::wstring(path);
  }
  void Open(HWND owner, const std::wstring& file, const std::wstring& parameters) override {
    ShellExecuteW(owner, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
  }
};

class SystemShutdown final : public PowerControl {
 public:
  // SeShutdownPrivilege is enabled on the process token before ExitWindowsEx, which needs it for
  // EWX_SHUTDOWN. If opening the token or looking up the privilege fails, the shutdown is still
  // requested. EWX_FORCE closes applications without asking them.
  void ShutDown() override {
    winui::OwnedHandle token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Out())) {
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
      }
    }
    ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED);
  }
};

}  // namespace

PageDialogs& SystemDialogs() {
  static SystemDialogBoxes dialogs;
  return dialogs;
}

PowerControl& SystemPower() {
  static SystemShutdown power;
  return power;
}

}  // namespace kestro::app::scan_page
