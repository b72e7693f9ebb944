/*
 * Shows update progress and messages in the page's controls and standard Windows dialogs. Text
 * arrives as narrow strings and is widened for the wide-character calls. The info box and the
 * progress bar and its label are repainted at once after every change. Dialogs use the owner
 * window and the page title, and installers are started through the shell.
 */
#include "app/update_page/update_page_view.hpp"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "app/update_page/page_text.hpp"

namespace kestro::update_page {

std::wstring SizeText(std::uint64_t bytes) {
  wchar_t text[32];
  if (bytes < 1024) {
    std::swprintf(text, 32, L"%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    std::swprintf(text, 32, L"%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::swprintf(text, 32, L"%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

// The edit control would show only what was there when the blocking downloads
// started; each change is painted at once.
void PageView::SetText(const std::string& text) {
  SetWindowTextW(controls_.info, WideFromAnsi(text).c_str());
  UpdateWindow(controls_.info);
}

void PageView::AppendText(const std::string& text) {
  const int length = GetWindowTextLengthW(controls_.info);
  // Start and end both at the current length put an empty selection at the end, so the replacement
  // below inserts after the existing text instead of overwriting it.
  SendMessageW(controls_.info, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  SendMessageW(controls_.info, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideFromAnsi(text).c_str()));
  // Scrolls so that the line just added is visible.
  SendMessageW(controls_.info, EM_SCROLLCARET, 0, 0);
  UpdateWindow(controls_.info);
}

void PageView::ShowProgress(std::uint64_t received, std::uint64_t total) {
  // A zero total would divide by zero in the position and percent below, so the bar and label are
  // left as they are.
  if (total == 0) return;
  // The clamp keeps the position within the range and the percent at 100 or below.
  received = std::min(received, total);
  // The bar counts bytes; sizes beyond its range are counted in thousandths.
  const bool fits = total <= static_cast<std::uint64_t>(INT_MAX);
  // For a total of 5,000,000,000 the range becomes 0 to 1000; 2,500,000,000 received then sets
  // position 500, and the label reads 50 %.
  const auto maximum = static_cast<LPARAM>(fits ? total : 1000);
  const auto position = static_cast<WPARAM>(fits ? received : received * 1000 / total);
  SendMessageW(controls_.progress, PBM_SETRANGE32, 0, maximum);
  SendMessageW(controls_.progress, PBM_SETPOS, position, 0);
  wchar_t percent[16];
  std::swprintf(percent, 16, L"%u %%", static_cast<unsigned>(received * 100 / total));
  const std::wstring text =
      std::wstring(percent) + L"  (" + SizeText(received) + L" of " + SizeText(total) + L")";
  SetWindowTextW(controls_.progressText, text.c_str());
  UpdateWindow(controls_.progress);
  UpdateWindow(controls_.progressText);
}

// Only the position and label are cleared; the range set by the last ShowProgress stays in place.
void PageView::ResetProgress() {
  SendMessageW(controls_.progress, PBM_SETPOS, 0, 0);
  SetWindowTextW(controls_.progressText, L"");
  UpdateWindow(controls_.progress);
  UpdateWindow(controls_.progressText);
}

void PageView::ShowError(const std::string& text) {
  MessageBoxW(owner_, WideFromAnsi(text).c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

bool PageView::AskYesNo(const std::string& text) {
  // Only Yes returns true; No returns false.
  return MessageBoxW(owner_, WideFromAnsi(text).c_str(), title_.c_str(), MB_YESNO | MB_ICONINFORMATION) ==
         IDYES;
}

// The verified installer, from its administrators-only folder, with the elevation prompt.
void PageView::OpenFile(const std::filesystem::path& path) {
  ShellExecuteW(owner_, L"runas", path.c_str(), L"", L"", SW_SHOWNORMAL);
}

}  // namespace kestro::update_page
