/*
 * Runs signature checks on one worker thread fed from a job queue that Request replaces, with all
 * shared state under lock_. The worker drops results whose generation is no longer latest_, and it
 * posts the message only when none is outstanding; Take clears that flag and hands out only
 * results of the latest generation.
 */
#include "systools/win32/signature_provider.hpp"

#include <algorithm>

namespace kestro::systools {

SignatureProvider::SignatureProvider(HWND target, UINT message, Check check)
    : target_(target), message_(message), check_(std::move(check)), worker_([this] { Run(); }) {}

SignatureProvider::~SignatureProvider() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void SignatureProvider::Request(std::uint64_t generation, const std::vector<std::wstring>& paths) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    latest_ = generation;
    jobs_.clear();
    for (std::size_t row = 0; row < paths.size(); ++row) jobs_.push_back({generation, row, paths[row]});
    std::erase_if(results_, [generation](const Result& result) { return result.generation != generation; });
  }
  wake_.notify_all();
}

std::vector<SignatureProvider::Result> SignatureProvider::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<Result> taken;
  taken.swap(results_);
  announced_ = false;
  const std::uint64_t latest = latest_;
  std::erase_if(taken, [latest](const Result& result) { return result.generation != latest; });
  return taken;
}

void SignatureProvider::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    hold.unlock();
    SignatureState state = SignatureState::NotSigned;
    try {
      // The check runs unlocked so that Request and Take are not held up; an exception leaves the
      // state NotSigned.
      state = check_(job.path);
    } catch (...) {
      // A check that fails reports the file as not signed.
    }
    hold.lock();
    // Checked again after relocking because the destructor may have begun during the check, and
    // nothing is posted then.
    if (stopping_) return;
    if (job.generation != latest_) continue;  // replaced meanwhile
    results_.push_back({job.generation, job.row, state});
    if (!announced_) {
      announced_ = true;
      PostMessageW(target_, message_, 0, 0);
    }
  }
}

}  // namespace kestro::systools
