/*
 * Downloads one address into a new file through WinINet and handles every answer itself. Redirects
 * are followed by hand and checked against the transport policy. The Content-Length is checked
 * against the size cap before the file is created. The body is then read in 64 KiB pieces, with
 * the cap and an optional stop flag checked for each piece. FetchWithWinInet does the work on the
 * calling thread; WinInetDownloader wraps it for the UrlDownloader interface without a stop flag,
 * and MakeNativeDownloader makes that wrapper. Errors come back as text in DownloadResult.
 */
#include "update/win32/wininet_downloader.hpp"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "platform/file_ops.hpp"
#include "platform/win32/owned_handles.hpp"
#include "platform/win32/wide_text.hpp"
#include "update/native_downloader.hpp"
#include "update/update_index.hpp"

namespace kestro::update::win32 {
namespace {

using platform::Utf8FromWide;
using platform::WideFromUtf8;

// A server that answers with redirect after redirect is given up.
constexpr int kMaxRedirects = 5;
constexpr DWORD kConnectMilliseconds = 30'000;
// A transfer that brings nothing for this long is given up.
constexpr DWORD kReceiveMilliseconds = 60'000;
// Each read asks for up to this many bytes, and the cap and the stop flag are checked between
// reads, so a stop takes effect within one piece.
constexpr DWORD kReadPiece = 64 * 1024;

// A session, connection or request of the download library.
using OwnedInternet = platform::Owned<platform::traits::Simple<HINTERNET, InternetCloseHandle>>;

DWORD StatusCode(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  // HTTP_QUERY_FLAG_NUMBER makes the status arrive as a number; 0 marks a failed query, which the
  // caller treats as no answer.
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
  return status;
}

// A text header of the answer; empty when it has none.
std::wstring TextHeader(HINTERNET request, DWORD which) {
  // Starts at 1024 characters; on ERROR_INSUFFICIENT_BUFFER the call reports the bytes it needs,
  // and a second try gets that much unless it exceeds 64 KiB.
  std::vector<wchar_t> buffer(1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (HttpQueryInfoW(request, which, buffer.data(), &bytes, nullptr))
      return std::wstring(buffer.data(), bytes / sizeof(wchar_t));
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes > 64 * 1024) return {};
    buffer.resize(bytes / sizeof(wchar_t) + 1);
  }
  return {};
}

// The Content-Length the server announced; 0 when none (or not a number).
std::uint64_t AnnouncedLength(HINTERNET request) {
  const std::wstring text = TextHeader(request, HTTP_QUERY_CONTENT_LENGTH);
  // More than 19 digits could overflow 64 bits. For example, "1048576" becomes 1048576, while
  // "12a" or an empty header gives 0, which the caller treats as no announced length.
  if (text.empty() || text.size() > 19) return 0;
  std::uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return value;
}

bool IsRedirect(DWORD status) {
  // These codes reach the caller because OpenAddress sets INTERNET_FLAG_NO_AUTO_REDIRECT.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Opens `url` without following redirects: every answer comes back here.
HINTERNET OpenAddress(HINTERNET session, const std::string& url) {
  constexpr wchar_t kHeaders[] = L"Cache-Control: no-cache\r\nPragma: no-cache\r\n";
  // RELOAD and the no-cache flags keep any cached copy out, and no cookies, UI or authentication
  // are offered to the server.
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                      INTERNET_FLAG_NO_AUTH;
  // A header length of -1 lets WinINet measure the null-terminated header text itself.
  return InternetOpenUrlW(session, WideFromUtf8(url).c_str(), kHeaders, static_cast<DWORD>(-1), flags, 0);
}

class WinInetDownloader final : public UrlDownloader {
 public:
  // Keeps its own copy of the policy for each later Fetch.
  explicit WinInetDownloader(const TransportPolicy& policy) : policy_(policy) {}
  DownloadResult Fetch(const std::string& url, const std::filesystem::path& destination, std::uint64_t maxBytes,
                       const DownloadProgress& progress) override {
    // Passes no stop flag, so this fetch runs until it ends or fails.
    return FetchWithWinInet(url, destination, policy_, maxBytes, progress);
  }

 private:
  TransportPolicy policy_;
};

}  // namespace

std::string DownloadErrorText(unsigned long error) {
  // Maps common WinINet failures to plain words; any other code gets the generic text with its
  // number, such as "the download failed (error 12345)".
  switch (error) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return "the server could not be found";
    case ERROR_INTERNET_CANNOT_CONNECT:
      return "the server could not be reached";
    case ERROR_INTERNET_TIMEOUT:
      return "the server did not answer in time";
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      return "the connection to the server was lost";
    case ERROR_INTERNET_INVALID_URL:
      return "the address is not valid";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
      return "the address names an unknown protocol";
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_INVALID_CERT:
      return "the server's certificate is not valid";
    default:
      break;
  }
  char text[64];
  std::snprintf(text, sizeof text, "the download failed (error %lu)", error);
  return text;
}

DownloadResult FetchWithWinInet(const std::string& url, const std::filesystem::path& destination,
                                const TransportPolicy& policy, std::uint64_t maxBytes,
                                const DownloadProgress& progress, const std::atomic<bool>* stop) {
  DownloadResult result;
  // Only https:// (and http:// when allowed) is ever opened: file://, a UNC
  // path or another scheme would read files or connect out with the user's
  // credentials.
  result.error = AddressProblem(url, policy);
  if (!result.error.empty()) return result;

  const OwnedInternet session(
      InternetOpenW(L"KESTRO Antivirus updater", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    result.error = "the download library could not start";
    return result;
  }
  DWORD connectTimeout = kConnectMilliseconds;
  DWORD receiveTimeout = kReceiveMilliseconds;
  InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof connectTimeout);
  InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout, sizeof receiveTimeout);

  std::string address = url;
  OwnedInternet request;
  // Each pass opens one address, and a redirect replaces address with its target. Hop 4 refuses a
  // fifth redirect in a row, so at most four are followed.
  for (int hop = 0;; ++hop) {
    request.Reset(OpenAddress(session.get(), address));
    if (!request) {
      result.error = DownloadErrorText(GetLastError());
      return result;
    }
    const DWORD status = StatusCode(request.get());
    if (!IsRedirect(status)) {
      // A status of 400 or more, or none at all, ends the fetch; any other non-redirect code, 200
      // included, goes on to the body.
      if (status >= 400 || status == 0) {
        result.error = status == 0 ? std::string("the server gave no answer")
                                   : "the server answered HTTP " + std::to_string(status);
        return result;
      }
      break;
    }
    const std::string location = Utf8FromWide(TextHeader(request.get(), HTTP_QUERY_LOCATION));
    const std::string target = ResolveUrl(address, location);
    result.error = RedirectProblem(address, target, policy);
    // An empty Location overrides whatever RedirectProblem said, so that case always gets its own
    // message.
    if (location.empty()) result.error = "the server redirected the download nowhere";
    if (!result.error.empty()) return result;
    if (hop + 1 >= kMaxRedirects) {
      result.error = "the server redirected the download too many times";
      return result;
    }
    address = target;
  }

  // 0 means no usable length, and the cap is then enforced only while reading.
  const std::uint64_t announced = AnnouncedLength(request.get());
  if (announced > maxBytes) {
    result.error = OversizeReason(maxBytes);
    return result;
  }
  // A new file only (every caller removes the name first), never through a
  // link or junction planted at the name or in its folders.
  platform::FileError createError = platform::FileError::None;
  const std::unique_ptr<platform::NewFile> file = platform::NativeFileOps().CreateNewFile(destination, createError);
  if (!file) {
    result.error = "the file " + destination.filename().string() + " could not be created (" +
                   std::string(platform::FileErrorText(createError)) + ")";
    return result;
  }
  std::vector<char> buffer(kReadPiece);
  std::uint64_t received = 0;
  // A first report of 0 bytes is made before any data is read.
  if (progress) progress(0, announced);
  for (;;) {
    if (stop != nullptr && stop->load()) {
      result.error = "the download was stopped";
      return result;
    }
    DWORD got = 0;
    if (!InternetReadFile(request.get(), buffer.data(), kReadPiece, &got)) {
      result.error = DownloadErrorText(GetLastError());
      return result;
    }
    // A successful read of 0 bytes marks the end of the body.
    if (got == 0) break;
    // The cap holds while receiving: a server that sends more is cut off here.
    if (got > maxBytes - received) {
      result.error = OversizeReason(maxBytes);
      return result;
    }
    const std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(buffer.data()), got);
    if (file->Write(piece) != platform::FileError::None) {
      result.error = "the file " + destination.filename().string() + " could not be written";
      return result;
    }
    received += got;
    if (progress) progress(received, announced);
  }
  // When a length was announced, the bytes received must match it exactly.
  if (announced != 0 && received != announced) {
    result.error = "the transfer ended before the whole file arrived (it is cut short)";
    return result;
  }
  // The system may report a failed write only when the file is closed.
  if (file->Close() != platform::FileError::None) {
    result.error = "the file " + destination.filename().string() + " could not be written";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace kestro::update::win32

namespace kestro::update {

std::unique_ptr<UrlDownloader> MakeNativeDownloader(const TransportPolicy& policy) {
  // Makes the platform's UrlDownloader, the WinINet one, which keeps a copy of policy.
  return std::make_unique<win32::WinInetDownloader>(policy);
}

}  // namespace kestro::update
