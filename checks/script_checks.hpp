#pragma once
// The text-based checks: script markers and the character statistic, the
// industry-standard test file, and the encoded script appended to HTML and VBE
// files (with the repair of HTML files).

#include <string>
#include <string_view>
#include <vector>

#include "checks/check_result.hpp"
#include "io/file_view.hpp"

namespace kestro::checks {

// What the script check's search of a whole file also found for the checks
// that come after it: when the test-file or script-infector check applies to
// the same file, their markers are searched in the same pass, and they read
// their answer here instead of searching the file again.
struct SharedTextSearch {
  bool testStringSearched = false;
  bool testString = false;
  bool encodedHeadSearched = false;
  bool encodedHead = false;
};

// Script check: "PHP.BACKDOOR" or "MAL.SCRIPT." + the extension. With `shared`,
// the later checks' markers are searched along (see SharedTextSearch).
CheckResult ScriptCheck(FileView& file, SharedTextSearch* shared = nullptr);

// Test-file check: "EICAR-AV-TEST".
CheckResult TestFileCheck(FileView& file, const SharedTextSearch* shared = nullptr);

// Script-infector check: "VBS.ALICE.A", or "VBS.ALICE.A [HEALED]" when an HTML
// file was repaired. With `heal` false the file is never changed and a file that
// would be repaired is reported as "VBS.ALICE.A".
CheckResult ScriptInfectorCheck(FileView& file, bool heal, const SharedTextSearch* shared = nullptr);

// The marker tables, in their order (exposed for the tests).
struct ScriptGroup {
  std::vector<std::string> markers;  // all must occur
};
const std::vector<ScriptGroup>& PhpGroups();
const std::vector<ScriptGroup>& GeneralScriptGroups();

inline constexpr std::string_view kEicarTestString =
    "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
inline constexpr std::string_view kEncodedScriptHead = "#@~^bx4AAA==GaYrKx,+6aVb^kD@#@&Nb:~W2!";
// Bytes the infector appends; the repair cuts them off.
inline constexpr std::int64_t kAppendedScriptBytes = 8276;

}  // namespace kestro::checks
