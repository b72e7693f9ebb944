/*
 * Implements the Windows side of a scan run: sounds from the program folder, the detection time
 * text, the long path form, and the mapping of message icons to MessageBox flags. It also provides
 * message boxes that worker threads can request. WindowThreadMessages records the thread that
 * constructs it. Calls from that thread show the dialog directly, and calls from any other thread
 * go through the UI call queue.
 */
#include "app/scan_page/win32/scan_glue.hpp"

#include <mmsystem.h>

#include "app/scan_page/win32/wide_text.hpp"
#include "platform/file_ops.hpp"

namespace kestro::app::scan_page {

// Missing files and directories are skipped. SND_NODEFAULT keeps the system default sound from
// playing instead.
void PlayProgramSound(const std::filesystem::path& programFolder, const wchar_t* relative) {
  const std::wstring file = (programFolder / relative).wstring();
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
  sndPlaySoundW(file.c_str(), SND_ASYNC | SND_NODEFAULT);
}

// startedAt_ holds the tick of the last start, and 0 means it has never started. A hit less than
// 450 ms after that start returns. For example, if it started at 10000, a hit at 10300 is dropped
// and one at 10500 plays. When two threads pass the check together, only the one whose
// compare-exchange succeeds plays.
void DetectedSound::PlayDetected() {
  constexpr ULONGLONG kChimeMs = 450;  // a little longer than Sound\detected.wav
  const ULONGLONG now = GetTickCount64();
  ULONGLONG started = startedAt_.load();
  if (started != 0 && now - started < kChimeMs) return;
  if (!startedAt_.compare_exchange_strong(started, now)) return;  // another hit starts it
  PlayProgramSound(programFolder_, L"Sound\\detected.wav");
}

std::string LocalDateTime::NowText() const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  wchar_t date[96] = {};
  wchar_t time[96] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 96);
  // Flag 0 keeps the seconds, unlike the quarantine list's time.
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 96);
  return Utf8(std::wstring(date) + L" " + time);
}

std::filesystem::path PlatformLongPaths::LongForm(const std::filesystem::path& path) const {
  return platform::LongPathForm(path);
}

// None, and any value not listed, give 0, which means no icon flag.
UINT MessageBoxIcon(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Information:
      return MB_ICONINFORMATION;
    case platform::MessageIcon::Exclamation:
      return MB_ICONEXCLAMATION;
    case platform::MessageIcon::Critical:
      return MB_ICONERROR;
    case platform::MessageIcon::None:
      break;
  }
  return 0;
}

UINT MessageBoxIcon(scan::MessageIcon icon) {
  switch (icon) {
    case scan::MessageIcon::Information:
      return MB_ICONINFORMATION;
    case scan::MessageIcon::Exclamation:
      return MB_ICONEXCLAMATION;
    case scan::MessageIcon::Error:
      return MB_ICONERROR;
  }
  return 0;
}

// On the window thread the call runs at once. From any other thread it goes through ui_.Call.
void WindowThreadMessages::OnWindowThread(const std::function<void()>& call) {
  if (GetCurrentThreadId() == windowThread_) {
    call();
  } else {
    ui_.Call(call);
  }
}

void WindowThreadMessages::ShowMessage(const std::string& caption, const std::string& text,
                                       platform::MessageIcon icon) {
  OnWindowThread([&] { dialogs_.Message(owner_, Wide(caption), Wide(text), MessageBoxIcon(icon)); });
}

bool WindowThreadMessages::AskYesNo(const std::string& caption, const std::string& text,
                                    platform::MessageIcon icon) {
  // yes starts false, so a question whose call never runs answers No.
  bool yes = false;
  OnWindowThread([&] { yes = dialogs_.AskYesNo(owner_, Wide(caption), Wide(text), MessageBoxIcon(icon)); });
  return yes;
}

}  // namespace kestro::app::scan_page
