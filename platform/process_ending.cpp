#include "platform/process_ending.hpp"

#include <array>

namespace kestro::platform {
namespace {

// The processes that keep Windows itself running, each a file of the system folder.
constexpr std::array<std::string_view, 9> kCoreSystemImages = {
    "smss.exe", "csrss.exe", "wininit.exe", "winlogon.exe", "services.exe",
    "lsass.exe", "lsaiso.exe", "svchost.exe", "fontdrvhost.exe",
};

// Process ids the system keeps for itself: the idle process and the kernel's.
constexpr std::uint32_t kIdleProcessId = 0;
constexpr std::uint32_t kSystemProcessId = 4;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ComparablePath(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  for (const std::string_view unc : {"\\\\?\\UNC\\", "\\??\\UNC\\"}) {
    if (StartsWith(text, unc)) text = "\\\\" + text.substr(unc.size());
  }
  for (const std::string_view prefix : {"\\\\?\\", "\\??\\"}) {
    if (StartsWith(text, prefix)) text.erase(0, prefix.size());
  }
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A network path's leading pair is its own; later pairs are one separator.
    if (c == '\\' && i >= 2 && result.back() == '\\') continue;
    result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return result;
}

bool IsCoreSystemImage(std::string_view imagePath, std::string_view systemFolder) {
  if (systemFolder.empty()) return false;
  const std::string image = ComparablePath(imagePath);
  std::string folder = ComparablePath(systemFolder);
  if (folder.back() != '\\') folder += '\\';
  if (!StartsWith(image, folder)) return false;
  const std::string_view name = std::string_view(image).substr(folder.size());
  for (const std::string_view core : kCoreSystemImages) {
    if (name == ComparablePath(core)) return true;
  }
  return false;
}

EndVerdict JudgeProcess(RunningProcess& process, const FileToRemove& file, std::uint32_t ownId,
                        std::string_view systemFolder) {
  const std::uint32_t id = process.Id();
  if (id == ownId) return EndVerdict::OwnProcess;
  if (id == kIdleProcessId || id == kSystemProcessId) return EndVerdict::SystemProcess;
  const std::string image = process.ImagePath();
  if (image.empty() || ComparablePath(image) != ComparablePath(file.path)) return EndVerdict::OtherPath;
  if (IsCoreSystemImage(image, systemFolder)) return EndVerdict::SystemProcess;
  // The path text could name another file than the one checked (a folder
  // swapped since the process started): the file itself must be the same.
  const std::optional<FileIdOnVolume> identity = process.ImageIdentity();
  if (!identity || *identity != file.identity) return EndVerdict::OtherFile;
  if (process.IsCritical()) return EndVerdict::CriticalProcess;
  return EndVerdict::End;
}

int EndProcessesRunning(ProcessTable& table, const std::filesystem::path& file) {
  const std::optional<FileIdOnVolume> identity = table.IdentityOf(file);
  if (!identity) return 0;
  const std::u8string text = file.u8string();
  const FileToRemove target{std::string(text.begin(), text.end()), *identity};
  const std::uint32_t ownId = table.OwnProcessId();
  const std::string systemFolder = table.SystemFolder();
  int ended = 0;
  table.ForEachProcess([&](RunningProcess& process) {
    if (JudgeProcess(process, target, ownId, systemFolder) == EndVerdict::End && process.End()) ++ended;
  });
  return ended;
}

int ImageProcessTerminator::EndProcessesRunning(const std::filesystem::path& file) {
  return platform::EndProcessesRunning(table_, file);
}

}  // namespace kestro::platform
