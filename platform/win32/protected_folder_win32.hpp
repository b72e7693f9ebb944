#pragma once
// The Windows side of protected folders that tests reach: the running
// account's SID as text, and the one call that creates a protected folder with
// its security descriptor, replaceable so that a test can see the descriptor
// handed over (Wine does not keep descriptors, so reading one back from the
// folder proves nothing there).

#include <windows.h>

#include <string>

namespace kestro::platform {

// The running account's SID in text form ("S-1-5-21-..."); empty when the
// process token cannot tell it.
std::string CurrentAccountSid();

// Creates one folder with the given attributes, as CreateDirectoryW does
// (nonzero on success, the reason in GetLastError otherwise).
using CreateFolderCall = BOOL (*)(const wchar_t* path, SECURITY_ATTRIBUTES* attributes);

// Puts `call` in place of CreateDirectoryW for protected folders (MakeProtectedFolder,
// PrivateFolder::Create); null puts CreateDirectoryW back. Returns the call replaced.
CreateFolderCall ReplaceProtectedFolderCreation(CreateFolderCall call);

}  // namespace kestro::platform
