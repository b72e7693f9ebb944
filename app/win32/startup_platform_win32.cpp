/*
 * Carries out the start-up routine's platform calls with Win32 and standard-library calls: system
 * information, the Windows folder, file checks, component registration, library preloading, string
 * exports from the engine library, file fingerprints, a private extraction folder and message
 * boxes. Most methods keep no state between calls. The shell32 handle is kept in a file-level
 * holder until UnloadShellLibrary, and the extraction folder lives as long as the platform object
 * in extract_.
 */
#include "app/win32/startup_platform_win32.hpp"

#include <commctrl.h>
#include <oleauto.h>

#include <fstream>
#include <vector>

#include "app/component_registration.hpp"
#include "app/win32/file_version.hpp"
#include "app/win32/pictures.hpp"
#include "app/win32/system_information.hpp"
#include "app/win32/system_privileges.hpp"
#include "winui/handles.hpp"
#include "io/crc32.hpp"
#include "platform/file_ops.hpp"
#include "platform/messages.hpp"
#include "platform/processes.hpp"
#include "remedy/delete_routine.hpp"
#include "remedy/quarantine_store.hpp"

namespace kestro::app {
namespace {

// Holds shell32 from LoadShellLibrary until UnloadShellLibrary; each new load replaces the handle
// held before.
winui::OwnedModule g_shellLibrary;

// A remediation context for the start-up's folder work (no title is known yet;
// the delete routine's messages do not occur for folders).
remedy::RemedyContext StartupRemedyContext() {
  // The product title is fixed here because no program title is available yet at this point of the
  // start-up.
  return remedy::RemedyContext{platform::NativeFileOps(), platform::NativeProcessTerminator(),
                               platform::NativeUserMessages(), "KESTRO Antivirus"};
}

}  // namespace

std::optional<SystemLines> Win32StartupPlatform::QuerySystemInformation() { return QuerySystemLines(); }

std::filesystem::path Win32StartupPlatform::WindowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
  // 0 means the call failed, and a length of MAX_PATH or more means the buffer was too small; both
  // give an empty path.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::filesystem::path(std::wstring(buffer, length));
}

bool Win32StartupPlatform::PrepareQuarantineFolder(const std::filesystem::path& folder) {
  auto context = StartupRemedyContext();
  // The store is built only to prepare the folder and is discarded on return.
  remedy::QuarantineStore store(folder, context, nullptr);
  return store.PrepareFolder();
}

bool Win32StartupPlatform::EnableDebugPrivilege() { return app::EnableDebugPrivilege(); }

bool Win32StartupPlatform::FileExists(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // True only for an existing entry that is not a directory, so a folder with the same name counts
  // as missing.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32StartupPlatform::RegisterComponent(const std::filesystem::path& path) {
  return app::RegisterComponent(path, false, NativeComponentLoader());
}

PictureLoad Win32StartupPlatform::LoadPictures() { return LoadStartupPictures(programFolder_, ProgramPictures()); }

bool Win32StartupPlatform::InitCommonControls() {
  // Registers every control class that the windows use (list views, tree views, tabs, progress
  // bars, links and others) in one call.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_LINK_CLASS |
                                                      ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                                      ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}

bool Win32StartupPlatform::Preload(const std::filesystem::path& path) {
  // Kept loaded for the life of the program, so that later loads by name bind
  // to these copies.
  return LoadLibraryW(path.c_str()) != nullptr;
}

bool Win32StartupPlatform::LoadShellLibrary() {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  // Built from the system directory so the system's own shell32 is loaded rather than a copy found
  // elsewhere on the search path.
  const std::wstring path = std::wstring(system, length) + L"\\shell32.dll";
  g_shellLibrary.Reset(LoadLibraryW(path.c_str()));
  return static_cast<bool>(g_shellLibrary);
}

std::optional<std::string> Win32StartupPlatform::EngineExport(const char* name) {
  const auto path = programFolder_ / L"KESTROEngine.dll";
  // Looking the engine up by full path first reuses the preloaded copy; otherwise it is loaded
  // here and never freed.
  HMODULE engine = GetModuleHandleW(path.c_str());
  if (engine == nullptr) engine = LoadLibraryW(path.c_str());  // kept, as the preload keeps it
  if (engine == nullptr) return std::nullopt;
  using Export = BSTR(WINAPI*)();
  const auto call = reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(engine, name)));
  if (call == nullptr) return std::nullopt;
  BSTR value = call();
  // A null string is a valid empty answer; nullopt comes only when the library or the export is
  // missing.
  if (value == nullptr) return std::string();
  // The BSTR is copied as raw bytes: SysStringByteLen gives its byte length, so a 10-byte value
  // becomes a 10-character std::string with no UTF-16 conversion.
  std::string bytes(reinterpret_cast<const char*>(value), SysStringByteLen(value));
  SysFreeString(value);
  return bytes;
}

std::wstring Win32StartupPlatform::FileVersion(const std::filesystem::path& path) { return FileVersionText(path); }

std::optional<FileFingerprint> Win32StartupPlatform::Fingerprint(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  FileFingerprint fingerprint;
  // The file is read in 64 KiB chunks; the size and the running CRC are both built from the bytes
  // each read actually delivered.
  std::vector<char> buffer(1 << 16);
  while (file) {
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(file.gcount());
    // gcount is 0 once the end of the file has been reached, which ends the loop.
    if (got == 0) break;
    fingerprint.size += got;
    fingerprint.crc32 = checks::Crc32Continue(
        fingerprint.crc32, std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), got));
  }
  // Hitting the end of the file is normal, but bad() marks a real read error, which discards the
  // partial fingerprint.
  if (file.bad()) return std::nullopt;
  return fingerprint;
}

std::filesystem::path Win32StartupPlatform::MakePrivateExtractFolder() {
  // Each call replaces any earlier folder held by the object; an empty path means it could not be
  // made.
  extract_ = platform::PrivateFolder::Create("KESTRO");
  return extract_ ? extract_->path() : std::filesystem::path();
}

void Win32StartupPlatform::ShowMessage(std::wstring_view title, std::wstring_view text, MessageKind kind) {
  const std::wstring t(title), m(text);
  // The box has no owner window; Error kind shows the error icon and every other kind shows the
  // exclamation icon.
  MessageBoxW(nullptr, m.c_str(), t.c_str(), static_cast<UINT>(MB_OK) | (kind == MessageKind::Error ? static_cast<UINT>(MB_ICONERROR) : static_cast<UINT>(MB_ICONEXCLAMATION)));
}

void UnloadShellLibrary() {
  // Releases shell32 if it is held; calling it again is harmless.
  g_shellLibrary.Reset();
}

}  // namespace kestro::app
