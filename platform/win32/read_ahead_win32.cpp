// Windows read-ahead for a scan of a disk that is not in the cache: a timed
// first read tells a disk from the cache, and the first bytes of the next
// files are handed to the memory manager to read in while the scan works.
#include "platform/file.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/win32/owned_handles.hpp"

namespace kestro::platform {
namespace {

// A read from memory moves well over a gigabyte a second, also under Wine; a
// first read on a fresh handle costs a few microseconds besides. A read that
// took longer waited for a disk. Advice about the next files pays only when
// such a wait is longer than the advice itself costs (a few system calls per
// file on Windows, about 220 microseconds under Wine, more than a fast disk's
// wait), so the wait must also exceed the advice's measured cost. A read slowed
// down by the scheduler counts as one from the disk: that costs only the
// advice for a few files.
constexpr double kFixedMicroseconds = 40.0;
constexpr double kBytesPerMicrosecond = 1000.0;

// The cost of advising one file, in microseconds: a running mean of the last
// few, shared by the scanning threads.
std::atomic<std::uint32_t> adviceMicroseconds{static_cast<std::uint32_t>(kFixedMicroseconds)};

double MicrosecondsBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  if (frequency <= 0) return 0.0;
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 / static_cast<double>(frequency);
}

// WIN32_MEMORY_RANGE_ENTRY, which the headers declare only for Windows 8.
struct MemoryRange {
  void* address;
  SIZE_T bytes;
};
using PrefetchVirtualMemoryFn = BOOL(WINAPI*)(HANDLE, ULONG_PTR, MemoryRange*, ULONG);

PrefetchVirtualMemoryFn PrefetchVirtualMemoryCall() {
  static const PrefetchVirtualMemoryFn call = reinterpret_cast<PrefetchVirtualMemoryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "PrefetchVirtualMemory")));
  return call;
}

}  // namespace

FirstRead RawFileReadFromStartNoticingDisk(RawFileHandle handle, std::uint8_t* buffer, std::size_t length) {
  if (handle <= 0) return {};
  LARGE_INTEGER before{};
  LARGE_INTEGER after{};
  QueryPerformanceCounter(&before);
  const std::int64_t got = RawFileReadFromStart(handle, buffer, length);
  QueryPerformanceCounter(&after);
  const double waitAllowed = std::max<double>(kFixedMicroseconds, adviceMicroseconds.load(std::memory_order_relaxed));
  const double allowed = waitAllowed + static_cast<double>(length) / kBytesPerMicrosecond;
  return {true, got, got >= 0 && MicrosecondsBetween(before, after) <= allowed};
}

void AdviseWillRead(RawFileHandle handle, std::uint64_t length) {
  const PrefetchVirtualMemoryFn prefetch = PrefetchVirtualMemoryCall();
  if (prefetch == nullptr || handle <= 0 || length == 0 || length > static_cast<std::uint64_t>(SIZE_MAX)) return;
  LARGE_INTEGER before{};
  QueryPerformanceCounter(&before);
  {
    // A view of the file's first bytes through its own mapping: the handle's
    // position, which the first read starts from, is not moved. The pages are
    // read into the system's cache on their own; the view may go at once.
    OwnedHandle mapping(CreateFileMappingW(LongToHandle(handle), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return;
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(length));
    if (view == nullptr) return;
    MemoryRange range{view, static_cast<SIZE_T>(length)};
    prefetch(GetCurrentProcess(), 1, &range, 0);
    UnmapViewOfFile(view);
  }
  LARGE_INTEGER after{};
  QueryPerformanceCounter(&after);
  const double cost = std::min(MicrosecondsBetween(before, after), 1e6);
  const std::uint32_t mean = adviceMicroseconds.load(std::memory_order_relaxed);
  adviceMicroseconds.store(static_cast<std::uint32_t>((mean * 7.0 + cost) / 8.0), std::memory_order_relaxed);
}

}  // namespace kestro::platform
