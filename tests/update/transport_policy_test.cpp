// Which addresses the updater fetches: https://, http:// only when an
// administrator chose an http:// server, never another scheme or a share, and
// a redirect never changes the scheme.
#include "update/transport_policy.hpp"

#include <gtest/gtest.h>

namespace kestro::update {
namespace {

TEST(TransportPolicy, SchemesAndHosts) {
  struct Case {
    const char* url;
    UrlScheme scheme;
  };
  const Case cases[] = {
      {"https://update.example/files/update.txt", UrlScheme::Https},
      {"HTTPS://Update.Example/", UrlScheme::Https},
      {"http://127.0.0.1:8080/files/", UrlScheme::Http},
      {"file:///C:/Windows/win.ini", UrlScheme::Other},
      {"file://host/share/x", UrlScheme::Other},
      {"\\\\host\\share\\update.txt", UrlScheme::Other},
      {"//host/share/update.txt", UrlScheme::Other},
      {"ftp://update.example/", UrlScheme::Other},
      {"res://ieframe.dll/x", UrlScheme::Other},
      {"http:///share/x", UrlScheme::Other},             // no host
      {"https://", UrlScheme::Other},
      {"http://host\\share/x", UrlScheme::Other},        // a backslash reads as a path on some stacks
      {"http://host/a b", UrlScheme::Other},
      {"update.txt", UrlScheme::Other},
      {"", UrlScheme::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(SchemeOf(c.url), c.scheme) << c.url;
}

TEST(TransportPolicy, PlainHttpOnlyFromAnAdministratorsHttpServer) {
  EXPECT_FALSE(PolicyForServer("http://srv/files/", false).allowPlainHttp);
  EXPECT_TRUE(PolicyForServer("http://srv/files/", true).allowPlainHttp);
  // An https server, even one an administrator set, never leads to plain HTTP.
  EXPECT_FALSE(PolicyForServer("https://srv/files/", true).allowPlainHttp);

  const TransportPolicy strict;
  const TransportPolicy plain{true};
  EXPECT_EQ(AddressProblem("https://srv/files/DB_0x.avn", strict), "");
  EXPECT_NE(AddressProblem("http://srv/files/DB_0x.avn", strict), "");
  EXPECT_EQ(AddressProblem("http://srv/files/DB_0x.avn", plain), "");
  EXPECT_EQ(AddressProblem("file:///etc/passwd", plain),
            "the address file:///etc/passwd is refused: only https:// and http:// addresses are fetched");
}

TEST(TransportPolicy, RedirectsKeepTheScheme) {
  const TransportPolicy plain{true};
  EXPECT_EQ(RedirectProblem("https://a/x", "https://b/y", plain), "");
  EXPECT_EQ(RedirectProblem("http://a/x", "http://b/y", plain), "");
  EXPECT_NE(RedirectProblem("https://a/x", "http://a/x", plain), "");
  EXPECT_NE(RedirectProblem("http://a/x", "https://a/x", plain), "");
  EXPECT_NE(RedirectProblem("http://a/x", "file:///C:/x", plain), "");
  EXPECT_NE(RedirectProblem("http://a/x", "\\\\host\\share\\x", plain), "");
}

}  // namespace
}  // namespace kestro::update
