// The Application event log through RegisterEventSourceW and ReportEventW.
// The setup registers the source; an unregistered source still logs, only
// the event viewer then shows the text after a note that its message file is
// missing.
#include "platform/system_log.hpp"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.hpp"

namespace kestro::platform {
namespace {

class ApplicationEventLog final : public SystemLog {
 public:
  explicit ApplicationEventLog(HANDLE source) : source_(source) {}
  ~ApplicationEventLog() override { DeregisterEventSource(source_); }
  void Write(EventLevel level, std::uint16_t eventId, std::string_view text) override {
    const std::wstring wide = WideFromUtf8(text);
    const wchar_t* strings[] = {wide.c_str()};
    const WORD type = level == EventLevel::Warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
    ReportEventW(source_, type, 0, eventId, nullptr, 1, 0, strings, nullptr);
  }

 private:
  HANDLE source_;
};

}  // namespace

std::unique_ptr<SystemLog> OpenSystemLog(std::string_view, std::string_view windowsSource) {
  const std::wstring name = WideFromUtf8(windowsSource);
  HANDLE source = RegisterEventSourceW(nullptr, name.c_str());
  if (source == nullptr) return nullptr;
  return std::make_unique<ApplicationEventLog>(source);
}

}  // namespace kestro::platform
