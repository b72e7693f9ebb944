/*
 * Implements the guard's arrival queue and the balloon texts. Observe compares each report of
 * present letters with the previous one, drops vanished letters from the queue and queues new
 * removable letters while the guard is on. Next hands the queue out in arrival order, but only
 * between scans. The text helpers build the balloon sentences with a singular or plural count.
 */
#include "app/drive_guard.hpp"

#include <algorithm>

namespace kestro::app {

void DriveGuard::SetEnabled(bool on) {
  enabled_ = on;
  // Switching the guard off also drops the drives already waiting, so none of them is checked
  // after the option is cleared.
  if (!on) queue_.clear();
}

DriveLetters DriveGuard::Observe(DriveLetters present) {
  // Bits above Z: are masked off, so they never count as arrivals.
  present &= (DriveLetters{1} << 26) - 1;
  if (!baseline_) {
    baseline_ = true;
    known_ = present;
    return 0;
  }
  // For example, known A, C and E with present A, C and F give E as gone and F as arrived.
  const DriveLetters gone = known_ & ~present;
  const DriveLetters arrived = present & ~known_;
  known_ = present;
  std::erase_if(queue_, [gone](wchar_t letter) { return (gone & LetterBit(letter)) != 0; });
  DriveLetters queued = 0;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if ((arrived & LetterBit(letter)) == 0 || !enabled_) continue;
    // The removable test runs only for new letters that are not already queued; when there is no
    // test, no letter is queued.
    if (Waiting(letter) || !isRemovable_ || !isRemovable_(letter)) continue;
    queue_.push_back(letter);
    queued |= LetterBit(letter);
  }
  return queued;
}

std::optional<wchar_t> DriveGuard::Next(bool scanRunning) {
  if (scanRunning || queue_.empty()) return std::nullopt;
  const wchar_t letter = queue_.front();
  queue_.pop_front();
  return letter;
}

bool DriveGuard::Waiting(wchar_t letter) const {
  return std::find(queue_.begin(), queue_.end(), letter) != queue_.end();
}

std::wstring DriveRoot(wchar_t letter) {
  return std::wstring(1, letter) + L":\\";
}

namespace {
std::wstring DriveName(wchar_t letter) {
  return std::wstring(1, letter) + L":";
}

std::wstring Threats(std::uint32_t threats) {
  return std::to_wstring(threats) + (threats == 1 ? L" threat" : L" threats");
}
}  // namespace

std::wstring CheckingDriveText(wchar_t letter) {
  return L"Checking USB drive " + DriveName(letter) + L" ...";
}

std::wstring DriveResultText(wchar_t letter, std::uint32_t threats, bool stopped) {
  if (stopped) {
    return L"The check of " + DriveName(letter) + L" was stopped" +
           (threats > 0 ? L": " + Threats(threats) + L" found so far" : std::wstring());
  }
  if (threats == 0) return DriveName(letter) + L" is clean";
  return Threats(threats) + L" found on " + DriveName(letter);
}

std::wstring HiddenFilesText() {
  return L"Files hidden by a worm: click here to restore them.";
}

std::wstring ScanResultText(const std::wstring& target, std::uint32_t threats, bool stopped) {
  std::wstring text = L"Scan of " + target + (stopped ? L" stopped: " : L" finished: ");
  if (threats == 0) return text + (stopped ? L"no threats found so far" : L"no threats found");
  return text + Threats(threats) + L" found";
}

std::wstring RestoreResultText(wchar_t letter, std::size_t restored, std::size_t failures) {
  std::wstring text = L"Hidden files on " + DriveName(letter) + L" restored (" + std::to_wstring(restored) +
                      (restored == 1 ? L" change" : L" changes") + L")";
  if (failures > 0) {
    text += L"; " + std::to_wstring(failures) + (failures == 1 ? L" change" : L" changes") +
            L" could not be made, see the log";
  }
  return text;
}

}  // namespace kestro::app
