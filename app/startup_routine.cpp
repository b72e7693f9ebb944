/*
 * Runs the fixed start-up sequence through a StartupPlatform and fills AppContext as it goes.
 * Routine walks kOrder, records each step as lastStep, collects the failed ones and stops at the
 * first step that answers EndProgram. Later steps depend on earlier ones. Processor reuses the
 * system information that OperatingSystem queried, and the identity and integrity checks read the
 * values that IdentityValues took from the engine library.
 */
#include "app/startup_routine.hpp"

#include "systools/system_information.hpp"
#include "sigdb/database_loader.hpp"

namespace kestro::app {
namespace {

// Turns each char into one wchar_t; used for the ASCII message titles.
std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class Routine {
 public:
  Routine(StartupPlatform& platform, AppContext& ctx, const std::vector<ExpectedLibrary>& table)
      : platform_(platform), ctx_(ctx), table_(table) {}

  // When no step ends the program, lastStep is the final step, RemoveExtractFolder, and endProgram
  // stays false.
  StartupResult Run() {
    for (const StartupStep step : kOrder) {
      result_.lastStep = step;
      const Outcome outcome = RunStep(step);
      if (outcome == Outcome::Failed) result_.failedSteps.push_back(step);
      if (outcome == Outcome::EndProgram) {
        result_.endProgram = true;
        break;
      }
    }
    return result_;
  }

 private:
  enum class Outcome { Done, Failed, EndProgram };

  // The order matters: Processor needs system_ from OperatingSystem, and IdentityCheck and
  // IntegrityCheck need the values IdentityValues fills.
  static constexpr StartupStep kOrder[] = {
      StartupStep::OperatingSystem,    StartupStep::Processor,       StartupStep::QuarantineFolder,
      StartupStep::DebugPrivilege,     StartupStep::RegisterComponents, StartupStep::Pictures,
      StartupStep::Databases,          StartupStep::CommonControls,  StartupStep::PreloadLibraries,
      StartupStep::ShellLibrary,       StartupStep::IdentityValues,  StartupStep::IdentityCheck,
      StartupStep::IntegrityCheck,     StartupStep::RemoveExtractFolder,
  };

  static Outcome DoneIf(bool ok) { return ok ? Outcome::Done : Outcome::Failed; }

  Outcome RunStep(StartupStep step) {
    switch (step) {
      case StartupStep::OperatingSystem: {
        system_ = platform_.QuerySystemInformation();
        // system_ stays empty on failure, so Processor fails as well.
        if (!system_) return Outcome::Failed;
        ctx_.OsCaption = system_->osCaption;
        ctx_.OsVersionLine = system_->osVersionLine;
        // A caption the rule does not recognise leaves IsWindowsXP as it was.
        ApplyWindowsXPRule(system_->osCaption, ctx_.IsWindowsXP);
        return Outcome::Done;
      }
      case StartupStep::Processor:
        if (!system_) return Outcome::Failed;
        ctx_.ProcessorLine = system_->processorLine;
        return Outcome::Done;
      case StartupStep::QuarantineFolder:
        return QuarantineFolder();
      case StartupStep::DebugPrivilege:
        return DoneIf(platform_.EnableDebugPrivilege());
      case StartupStep::RegisterComponents: {
        // The results are not checked: a component that is absent or cannot be
        // registered does not stop the start.
        for (const wchar_t* name : kCompanionComponents) {
          const auto path = ctx_.ProgramFolder / name;
          if (platform_.FileExists(path)) platform_.RegisterComponent(path);
        }
        return Outcome::Done;
      }
      case StartupStep::Pictures:
        switch (platform_.LoadPictures()) {
          case PictureLoad::Loaded:
            return Outcome::Done;
          case PictureLoad::SomeMissing:
            return Outcome::Failed;
          case PictureLoad::LibraryMissing:
            platform_.ShowMessage(Widen(kMessageBoxTitleBeforeIdentity), kPictureLibraryMissing,
                                  MessageKind::Exclamation);
            return Outcome::EndProgram;
        }
        // Reached only if LoadPictures answers a value outside the three enumerators.
        return Outcome::Failed;
      case StartupStep::Databases:
        return Databases();
      case StartupStep::CommonControls:
        return DoneIf(platform_.InitCommonControls());
      case StartupStep::PreloadLibraries: {
        bool all = true;
        // The call comes before `&& all`, so every library is still preloaded after one fails.
        // With `all && Preload(...)` the rest would be skipped.
        for (const wchar_t* name : kPreloadedLibraries) all = platform_.Preload(ctx_.ProgramFolder / name) && all;
        return DoneIf(all);
      }
      case StartupStep::ShellLibrary:
        return DoneIf(platform_.LoadShellLibrary());
      case StartupStep::IdentityValues:
        IdentityValues();
        return Outcome::Done;
      case StartupStep::IdentityCheck:
        return IdentityCheck();
      case StartupStep::IntegrityCheck:
        return IntegrityCheck();
      case StartupStep::RemoveExtractFolder:
        // A shared, predictable folder would let other users plant links there:
        // every run gets a private one instead of reusing a fixed name.
        ctx_.ExtractFolder = platform_.MakePrivateExtractFolder();
        return DoneIf(!ctx_.ExtractFolder.empty());
    }
    // Reached only for a value outside the listed steps.
    return Outcome::Failed;
  }

  Outcome QuarantineFolder() {
    const std::wstring windows = platform_.WindowsFolder().wstring();
    // The first three characters give the drive root: "C:\Windows" becomes "C:\[ KESTRO ]". An
    // unknown, empty folder fails without preparing anything.
    if (windows.size() < 3) return Outcome::Failed;
    ctx_.QuarantineFolder = std::filesystem::path(windows.substr(0, 3) + L"[ KESTRO ]");
    return DoneIf(platform_.PrepareQuarantineFolder(ctx_.QuarantineFolder));
  }

  Outcome Databases() {
    const auto outcome = sigdb::LoadDatabases(ctx_.ProgramFolder, ctx_.Signatures, ctx_.DatabaseValues);
    // Only a missing database ends the program. Any other per-file status that is not Loaded only
    // marks the step failed.
    if (outcome.status == sigdb::LoadStatus::Missing) {
      platform_.ShowMessage(Widen(sigdb::kDatabaseMissingTitle), Widen(sigdb::kDatabaseMissingMessage),
                            MessageKind::Error);
      return Outcome::EndProgram;
    }
    for (const auto& file : outcome.outcomes) {
      if (file.status != sigdb::LoadStatus::Loaded) return Outcome::Failed;
    }
    return Outcome::Done;
  }

  std::wstring Export(const char* name) {
    const auto bytes = platform_.EngineExport(name);
    // A missing export becomes an empty string, which IdentityCheck treats as fatal for the values
    // it checks.
    return bytes ? EngineText(*bytes) : std::wstring();
  }

  void IdentityValues() {
    ctx_.EngineVersion = Export("KESTRO_Version");
    // EditionTag is fixed here. EngineChecksum is not part of IdentityCheck; IntegrityCheck
    // compares it.
    ctx_.EditionTag = L"( Beta )";
    ctx_.EngineBuild = Export("KESTRO_Build");
    ctx_.EngineFileVersion = platform_.FileVersion(ctx_.ProgramFolder / L"KESTROEngine.dll");
    ctx_.ProgramTitle = Export("KESTRO_Program");
    ctx_.InetFileVersion = platform_.FileVersion(ctx_.ProgramFolder / L"KESTROInet.dll");
    ctx_.GuiFileVersion = platform_.FileVersion(ctx_.ProgramFolder / L"KESTROGui.dll");
    ctx_.SiteAddress = Export("KESTRO_Site");
    ctx_.EngineChecksum = Export("KESTRO_GetCRC");
  }

  Outcome IdentityCheck() {
    // The values are checked in this order, and the first empty one ends the program. EditionTag
    // and EngineChecksum are not checked.
    for (const std::wstring* value : {&ctx_.EngineVersion, &ctx_.EngineBuild, &ctx_.EngineFileVersion,
                                      &ctx_.ProgramTitle, &ctx_.GuiFileVersion, &ctx_.InetFileVersion,
                                      &ctx_.SiteAddress}) {
      if (value->empty()) {
        platform_.ShowMessage(Widen(kMessageBoxTitleBeforeIdentity), kEngineNotLoaded, MessageKind::Exclamation);
        return Outcome::EndProgram;
      }
    }
    return Outcome::Done;
  }

  Outcome IntegrityCheck() {
    std::wstring failed;
    // The engine checksum is compared first. On a mismatch the table is never consulted, because
    // the loop below stops as soon as failed is set.
    if (ctx_.EngineChecksum != EngineIntegrityValue(ctx_.ProgramTitle, ctx_.EngineVersion, ctx_.EngineBuild,
                                                    ctx_.SiteAddress)) {
      failed = L"KESTROEngine.dll";
    }
    for (const auto& expected : table_) {
      if (!failed.empty()) break;
      const auto actual = platform_.Fingerprint(ctx_.ProgramFolder / expected.fileName);
      // A fingerprint that cannot be read counts as a mismatch. Only the first failing file is
      // named in the message.
      if (!actual || *actual != expected.fingerprint) failed = expected.fileName;
    }
    if (failed.empty()) return Outcome::Done;
    // ProgramTitle is non-empty here, since IdentityCheck has already passed.
    platform_.ShowMessage(ctx_.ProgramTitle, IntegrityFailureMessage(failed, ctx_.ProgramTitle),
                          MessageKind::Exclamation);
    return Outcome::EndProgram;
  }

  StartupPlatform& platform_;
  AppContext& ctx_;
  const std::vector<ExpectedLibrary>& table_;
  std::optional<SystemLines> system_;
  StartupResult result_;
};

}  // namespace

StartupResult RunStartupRoutine(StartupPlatform& platform, AppContext& ctx,
                                const std::vector<ExpectedLibrary>& integrityTable) {
  return Routine(platform, ctx, integrityTable).Run();
}

void ApplyWindowsXPRule(std::wstring_view caption, bool& isWindowsXP) {
  // An empty optional, meaning neither XP, 7 nor Vista, leaves the flag untouched.
  if (const auto windowsXP = systools::IsWindowsXPFromCaption(caption)) isWindowsXP = *windowsXP;
}

std::wstring EngineText(std::string_view bytes) {
  std::wstring text;
  for (const char c : bytes) {
    // Going through unsigned char maps bytes above 0x7F to 0x80–0xFF instead of negative values.
    // For example, the bytes "4\0.\02" give L"4.2".
    if (c != '\0') text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace kestro::app
