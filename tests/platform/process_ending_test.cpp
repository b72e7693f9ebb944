// Which processes the removal of a file ends: only those running the very file
// (full path and identity), never by name, never the program itself, a system
// or a critical process. Run against a process table made of fakes.
#include "platform/process_ending.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kestro::platform {
namespace {

// JudgeProcess is given this id as the program's own, and FakeTable reports it from OwnProcessId.
// A process with this id is judged OwnProcess even when its path and file match.
constexpr std::uint32_t kOwnId = 1000;
// Given without a trailing separator; one IsCoreSystemImage case passes it with one to show the
// result is the same.
constexpr const char* kSystemFolder = "C:\\Windows\\System32";
// The first value is the volume and the second the file id. The cases change one at a time, 0x9999
// for the volume or 78 for the id, and either change alone gives OtherFile.
constexpr FileIdOnVolume kDetected{0x1234, 77};

// Returns fixed answers and records two things: how often its image identity was read, and whether
// End was called. End always reports success.
class FakeProcess final : public RunningProcess {
 public:
  FakeProcess(std::uint32_t id, std::string image, std::optional<FileIdOnVolume> identity, bool critical = false)
      : id_(id), image_(std::move(image)), identity_(identity), critical_(critical) {}
  std::uint32_t Id() const override { return id_; }
  std::string ImagePath() override { return image_; }
  // The count lets JudgeProcess be checked for never opening the image of a process whose path
  // already differs.
  std::optional<FileIdOnVolume> ImageIdentity() override {
    ++identityReads;
    return identity_;
  }
  bool IsCritical() override { return critical_; }
  bool End() override {
    ended = true;
    return true;
  }
  int identityReads = 0;
  bool ended = false;

 private:
  std::uint32_t id_;
  std::string image_;
  std::optional<FileIdOnVolume> identity_;
  bool critical_;
};

// Visits its processes by reference, so End flags set during EndProcessesRunning show in
// `processes` afterwards. IdentityOf looks a path up by its exact string in `files` and returns
// nullopt for any path not entered, which the test uses to stand for a file that cannot be
// identified.
class FakeTable final : public ProcessTable {
 public:
  void ForEachProcess(const std::function<void(RunningProcess&)>& visit) override {
    for (FakeProcess& p : processes) visit(p);
  }
  std::optional<FileIdOnVolume> IdentityOf(const std::filesystem::path& file) override {
    const auto found = files.find(file.string());
    return found == files.end() ? std::nullopt : std::optional(found->second);
  }
  std::uint32_t OwnProcessId() override { return kOwnId; }
  std::string SystemFolder() override { return kSystemFolder; }
  std::vector<FakeProcess> processes;
  std::map<std::string, FileIdOnVolume> files;
};

TEST(ComparablePath, PrefixesSeparatorsAndCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"c:\\Users\\x\\a.exe", "C:\\USERS\\X\\A.EXE"},
      {"\\\\?\\C:\\Users\\x\\a.exe", "C:\\USERS\\X\\A.EXE"},
      {"\\??\\C:\\a.exe", "C:\\A.EXE"},
      {"C:/Users//x\\\\a.exe", "C:\\USERS\\X\\A.EXE"},
      {"\\\\?\\UNC\\server\\share\\a.exe", "\\\\SERVER\\SHARE\\A.EXE"},
      {"\\??\\UNC\\server\\share\\a.exe", "\\\\SERVER\\SHARE\\A.EXE"},
      {"\\\\server\\\\share\\a.exe", "\\\\SERVER\\SHARE\\A.EXE"},
      {"C:\\Caf\xc3\xa9.exe", "C:\\CAF\xc3\xa9.EXE"},  // only ASCII letters are folded
      {"", ""},
      {"\\", "\\"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(ComparablePath(path), expected) << path;
}

// True only for a core image directly in the system folder, whatever the letter case, long-path
// prefix or trailing separator. False in a subfolder, for a file that is not core such as
// notepad.exe, for the same name elsewhere, and whenever the system folder is empty.
TEST(IsCoreSystemImage, ByFullPathUnderTheSystemFolderOnly) {
  EXPECT_TRUE(IsCoreSystemImage("C:\\Windows\\System32\\winlogon.exe", kSystemFolder));
  EXPECT_TRUE(IsCoreSystemImage("\\\\?\\c:\\windows\\system32\\LSASS.EXE", kSystemFolder));
  EXPECT_TRUE(IsCoreSystemImage("C:\\Windows\\System32\\csrss.exe", "C:\\Windows\\System32\\"));
  EXPECT_FALSE(IsCoreSystemImage("C:\\Users\\x\\winlogon.exe", kSystemFolder));
  EXPECT_FALSE(IsCoreSystemImage("C:\\Windows\\System32\\sub\\winlogon.exe", kSystemFolder));
  EXPECT_FALSE(IsCoreSystemImage("C:\\Windows\\System32\\notepad.exe", kSystemFolder));
  EXPECT_FALSE(IsCoreSystemImage("C:\\Windows\\System32\\winlogon.exe", ""));
}

// The table maps each case to its verdict. Ids 0 and 4 are SystemProcess whatever their path. A
// core image is SystemProcess even when it is the detected file. The critical flag gives
// CriticalProcess. An empty image path gives OtherPath, and an image with no identity gives
// OtherFile, not End.
TEST(JudgeProcess, OnlyTheVeryFileOutsideTheSystemsOwnProcesses) {
  const FileToRemove detected{"C:\\Users\\x\\Downloads\\evil.exe", kDetected};
  const FileToRemove winlogonCom{"C:\\Users\\x\\Downloads\\winlogon.com", kDetected};
  const FileToRemove systemFile{"C:\\Windows\\System32\\winlogon.exe", kDetected};
  struct Case {
    const char* what;
    FileToRemove file;
    FakeProcess process;
    EndVerdict verdict;
  };
  std::vector<Case> cases = {
      {"the very file", detected, {50, "C:\\Users\\x\\Downloads\\evil.exe", kDetected}, EndVerdict::End},
      {"other letter case and long-path prefix", detected,
       {51, "\\\\?\\c:\\users\\X\\downloads\\EVIL.EXE", kDetected}, EndVerdict::End},
      {"same name in another folder", detected, {52, "C:\\Tools\\evil.exe", kDetected}, EndVerdict::OtherPath},
      {"a title that matches the system's winlogon", winlogonCom,
       {53, "C:\\Windows\\System32\\winlogon.exe", FileIdOnVolume{0x1234, 5}}, EndVerdict::OtherPath},
      {"same path text, another file (swapped)", detected,
       {54, "C:\\Users\\x\\Downloads\\evil.exe", FileIdOnVolume{0x1234, 78}}, EndVerdict::OtherFile},
      {"same file id on another volume", detected,
       {55, "C:\\Users\\x\\Downloads\\evil.exe", FileIdOnVolume{0x9999, 77}}, EndVerdict::OtherFile},
      {"image file cannot be identified", detected, {56, "C:\\Users\\x\\Downloads\\evil.exe", std::nullopt},
       EndVerdict::OtherFile},
      {"image path unknown", detected, {57, "", kDetected}, EndVerdict::OtherPath},
      {"the program itself", detected, {kOwnId, "C:\\Users\\x\\Downloads\\evil.exe", kDetected},
       EndVerdict::OwnProcess},
      {"the idle process", detected, {0, "C:\\Users\\x\\Downloads\\evil.exe", kDetected},
       EndVerdict::SystemProcess},
      {"the kernel's process", detected, {4, "C:\\Users\\x\\Downloads\\evil.exe", kDetected},
       EndVerdict::SystemProcess},
      {"a core process even when its file is detected", systemFile,
       {58, "C:\\Windows\\System32\\winlogon.exe", kDetected}, EndVerdict::SystemProcess},
      {"a critical process", detected, {59, "C:\\Users\\x\\Downloads\\evil.exe", kDetected, true},
       EndVerdict::CriticalProcess},
  };
  for (Case& c : cases) {
    EXPECT_EQ(JudgeProcess(c.process, c.file, kOwnId, kSystemFolder), c.verdict) << c.what;
    // The image file is opened only for a process whose path names the file.
    if (c.verdict == EndVerdict::OtherPath) {
      EXPECT_EQ(c.process.identityReads, 0) << c.what;
    }
  }
}

// Of five processes only ids 10 and 11 may end; the second matches only after letter case is
// folded. Id 12 has another path, kOwnId is the program itself, and 13 is critical, so the count
// is 2.
TEST(EndProcessesRunning, EndsTheProcessesOfTheFileAndNothingWhenItCannotBeIdentified) {
  FakeTable table;
  table.files["C:\\Users\\x\\evil.exe"] = kDetected;
  table.processes = {
      {10, "C:\\Users\\x\\evil.exe", kDetected},
      {11, "c:\\users\\x\\EVIL.exe", kDetected},
      {12, "C:\\Other\\evil.exe", FileIdOnVolume{0x1234, 12}},
      {kOwnId, "C:\\Users\\x\\evil.exe", kDetected},
      {13, "C:\\Users\\x\\evil.exe", kDetected, true},
  };
  EXPECT_EQ(EndProcessesRunning(table, "C:\\Users\\x\\evil.exe"), 2);
  std::vector<bool> ended;
  for (const FakeProcess& p : table.processes) ended.push_back(p.ended);
  EXPECT_EQ(ended, (std::vector<bool>{true, true, false, false, false}));

  // The file is gone or is a link now: nothing is ended, not even a process of that path.
  for (FakeProcess& p : table.processes) p.ended = false;
  // Drives the same table through an ImageProcessTerminator. A path IdentityOf cannot resolve ends
  // nothing, and it still ends nothing after a process with that exact path and a matching
  // identity is added.
  ImageProcessTerminator terminator(table);
  EXPECT_EQ(terminator.EndProcessesRunning("C:\\Users\\x\\gone.exe"), 0);
  table.processes.emplace_back(14, "C:\\Users\\x\\gone.exe", kDetected);
  EXPECT_EQ(terminator.EndProcessesRunning("C:\\Users\\x\\gone.exe"), 0);
  for (const FakeProcess& p : table.processes) EXPECT_FALSE(p.ended);
}

}  // namespace
}  // namespace kestro::platform
