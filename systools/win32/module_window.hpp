// The process detail window frmModule: a details page and the module page.
#pragma once

#include <windows.h>

#include <string>

namespace kestro::systools {

// Shows the detail window of the process `pid` whose main module is `path`,
// modeless and owned by `owner`; nullptr when it could not be made. The
// file's facts are read on a worker and filled in when they come. A file
// larger than 1,048,576,000 bytes is refused once its size is read: the window
// closes and a message (title `programTitle`) says so.
HWND ShowProcessDetail(HWND owner, const std::wstring& programTitle, const std::wstring& path, DWORD pid);

}  // namespace kestro::systools
