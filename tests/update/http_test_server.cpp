/*
 * Serves files from a root folder over HTTP/1.1 on a loopback port chosen by the system, handling
 * one connection at a time on a background thread. Per path, it can instead truncate a body,
 * answer with a redirect, or stream filler bytes. The constructor binds and listens, then starts
 * Serve, which accepts connections in a loop and hands each one to Answer. Answer reads the
 * request head, logs its path, looks the path up in the three configuration maps under the mutex,
 * and writes a single answer before the connection closes. The destructor sets stopping_, connects
 * once to unblock accept, and joins the thread before closing the listener.
 */
#include "tests/update/http_test_server.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketLength = int;
using IoLength = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
using SocketLength = socklen_t;
using IoLength = std::size_t;
#endif

namespace kestro::test {
namespace {

#ifdef _WIN32
constexpr int kSendFlags = 0;
using Socket = SOCKET;
// The failure value of both socket and accept; the code compares against it after each call.
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) {
  closesocket(s);
}
// Winsock must be started before any socket call. The constructor keeps one function-local static
// instance, so startup runs once per process and cleanup runs at exit.
struct WinsockUser {
  WinsockUser() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockUser() { WSACleanup(); }
};
#else
// A client that hangs up mid-answer must not end the test with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) {
  ::close(s);
}
#endif

// The class keeps sockets as std::intptr_t; this turns such a value back into the platform's
// socket type.
Socket AsSocket(std::intptr_t value) {
  return static_cast<Socket>(value);
}

// A single send may take fewer bytes than offered, so this loops and advances by the count taken.
// Each call is capped at 65536 bytes so the length fits IoLength, which is int on Windows.
// Example: 150000 bytes go out as 65536, 65536 and 18928 when each send takes everything. It
// returns false on an error or no progress, which callers treat as the client hanging up.
bool SendAll(Socket s, const char* data, std::size_t size) {
  while (size > 0) {
    const auto chunk = static_cast<IoLength>(std::min<std::size_t>(size, 1 << 16));
    const auto sent = ::send(s, data, chunk, kSendFlags);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// With only one server thread, a client that connects but never finishes its head would otherwise
// block every later request. After five seconds recv fails and Answer gives up. Windows takes
// milliseconds as a DWORD, POSIX takes a timeval.
void SetReceiveTimeout(Socket s) {
#ifdef _WIN32
  const DWORD milliseconds = 5000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
#else
  timeval tv{};
  tv.tv_sec = 5;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
#endif
}

// The path of "GET /path HTTP/1.1", without a query; empty for anything else.
std::string RequestPath(const std::string& head) {
  // Example: "GET /a/b?x=1 HTTP/1.1" gives "/a/b". Any other method gives an empty path, which is
  // still logged and then answered 404 because it lacks a leading '/'.
  if (!head.starts_with("GET ")) return {};
  const std::size_t end = head.find(' ', 4);
  if (end == std::string::npos) return {};
  std::string path = head.substr(4, end - 4);
  const std::size_t query = path.find('?');
  if (query != std::string::npos) path.resize(query);
  return path;
}

// Ends the answer and lets the client read everything before the socket closes.
void FinishAnswer(Socket connection) {
#ifdef _WIN32
  shutdown(connection, SD_SEND);
#else
  // The half-close tells the client the body is over. Draining until the peer closes, errs or
  // times out avoids closing with unread input pending, which can make the stack reset the
  // connection before the client has read the answer.
  shutdown(connection, SHUT_WR);
#endif
  char buffer[4096];
  while (::recv(connection, buffer, static_cast<IoLength>(sizeof buffer), 0) > 0) {
  }
}

}  // namespace

// If any step fails, listener_ stays -1, so ok() is false, no thread starts and the destructor
// returns at once. Binding to port 0 lets the system pick a free port, which getsockname reads
// back.
HttpTestServer::HttpTestServer(std::filesystem::path root) : root_(std::move(root)) {
#ifdef _WIN32
  static WinsockUser winsock;
#endif
  const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == kNoSocket) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  SocketLength length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    CloseSocket(s);
    return;
  }
  port_ = ntohs(address.sin_port);
  listener_ = static_cast<std::intptr_t>(s);
  // Started last, so Serve sees the final listener_ and port_.
  thread_ = std::thread([this] { Serve(); });
}

// stopping_ must be set before the wake connection arrives, so Serve skips Answer for it and
// leaves its loop. A flood in progress also checks the flag and stops between pieces.
HttpTestServer::~HttpTestServer() {
  if (listener_ < 0) return;
  stopping_ = true;
  // Wake the accept call with a connection of our own, then close.
  const Socket wake = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  ::connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
  thread_.join();
  CloseSocket(wake);
  CloseSocket(AsSocket(listener_));
}

// The path goes after the slash, so pass it without one: Url("files/a") ends in ":PORT/files/a".
// The configuration maps, by contrast, are keyed by request paths that start with '/'.
std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

// Keys must match RequestPath's output exactly (leading '/', no query). Calling again for the same
// path replaces the earlier setting; the same holds for Redirect and Flood.
void HttpTestServer::CutShort(const std::string& path, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  cutShort_[path] = bytes;
}

void HttpTestServer::Redirect(const std::string& path, const std::string& location) {
  std::lock_guard lock(mutex_);
  redirects_[path] = location;
}

void HttpTestServer::Flood(const std::string& path, std::uint64_t bytes, bool announce) {
  std::lock_guard lock(mutex_);
  floods_[path] = {bytes, announce};
}

std::vector<std::string> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Connections are answered one after another; others wait in the listen backlog of 16.
void HttpTestServer::Serve() {
  while (!stopping_) {
    const Socket connection = ::accept(AsSocket(listener_), nullptr, nullptr);
    if (connection == kNoSocket) continue;
    if (!stopping_) Answer(static_cast<std::intptr_t>(connection));
    CloseSocket(connection);
  }
}

void HttpTestServer::Answer(std::intptr_t value) {
  const Socket connection = AsSocket(value);
  SetReceiveTimeout(connection);
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the headers, or until 64 KiB have arrived. Anything after
  // the head is ignored. If the peer closes or times out first, nothing is logged or answered.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const auto got = ::recv(connection, buffer, static_cast<IoLength>(sizeof buffer), 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string path = RequestPath(head);
  std::size_t limit = std::string::npos;
  std::optional<std::string> redirect;
  std::optional<FloodSpec> flood;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
    const auto cut = cutShort_.find(path);
    if (cut != cutShort_.end()) limit = cut->second;
    if (const auto it = redirects_.find(path); it != redirects_.end()) redirect = it->second;
    if (const auto it = floods_.find(path); it != floods_.end()) flood = it->second;
  }
  // Precedence is redirect, then flood, then file. The cut-short limit applies only to file and
  // 404 answers.
  if (redirect) {
    const std::string answer = "HTTP/1.1 302 Found\r\nLocation: " + *redirect +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    SendAll(connection, answer.data(), answer.size());
    FinishAnswer(connection);
    return;
  }
  if (flood) {
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    // Without Content-Length, the body's end is marked only by the closing connection.
    if (flood->announce) answer += "Content-Length: " + std::to_string(flood->bytes) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    if (!SendAll(connection, answer.data(), answer.size())) return;
    const std::string filler(1 << 16, 'x');
    // Example: 150000 bytes go out as pieces of 65536, 65536 and 18928.
    for (std::uint64_t left = flood->bytes; left > 0 && !stopping_;) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, filler.size()));
      if (!SendAll(connection, filler.data(), piece)) return;  // the client hung up
      left -= piece;
    }
    FinishAnswer(connection);
    return;
  }

  std::string body;
  bool found = false;
  // Paths without a leading '/' or containing ".." get 404. The slash is stripped because joining
  // an absolute path would replace root_.
  if (path.starts_with('/') && path.find("..") == std::string::npos) {
    std::ifstream in(root_ / path.substr(1), std::ios::binary);
    std::error_code ec;
    // is_regular_file rejects directories, and its error_code overload reports failure without
    // throwing.
    if (in && std::filesystem::is_regular_file(root_ / path.substr(1), ec)) {
      body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      found = true;
    }
  }
  std::string answer;
  if (!found) {
    body = "not found\n";
    answer = "HTTP/1.1 404 Not Found\r\n";
  } else {
    answer = "HTTP/1.1 200 OK\r\n";
  }
  answer += "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (!SendAll(connection, answer.data(), answer.size())) return;
  // The header always announces the full size, while limit (npos unless set) caps what is sent.
  // Example: a 1000-byte file cut at 100 announces 1000 and sends 100.
  SendAll(connection, body.data(), std::min(body.size(), limit));
  FinishAnswer(connection);
}

}  // namespace kestro::test
