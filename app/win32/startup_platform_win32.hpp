/*
 * Declares the Windows implementation of the start-up platform, built with the program folder that
 * picture loading and the engine-export lookup resolve their file names against. The object owns
 * the private extraction folder, and the free function releases the shell32 handle that
 * LoadShellLibrary keeps.
 */
#pragma once
// The start-up routine's system side on Windows.

#include <windows.h>

#include "app/startup_routine.hpp"
#include "platform/private_folder.hpp"

namespace kestro::app {

class Win32StartupPlatform : public StartupPlatform {
 public:
  explicit Win32StartupPlatform(const std::filesystem::path& programFolder) : programFolder_(programFolder) {}

  std::optional<SystemLines> QuerySystemInformation() override;
  std::filesystem::path WindowsFolder() override;
  bool PrepareQuarantineFolder(const std::filesystem::path& folder) override;
  bool EnableDebugPrivilege() override;
  bool FileExists(const std::filesystem::path& path) override;
  bool RegisterComponent(const std::filesystem::path& path) override;
  PictureLoad LoadPictures() override;
  bool InitCommonControls() override;
  bool Preload(const std::filesystem::path& path) override;
  bool LoadShellLibrary() override;
  std::optional<std::string> EngineExport(const char* name) override;
  std::wstring FileVersion(const std::filesystem::path& path) override;
  std::optional<FileFingerprint> Fingerprint(const std::filesystem::path& path) override;
  std::filesystem::path MakePrivateExtractFolder() override;
  void ShowMessage(std::wstring_view title, std::wstring_view text, MessageKind kind) override;

 private:
  // Owns the folder from MakePrivateExtractFolder for as long as the object lives.
  std::unique_ptr<platform::PrivateFolder> extract_;
  std::filesystem::path programFolder_;
};

// shell32.dll as loaded by the start-up routine; the settings save unloads it.
void UnloadShellLibrary();

}  // namespace kestro::app
