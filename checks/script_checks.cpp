#include "checks/script_checks.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include "checks/extension_list.hpp"
#include "checks/marker_matcher.hpp"
#include "checks/script_statistic.hpp"
#include "platform/file_ops.hpp"
#include "platform/staged_file.hpp"

namespace kestro::checks {
namespace {

constexpr std::int64_t kWholeScriptLimit = 512000;
constexpr std::int32_t kScriptBlock = 4500;
constexpr std::int64_t kSecondBlockBack = 256000;
constexpr std::int64_t kTestFileLimit = 10240;

// PHP groups, in order; any complete group is "PHP.BACKDOOR".
const std::vector<ScriptGroup> kPhpGroups = {
    {{"@exec", "@system", "@ob_end_clean"}},
    {{"backdoor", "system32\\cmd.exe", "kernel32.dll"}},
    // The \n pairs are the two characters backslash and n.
    {{R"($a5\n$b33\n$c87\n$d23\n$e09\n$f23\n$g32\n$h65)", "shell($cmd)"}},
    {{"$deldir", "$SERVER_SOFTWARE"}},
};

// General groups, in order; the first complete group is a hit.
const std::vector<ScriptGroup> kGeneralGroups = {
    {{"LOVE-LETTER-FOR-YOU", "ILOVEYOU"}},                                           // 1
    {{"AUTORUN", "WSCRIPT"}},                                                        // 2
    {{"WIN-BUGSFIX", "LOVE-LETTER-FOR-YOU"}},                                        // 3
    {{"VgqKsXMXsc", "HEWPfqDHCp"}},                                                  // 4
    {{MarkerBytes({0x88, 0x52, 0x69, 0x63, 0x68, 0xCB, 0xEB}), "P3MDKDP"}},          // 5
    {{"Blank3971486091", "wXjbfxrQeI.drivetype = 1", "wXjbfxrQeI.drivetype = 2"}},   // 6
    {{MarkerBytes({0x88, 0xCA, 0xEB, 0x97, 0x88, 0x52, 0x69, 0x63, 0x68, 0xCB, 0xEB, 0x97, 0x88}),
      MarkerBytes({0x88, 0xCA, 0xEB, 0x97, 0x88, 0xA2, 0xF4, 0x9E, 0x88, 0xCA, 0xEB, 0x97, 0x88})}},  // 7
    {{"VHORU@SU"}},                                                                  // 8
    {{"Execute UnCrypt"}},                                                           // 9
    {{"dim driveconnected"}},                                                        // 10
    {{"FSO2.Write mywin3"}},                                                         // 11
    {{"tracking.php"}},                                                              // 12
    // A worm author's mailbox at a free-mail domain, 18 characters (data, not a rule).
    {{"vbsworm1@gmail.com"}},                                                        // 13
    {{"while (ie.Busy)"}},                                                           // 14
    {{"wwwjsp Atom Feed"}},                                                          // 15
    {{"colCDROMs.Item(i).Eject"}},                                                   // 16
    {{"autorun.inf"}},                                                               // 17
    {{"shakira.jpeg.vbs"}},                                                          // 18
    {{"Cacing.regwrite"}},                                                           // 19
    {{"ENTICE"}},                                                                    // 20
    {{"shutdown -s -f -t"}},                                                         // 21
    {{"remember dis day us_3?"}},                                                    // 22
    {{"%qwxykjsi%", "%vrsa%%aa%"}},                                                  // 23
    {{"%windir%\\system32", "Merlin", "GINGO"}},                                     // 24
    {{"REGWRITE", "WSCRIPT"}},                                                       // 25
    {{"WSCRIPT.SCRIPTFULLNAME"}},                                                    // 26
    {{"FORMAT C:\\"}},                                                               // 27
    {{"FORMAT D:\\"}},                                                               // 28
    {{"AUTOEXEC.BAT"}},                                                              // 29
    {{"SAD1C"}},                                                                     // 30
    {{"DISABLEREGISTRYTOOLS"}},                                                      // 31
    {{"OPTION\\REGEDIT.EXE"}},                                                       // 32
    {{"OPTION\\MSCONFIG.EXE"}},                                                      // 33
    {{"DISABLETASKMGR"}},                                                            // 34
    {{"PROGRAMS\\STARTUP\\"}},                                                       // 35
    {{"VERSION\\RUN", ".BAT"}},                                                      // 36
    {{"VERSION\\RUN", ".VBS"}},                                                      // 37
    {{"VERSION\\RUN", ".CMD"}},                                                      // 38
    {{"VERSION\\RUN", ".PIF"}},                                                      // 39
    {{"KILL EXPLORER.EXE"}},                                                         // 40
    {{"DEL EXPLORER.EXE"}},                                                          // 41
    {{"ASSOC .EXE="}},                                                               // 42
    {{"TASKKILL"}},                                                                  // 43
    {{"REG ADD"}},                                                                   // 44
    {{"SCHTASK"}},                                                                   // 45
};

// The groups of one table over one automaton of their distinct markers, and
// after them the markers of later checks searched in the same pass (`extra`,
// indexes from ExtraIndex(0) on).
class GroupTable {
 public:
  GroupTable(const std::vector<ScriptGroup>& groups, MarkerData data, const std::vector<std::string>& extra = {})
      : matcher_(Collect(groups, extra), data) {}

  std::size_t ExtraIndex(std::size_t k) const { return extraFrom_ + k; }

  // Index of the first complete group, or -1.
  int FirstComplete(const MarkerHits& hits) const {
    for (std::size_t g = 0; g < groupIds_.size(); ++g) {
      bool complete = true;
      for (const std::size_t id : groupIds_[g]) complete = complete && hits[id];
      if (complete) return static_cast<int>(g);
    }
    return -1;
  }
  const MarkerMatcher& Matcher() const { return matcher_; }

 private:
  std::vector<std::string> Collect(const std::vector<ScriptGroup>& groups, const std::vector<std::string>& extra) {
    std::map<std::string, std::size_t> ids;
    std::vector<std::string> distinct;
    for (const ScriptGroup& group : groups) {
      std::vector<std::size_t> row;
      for (const std::string& marker : group.markers) {
        auto [it, added] = ids.emplace(marker, distinct.size());
        if (added) distinct.push_back(marker);
        row.push_back(it->second);
      }
      groupIds_.push_back(std::move(row));
    }
    extraFrom_ = distinct.size();
    distinct.insert(distinct.end(), extra.begin(), extra.end());
    return distinct;
  }
  std::vector<std::vector<std::size_t>> groupIds_;
  std::size_t extraFrom_ = 0;
  MarkerMatcher matcher_;
};

const GroupTable& PhpTable() {
  static const GroupTable table(kPhpGroups, MarkerData::Text);
  return table;
}

// The general groups alone, and merged with the markers of the checks that
// may come after the script check on the same file: the test string (files
// named like COM, which are mostly programs) and the encoded script head
// (VBE). Each is built when a file first needs it.
enum Extra : std::size_t { kTestString, kEncodedHead };

const GroupTable& GeneralTable(bool testString, bool encodedHead) {
  if (testString) {
    // The index of the encoded head is ExtraIndex(1) in both.
    static const GroupTable withTest(kGeneralGroups, MarkerData::Executable,
                                     {std::string(kEicarTestString), std::string(kEncodedScriptHead)});
    return withTest;
  }
  if (encodedHead) {
    static const GroupTable withHead(kGeneralGroups, MarkerData::Text,
                                     {std::string(kEicarTestString), std::string(kEncodedScriptHead)});
    return withHead;
  }
  static const GroupTable alone(kGeneralGroups, MarkerData::Text);
  return alone;
}

// Characters 32 to 57 against all others, NUL bytes not counted (they are removed).
bool StatisticHit(std::initializer_list<std::span<const std::uint8_t>> blocks) {
  std::int64_t inRange = 0;
  std::int64_t others = 0;
  for (const auto& block : blocks) {
    const ScriptCharacterCounts counts = CountScriptCharacters(block);
    inRange += counts.inRange;
    others += counts.others;
  }
  return inRange > others;
}

std::string ScriptName(const std::filesystem::path& path) {
  const std::string text = PathUtf8(path);
  const std::size_t dot = text.rfind('.');
  return "MAL.SCRIPT." + UpperAscii(dot == std::string::npos ? text : text.substr(dot + 1));
}

// The single markers of the test-file and script-infector checks, searched in
// the file text (NULs removed) with matchers built once.
bool HasEicarString(std::span<const std::uint8_t> bytes) {
  static const MarkerMatcher matcher({std::string(kEicarTestString)}, MarkerData::Executable);
  return matcher.Find(bytes, true)[0];
}

bool HasEncodedScriptHead(std::span<const std::uint8_t> bytes) {
  static const MarkerMatcher matcher({std::string(kEncodedScriptHead)});
  return matcher.Find(bytes, true)[0];
}

// Writes `content` (and a closing line end) over the file at `path`: into a new
// file beside it, created exclusively (no existing name or link is ever opened),
// which then replaces the original by a rename, and only while the path still
// names the file that was checked. The rename replaces the directory entry, so
// even a link put there meanwhile is replaced, never written through.
bool ReplaceFileContent(const std::filesystem::path& path, const std::optional<platform::FileIdentity>& checked,
                        std::span<const std::uint8_t> content) {
  platform::FileOps& files = platform::NativeFileOps();
  if (!checked || files.IdentityOf(path) != checked) return false;
  platform::StagedFile staged(files, path);
  staged.Append(content);
  static constexpr std::uint8_t kLineEnd[] = {'\r', '\n'};
  staged.Append(kLineEnd);
  if (!staged.Finish()) return false;
  if (files.IdentityOf(path) != checked) return false;  // the staged file goes with `staged`
  return staged.PlaceAt(path, /*replace=*/true);
}

}  // namespace

const std::vector<ScriptGroup>& PhpGroups() { return kPhpGroups; }
const std::vector<ScriptGroup>& GeneralScriptGroups() { return kGeneralGroups; }

// The checks after the script check that search the same whole text.
bool TestFileApplies(const FileView& file) { return PassesExtensionListText(file.PathText(), "COM"); }
bool ScriptInfectorApplies(const FileView& file) {
  return PassesExtensionListText(file.PathText(), "HTML", 4) || PassesExtensionListText(file.PathText(), "VBE HTM");
}

CheckResult ScriptCheck(FileView& file, SharedTextSearch* shared) {
  if (!PassesExtensionListText(file.PathText(), "VBS VBE PHP BAT COM CMD")) return CheckResult::Miss();
  const std::int64_t size = file.Size();
  std::span<const std::uint8_t> first;
  std::span<const std::uint8_t> second;
  if (size <= kWholeScriptLimit) {
    first = file.Window(1, static_cast<std::int32_t>(std::max<std::int64_t>(size, 0)));
  } else if (size <= INT32_MAX) {
    first = file.Window(1, kScriptBlock);
    second = file.Window(static_cast<std::int32_t>(size - kSecondBlockBack), kScriptBlock);
  }

  if (PassesExtensionListText(file.PathText(), "PHP")) {
    const MarkerHits hits = PhpTable().Matcher().Find({first, second}, true);
    return PhpTable().FirstComplete(hits) >= 0 ? CheckResult::Hit("PHP.BACKDOOR") : CheckResult::Miss();
  }
  // The first block is the whole file up to the whole-script limit: the later
  // checks' markers are searched along.
  const bool whole = size <= kWholeScriptLimit && shared != nullptr;
  const bool testString = whole && TestFileApplies(file);
  const bool encodedHead = whole && ScriptInfectorApplies(file);
  const GroupTable& table = GeneralTable(testString, encodedHead);
  const MarkerHits hits = table.Matcher().Find({first, second}, true);
  if (testString || encodedHead) {
    shared->testStringSearched = true;
    shared->testString = hits[table.ExtraIndex(kTestString)];
    shared->encodedHeadSearched = true;
    shared->encodedHead = hits[table.ExtraIndex(kEncodedHead)];
  }
  if (table.FirstComplete(hits) >= 0 || StatisticHit({first, second})) {
    return CheckResult::Hit(ScriptName(file.Path()));
  }
  return CheckResult::Miss();
}

CheckResult TestFileCheck(FileView& file, const SharedTextSearch* shared) {
  if (!TestFileApplies(file)) return CheckResult::Miss();
  const std::int64_t size = file.Size();
  if (size > kTestFileLimit) return CheckResult::Miss();
  const bool found = shared != nullptr && shared->testStringSearched
                         ? shared->testString
                         : HasEicarString(file.Window(1, static_cast<std::int32_t>(std::max<std::int64_t>(size, 0))));
  return found ? CheckResult::Hit("EICAR-AV-TEST") : CheckResult::Miss();
}

CheckResult ScriptInfectorCheck(FileView& file, bool heal, const SharedTextSearch* shared) {
  if (!ScriptInfectorApplies(file)) return CheckResult::Miss();
  const bool htmlFour = PassesExtensionListText(file.PathText(), "HTML", 4);
  const std::span<const std::uint8_t> whole = file.Whole();
  const bool found = shared != nullptr && shared->encodedHeadSearched ? shared->encodedHead
                                                                       : HasEncodedScriptHead(whole);
  if (!found) return CheckResult::Miss();

  const bool repairable = htmlFour || PassesExtensionListText(file.PathText(), "HTM");
  // A file not longer than the appended part would be cut to nothing: it is
  // reported and left as it is.
  if (!repairable || !heal || file.Size() <= kAppendedScriptBytes) return CheckResult::Hit("VBS.ALICE.A");

  const auto keep = whole.first(
      std::min(whole.size(), static_cast<std::size_t>(file.Size() - kAppendedScriptBytes)));
  const std::optional<platform::FileIdentity> checked = file.Identity();
  file.ReleaseHandle();
  if (!ReplaceFileContent(file.Path(), checked, keep)) return CheckResult::Hit("VBS.ALICE.A");
  return CheckResult::Hit("VBS.ALICE.A [HEALED]");
}

}  // namespace kestro::checks
