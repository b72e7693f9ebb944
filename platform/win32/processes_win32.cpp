// Windows: the process list, freezing and thawing, and the process table over
// which the ending rule (platform/process_ending.hpp) runs, all through Tool
// Help snapshots.
// <windows.h> comes first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
// clang-format on

#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process_ending.hpp"
#include "platform/processes.hpp"
#include "platform/system_folders.hpp"
#include "platform/win32/owned_handles.hpp"
#include "platform/win32/wide_text.hpp"

namespace kestro::platform {
namespace {

// Walks one process snapshot from the first entry.
template <typename Visit>
void WalkProcessSnapshot(Visit visit) {
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    entry.szExeFile[MAX_PATH - 1] = L'\0';
    visit(entry);
  }
}

// The identity of an open file; nothing when the system does not tell it.
std::optional<FileIdOnVolume> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  // A link or junction is never taken for the file it points to.
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return FileIdOnVolume{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file at a path, opened for its attributes only and without
// following a reparse point at its end.
std::optional<FileIdOnVolume> IdentityOfPath(const std::wstring& path) {
  OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::nullopt;
  return IdentityOfHandle(file.get());
}

// IsProcessCritical exists from Windows 8.1 on; older systems have no such mark.
using IsProcessCriticalCall = BOOL(WINAPI*)(HANDLE, PBOOL);
IsProcessCriticalCall CriticalQuery() {
  static const IsProcessCriticalCall call = [] {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<IsProcessCriticalCall>(
                                   reinterpret_cast<void*>(GetProcAddress(kernel, "IsProcessCritical")));
  }();
  return call;
}

// One process opened for query and terminate access: the facts are read from
// and the ending done through this one handle.
class OpenedProcess final : public RunningProcess {
 public:
  OpenedProcess(DWORD id, HANDLE handle) : id_(id), handle_(handle) {}
  std::uint32_t Id() const override { return id_; }
  std::string ImagePath() override {
    if (!imageRead_) {
      imageRead_ = true;
      std::wstring name(32768, L'\0');
      DWORD size = static_cast<DWORD>(name.size());
      if (QueryFullProcessImageNameW(handle_.get(), 0, name.data(), &size) && size > 0) {
        name.resize(size);
        image_ = name;
      }
    }
    return Utf8FromWide(image_);
  }
  std::optional<FileIdOnVolume> ImageIdentity() override {
    ImagePath();
    return image_.empty() ? std::nullopt : IdentityOfPath(image_);
  }
  bool IsCritical() override {
    const IsProcessCriticalCall query = CriticalQuery();
    BOOL critical = FALSE;
    return query != nullptr && query(handle_.get(), &critical) && critical;
  }
  bool End() override { return TerminateProcess(handle_.get(), 0) != FALSE; }

 private:
  DWORD id_;
  OwnedHandle handle_;
  bool imageRead_ = false;
  std::wstring image_;
};

class ToolHelpProcessTable final : public ProcessTable {
 public:
  void ForEachProcess(const std::function<void(RunningProcess&)>& visit) override {
    WalkProcessSnapshot([&](const PROCESSENTRY32W& entry) {
      // A process that cannot be both examined and ended is left as it is.
      HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
      if (handle == nullptr) return;
      OpenedProcess process(entry.th32ProcessID, handle);
      visit(process);
    });
  }
  std::optional<FileIdOnVolume> IdentityOf(const std::filesystem::path& file) override {
    return IdentityOfPath(file.wstring());
  }
  std::uint32_t OwnProcessId() override { return GetCurrentProcessId(); }
  std::string SystemFolder() override { return Utf8FromWide(platform::SystemFolder().wstring()); }
};

// The main module's file name holds at most this many characters.
constexpr DWORD kModuleNameChars = 500;

// The executable of one process, read through a handle opened for just that.
ProcessEntry ReadProcessEntry(DWORD id) {
  ProcessEntry result;
  result.id = id;
  OwnedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
  if (process) {
    wchar_t name[kModuleNameChars] = {};
    const DWORD n = GetModuleFileNameExW(process.get(), nullptr, name, kModuleNameChars);
    // A name that fills the buffer may have been cut: take the full image name.
    if (n > 0 && n < kModuleNameChars - 1) {
      result.executable = Utf8FromWide(std::wstring_view(name, n));
      return result;
    }
  }
  const DWORD openError = process ? ERROR_SUCCESS : GetLastError();
  // Protected processes refuse the rights above but still give their image
  // name to a limited query.
  OwnedHandle limited(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (limited) {
    std::wstring name(32768, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (QueryFullProcessImageNameW(limited.get(), 0, name.data(), &size) && size > 0) {
      name.resize(size);
      result.executable = Utf8FromWide(name);
      return result;
    }
  }
  result.accessDenied = openError == ERROR_ACCESS_DENIED;
  return result;
}

class ToolHelpProcessList final : public ProcessList {
 public:
  void ForEachProcess(const std::function<void(const ProcessEntry&)>& visit) override {
    WalkProcessSnapshot([&](const PROCESSENTRY32W& entry) { visit(ReadProcessEntry(entry.th32ProcessID)); });
  }
};

// The threads one freeze suspended, held open so that the thaw resumes these very
// threads (a thread id can be reused once its thread has ended), and the process,
// to notice a record left behind by a process that has ended.
struct FrozenProcess {
  OwnedHandle process;
  std::vector<OwnedHandle> threads;
};

class ThreadSuspendingFreezer final : public ProcessFreezer {
 public:
  bool SetFrozen(std::uint32_t processId, bool freeze) override {
    std::lock_guard lock(mutex_);
    return freeze ? Freeze(processId) : Thaw(processId);
  }

 private:
  bool Freeze(DWORD processId) {
    if (processId == GetCurrentProcessId()) return false;
    const auto found = frozen_.find(processId);
    if (found != frozen_.end()) {
      if (!Ended(found->second)) return true;
      frozen_.erase(found);  // a new process with the id of an ended one
    }
    FrozenProcess record{OwnedHandle(OpenProcess(SYNCHRONIZE, FALSE, processId)), {}};
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
      if (entry.th32OwnerProcessID != processId) continue;
      OwnedHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
      if (thread && SuspendThread(thread.get()) != static_cast<DWORD>(-1)) {
        record.threads.push_back(std::move(thread));
      }
    }
    if (record.threads.empty()) return false;
    frozen_.emplace(processId, std::move(record));
    return true;
  }

  bool Thaw(DWORD processId) {
    const auto found = frozen_.find(processId);
    if (found == frozen_.end()) return false;
    bool resumed = false;
    for (const OwnedHandle& thread : found->second.threads) {
      if (ResumeThread(thread.get()) != static_cast<DWORD>(-1)) resumed = true;
    }
    frozen_.erase(found);
    return resumed;
  }

  static bool Ended(const FrozenProcess& record) {
    return record.process && WaitForSingleObject(record.process.get(), 0) == WAIT_OBJECT_0;
  }

  std::mutex mutex_;
  std::map<DWORD, FrozenProcess> frozen_;
};

}  // namespace

ProcessTerminator& NativeProcessTerminator() {
  static ToolHelpProcessTable table;
  static ImageProcessTerminator terminator(table);
  return terminator;
}

ProcessList& NativeProcessList() {
  static ToolHelpProcessList list;
  return list;
}

ProcessFreezer& NativeProcessFreezer() {
  static ThreadSuspendingFreezer freezer;
  return freezer;
}

}  // namespace kestro::platform
