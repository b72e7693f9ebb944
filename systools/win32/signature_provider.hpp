// The process list's slow fact, fetched off the window thread: each file's
// embedded-signature test runs on a worker, and the results are posted back to
// the window, which takes them when its message comes. A new request replaces
// the work not yet done; results of an older request are never handed out.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "systools/win32/file_properties.hpp"

namespace kestro::systools {

class SignatureProvider {
 public:
  using Check = std::function<SignatureState(const std::wstring& path)>;
  struct Result {
    std::uint64_t generation;
    std::size_t row;
    SignatureState state;
  };

  // Results are announced by posting `message` to `target` (once until taken).
  SignatureProvider(HWND target, UINT message, Check check = TestEmbeddedSignature);
  // Stops the worker after the check in progress; nothing is posted after.
  ~SignatureProvider();
  SignatureProvider(const SignatureProvider&) = delete;
  SignatureProvider& operator=(const SignatureProvider&) = delete;

  // The files of snapshot `generation`, row by row; replaces earlier work.
  void Request(std::uint64_t generation, const std::vector<std::wstring>& paths);
  // The results ready now, of the latest request only.
  std::vector<Result> Take();

 private:
  struct Job {
    std::uint64_t generation;
    std::size_t row;
    std::wstring path;
  };
  void Run();

  HWND target_;
  UINT message_;
  Check check_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  std::uint64_t latest_ = 0;
  bool announced_ = false;
  bool stopping_ = false;
  std::thread worker_;  // last: starts once everything above is ready
};

}  // namespace kestro::systools
