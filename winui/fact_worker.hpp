// Slow facts of files and folders (signature checks, icons, version records,
// folder listings) fetched off the window thread: a worker fetches each path's
// fact, and the results are posted back to the window, which takes them when
// its message comes. A new request replaces the work not yet done; results of
// an older request are never handed out. The window thread never waits for a
// file or the network.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestro::winui {

template <typename Fact>
class FactWorker {
 public:
  // Runs on the worker; a fetch that throws gives Fact{}.
  using Fetch = std::function<Fact(const std::wstring& path)>;
  struct Result {
    std::uint64_t generation;
    std::size_t row;
    Fact fact;
  };

  // Results are announced by posting `message` to `target` (once until taken).
  FactWorker(HWND target, UINT message, Fetch fetch)
      : target_(target), message_(message), fetch_(std::move(fetch)), worker_([this] { Run(); }) {}
  // Stops the worker after the fetch in progress; nothing is posted after.
  ~FactWorker() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
  }
  FactWorker(const FactWorker&) = delete;
  FactWorker& operator=(const FactWorker&) = delete;

  // The files of request `generation`, row by row; replaces earlier work.
  void Request(std::uint64_t generation, const std::vector<std::wstring>& paths) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      latest_ = generation;
      jobs_.clear();
      for (std::size_t row = 0; row < paths.size(); ++row) jobs_.push_back({generation, row, paths[row]});
      std::erase_if(results_, [generation](const Result& result) { return result.generation != generation; });
    }
    wake_.notify_all();
  }

  // One more path for the latest request, after the work already queued.
  void Add(std::size_t row, std::wstring path) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      jobs_.push_back({latest_, row, std::move(path)});
    }
    wake_.notify_all();
  }

  // The results ready now, of the latest request only.
  std::vector<Result> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Result> taken;
    taken.swap(results_);
    announced_ = false;
    const std::uint64_t latest = latest_;
    std::erase_if(taken, [latest](const Result& result) { return result.generation != latest; });
    return taken;
  }

 private:
  struct Job {
    std::uint64_t generation;
    std::size_t row;
    std::wstring path;
  };

  void Run() {
    // The shell's file information needs COM on the thread that asks for it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    Work();
    if (SUCCEEDED(com)) CoUninitialize();
  }

  void Work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      hold.unlock();
      Fact fact{};
      try {
        fact = fetch_(job.path);
      } catch (...) {
        fact = Fact{};
      }
      hold.lock();
      if (stopping_) return;
      if (job.generation != latest_) continue;  // replaced meanwhile
      results_.push_back({job.generation, job.row, std::move(fact)});
      if (!announced_) {
        announced_ = true;
        PostMessageW(target_, message_, 0, 0);
      }
    }
  }

  HWND target_;
  UINT message_;
  Fetch fetch_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  std::uint64_t latest_ = 0;
  bool announced_ = false;
  bool stopping_ = false;
  std::thread worker_;  // last: starts once everything above is ready
};

}  // namespace kestro::winui
