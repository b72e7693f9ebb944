#pragma once
// The system's own event log, where administrators collect events from many
// machines with the tools they already run: syslog (journald) on POSIX, the
// Application event log on Windows.

#include <cstdint>
#include <memory>
#include <string_view>

namespace kestro::platform {

enum class EventLevel { Information, Warning };

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  // Writes one event of one line (UTF-8). `eventId` numbers the kind of event
  // in the Windows log; syslog has no such number and ignores it.
  virtual void Write(EventLevel level, std::uint16_t eventId, std::string_view text) = 0;
};

// POSIX: syslog under `ident`, facility LOG_USER, with the process id.
// Windows: the Application log under the event source `windowsSource`.
// Null when the log cannot be opened.
std::unique_ptr<SystemLog> OpenSystemLog(std::string_view ident, std::string_view windowsSource);

}  // namespace kestro::platform
