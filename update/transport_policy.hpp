#pragma once
// Which addresses the updater may fetch from. Only https:// and http:// are
// ever fetched (never file://, a UNC path or another scheme, which would make
// the program read local files or connect out with the user's credentials);
// plain http:// only when an administrator chose an http:// server
// explicitly, and a redirect never changes the scheme. Signatures are checked
// whatever the transport.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestro::update {

enum class UrlScheme { Https, Http, Other };

// The scheme of `url`, case-insensitive; Other for anything but
// "https://host..." and "http://host...".
UrlScheme SchemeOf(std::string_view url);

struct TransportPolicy {
  bool allowPlainHttp = false;  // http:// besides https://
};

// The policy for a server address: plain HTTP only when the administrator
// configured an http:// server explicitly (the machine-wide setting or a
// command-line option); the build's own address is always https://.
TransportPolicy PolicyForServer(std::string_view serverAddress, bool chosenByAdministrator);

// Why `url` may not be fetched under `policy`; empty when it may.
std::string AddressProblem(std::string_view url, const TransportPolicy& policy);

// Why a redirect from `from` to `to` is refused; empty when it stays within
// the same scheme and `to` may be fetched.
std::string RedirectProblem(std::string_view from, std::string_view to, const TransportPolicy& policy);

// The program update's size cap, enforced while its bytes arrive (a database's
// is sigdb::kMaxDatabaseBytes, 64 MiB).
inline constexpr std::uint64_t kMaxProgramBytes = 256ULL * 1024 * 1024;

// "the download is larger than the 64 MiB allowed"
std::string OversizeReason(std::uint64_t maxBytes);

}  // namespace kestro::update
