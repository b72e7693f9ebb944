#pragma once
// Windows: downloads through WinINet. Every answer is read by this code, so the
// rules hold on every system: redirects are followed here, one hop at a time,
// only within the scheme asked for (the URL moniker follows a redirect to
// file:// or a share on its own, before any callback can refuse it); the cache
// is bypassed; the size cap stops the transfer while it arrives; HTTPS
// certificates are checked by the system (no flag that ignores a problem is
// ever set).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "update/download.hpp"
#include "update/transport_policy.hpp"

namespace kestro::update::win32 {

// One synchronous fetch on the calling thread of an address `policy` allows,
// at most `maxBytes`, into `destination` (created or replaced). `stop`, when
// given, aborts the transfer once set.
DownloadResult FetchWithWinInet(const std::string& url, const std::filesystem::path& destination,
                                const TransportPolicy& policy, std::uint64_t maxBytes,
                                const DownloadProgress& progress, const std::atomic<bool>* stop = nullptr);

// A WinINet error number in words.
std::string DownloadErrorText(unsigned long error);

}  // namespace kestro::update::win32
