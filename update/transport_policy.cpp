#include "update/transport_policy.hpp"

namespace kestro::update {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Characters no address we fetch may hold: controls, spaces and backslashes
// (which some parsers read as path separators, turning a host into a share).
bool UnsafeCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  // Everything up to and including the space (0x20), and DEL, counts as unsafe.
  return code <= 0x20 || code == 0x7F || c == '\\';
}

}  // namespace

UrlScheme SchemeOf(std::string_view url) {
  UrlScheme scheme = UrlScheme::Other;
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    scheme = UrlScheme::Https;
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    scheme = UrlScheme::Http;
    rest = url.substr(7);
  } else {
    return UrlScheme::Other;
  }
  // A host must follow: "http:///share" or "http://" alone is not an address.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return UrlScheme::Other;
  // The whole address is scanned, scheme included, so a space anywhere makes it Other.
  for (const char c : url) {
    if (UnsafeCharacter(c)) return UrlScheme::Other;
  }
  return scheme;
}

TransportPolicy PolicyForServer(std::string_view serverAddress, bool chosenByAdministrator) {
  TransportPolicy policy;
  policy.allowPlainHttp = chosenByAdministrator && SchemeOf(serverAddress) == UrlScheme::Http;
  return policy;
}

std::string AddressProblem(std::string_view url, const TransportPolicy& policy) {
  switch (SchemeOf(url)) {
    case UrlScheme::Https:
      return {};
    case UrlScheme::Http:
      if (policy.allowPlainHttp) return {};
      return "the address " + std::string(url) +
             " is plain http://, which is used only when an administrator sets an http:// update server";
    case UrlScheme::Other:
      break;
  }
  return "the address " + std::string(url) + " is refused: only https:// and http:// addresses are fetched";
}

std::string RedirectProblem(std::string_view from, std::string_view to, const TransportPolicy& policy) {
  // Both directions are refused, https to http and http to https; when both are Other they compare
  // equal, and AddressProblem then refuses them.
  if (SchemeOf(to) != SchemeOf(from)) {
    return "the server redirected the download to another kind of address (" + std::string(to) + ")";
  }
  return AddressProblem(to, policy);
}

std::string OversizeReason(std::uint64_t maxBytes) {
  // Integer division rounds down to whole MiB: the program cap gives "256", and a cap of 1.5 MiB
  // would read "1".
  return "the download is larger than the " + std::to_string(maxBytes / (1024 * 1024)) + " MiB allowed";
}

}  // namespace kestro::update
