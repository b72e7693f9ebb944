#pragma once
// The USB guard's rules: which drive letters have just arrived, which of them
// are removable and wait to be checked, and what the notification balloons say.
//
// The window side reports the set of drive letters it sees (every two seconds,
// and at once when the system announces a new volume). The first report is the
// baseline: drives already there when the program starts are not arrivals. A
// letter that appears is an arrival and, when it is a removable drive and the
// guard is on, joins the queue once; it is checked again only after it has gone
// away and come back. A running scan is never interrupted: the queue hands out
// its next drive only when no scan runs. A drive that goes away before its turn
// leaves the queue.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace kestro::app {

// Drive letters as a bit set: bit 0 is A:, bit 25 is Z: (GetLogicalDrives' form).
using DriveLetters = std::uint32_t;
inline constexpr DriveLetters LetterBit(wchar_t letter) {
  return letter >= L'A' && letter <= L'Z' ? DriveLetters{1} << (letter - L'A') : 0;
}

class DriveGuard {
 public:
  // Answers whether the drive of `letter` ("E") is a removable one; asked once
  // per arrival.
  using RemovableTest = std::function<bool(wchar_t letter)>;

  explicit DriveGuard(RemovableTest isRemovable) : isRemovable_(std::move(isRemovable)) {}

  // The guard option: off, arrivals are still noted (so that switching it on
  // does not check the drives already there) but none is queued.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  // The letters present now. Answers the letters that arrived and were queued.
  DriveLetters Observe(DriveLetters present);

  // The next drive to check, taken out of the queue, when no scan runs.
  std::optional<wchar_t> Next(bool scanRunning);

  bool Waiting(wchar_t letter) const;
  std::size_t QueueSize() const { return queue_.size(); }

 private:
  RemovableTest isRemovable_;
  bool enabled_ = true;
  bool baseline_ = false;
  DriveLetters known_ = 0;
  std::deque<wchar_t> queue_;
};

// The root folder of a drive letter: "E:\".
std::wstring DriveRoot(wchar_t letter);

// The balloons' texts.
std::wstring CheckingDriveText(wchar_t letter);  // "Checking USB drive E: ..."
// "E: is clean", "1 threat found on E:", "2 threats found on E:"; a stopped
// check says so instead of calling the drive clean.
std::wstring DriveResultText(wchar_t letter, std::uint32_t threats, bool stopped);
// The shortcut-worm damage found on the drive (the line under its result):
// the balloon offers the repair.
std::wstring HiddenFilesText();
// A scan started from the window while it hides: "Scan of C:\data\ finished: ...".
std::wstring ScanResultText(const std::wstring& target, std::uint32_t threats, bool stopped);
// The outcome of "Restore hidden files".
std::wstring RestoreResultText(wchar_t letter, std::size_t restored, std::size_t failures);

}  // namespace kestro::app
