// POSIX: downloads with libcurl.
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <span>

#include "platform/file_ops.hpp"
#include "update/native_downloader.hpp"

namespace kestro::update {
namespace {

// A transfer that stalls (under one byte a second) this long is given up.
constexpr long kStallSeconds = 60;
constexpr long kConnectSeconds = 30;

// Per-transfer state shared by the two libcurl callbacks through their user pointer; it lives on
// Fetch's stack during curl_easy_perform, and WritePiece keeps received at or below maxBytes.
struct Transfer {
  platform::NewFile* file = nullptr;
  bool writeFailed = false;
  bool tooLarge = false;
  std::uint64_t received = 0;
  std::uint64_t maxBytes = 0;
  const DownloadProgress* progress = nullptr;
};

// The cap test is a subtraction so that received plus bytes cannot overflow. With maxBytes 100 and
// received 90, a 20-byte piece exceeds the 10 left, so tooLarge is set and returning 0 aborts
// curl. Fetch tests tooLarge first, so the error speaks of size, not of writing.
extern "C" std::size_t WritePiece(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // The cap holds while receiving: a server that sends more is cut off here.
  if (bytes > transfer->maxBytes - transfer->received) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->received += bytes;
  const std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(data), bytes);
  if (transfer->file->Write(piece) != platform::FileError::None) {
    transfer->writeFailed = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  return bytes;
}

// total is 0 while the length is unknown, so only an announced length trips the cap here. A
// nonzero return makes libcurl abort, and the caller's progress function is called only when one
// is set.
extern "C" int ReportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  // An announced length over the cap stops the transfer before its body.
  if (total > 0 && static_cast<std::uint64_t>(total) > transfer->maxBytes) {
    transfer->tooLarge = true;
    return 1;
  }
  if (transfer->progress != nullptr && *transfer->progress) {
    (*transfer->progress)(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total));
  }
  return 0;
}

class CurlDownloader final : public UrlDownloader {
 public:
  // curl_global_init must run once per process before any handle and is not thread-safe, hence the
  // once_flag shared by every instance.
  explicit CurlDownloader(const TransportPolicy& policy) : policy_(policy) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  DownloadResult Fetch(const std::string& url, const std::filesystem::path& destination,
                       std::uint64_t maxBytes, const DownloadProgress& progress) override {
    DownloadResult result;
    result.error = AddressProblem(url, policy_);
    if (!result.error.empty()) return result;
    // A redirect keeps the scheme of the address asked for.
    const char* const scheme = SchemeOf(url) == UrlScheme::Https ? "https" : "http";
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
      result.error = "the download library could not start";
      return result;
    }
    Transfer transfer;
    transfer.progress = &progress;
    transfer.maxBytes = maxBytes;
    // A new file only (every caller removes the name first), never through a
    // link planted at the name or in its folders.
    platform::FileError createError = platform::FileError::None;
    const std::unique_ptr<platform::NewFile> file = platform::NativeFileOps().CreateNewFile(destination, createError);
    if (!file) {
      curl_easy_cleanup(curl);
      result.error = "the file " + destination.filename().string() + " could not be created (" +
                     std::string(platform::FileErrorText(createError)) + ")";
      return result;
    }
    transfer.file = file.get();

    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Allowing only the original scheme for the first request and for every redirect turns an
    // https to http redirect into CURLE_UNSUPPORTED_PROTOCOL, which is reported below as a
    // redirect to another kind of address.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // With FAILONERROR a status of 400 or above ends the transfer as CURLE_HTTP_RETURNED_ERROR
    // rather than saving the error page.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WritePiece);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The file is closed even when curl failed; a failed close fails the download too, so success
    // needs both CURLE_OK and a successful close.
    const bool closed = file->Close() == platform::FileError::None;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK && closed) {
      result.ok = true;
      return result;
    }
    // Oversize is tested first because a callback abort for size surfaces as a write or abort
    // code; the write failure check follows the HTTP and protocol cases.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result.error = OversizeReason(maxBytes);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
      result.error = "the server redirected the download to another kind of address";
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
      result.error = "the server answered HTTP " + std::to_string(status);
    } else if (code == CURLE_PARTIAL_FILE) {
      result.error = "the transfer ended before the whole file arrived (it is cut short)";
    } else if (transfer.writeFailed || !closed) {
      result.error = "the file " + destination.filename().string() + " could not be written";
    } else {
      // libcurl fills errorText with a detailed message when it has one; otherwise the generic
      // text for the code is used.
      result.error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    }
    return result;
  }

 private:
  TransportPolicy policy_;
};

}  // namespace

std::unique_ptr<UrlDownloader> MakeNativeDownloader(const TransportPolicy& policy) {
  return std::make_unique<CurlDownloader>(policy);
}

}  // namespace kestro::update
