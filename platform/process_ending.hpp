#pragma once
// Which running processes may be ended when a file is removed, and the ending
// itself over a table of running processes that the operating system provides.
//
// A process is ended only when it runs the very file being removed: its full
// image path names that file (compared case-insensitively after the long-path
// and NT prefixes are taken off) and the image file has the same volume and
// file id as the file at the given path. Never the calling program, never the
// system's own processes (ids 0 and 4, and the core processes by their full
// path under the system folder), never a process the system marks critical.
// A file name alone ends nothing: "winlogon.com" in a download folder leaves
// the system's winlogon.exe running.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/processes.hpp"

namespace kestro::platform {

// A file's identity: the same for every path that names the file.
struct FileIdOnVolume {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdOnVolume&) const = default;
};

// One running process, opened once for both reading its facts and ending it, so
// that the process judged is the process ended (an id can be reused).
class RunningProcess {
 public:
  virtual ~RunningProcess() = default;
  virtual std::uint32_t Id() const = 0;
  // The full path of its image file (UTF-8); empty when the system does not tell it.
  virtual std::string ImagePath() = 0;
  // The identity of the image file, read without following a link; nothing when unknown.
  virtual std::optional<FileIdOnVolume> ImageIdentity() = 0;
  // The system marks it critical: ending it stops the whole system.
  virtual bool IsCritical() = 0;
  // Ends it with exit code 0; true when the system accepted.
  virtual bool End() = 0;
};

class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  // Every running process, one at a time.
  virtual void ForEachProcess(const std::function<void(RunningProcess&)>& visit) = 0;
  // The identity of the file at `file`, without following a link at its end;
  // nothing when there is no regular file there.
  virtual std::optional<FileIdOnVolume> IdentityOf(const std::filesystem::path& file) = 0;
  virtual std::uint32_t OwnProcessId() = 0;
  // The system folder ("C:\Windows\System32"); empty where there is none.
  virtual std::string SystemFolder() = 0;
};

enum class EndVerdict {
  End,
  OtherPath,        // its image path names another file
  OtherFile,        // same path text, but the image is another file (or unknown)
  OwnProcess,
  SystemProcess,    // id 0 or 4, or a core process of the system folder
  CriticalProcess,  // marked critical by the system
};

// The file being removed: its full path and identity.
struct FileToRemove {
  std::string path;  // UTF-8
  FileIdOnVolume identity;
};

// A path made comparable: "\\?\" and "\??\" taken off ("\\?\UNC\" and "\??\UNC\"
// become "\\"), "/" read as "\", repeated separators after the start made one,
// ASCII letters upper-cased.
std::string ComparablePath(std::string_view path);

// The system's core processes (csrss, smss, wininit, winlogon, lsass, services
// and their like), recognised by full path under the system folder.
bool IsCoreSystemImage(std::string_view imagePath, std::string_view systemFolder);

// The rule for one process. The cheap facts are asked first: the image file is
// opened only for a process whose path names the file.
EndVerdict JudgeProcess(RunningProcess& process, const FileToRemove& file, std::uint32_t ownId,
                        std::string_view systemFolder);

// Ends every process that runs the very file at `file`. Nothing is ended when
// the file cannot be identified (gone, a link, unreadable). Returns how many ended.
int EndProcessesRunning(ProcessTable& table, const std::filesystem::path& file);

// The terminator over a process table.
class ImageProcessTerminator final : public ProcessTerminator {
 public:
  explicit ImageProcessTerminator(ProcessTable& table) : table_(table) {}
  int EndProcessesRunning(const std::filesystem::path& file) override;

 private:
  ProcessTable& table_;
};

}  // namespace kestro::platform
