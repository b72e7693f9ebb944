#include "checks/heuristic_sequence.hpp"

#include "checks/autorun_check.hpp"
#include "checks/script_checks.hpp"
#include "checks/win32_family_check.hpp"

namespace kestro::checks {

CheckResult HeuristicSequence(FileView& file, const HeuristicContext& context) {
  // The script check's pass over a file's text also answers the test-file
  // and script-infector checks when they apply to the same file.
  SharedTextSearch text;
  if (CheckResult hit = ScriptCheck(file, &text)) return hit;
  if (CheckResult hit = AutorunCheck(file)) return hit;
  if (CheckResult hit = TestFileCheck(file, &text)) return hit;
  if (CheckResult hit = ShortcutCheck(file, context.targets)) return hit;
  if (CheckResult hit = Win32FamilyCheck(file)) return hit;
  if (CheckResult hit = PeCheck(file, context.sectionHeads)) return hit;
  return ScriptInfectorCheck(file, context.healScriptInfector, &text);
}

}  // namespace kestro::checks
