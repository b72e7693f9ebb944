// kestro-repair: the registry repair pass from the console, with its undo file.
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/entry.hpp"
#include "engine/identity.hpp"
#include "platform/private_folder.hpp"
#include "platform/quarantine_location.hpp"
#include "platform/registry.hpp"
#include "remedy/file_bytes.hpp"
#include "remedy/reg_file.hpp"
#include "remedy/registry_undo.hpp"
#include "remedy/undo_selection.hpp"

namespace kestro::repair_tool {
namespace {

// Same three statuses as the help states. Fail and Usage are the only places that return 1 or 2
// directly.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr const char* kTool = "kestro-repair";

using cli::PathFromArg;
using cli::PathText;

// Messages of the quarantine store go to standard error; nothing is asked.
class ConsoleMessages final : public platform::UserMessages {
 public:
  // Each CRLF becomes a space so that a store message fits on one line; the text is printed
  // without further conversion.
  void ShowMessage(const std::string&, const std::string& text, platform::MessageIcon) override {
    std::string line = text;
    for (std::size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, " ");
    std::cerr << kTool << ": " << line << "\n";
  }
  // The question is shown and answered no, so the store takes its declining branch.
  bool AskYesNo(const std::string& caption, const std::string& text, platform::MessageIcon icon) override {
    ShowMessage(caption, text, icon);
    return false;
  }
};

// Undo files are imported by administrators, so they live where only
// administrators can write: beside the program (under Program Files once
// installed), not beside the log, which users may add to.
std::filesystem::path DefaultBackupFolder() { return cli::ExecutableFolder() / "Backup"; }

// The default backup and quarantine folders are looked up each time the help is printed.
void PrintHelp(std::ostream& out) {
  out << "Usage: kestro-repair [--dry-run | --undo FILE] [--backup-dir DIR] [--quarantine DIR]\n\n"
         "Undoes, in one fixed pass of 103 steps, the registry changes that common worms make:\n"
         "hijacked open commands of program files, hidden-file settings, the Winlogon shell and\n"
         "user-init entries, policies that disable the registry editor, System Restore or the\n"
         "installer, debugger hijacks of system tools, worm autostart values and files, and the\n"
         "Safe Mode driver lists. The pass is the same on every machine: it also resets settings\n"
         "of Windows and of the user (registered owner and organisation, pending file renames,\n"
         "the current user's system policy key, the ctfmon autostart value, the Internet Explorer\n"
         "start page).\n\n"
         "Before it changes anything it writes an undo file (registry editor format) into the\n"
         "backup folder and prints its path; `kestro-repair --undo FILE` or `regedit /s FILE`\n"
         "puts back everything the pass changed. The backup folder is made with rights for\n"
         "SYSTEM and Administrators only. --undo imports only the keys and values that the\n"
         "pass's steps touch; anything else in the file is reported and skipped. The four\n"
         "worm files it removes go to the quarantine folder; kestro-quarantine restores them.\n\n"
         "Options:\n"
         "  --dry-run          list the steps that would change something; change nothing\n"
         "  --undo FILE        import an undo file written by an earlier run\n"
         "  --backup-dir DIR   where undo files go (default: "
      << PathText(DefaultBackupFolder())
      << ")\n"
         "  --quarantine DIR   the quarantine folder (default: "
      << PathText(platform::DefaultQuarantineFolder())
      << ")\n"
         "  -h, --help         show this help\n"
         "  --version          show the version\n\n"
         "A run prints one line per step: its number, what it does and its outcome (changed,\n"
         "already so, absent, kept: the key has subkeys, quarantined as NAME, failed: REASON).\n"
         "Without administrator rights the machine-wide steps fail with \"access denied\".\n"
         "Exit status: 0 done, 1 a step or an import line failed or was skipped, or the undo\n"
         "file could not be written (then nothing was changed), 2 wrong usage.\n";
}

int Usage(const std::string& problem) {
  std::cerr << kTool << ": " << problem << " (see kestro-repair --help)\n";
  return kExitUsage;
}

int Fail(const std::string& problem) {
  std::cerr << kTool << ": " << problem << "\n";
  return kExitFailed;
}

// tm_year counts from 1900 and tm_mon from 0, hence the offsets. If localtime fails, the stamp is
// value-initialised.
remedy::BackupStamp Now() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return {};
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec};
}

// The step number is right-aligned in three columns followed by two spaces, so 7 prints as "  7  "
// and 103 as "103  ". snprintf truncates if a number were ever wider than the buffer.
void PrintStep(int number, const std::string& description, const std::string& outcome) {
  char head[8];
  std::snprintf(head, sizeof head, "%3d  ", number);
  std::cout << head << description << "  ->  " << outcome << "\n";
}

// Plans without changing anything and always returns 0. steps[i] is taken to describe plan[i], so
// both are built from the same values and must come in the same order and count. Only steps that
// would change something or quarantine a file are printed and counted.
int DryRun() {
  const remedy::RepairValues values = remedy::RepairValuesOfThisMachine(std::string(engine::kSite));
  const auto steps = remedy::ResolveSteps(values);
  const auto plan = remedy::PlanRegistryRepair(platform::NativeRegistry(), platform::NativeFileOps(), values);
  int changes = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const bool quarantine = plan[i].outcome == remedy::StepOutcome::Quarantined;
    if (plan[i].outcome != remedy::StepOutcome::Changed && !quarantine) continue;
    PrintStep(plan[i].number, remedy::StepDescription(steps[i]), quarantine ? "would quarantine" : "would change");
    ++changes;
  }
  // The denominator is every planned step, including those that would leave things as they are.
  std::cout << changes << " of " << plan.size() << " steps would change something (nothing was changed).\n";
  return kExitOk;
}

// Prints the undo file's path first, then one line per step, and counts failures.
class PrintingObserver final : public remedy::RepairObserver {
 public:
  // Reported before any step line, so the undo file's path comes first in the output.
  void UndoFileWritten(const std::filesystem::path& file) override {
    std::cout << "undo file: " << PathText(file) << "\n";
  }
  void StepDone(const remedy::ResolvedStep& step, const remedy::StepResult& result) override {
    PrintStep(result.number, remedy::StepDescription(step), remedy::OutcomeText(result));
    // Only Failed outcomes count; this count alone decides RealRun's exit status.
    if (result.outcome == remedy::StepOutcome::Failed) ++failed;
  }
  int failed = 0;
};

// The backup folder with rights for SYSTEM and Administrators only; its parent
// is made first when missing (a folder given with --backup-dir).
bool PrepareBackupFolder(const std::filesystem::path& folder) {
  // An error from create_directories is ignored; MakeProtectedFolder's verdict decides, and only
  // Trusted passes.
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  return platform::MakeProtectedFolder(folder, platform::kAdministratorsOnlySddl) == platform::FolderTrust::Trusted;
}

// The backup folder is secured first, and the run returns before the registry is touched if that
// fails. The store exists only so that the pass can quarantine worm files into quarantineFolder.
int RealRun(const std::filesystem::path& backupFolder, const std::filesystem::path& quarantineFolder) {
  if (!PrepareBackupFolder(backupFolder)) {
    return Fail(PathText(backupFolder) +
                " cannot be made as a folder for administrators only (or is a link); the registry was not changed");
  }
  ConsoleMessages messages;
  remedy::RemedyContext context{platform::NativeFileOps(), platform::NativeProcessTerminator(), messages,
                                std::string(engine::kProgram)};
  remedy::QuarantineStore store(quarantineFolder, context, nullptr);
  remedy::RepairServices services{platform::NativeRegistry(), platform::NativeFileOps(), &store};
  PrintingObserver observer;
  // The undo file is written with this run's local time stamp. Progress arrives through the
  // observer as each step completes.
  const remedy::RepairRun run = remedy::RepairRegistry(
      services, remedy::RepairValuesOfThisMachine(std::string(engine::kSite)), backupFolder, Now(), observer);
  // ran is false when the undo file could not be written, and then the pass did not change the
  // registry.
  if (!run.ran) {
    return Fail("the undo file could not be written into " + PathText(backupFolder) +
                "; the registry was not changed");
  }
  // These keys only produce warnings; they do not change the exit status.
  for (const std::string& key : run.notCovered) {
    std::cerr << kTool << ": warning: " << key << " could not be read, so the undo file does not cover it\n";
  }
  std::cout << run.results.size() << " steps done, " << observer.failed << " failed. To put everything back: "
            << kTool << " --undo \"" << PathText(run.undoFile) << "\"\n";
  // Only failed steps make the exit 1; warnings about keys the undo file does not cover do not
  // count.
  return observer.failed == 0 ? kExitOk : kExitFailed;
}

// Reads, parses, keeps only the keys and values the pass's steps touch, and applies them. Every
// parse problem, skipped entry and failed import is reported and counted.
int Undo(const std::filesystem::path& file) {
  const auto bytes = remedy::ReadWholeFile(file);
  if (!bytes) return Fail(PathText(file) + ": cannot be read");
  const remedy::RegFileParse parse = remedy::ParseRegFile(*bytes);
  // An unrecognised file stops here, before anything is imported.
  if (!parse.recognised) {
    return Fail(PathText(file) + ": not a registry file (\"" + std::string(remedy::kRegFileHeader) + "\" expected)");
  }
  for (const std::string& problem : parse.problems) std::cerr << kTool << ": skipped " << problem << "\n";
  // The steps are resolved from this machine's values at undo time, and the selection filters
  // against them.
  const auto steps = remedy::ResolveSteps(remedy::RepairValuesOfThisMachine(std::string(engine::kSite)));
  const remedy::UndoSelection selection = remedy::SelectRepairUndo(platform::NativeRegistry(), parse.keys, steps);
  for (const std::string& skipped : selection.skipped) std::cerr << kTool << ": skipped " << skipped << "\n";
  const remedy::RegImport imported = remedy::ApplyRegFile(platform::NativeRegistry(), selection.keys);
  for (const std::string& failure : imported.failures) std::cerr << kTool << ": failed " << failure << "\n";
  // Everything that was not put back: for example, 2 parse problems, 1 skipped key and no failures
  // make 3, so the exit is 1 even though the rest was applied.
  const std::size_t notDone = imported.failures.size() + parse.problems.size() + selection.skipped.size();
  std::cout << "imported " << PathText(file) << ": " << imported.applied << " keys and values put back, "
            << notDone << " failed or skipped\n";
  return notDone == 0 ? kExitOk : kExitFailed;
}

}  // namespace
}  // namespace kestro::repair_tool

// Arguments may come in any order. Each value option takes the next word, and a repeated option
// overrides the earlier one. An unknown word is a usage error at once.
int kestro::cli::ToolMain(const std::vector<std::string>& args) {
  using namespace kestro::repair_tool;
  bool dryRun = false;
  std::optional<std::string> undoFile;
  std::filesystem::path backupFolder = DefaultBackupFolder();
  std::filesystem::path quarantineFolder = platform::DefaultQuarantineFolder();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      PrintHelp(std::cout);
      return kExitOk;
    } else if (arg == "--version") {
      std::cout << kestro::cli::VersionLine(kTool) << "\n";
      return kExitOk;
    } else if (arg == "--dry-run") {
      dryRun = true;
    } else if (arg == "--undo" || arg == "--backup-dir" || arg == "--quarantine") {
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      const std::string& given = args[++i];
      if (arg == "--undo") {
        undoFile = given;
      } else if (arg == "--backup-dir") {
        backupFolder = PathFromArg(given);
      } else {
        quarantineFolder = PathFromArg(given);
      }
    } else {
      return Usage("unknown argument " + arg);
    }
  }
  // Checked after the whole command line is read, so the order of the two flags does not matter.
  if (dryRun && undoFile) return Usage("--dry-run and --undo cannot go together");
  // Undo and dry run are handled before the quarantine folder check, so both work even where no
  // quarantine folder is known.
  if (undoFile) return Undo(PathFromArg(*undoFile));
  if (dryRun) return DryRun();
  if (quarantineFolder.empty()) return Fail("the quarantine folder is unknown; give it with --quarantine DIR");
  return RealRun(backupFolder, quarantineFolder);
}
