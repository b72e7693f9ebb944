#pragma once
// The page and the panel with chosen services (the in-process tests put
// recording dialogs and a stand-in shutdown in place of the system's).

#include <windows.h>

#include "app/app_context.hpp"
#include "app/scan_page/win32/page_services.hpp"
#include "winui/control_ids.hpp"

namespace kestro::app::scan_page {

HWND CreateScanPageWith(HWND parent, AppContext& ctx, PageServices services);
HWND CreateQuarantinePanelWith(HWND parent, AppContext& ctx, PageServices services);

// Control ids the tests drive, numbered in the scan page's block.
enum ScanPageControl : int {
  kTabs = 5001,
  kTargetBox = 5003,
  kScanNow = 5004,
  kFolderTree = 5005,
  kAmountValue = 5011,
  kFilesValue = 5013,
  kDetectedValue = 5015,
  kArchiveValue = 5017,
  kScanPath = 5018,
  kProgress = 5019,
  kDetectionList = 5020,
  kShutdownBox = 5021,
  kPause = 5022,
  kStop = 5023,
  kLog = 5024,
  kStatusLine = 5025,
  kRestoreHidden = 5026,  // "Restore hidden files", after a removable drive's scan
};

enum QuarantinePanelControl : int {
  kQuarantineList = 5101,
  kRestore = 5102,
  kCleanDelete = 5103,
  kMenuCleanSelected = 5111,  // the "Clean / Delete" menu: "Selected"
  kMenuCleanAll = 5112,       // and "All Selected"
};

// The detection list menu's item ids (the popup answers one of them).
enum DetectionMenuId : int {
  kMenuClean = 5201,
  kMenuQuarantine,
  kMenuSelectAll,
  kMenuUnselect,
  kMenuExplore,
};

static_assert(winui::InBlock(winui::IdBlock::ScanPage, kTabs) &&
              winui::InBlock(winui::IdBlock::ScanPage, kStatusLine) &&
              winui::InBlock(winui::IdBlock::ScanPage, kMenuCleanAll) &&
              winui::InBlock(winui::IdBlock::ScanPage, kMenuExplore));

}  // namespace kestro::app::scan_page
