/*
 * Runs one download at a time on a worker thread and reports to a window by posted messages:
 * progress at the base message and completion at base + 1. The worker writes its counters into
 * atomics and its outcome under mutex_. The window's handlers read them back with TakeProgress and
 * TakeFinished. BeginDownload resets this shared state before it starts a new worker.
 */
#include "update/win32/background_downloader.hpp"

#include "update/win32/wininet_downloader.hpp"

namespace kestro::update::win32 {

WindowDownloader::WindowDownloader(HWND window, UINT messageBase, const TransportPolicy& policy)
    : window_(window), messageBase_(messageBase), policy_(policy) {}

WindowDownloader::~WindowDownloader() {
  // Set before the join, so that a running fetch, which polls stop_, ends early; Work then posts
  // no finished message.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

bool WindowDownloader::BeginDownload(const std::string& url, const std::filesystem::path& destination,
                                     std::uint64_t maxBytes, std::string& error) {
  if (running_) {
    error = "a program download is already under way";
    return false;
  }
  // The previous worker has ended (it clears running_ last); collect its thread.
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard lock(mutex_);
    destination_ = destination;
    // Drops a stale outcome from an earlier download, so TakeFinished answers only for this one.
    finished_.reset();
  }
  received_ = 0;
  total_ = 0;
  progressPosted_ = false;
  stop_ = false;
  // Set before the thread starts, so Busy is true at once and a second call is refused.
  running_ = true;
  try {
    worker_ = std::thread([this, url, destination, maxBytes] { Work(url, destination, maxBytes); });
  } catch (const std::system_error&) {
    running_ = false;
    error = "the download could not be started";
    return false;
  }
  return true;
}

void WindowDownloader::Work(std::string url, std::filesystem::path destination, std::uint64_t maxBytes) {
  const auto progress = [this](std::uint64_t received, std::uint64_t total) {
    received_ = received;
    total_ = total;
    // Notifications with no known total are not reported; one message at a time.
    if (total != 0 && !progressPosted_.exchange(true)) PostMessageW(window_, messageBase_, 0, 0);
  };
  const DownloadResult result = FetchWithWinInet(url, destination, policy_, maxBytes, progress, &stop_);

  Finished finished;
  finished.destination = destination;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool exists = GetFileAttributesExW(destination.c_str(), GetFileExInfoStandard, &data) != 0;
  // The size is built from its two 32-bit halves; a missing file counts as 0, which becomes the
  // no-data error even when the fetch itself succeeded.
  const std::uint64_t size = exists ? (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow : 0;
  if (!result.ok) {
    finished.reason = result.error;
  } else if (size == 0) {
    finished.reason = "the server sent no data";
  } else {
    finished.complete = true;
    // Uses the last total reported by progress when it was nonzero, otherwise the file's size on
    // disk.
    finished.total = total_ != 0 ? total_.load() : size;
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = std::move(finished);
  }
  running_ = false;
  // No finished message is posted when stopped, as happens during destruction.
  if (!stop_) PostMessageW(window_, messageBase_ + 1, 0, 0);
}

WindowDownloader::Progress WindowDownloader::TakeProgress() {
  // Cleared first, so a notification that arrives during the read posts the next message rather
  // than being lost.
  progressPosted_ = false;
  Progress progress;
  progress.received = received_;
  progress.total = total_;
  std::lock_guard lock(mutex_);
  progress.destination = destination_;
  return progress;
}

std::optional<WindowDownloader::Finished> WindowDownloader::TakeFinished() {
  std::optional<Finished> finished;
  {
    std::lock_guard lock(mutex_);
    finished.swap(finished_);
  }
  // The outcome is already stored, so this join waits only for the worker's last steps.
  if (finished && worker_.joinable()) worker_.join();
  return finished;
}

}  // namespace kestro::update::win32
