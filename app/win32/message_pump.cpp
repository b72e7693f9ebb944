/*
 * Filters this thread's messages before dispatch. RunMessageLoop offers each message first to
 * TranslateMainWindowKey, which handles Tab order, Enter on push buttons, F1 and Alt+letter for
 * the main window and its descendants. It then offers it to TranslateDialogKey, which hands keys
 * of the thread's other top-level windows to IsDialogMessageW. A file-level flag records the first
 * key pressed in the main window, and from then on KeyboardCuesShown is true. PumpMessages and
 * WaitProcessingMessages dispatch without those translations and put a WM_QUIT they meet back on
 * the queue.
 */
#include "app/win32/message_pump.hpp"

#include <cwctype>

#include "app/win32/app_ids.hpp"
#include "app/win32/nav_column.hpp"

namespace kestro::app {
namespace {

// The high bit of GetKeyState is set while the key is down as of the message being processed, not
// the physical key at this instant.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Set once by NoteKeyboardUse and never cleared; KeyboardCuesShown reads it.
bool keyboardUsed = false;

// Only button-class windows of the push kinds count, owner-drawn buttons included. Check boxes and
// radio buttons have other BS_ types, so Enter on them goes on to normal dispatch.
bool IsPushButton(HWND window) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (_wcsicmp(className, L"Button") != 0) return false;
  const LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

// Its body runs once per process. It clears the hide-focus and hide-accelerator UI state of the
// main window, which the system passes on to its children. It then repaints every child so the
// cues show at once.
void NoteKeyboardUse(HWND mainWindow) {
  if (keyboardUsed) return;
  keyboardUsed = true;
  SendMessageW(mainWindow, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// State for the EnumChildWindows walk: the lower-case letter wanted and the first window that
// matched it.
struct MnemonicSearch {
  wchar_t key;
  HWND found = nullptr;
};

// Hidden and disabled children are skipped, so only controls of the page in view can match. Only
// buttons and labels without SS_NOPREFIX are considered. Returning FALSE stops the walk at the
// first match. Captions are read to at most 127 characters.
BOOL CALLBACK FindMnemonic(HWND child, LPARAM lParam) {
  auto* search = reinterpret_cast<MnemonicSearch*>(lParam);
  if (!IsWindowVisible(child) || !IsWindowEnabled(child)) return TRUE;
  wchar_t className[16] = {};
  GetClassNameW(child, className, 16);
  const bool button = _wcsicmp(className, L"Button") == 0;
  const bool label = _wcsicmp(className, L"Static") == 0 && (GetWindowLongPtrW(child, GWL_STYLE) & SS_NOPREFIX) == 0;
  if (!button && !label) return TRUE;
  wchar_t text[128] = {};
  GetWindowTextW(child, text, 128);
  if (MnemonicOf(text) != search->key) return TRUE;
  search->found = child;
  return FALSE;
}

// Alt+letter: a control of the page in view first, then the navigation column.
bool Mnemonic(HWND mainWindow, wchar_t key) {
  // Lowered so that Alt+S and Alt+Shift+S both match, as MnemonicOf also lowers.
  MnemonicSearch search{static_cast<wchar_t>(std::towlower(key))};
  EnumChildWindows(mainWindow, FindMnemonic, reinterpret_cast<LPARAM>(&search));
  if (HWND control = search.found) {
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    // A button gets focus and a click. For a label, focus goes to the next tab stop after it, e.g.
    // from a label "&Name" to the edit box that follows.
    if (_wcsicmp(className, L"Button") == 0) {
      SetFocus(control);
      SendMessageW(control, BM_CLICK, 0, 0);
    } else if (HWND next = GetNextDlgTabItem(mainWindow, control, FALSE)) {
      SetFocus(next);  // a label names the control after it
    }
    // True even when a label has no tab stop after it, so the key is still consumed.
    return true;
  }
  // No visible control matched, so the column's entries are tried. A false result lets the message
  // go on to TranslateMessage and DispatchMessage.
  return NavColumn::SelectByMnemonic(GetDlgItem(mainWindow, ids::kNavColumn), search.key);
}

}  // namespace

// Drains the queue without waiting. A WM_QUIT taken here is posted again so the outer GetMessage
// loop still sees it and ends with its code; otherwise the quit would be lost.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The deadline uses the 64-bit tick count. Each pass waits for input or for the time left, then
// drains the queue. E.g. for 500 ms with a message arriving at 120 ms, the next wait is about 380
// ms.
void WaitProcessingMessages(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    PumpMessages();
  }
}

// Finds the first single '&' and skips "&&" pairs. E.g. "S&can" gives 'c' and "A&&B &x" gives 'x'.
// A trailing '&' yields the lowered NUL, which is NUL.
wchar_t MnemonicOf(const wchar_t* caption) {
  for (const wchar_t* c = caption; *c != L'\0'; ++c) {
    if (*c != L'&') continue;
    if (c[1] == L'&') {
      ++c;
      continue;
    }
    return static_cast<wchar_t>(std::towlower(c[1]));
  }
  return L'\0';
}

// False when the system query fails and no key has been pressed.
bool KeyboardCuesShown() {
  BOOL cues = FALSE;
  return keyboardUsed || (SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && cues);
}

bool TranslateMainWindowKey(HWND mainWindow, const MSG& message) {
  // Messages for windows outside the main window fall through to TranslateDialogKey.
  if (mainWindow == nullptr || (message.hwnd != mainWindow && !IsChild(mainWindow, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) NoteKeyboardUse(mainWindow);
  // Ctrl+Tab and Alt+Tab are left alone. A control that answers DLGC_WANTTAB, such as a multi-line
  // edit, keeps the Tab; it is given a copy of the message to inspect.
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
    MSG copy = message;
    if ((SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&copy)) &
         DLGC_WANTTAB) != 0)
      return false;
    // Starting from the main window itself, a null start lets GetNextDlgTabItem begin at the edge
    // of the tab order. The Tab is consumed even when no tab stop exists.
    HWND next = GetNextDlgTabItem(mainWindow, message.hwnd == mainWindow ? nullptr : message.hwnd,
                                  KeyDown(VK_SHIFT) ? TRUE : FALSE);
    if (next != nullptr) SetFocus(next);
    return true;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && IsPushButton(message.hwnd)) {
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);  // Enter presses the focused button, as in a dialog
    return true;
  }
  // F1 becomes WM_HELP for the main window, whatever control has focus.
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1) {
    SendMessageW(mainWindow, WM_HELP, 0, 0);
    return true;
  }
  // Bit 29 of lParam is the context code, set while Alt is held. Alt+Space is left for the system
  // menu. An Alt+letter that matches nothing is not consumed and reaches default handling.
  if (message.message == WM_SYSCHAR && message.wParam != L' ' && (message.lParam & (1L << 29)) != 0) {
    return Mnemonic(mainWindow, static_cast<wchar_t>(message.wParam));
  }
  return false;
}

bool TranslateDialogKey(HWND mainWindow, MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || message.hwnd == nullptr) return false;
  // The key goes to the focused child, so its root window decides. Roots that are the main window
  // or belong to another thread are skipped.
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (root == nullptr || root == mainWindow || GetWindowThreadProcessId(root, nullptr) != GetCurrentThreadId())
    return false;
  return IsDialogMessageW(root, &message) != FALSE;
}

int RunMessageLoop(HWND mainWindow) {
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on failure, and both end the loop. After WM_QUIT,
  // wParam holds the code given to PostQuitMessage.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateMainWindowKey(mainWindow, msg) || TranslateDialogKey(mainWindow, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace kestro::app
