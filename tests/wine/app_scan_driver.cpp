/*
 * Drives a separately started program from this test process through plain Win32 calls.
 * RunningProgram starts the executable with its own folder as the working folder and ends it on
 * destruction. The Find helpers walk the program's windows by owning process and class, and
 * WaitUntil polls any such check against a deadline. Message boxes are read as a caption, their
 * longest static text and an icon judged from screen pixel colours. List-view and tree data cross
 * the process boundary through RemoteBuffer, memory allocated inside the program, because the
 * control reads and writes the structures it is sent in its own address space.
 */
#include "tests/wine/app_scan_driver.hpp"

#include <commctrl.h>

#include <fstream>
#include <thread>

namespace kestro::test::app_scan {
namespace fs = std::filesystem;

RunningProgram::RunningProgram(const fs::path& programFolder, const std::wstring& arguments) {
  const fs::path program = programFolder / L"KESTRO Antivirus.exe";
  // The executable is quoted so a path with spaces stays one argument, and the arguments follow
  // after a single space only when there are any.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     programFolder.c_str(), &startup, &info)) {
    // Only the process handle is kept; the thread handle is closed at once because nothing here
    // waits on the thread.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
}

// A program that a zero-timeout wait finds still running is terminated and given up to 10 seconds
// to end before its handle is closed. A program that has already exited is left alone.
RunningProgram::~RunningProgram() {
  if (process_ == nullptr) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
}

// Returns the exit code only when the process ends within limit. A program that never started, a
// timeout or a failed wait all give nullopt. limit is cast to a DWORD count of milliseconds.
std::optional<DWORD> RunningProgram::WaitForExit(std::chrono::milliseconds limit) {
  if (process_ == nullptr) return std::nullopt;
  if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

// done is always called at least once, so a check that is already true returns true even with a
// zero limit. Between calls it sleeps 5 ms, and false means the steady_clock deadline passed while
// done still answered false.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// Carries the search criteria into the EnumWindows callback through its LPARAM and brings the
// first match back in found. A null title matches any title.
struct TopLevelSearch {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* title;
  HWND found = nullptr;
};

// Skips windows of other processes and hidden windows, then compares the class exactly and
// case-sensitively, and the title only when one is given. Returning FALSE stops the enumeration at
// the first match. Class names longer than 127 characters are cut short before the comparison.
BOOL CALLBACK OnTopLevel(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TopLevelSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t className[128] = {};
  GetClassNameW(window, className, 128);
  if (lstrcmpW(className, search->className) != 0) return TRUE;
  if (search->title != nullptr && TextOf(window) != search->title) return TRUE;
  search->found = window;
  return FALSE;
}

// Reads the icon from the screen inside the control's rectangle, sampling every second pixel in
// both directions, so the box must be painted and uncovered. Each pixel falls into at most one
// bucket, with yellow tested first: for example (220,180,40) counts as yellow, (200,60,50) as red
// and (40,80,200) as blue. Ties favour Error over the others and Exclamation over Information.
// When no pixel is coloured, the result is Unknown.
MessageBoxSeen::Icon IconByColour(HWND iconControl) {
  RECT rect{};
  GetWindowRect(iconControl, &rect);
  HDC screen = GetDC(nullptr);
  int red = 0, yellow = 0, blue = 0;
  for (int y = rect.top; y < rect.bottom; y += 2) {
    for (int x = rect.left; x < rect.right; x += 2) {
      const COLORREF c = GetPixel(screen, x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      if (r > 170 && g > 140 && b < 110) ++yellow;
      else if (r > 150 && g < 110 && b < 110) ++red;
      else if (b > 150 && r < 130) ++blue;
    }
  }
  ReleaseDC(nullptr, screen);
  if (red == 0 && yellow == 0 && blue == 0) return MessageBoxSeen::Icon::Unknown;
  if (red >= yellow && red >= blue) return MessageBoxSeen::Icon::Error;
  if (yellow >= blue) return MessageBoxSeen::Icon::Exclamation;
  return MessageBoxSeen::Icon::Information;
}

}  // namespace

// Returns the first matching window in EnumWindows order, or null. When several windows match,
// that order decides which one is returned.
HWND FindTopLevel(DWORD processId, const wchar_t* className, const wchar_t* title) {
  TopLevelSearch search{processId, className, title};
  EnumWindows(&OnTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Depth-first: each child is compared, then its whole subtree is searched, before its next sibling
// is tried. A null parent gives null.
HWND FindDescendant(HWND parent, const wchar_t* className) {
  if (parent == nullptr) return nullptr;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[128] = {};
    GetClassNameW(child, name, 128);
    if (lstrcmpW(name, className) == 0) return child;
    if (HWND deeper = FindDescendant(child, className)) return deeper;
  }
  return nullptr;
}

std::wstring TextOf(HWND window) {
  wchar_t text[2048] = {};
  // SMTO_ABORTIFHUNG with a 5 s timeout keeps a hung window from blocking the test. Because the
  // buffer starts zeroed, a failed send yields an empty string. Text is capped at 2047 characters.
  SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

// The first visible dialog-class window of the process is taken as the message box. Among its
// Static children, those with the SS_ICON style supply the icon, and only when visible. The
// longest text of the other children becomes the message, so a short label beside it cannot win.
std::optional<MessageBoxSeen> FindMessageBox(DWORD processId) {
  HWND dialog = FindTopLevel(processId, L"#32770");
  if (dialog == nullptr) return std::nullopt;
  MessageBoxSeen seen;
  seen.dialog = dialog;
  seen.caption = TextOf(dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (lstrcmpiW(name, L"Static") != 0) continue;
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      if (IsWindowVisible(child)) seen.icon = IconByColour(child);
      continue;
    }
    const std::wstring text = TextOf(child);
    if (text.size() > seen.text.size()) seen.text = text;
  }
  return seen;
}

std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, std::chrono::milliseconds limit) {
  std::optional<MessageBoxSeen> seen;
  // The assignment inside the check keeps the last search result, so a timeout leaves seen empty.
  WaitUntil([&] { return (seen = FindMessageBox(processId)).has_value(); }, limit);
  if (seen) {
    // Let it paint before its icon is read from the screen: on a busy machine
    // the box may show its frame well before its icon.
    // The icon counts once two readings 100 ms apart agree.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // previous starts as Unknown, so no single reading can settle the loop. For example,
    // Exclamation followed by Exclamation settles on the second pass. If the box vanishes, the
    // loop ends with nullopt. After 5 s without agreement, the last reading is returned as it is,
    // possibly Unknown.
    auto previous = MessageBoxSeen::Icon::Unknown;
    WaitUntil([&] {
      // Asks the box to paint now, so the screen shows its icon, not what lies behind it.
      if (seen) RedrawWindow(seen->dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      seen = FindMessageBox(processId);
      if (!seen) return true;
      const bool settled = seen->icon != MessageBoxSeen::Icon::Unknown && seen->icon == previous;
      previous = seen->icon;
      if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return settled;
    }, std::chrono::seconds(5));
  }
  return seen;
}

// Posts BN_CLICKED with the button's id and handle, as a real click would. It then waits up to 10
// s for the dialog window to be destroyed, without reporting whether that happened.
void Press(HWND dialog, int buttonId) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
  WaitUntil([&] { return !IsWindow(dialog); }, std::chrono::seconds(10));
}

// Opens the process that owns ownerWindow with only the rights needed to allocate, read and write
// its memory. It then commits size bytes of read-write memory there. address_ is set only when the
// process could be opened.
RemoteBuffer::RemoteBuffer(HWND ownerWindow, std::size_t size) {
  DWORD processId = 0;
  GetWindowThreadProcessId(ownerWindow, &processId);
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (process_ != nullptr) {
    address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
}

RemoteBuffer::~RemoteBuffer() {
  // The allocation is released through the process handle, so it must happen before that handle
  // closes. MEM_RELEASE requires a size of 0.
  if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  if (process_ != nullptr) CloseHandle(process_);
}

bool RemoteBuffer::Write(std::size_t offset, const void* data, std::size_t size) {
  SIZE_T written = 0;
  // Succeeds only when every one of size bytes was copied; a partial copy counts as a failure.
  return WriteProcessMemory(process_, At(offset), data, size, &written) && written == size;
}

bool RemoteBuffer::Read(std::size_t offset, void* data, std::size_t size) const {
  SIZE_T read = 0;
  return ReadProcessMemory(process_, At(offset), data, size, &read) && read == size;
}

// LVM_GETITEMCOUNT carries no pointer, so it needs no remote buffer.
int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// Reads each row one at a time while the program may still change the list. The first `columns`
// cells come from LVM_GETITEMTEXTW, whose return value is the copied length. One LVM_GETITEMW per
// row then reads the image index and the selected state.
std::vector<ListRow> ReadRows(HWND list, int columns) {
  // The LVITEMW sits at offset 0 and the text area starts at 256 bytes, so the two never overlap.
  // pszText must point into the other process, where the list writes the text.
  constexpr std::size_t kTextOffset = 256;
  constexpr int kTextChars = 1024;
  RemoteBuffer remote(list, kTextOffset + kTextChars * sizeof(wchar_t));
  std::vector<ListRow> rows;
  const int count = RowCount(list);
  for (int row = 0; row < count; ++row) {
    ListRow read;
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = static_cast<wchar_t*>(remote.At(kTextOffset));
      item.cchTextMax = kTextChars;
      // A fresh item is written before every message because the list reads it from the remote
      // buffer, and this also resets iSubItem for each column.
      remote.Write(0, &item, sizeof item);
      const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                       reinterpret_cast<LPARAM>(remote.Address()));
      // A length of zero or less gives an empty cell and skips the remote read.
      std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
      if (length > 0) remote.Read(kTextOffset, text.data(), text.size() * sizeof(wchar_t));
      read.cells.push_back(text);
    }
    LVITEMW item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = row;
    item.stateMask = LVIS_SELECTED;
    remote.Write(0, &item, sizeof item);
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Address()));
    // The list fills the remote copy, which is read back over the local item. iconNumber is iImage
    // + 1, so image index 0 reads as 1.
    remote.Read(0, &item, sizeof item);
    read.iconNumber = item.iImage + 1;
    read.selected = (item.state & LVIS_SELECTED) != 0;
    rows.push_back(std::move(read));
  }
  return rows;
}

// Index -1 applies the state to every item, so this first clears selection and focus from all
// rows. Setting both on row afterwards leaves exactly that row selected and focused.
void SelectRow(HWND list, int row) {
  RemoteBuffer remote(list, sizeof(LVITEMW));
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  remote.Write(0, &item, sizeof item);
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remote.Address()));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Write(0, &item, sizeof item);
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.Address()));
}

RECT RowRect(HWND list, int row) {
  RemoteBuffer remote(list, sizeof(RECT));
  RECT rect{};
  // LVM_GETITEMRECT takes the kind of rectangle in left. The list then overwrites the whole RECT
  // with the row's bounds in its client coordinates.
  rect.left = LVIR_BOUNDS;
  remote.Write(0, &rect, sizeof rect);
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.Address()));
  remote.Read(0, &rect, sizeof rect);
  return rect;
}

// Keeps polling until the process has its main window and that window contains a scan page. The
// quarantine panel is looked up on every pass, but its absence does not prolong the wait, so it
// may be null in the result.
std::optional<ProgramWindows> WaitForProgramWindows(DWORD processId, std::chrono::milliseconds limit) {
  ProgramWindows windows;
  const bool found = WaitUntil(
      [&] {
        windows.main = FindTopLevel(processId, L"KestroMainWindow");
        if (windows.main == nullptr) return false;
        windows.scanPage = FindDescendant(windows.main, L"KestroScanPage");
        windows.quarantinePanel = FindDescendant(windows.main, L"KestroQuarantinePanel");
        return windows.scanPage != nullptr;
      },
      limit);
  if (!found) return std::nullopt;
  return windows;
}

bool SaveScreen(const fs::path& bmpFile, RECT area) {
  // An empty or inverted area stands for the whole primary screen.
  if (area.right <= area.left || area.bottom <= area.top) {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A positive height makes the DIB bottom-up, which is the row order a BMP file stores.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // GdiFlush lets the BitBlt finish before the DIB's bits are written out.
  GdiFlush();
  // BMP rows are padded to a multiple of 4 bytes. For example, width 101 gives 303 bytes, which
  // rounds up to 304.
  const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
  const DWORD imageSize = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // A 24-bit image has no colour table, so the pixels follow directly after the two headers.
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + imageSize;
  std::ofstream out(bmpFile, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), imageSize);
  const bool ok = static_cast<bool>(out);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// A missing key, a missing value or a value that is not a DWORD all give nullopt.
std::optional<DWORD> ReadMarker(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\KESTRO", name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

void DeleteMarker(const wchar_t* name) {
  HKEY key = nullptr;
  // A missing key returns quietly. The delete's result is ignored, so a value that is already
  // absent is not an error.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KESTRO", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

}  // namespace kestro::test::app_scan
