#pragma once
// The operating system's synchronous downloader: WinINet on Windows, libcurl
// elsewhere. Both bypass caches, check
// HTTPS certificates, fetch only what `policy` allows (https://, and http://
// when an administrator chose it), refuse a redirect to another scheme, stop a
// transfer that grows past its cap, fail on an HTTP error status and on a
// transfer that ends before the announced length, and say why in words.

#include <memory>

#include "update/download.hpp"
#include "update/transport_policy.hpp"

namespace kestro::update {

std::unique_ptr<UrlDownloader> MakeNativeDownloader(const TransportPolicy& policy);

}  // namespace kestro::update
