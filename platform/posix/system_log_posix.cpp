// syslog(3): one openlog per process, so the ident is kept in the object for
// as long as the log is open (openlog keeps the pointer, not a copy).
#include "platform/system_log.hpp"

#include <syslog.h>

#include <string>

namespace kestro::platform {
namespace {

class Syslog final : public SystemLog {
 public:
  explicit Syslog(std::string_view ident) : ident_(ident) { ::openlog(ident_.c_str(), LOG_PID, LOG_USER); }
  ~Syslog() override { ::closelog(); }
  void Write(EventLevel level, std::uint16_t, std::string_view text) override {
    const std::string line(text);
    ::syslog(level == EventLevel::Warning ? LOG_WARNING : LOG_INFO, "%s", line.c_str());
  }

 private:
  std::string ident_;
};

}  // namespace

std::unique_ptr<SystemLog> OpenSystemLog(std::string_view ident, std::string_view) {
  return std::make_unique<Syslog>(ident);
}

}  // namespace kestro::platform
