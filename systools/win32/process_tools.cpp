/*
 * Reads and acts on Windows processes by identifier, using Toolhelp snapshots for process, thread
 * and module lists and OpenProcess handles for facts about one process. Handles are held by owning
 * wrappers and close when each call returns, so nothing is kept between calls. The creation time
 * from CreationTimeOf ties a listed row to a later action: ListProcesses records it, and the
 * operations that change a process pass it to OpenSameProcess, which refuses a process that
 * started at a different time.
 */
#include "systools/win32/process_tools.hpp"

#include <psapi.h>
#include <tlhelp32.h>

#include "systools/path_normalise.hpp"
#include "systools/win32/file_properties.hpp"
#include "winui/handles.hpp"

namespace kestro::systools {
namespace {

// Joins the two FILETIME halves, with the high word shifted up 32 bits over the low word; 0 marks
// times that could not be read, so callers treat 0 as unknown.
std::uint64_t CreationTimeOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Opens the process with `access` (plus the right to read its times) when it
// is still the process created at `creationTime` (0: cannot tell, accept).
winui::OwnedHandle OpenSameProcess(DWORD pid, std::uint64_t creationTime, DWORD access) {
  winui::OwnedHandle process(OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  // A different creation time means the identifier now names a later process, so the caller gets
  // an empty handle and fails.
  if (creationTime != 0 && CreationTimeOf(process.get()) != creationTime) return {};
  return process;
}

// Copies at most `limit` characters and stops at the first NUL, so "ab\0cd" with limit 5 gives
// "ab".
std::wstring TextUpToNul(const wchar_t* text, std::size_t limit) {
  std::wstring result;
  for (std::size_t i = 0; i < limit && text[i] != L'\0'; ++i) result.push_back(text[i]);
  return result;
}

std::vector<DriveDevice> DriveDevices() {
  std::vector<DriveDevice> drives;
  wchar_t letters[512] = {};
  const DWORD length = GetLogicalDriveStringsW(511, letters);
  // GetLogicalDriveStringsW returns 0 on failure and the needed size when 511 characters are too
  // few; both give an empty table rather than a cut-off list of NUL-separated roots.
  if (length == 0 || length > 511) return drives;
  for (const wchar_t* root = letters; *root != L'\0'; root += wcslen(root) + 1) {
    // QueryDosDeviceW takes "C:", not the root "C:\" that the list holds.
    const std::wstring drive(root, 2);
    wchar_t device[MAX_PATH] = {};
    if (QueryDosDeviceW(drive.c_str(), device, MAX_PATH) != 0) drives.push_back({drive, device});
  }
  return drives;
}

}  // namespace

void EnableDebugPrivilege() {
  winui::OwnedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Out())) return;
  TOKEN_PRIVILEGES privileges{};
  if (!LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) return;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
}

std::wstring WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  // GetWindowsDirectoryW returns 0 on failure and the needed size when MAX_PATH is too small; both
  // give an empty string with no backslash added.
  std::wstring result(folder, length < MAX_PATH ? length : 0);
  if (!result.empty() && result.back() != L'\\') result.push_back(L'\\');
  return result;
}

ProcessListing ListProcesses() {
  ProcessListing listing;
  winui::OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0));
  if (!snapshot) return listing;
  const std::wstring windowsFolder = WindowsFolder();
  PROCESSENTRY32W entry{sizeof(entry)};
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    // Reading the main module's path needs the rights to query and read.
    winui::OwnedHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
    // Processes that refuse these rights are left out of the listing, not shown with blank
    // columns.
    if (!process) continue;
    wchar_t rawPath[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameExW(process.get(), nullptr, rawPath, MAX_PATH);
    const std::wstring path =
        LongFormIfShort(NormaliseProcessPath(TextUpToNul(rawPath, length), windowsFolder));
    // A path that is empty after normalising also drops the process.
    if (path.empty()) continue;

    ProcessRow row;
    row.name = TextUpToNul(entry.szExeFile, MAX_PATH);
    row.path = path;
    row.pid = entry.th32ProcessID;
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(process.get(), &counters, sizeof(counters)))
      row.workingSetBytes = counters.WorkingSetSize;
    // Kept so that a later terminate, priority change or suspend can check that the identifier
    // still names this process.
    row.creationTime = CreationTimeOf(process.get());
    listing.rows.push_back(std::move(row));
  }
  return listing;
}

std::uint64_t ProcessCreationTime(DWORD pid) {
  winui::OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return process ? CreationTimeOf(process.get()) : 0;
}

std::optional<DWORD> ProcessPriorityClass(DWORD pid) {
  winui::OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return std::nullopt;
  const DWORD priorityClass = GetPriorityClass(process.get());
  if (priorityClass == 0) return std::nullopt;
  return priorityClass;
}

bool TerminateProcessById(DWORD pid, std::uint64_t creationTime) {
  // When the token holds the debug privilege, enabling it first lets processes of other accounts
  // be opened; otherwise the open uses the rights the token already has.
  EnableDebugPrivilege();
  winui::OwnedHandle process = OpenSameProcess(pid, creationTime, PROCESS_TERMINATE);
  return process && TerminateProcess(process.get(), 0);
}

bool SetProcessPriority(DWORD pid, std::uint64_t creationTime, DWORD priorityClass) {
  winui::OwnedHandle process = OpenSameProcess(pid, creationTime, PROCESS_SET_INFORMATION);
  return process && SetPriorityClass(process.get(), priorityClass);
}

int SuspendProcessThreads(DWORD pid, std::uint64_t creationTime, bool resume) {
  if (pid == GetCurrentProcessId()) return 0;
  // Holding the process open keeps its identifier (and so its threads') from
  // being reused while we work.
  winui::OwnedHandle process = OpenSameProcess(pid, creationTime, SYNCHRONIZE);
  if (!process) return 0;
  std::vector<ThreadEntry> threads;
  {
    // The snapshot lists the threads of every process; it is copied and then closed at the end of
    // this block, before any thread is touched.
    winui::OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return 0;
    THREADENTRY32 entry{sizeof(entry)};
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
      threads.push_back({entry.th32ThreadID, entry.th32OwnerProcessID});
    }
  }
  int acted = 0;
  for (const std::uint32_t threadId : ThreadsOfProcess(threads, pid)) {
    winui::OwnedHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId));
    if (!thread) continue;
    const DWORD previous = resume ? ResumeThread(thread.get()) : SuspendThread(thread.get());
    // Both calls return the previous suspend count, or (DWORD)-1 on failure; threads that cannot
    // be opened or changed are not counted, so the result can be below the thread count.
    if (previous != static_cast<DWORD>(-1)) ++acted;
  }
  return acted;
}

ProcessDetail ReadProcessDetail(DWORD pid) {
  ProcessDetail detail;
  {
    winui::OwnedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    winui::OwnedHandle token;
    if (process && OpenProcessToken(process.get(), TOKEN_READ, token.Out())) {
      // When the user SID needs more than this 512-byte buffer, the call fails and ownerAccount
      // stays empty.
      alignas(8) std::uint8_t buffer[512] = {};
      DWORD needed = 0;
      if (GetTokenInformation(token.get(), TokenUser, buffer, sizeof(buffer), &needed)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer);
        wchar_t name[256] = {};
        wchar_t domain[256] = {};
        DWORD nameLength = 256, domainLength = 256;
        SID_NAME_USE use{};
        if (LookupAccountSidW(nullptr, user->User.Sid, name, &nameLength, domain, &domainLength, &use)) {
          detail.ownerAccount = OwnerAccountText(domain, name);
        }
      }
    }
  }

  winui::OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot) {
    PROCESSENTRY32W entry{sizeof(entry)};
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
      if (entry.th32ProcessID == pid) {
        detail.parentPid = entry.th32ParentProcessID;
        break;
      }
    }
  }

  if (detail.parentPid != 0) {
    winui::OwnedHandle parent(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, detail.parentPid));
    // An ended process that is still held open somewhere is not there any
    // more, and a process created after the child only reuses the parent's
    // identifier.
    DWORD exitCode = 0;
    const bool running = parent && GetExitCodeProcess(parent.get(), &exitCode) && exitCode == STILL_ACTIVE;
    const std::uint64_t childCreated = ProcessCreationTime(pid);
    const std::uint64_t parentCreated = running ? CreationTimeOf(parent.get()) : 0;
    // The candidate is accepted only when it is still running and was not created after the child;
    // an unreadable time on either side does not reject it. With the child created at 5000 and the
    // identifier's current holder at 7000, the test fails and parentName stays empty.
    const bool isTheParent =
        running && !(childCreated != 0 && parentCreated != 0 && parentCreated > childCreated);
    if (isTheParent) {
      wchar_t image[MAX_PATH + 1] = {};
      // GetProcessImageFileNameW gives a device-form path, so it is mapped through the current
      // drive-to-device table before FileNameOf takes the last part.
      const DWORD length = GetProcessImageFileNameW(parent.get(), image, MAX_PATH);
      detail.parentName = FileNameOf(DevicePathToDrivePath(TextUpToNul(image, length), DriveDevices()));
    }
  }
  return detail;
}

std::vector<ModuleEntry> ListModules(DWORD pid) {
  std::vector<ModuleEntry> modules;
  // Both module kinds are requested so that 32-bit modules are included too; a failed snapshot
  // gives an empty list.
  winui::OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
  if (!snapshot) return modules;
  MODULEENTRY32W entry{sizeof(entry)};
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more;
       more = Module32NextW(snapshot.get(), &entry)) {
    modules.push_back({TextUpToNul(entry.szModule, MAX_MODULE_NAME32 + 1),
                       LongFormIfShort(TextUpToNul(entry.szExePath, MAX_PATH))});
  }
  return modules;
}

}  // namespace kestro::systools
