// Drives the running desktop program from outside, the way a user would, for the
// screenshot script and for looking at the program by hand:
//
//   kestro_app_driver wait-window CLASS SECONDS   a visible window of that class
//   kestro_app_driver rect CLASS                  prints "X Y WIDTH HEIGHT" of it
//   kestro_app_driver page INDEX                  clicks navigation entry INDEX
//   kestro_app_driver tools-tab N                 clicks tab N (from 1) of the tools page
//   kestro_app_driver click-button TEXT [CLASS]   clicks the button TEXT of the main window (or of
//                                                 the top window of CLASS, such as a wizard)
//   kestro_app_driver wait-button TEXT CLASS SECONDS  until the top window of CLASS shows a button TEXT
//   kestro_app_driver wait-enabled TEXT SECONDS   until the main window's button TEXT is enabled
//   kestro_app_driver wait-text ID TEXT SECONDS   until control ID of the main window shows TEXT;
//                                                 prints the control's last text (UTF-8)
//   kestro_app_driver close                       asks the main window to close
//   kestro_app_driver answer TITLE yes|no SECONDS answers a message box titled TITLE
//   kestro_app_driver wait-gone CLASS SECONDS     until no window of that class is left
//   kestro_app_driver tray-menu X Y               opens the notification icon's menu at X, Y
//   kestro_app_driver tray-text                   prints the text of the last balloon (UTF-8)
//   kestro_app_driver wait-tray-text TEXT SECONDS until the last balloon's text holds TEXT
//   kestro_app_driver add-drive LETTER FOLDER     makes a removable drive LETTER: of the
//                                                 Windows folder FOLDER arrive
//   kestro_app_driver remove-drive LETTER         takes the drive away again
//   kestro_app_driver make-worm-stick FOLDER      writes a shortcut worm's layout into FOLDER
//                                                 (harmless: the shortcut's target is gone)
//
// Exit status 0 on success, 1 when the window was not found in time, 2 on bad use.
#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "app/win32/main_layout.hpp"
#include "app/win32/tray_host.hpp"
#include "tests/support/lnk_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/wine/removable_drive.hpp"

namespace {

constexpr const wchar_t* kMainClass = L"KestroMainWindow";

// A length of the program's 96-DPI layout at the screen's DPI (the program runs
// in the same prefix, so at the same DPI).
int Scaled(int pixelsAt96) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return MulDiv(pixelsAt96, dpi > 0 ? dpi : 96, 96);
}

HWND WaitFor(const wchar_t* className, const wchar_t* title, double seconds, bool visible) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    HWND window = FindWindowW(className, title);
    if (window != nullptr && (!visible || IsWindowVisible(window))) return window;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(50);
  }
}

struct ButtonSearch {
  const wchar_t* text;
  HWND found;
};

BOOL CALLBACK FindButton(HWND child, LPARAM lParam) {
  auto* search = reinterpret_cast<ButtonSearch*>(lParam);
  wchar_t className[32] = {};
  wchar_t text[256] = {};
  GetClassNameW(child, className, 32);
  GetWindowTextW(child, text, 256);
  if (_wcsicmp(className, L"Button") == 0 && IsWindowVisible(child) && wcscmp(text, search->text) == 0) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

struct ControlSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindControl(HWND child, LPARAM lParam) {
  auto* search = reinterpret_cast<ControlSearch*>(lParam);
  if (GetDlgCtrlID(child) == search->id) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

// The text of a window of another process (WM_GETTEXT is carried across).
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 2000, &copied))
    return {};
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

int Usage() {
  std::fputs(
      "usage: kestro_app_driver "
      "wait-window|rect|page|tools-tab|click-button|wait-button|wait-enabled|wait-text|close|answer|wait-gone|tray-menu|"
      "tray-text|wait-tray-text|add-drive|remove-drive ...\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  if (command == L"wait-window" && argc == 4) {
    return WaitFor(argv[2], nullptr, _wtof(argv[3]), true) != nullptr ? 0 : 1;
  }
  if (command == L"wait-gone" && argc == 4) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtof(argv[3]) * 1000);
    while (FindWindowW(argv[2], nullptr) != nullptr) {
      if (GetTickCount64() >= end) return 1;
      Sleep(50);
    }
    return 0;
  }
  if (command == L"rect" && argc == 3) {
    HWND window = FindWindowW(argv[2], nullptr);
    if (window == nullptr) return 1;
    RECT r;
    GetWindowRect(window, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (command == L"add-drive" && argc == 4) {
    const std::string unixPath = kestro::test::wine_mount::UnixPath(argv[3]);
    return !unixPath.empty() &&
                   kestro::test::wine_mount::Define(argv[2][0], DRIVE_REMOVABLE, unixPath.c_str())
               ? 0
               : 1;
  }
  if (command == L"make-worm-stick" && argc == 3) {
    // The user's files moved into a hidden folder named with one no-break
    // space, and a shortcut named like it in their place.
    const std::filesystem::path root = argv[2];
    std::error_code error;
    const std::filesystem::path hiding = root / std::filesystem::path(L"\u00A0");
    std::filesystem::create_directories(hiding / "Photos", error);
    if (error) return 1;
    kestro::test::WriteFile(hiding / "thesis.doc", "the thesis, chapter one");
    kestro::test::WriteFile(hiding / "Photos" / "beach.jpg", "jpeg bytes");
    SetFileAttributesW(hiding.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    kestro::test::LnkFile lnk;
    lnk.localBasePath = "C:\\kestro-missing\\worm.exe";
    kestro::test::WriteFile(root / std::filesystem::path(L"\u00A0.lnk"), lnk.Build());
    return 0;
  }
  if (command == L"remove-drive" && argc == 3) {
    return kestro::test::wine_mount::Define(argv[2][0], DRIVE_NO_ROOT_DIR, nullptr) ? 0 : 1;
  }
  HWND tray = FindWindowW(kestro::app::kTrayHostClass, nullptr);
  if (command == L"tray-menu" && argc == 4) {
    if (tray == nullptr) return 1;
    // The menu opens where the mouse is, as when the icon is right-clicked.
    SetCursorPos(_wtoi(argv[2]), _wtoi(argv[3]));
    PostMessageW(tray, kestro::app::kTrayCallbackMessage, 1, WM_RBUTTONUP);
    return 0;
  }
  if ((command == L"tray-text" && argc == 2) || (command == L"wait-tray-text" && argc == 4)) {
    const ULONGLONG end = GetTickCount64() + (argc == 4 ? static_cast<ULONGLONG>(_wtof(argv[3]) * 1000) : 0);
    std::wstring text;
    for (;;) {
      tray = FindWindowW(kestro::app::kTrayHostClass, nullptr);
      wchar_t buffer[512] = {};
      if (tray != nullptr) GetWindowTextW(tray, buffer, 512);
      text = buffer;
      if (argc == 2 || text.find(argv[2]) != std::wstring::npos || GetTickCount64() >= end) break;
      Sleep(100);
    }
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof(utf8), nullptr, nullptr);
    std::printf("%s\n", utf8);
    return argc == 2 || text.find(argv[2]) != std::wstring::npos ? 0 : 1;
  }
  HWND main = FindWindowW(kMainClass, nullptr);
  if (command == L"page" && argc == 3) {
    HWND column = main != nullptr ? FindWindowExW(main, nullptr, L"KestroNavColumn", nullptr) : nullptr;
    if (column == nullptr) return 1;
    namespace layout = kestro::app::layout;
    const int index = _wtoi(argv[2]);
    const LPARAM at = MAKELPARAM(Scaled(layout::kNavWidth / 2),
                                 Scaled(layout::kNavTop + index * layout::kNavEntryHeight + layout::kNavEntryHeight / 2));
    PostMessageW(column, WM_MOUSEMOVE, 0, at);
    PostMessageW(column, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(column, WM_LBUTTONUP, 0, at);
    return 0;
  }
  if (command == L"tools-tab" && argc == 3) {
    HWND tools = main != nullptr ? FindWindowExW(main, nullptr, L"KestroToolsPage", nullptr) : nullptr;
    HWND strip = tools != nullptr ? FindWindowExW(tools, nullptr, L"SysTabControl32", nullptr) : nullptr;
    if (strip == nullptr) return 1;
    // Moving the focus to a tab selects it and tells the page, as a click does.
    PostMessageW(strip, TCM_SETCURFOCUS, static_cast<WPARAM>(_wtoi(argv[2]) - 1), 0);
    return 0;
  }
  if (command == L"wait-button" && argc == 5) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtof(argv[4]) * 1000);
    for (;;) {
      HWND owner = FindWindowW(argv[3], nullptr);
      ButtonSearch search{argv[2], nullptr};
      if (owner != nullptr) EnumChildWindows(owner, FindButton, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return 0;
      if (GetTickCount64() >= end) return 1;
      Sleep(100);
    }
  }
  if (command == L"click-button" && (argc == 3 || argc == 4)) {
    // In the main window, or in the top window of the class given (a wizard).
    HWND owner = argc == 4 ? FindWindowW(argv[3], nullptr) : main;
    if (owner == nullptr) return 1;
    ButtonSearch search{argv[2], nullptr};
    EnumChildWindows(owner, FindButton, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return 1;
    PostMessageW(search.found, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == L"wait-enabled" && argc == 4) {
    // A page disables its button while it works; enabled again means done.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtof(argv[3]) * 1000);
    for (;;) {
      HWND window = FindWindowW(kMainClass, nullptr);
      ButtonSearch search{argv[2], nullptr};
      if (window != nullptr) EnumChildWindows(window, FindButton, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr && IsWindowEnabled(search.found)) return 0;
      if (GetTickCount64() >= end) return 1;
      Sleep(50);
    }
  }
  if (command == L"wait-text" && argc == 5) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtof(argv[4]) * 1000);
    std::wstring text;
    for (;;) {
      HWND window = FindWindowW(kMainClass, nullptr);
      ControlSearch search{_wtoi(argv[2]), nullptr};
      if (window != nullptr) EnumChildWindows(window, FindControl, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) text = TextOf(search.found);
      const bool shown = text.find(argv[3]) != std::wstring::npos;
      if (shown || GetTickCount64() >= end) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                              nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr,
                            nullptr);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fputs("\n", stdout);
        return shown ? 0 : 1;
      }
      Sleep(100);
    }
  }
  if (command == L"close" && argc == 2) {
    if (main == nullptr) return 1;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == L"answer" && argc == 5) {
    HWND box = WaitFor(L"#32770", argv[2], _wtof(argv[4]), true);
    if (box == nullptr) return 1;
    const int id = _wcsicmp(argv[3], L"yes") == 0 ? IDYES : _wcsicmp(argv[3], L"no") == 0 ? IDNO : IDOK;
    HWND button = GetDlgItem(box, id);
    if (button == nullptr) return 1;
    SendMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  return Usage();
}
