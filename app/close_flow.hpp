#pragma once
// Closing the main window (its close picture and the window's own close request):
// the options are saved first, then the user confirms. Yes stops a running scan,
// removes the scan markers "VirusDetected" and "MulaiScan" and ends the program;
// No keeps the window open.
//
// With "Keep open" on, the close box hides the window to the notification area
// instead; Exit in the notification icon's menu always runs the close flow. A
// window whose notification icon could not be made is never hidden (nothing
// would bring it back): its close box asks as usual.

#include <string_view>

namespace kestro::app {

inline constexpr std::wstring_view kAskExit = L"Are you sure want to exit ?";
inline constexpr std::wstring_view kAskAbortScan = L"Are you sure want to abort scan ?";

class CloseFlowHost {
 public:
  virtual ~CloseFlowHost() = default;
  virtual void SaveSettings() = 0;
  virtual bool ScanRunning() = 0;
  // A Yes/No question (information icon, the program title); true for Yes.
  virtual bool Ask(std::wstring_view question) = 0;
  virtual void StopScan() = 0;
  virtual void DeleteMarker(std::string_view valueName) = 0;
  virtual void EndProgram() = 0;
  // Hides the window to the notification area; false when there is no
  // notification icon to bring it back.
  virtual bool HideToNotificationArea() { return false; }
};

enum class CloseOutcome { Stayed, Ended, Hidden };

CloseOutcome RunCloseFlow(CloseFlowHost& host);

// Where a request to close comes from.
enum class CloseRequest { CloseBox, ExitCommand };

// A close request with the "Keep open" option (`keepOpen`) applied.
CloseOutcome RunCloseRequest(CloseFlowHost& host, CloseRequest request, bool keepOpen);

}  // namespace kestro::app
