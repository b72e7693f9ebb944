// kestro-quarantine: the quarantine store and the HE3 container from the console.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/common/entry.hpp"
#include "cli/common/named_file.hpp"
#include "platform/quarantine_location.hpp"
#include "remedy/cls_huffman.hpp"
#include "remedy/quarantine_store.hpp"

namespace kestro::quarantine_tool {
namespace {

// Usage always returns kExitUsage and Fail always returns kExitFailed, so every command's status
// follows from which of the two reported its problem.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Prefix of every message on standard error, also passed to VersionLine for --version.
constexpr const char* kTool = "kestro-quarantine";

using cli::PathFromArg;
using cli::PathText;

// The operations' messages go to standard error; questions are answered on the
// command line (--overwrite, --yes), never interactively.
class ConsoleMessages final : public platform::UserMessages {
 public:
  // Each CRLF in a store message becomes one space so it prints as a single console line; for
  // example "Cannot delete\r\nfile.exe" becomes "Cannot delete file.exe". The caption and the icon
  // are dropped.
  void ShowMessage(const std::string&, const std::string& text, platform::MessageIcon) override {
    std::string line = text;
    for (std::size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, " ");
    std::cerr << kTool << ": " << cli::DisplayText(line) << "\n";
  }
  // The question is shown like any message and answered no, so an operation that asks for
  // confirmation takes its declining branch; the command-line flags take the place of interactive
  // answers.
  bool AskYesNo(const std::string& caption, const std::string& text, platform::MessageIcon icon) override {
    ShowMessage(caption, text, icon);
    return false;
  }
};

// Goes to standard output for --help and to standard error when no command is given. The default
// folder in the text is looked up each time it is printed.
void PrintHelp(std::ostream& out) {
  out << "Usage: kestro-quarantine [--dir DIR] COMMAND [ARGS...]\n\n"
         "Keeps detected files in the KESTRO Antivirus quarantine: each file is stored as a\n"
         "compressed HE3 container named after it with \".vir\" appended, and deleted from\n"
         "its place only after the container was written and decodes to the same bytes.\n\n"
         "Commands:\n"
         "  list                            list the containers in the quarantine folder\n"
         "  add FILE...                     quarantine each file, then delete it\n"
         "  restore NAME DESTDIR [--overwrite]\n"
         "                                  decode container NAME into DESTDIR (as NAME without\n"
         "                                  \".vir\") and remove the container; an existing file\n"
         "                                  is replaced only with --overwrite\n"
         "  delete NAME                     delete one container\n"
         "  delete-all --yes                delete every container\n"
         "  pack SRC DST                    write the HE3 container of SRC to DST\n"
         "  unpack SRC DST                  decode the container SRC to DST\n\n"
         "Options:\n"
         "  --dir DIR    the quarantine folder (default: "
      << PathText(platform::DefaultQuarantineFolder())
      << ")\n"
         "  -h, --help   show this help\n"
         "  --version    show the version\n\n"
         "A second file of the same name gets its own container (\"setup (2).exe.vir\").\n"
         "pack and unpack never replace an existing DST.\n"
         "Exit status: 0 success, 1 an operation failed, 2 wrong usage.\n";
}

// Usage problems are printed as given, with a pointer to --help, and yield status 2.
int Usage(const std::string& problem) {
  std::cerr << kTool << ": " << problem << " (see kestro-quarantine --help)\n";
  return kExitUsage;
}

// The problem passes through cli::DisplayText before printing, since it carries names from the
// command line or the store.
int Fail(const std::string& problem) {
  std::cerr << kTool << ": " << cli::DisplayText(problem) << "\n";
  return kExitFailed;
}

// Member order is load-bearing. folder, messages and context are declared before store, so they
// are built before store's initialiser uses them. Reordering these fields would hand the store
// objects that are not yet constructed.
struct Tool {
  std::filesystem::path folder;
  ConsoleMessages messages;
  remedy::RemedyContext context{platform::NativeFileOps(), platform::NativeProcessTerminator(), messages,
                                "KESTRO Antivirus"};
  remedy::QuarantineStore store{folder, context, nullptr};

  explicit Tool(std::filesystem::path dir) : folder(std::move(dir)) {}

  // Asked through the context's file operations, the same layer the store works through.
  bool FolderThere() { return context.files.IsFolder(folder); }

  int List() {
    // A folder that does not exist yet counts as an empty quarantine, so list succeeds before the
    // first add.
    if (!FolderThere()) return kExitOk;  // nothing quarantined yet
    for (const auto& name : store.List()) std::cout << cli::DisplayText(PathText(name)) << "\n";
    return kExitOk;
  }

  int Add(const std::vector<std::string>& files) {
    if (files.empty()) return Usage("add needs at least one FILE");
    // The folder is prepared once, before any file; if that fails, nothing is attempted.
    if (!store.PrepareFolder()) return Fail("cannot create the quarantine folder " + PathText(folder));
    int status = kExitOk;
    for (const auto& arg : files) {
      const auto path = PathFromArg(arg);
      // Only regular files: a pipe or device is refused before anything opens it.
      if (const std::string problem = cli::NotARegularFile(path); !problem.empty() && problem != "no such file") {
        Fail(arg + ": " + problem + "; not quarantined");
        status = kExitFailed;
        continue;
      }
      // One failing argument does not stop the rest. For example, "add a b c" with b missing
      // quarantines a and c and returns 1.
      const auto result = store.Quarantine(path);
      switch (result.status) {
        case remedy::QuarantineStatus::Quarantined:
          std::cout << "quarantined " << cli::DisplayText(arg) << " -> "
                    << cli::DisplayText(PathText(result.container.filename())) << "\n";
          // The continue skips the status change at the loop's end, which every other case reaches
          // through its break.
          continue;
        case remedy::QuarantineStatus::SourceMissing:
          Fail(arg + ": no such file");
          break;
        case remedy::QuarantineStatus::EncodeFailed:
          Fail(arg + ": the container could not be written (unreadable, empty or too large); the file is kept");
          break;
        case remedy::QuarantineStatus::VerifyFailed:
          Fail(arg + ": the written container did not decode to the file; the file is kept");
          break;
        case remedy::QuarantineStatus::DeleteFailed:
          Fail(arg + ": stored as " + PathText(result.container.filename()) + " but the file could not be deleted");
          break;
        case remedy::QuarantineStatus::NoFreeName:
          Fail(arg + ": no free container name left for this file name");
          break;
        case remedy::QuarantineStatus::Changed:
          Fail(arg + ": the file changed while it was read, or its path goes through a link; the file is kept");
          break;
        case remedy::QuarantineStatus::FolderRefused:
          Fail("the quarantine folder " + PathText(folder) + " cannot be trusted; nothing was stored");
          break;
      }
      status = kExitFailed;
    }
    return status;
  }

  // --overwrite may stand anywhere among the arguments; the others must be exactly NAME then
  // DESTDIR.
  int Restore(const std::vector<std::string>& args) {
    bool overwrite = false;
    std::vector<std::string> rest;
    for (const auto& a : args) {
      if (a == "--overwrite") overwrite = true;
      else rest.push_back(a);
    }
    if (rest.size() != 2) return Usage("restore needs NAME and DESTDIR");
    const auto destination = PathFromArg(rest[1]);
    if (!context.files.IsFolder(destination)) return Fail(rest[1] + ": no such folder");
    // The name must be one the list shows, as in the Quarantine List.
    const auto name = PathFromArg(rest[0]);
    // NAME is accepted only if it compares equal to an entry of store.List(), so a name the list
    // does not show is refused before the store acts. When the folder is missing, the list is
    // empty and every name is refused.
    const auto listed = FolderThere() ? store.List() : std::vector<std::filesystem::path>{};
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
      return Fail(rest[0] + ": no such container in " + PathText(folder));
    }
    // A listed name must still be a regular file inside the folder; a directory with a container's
    // name, for example, is refused here.
    if (const std::string problem = cli::NotARegularFile(folder / name); !problem.empty()) {
      return Fail(rest[0] + ": " + problem);
    }
    const auto result = store.Restore(name, destination, overwrite);
    switch (result.status) {
      case remedy::RestoreStatus::Restored:
        std::cout << "restored " << cli::DisplayText(rest[0]) << " -> " << cli::DisplayText(PathText(result.restored))
                  << "\n";
        return kExitOk;
      case remedy::RestoreStatus::NotFound:
        return Fail(rest[0] + ": no such container in " + PathText(folder));
      case remedy::RestoreStatus::SealInvalid:
        return Fail(rest[0] + ": the container is damaged and cannot be restored; it is kept");
      case remedy::RestoreStatus::DestinationExists:
        return Fail("not restored: use --overwrite to replace the existing file");
      case remedy::RestoreStatus::WriteFailed:
        return Fail("not restored: " + std::string(platform::FileErrorText(result.writeError)) +
                    "; the quarantined file is kept");
      case remedy::RestoreStatus::FolderRefused:
        return Fail("not restored: the quarantine folder " + PathText(folder) + " cannot be trusted");
    }
    // Reached only if the status holds none of the cases above.
    return kExitFailed;
  }

  int Delete(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("delete needs exactly one NAME");
    // Unlike Restore, no listing check comes first; DeleteContainer alone decides, and its false
    // becomes status 1.
    if (!store.DeleteContainer(PathFromArg(args[0]))) return Fail(args[0] + ": not deleted");
    std::cout << "deleted " << cli::DisplayText(args[0]) << "\n";
    return kExitOk;
  }

  int DeleteAll(const std::vector<std::string>& args) {
    // Exactly one argument, and it must be --yes; a bare delete-all or extra words are usage
    // errors.
    if (args.size() != 1 || args[0] != "--yes") return Usage("delete-all needs --yes to confirm");
    if (!FolderThere()) return kExitOk;
    // Counted before deleting so the report can compare: 5 listed and 4 deleted prints "deleted 4
    // of 5 containers" and returns 1.
    const std::size_t before = store.List().size();
    const int deleted = store.DeleteAllContainers();
    std::cout << "deleted " << deleted << " of " << before << " containers\n";
    return static_cast<std::size_t>(deleted) == before ? kExitOk : kExitFailed;
  }

  // pack and unpack share their checks: SRC must be a regular, non-empty file and DST must not
  // exist yet. Then one clsHuffman using the tool's context does the work.
  int Transform(bool pack, const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage(std::string(pack ? "pack" : "unpack") + " needs SRC and DST");
    const auto source = PathFromArg(args[0]);
    const auto destination = PathFromArg(args[1]);
    if (const std::string problem = cli::NotARegularFile(source); !problem.empty()) {
      return Fail(args[0] + ": " + problem);
    }
    if (context.files.Exists(destination)) return Fail(args[1] + ": already exists; not replaced");
    std::error_code ec;
    // The error_code form of file_size does not throw. Only a size read as 0 without error is
    // refused; if the size cannot be read, the coder reports the failure instead.
    if (std::filesystem::file_size(source, ec) == 0 && !ec) return Fail(args[0] + ": empty file");
    remedy::clsHuffman huffman(context);
    const bool ok = pack ? huffman.EncodeFile(source, destination) : huffman.DecodeFile(source, destination);
    // The message names SRC even when it was writing DST that failed.
    if (!ok) return Fail(args[0] + (pack ? ": cannot be packed" : ": not a sound HE3 container"));
    return kExitOk;
  }
};

}  // namespace
}  // namespace kestro::quarantine_tool

// Options may appear anywhere, before or after the command; for example, "list --dir D" and "--dir
// D list" are the same. Every other word is kept in order as the command and its arguments.
int kestro::cli::ToolMain(const std::vector<std::string>& argsIn) {
  using namespace kestro::quarantine_tool;
  std::vector<std::string> args;
  std::filesystem::path folder = kestro::platform::DefaultQuarantineFolder();
  for (std::size_t i = 0; i < argsIn.size(); ++i) {
    if (argsIn[i] == "--dir") {
      if (i + 1 >= argsIn.size()) return Usage("--dir needs a folder");
      folder = PathFromArg(argsIn[++i]);
    } else if (argsIn[i] == "-h" || argsIn[i] == "--help" || argsIn[i] == "help") {
      PrintHelp(std::cout);
      return kExitOk;
    } else if (argsIn[i] == "--version") {
      std::cout << kestro::cli::VersionLine(kTool) << "\n";
      return kExitOk;
    } else {
      args.push_back(argsIn[i]);
    }
  }
  if (args.empty()) {
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  // Checked only after parsing, so --help and --version still work where no default folder is
  // known.
  if (folder.empty()) return Fail("no quarantine folder known here: give one with --dir");
  Tool tool(folder);
  const std::string command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // list rejects any argument; the other commands check their own argument counts.
  if (command == "list") return rest.empty() ? tool.List() : Usage("list takes no arguments");
  if (command == "add") return tool.Add(rest);
  if (command == "restore") return tool.Restore(rest);
  if (command == "delete") return tool.Delete(rest);
  if (command == "delete-all") return tool.DeleteAll(rest);
  if (command == "pack") return tool.Transform(true, rest);
  if (command == "unpack") return tool.Transform(false, rest);
  return Usage("unknown command '" + command + "'");
}
