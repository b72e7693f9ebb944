// Control and command identifiers of the system tools' windows, and the
// private messages the tests use to reach a panel's state without a mouse.
#pragma once

#include <windows.h>

#include "winui/control_ids.hpp"

namespace kestro::systools {

// Process manager panel.
inline constexpr int kIdProcessList = 2101;     // lstProcess
inline constexpr int kIdProcessInfoBox = 2102;  // the "Process Information" box
inline constexpr int kCmdCreateProcess = 2110;
inline constexpr int kCmdRefreshProcess = 2111;
inline constexpr int kCmdSuspendProcess = 2112;
inline constexpr int kCmdResumeProcess = 2113;
inline constexpr int kCmdEndProcess = 2114;
inline constexpr int kCmdPriorityBase = 2120;  // + the item's index 1 to 4
inline constexpr int kCmdProcessInformation = 2130;
inline constexpr int kCmdExplore = 2131;
inline constexpr int kCmdProperties = 2132;

// Service panel.
inline constexpr int kIdServiceList = 2201;   // lstService
inline constexpr int kCmdServiceBase = 2210;  // + the item's index: 0 Start, 1 Stop, 3 Uninstall

// Detail window frmModule.
inline constexpr int kIdDetailTabs = 2301;  // "Details" and "Modules"
inline constexpr int kIdDetailPath = 2310;
inline constexpr int kIdDetailPid = 2311;
inline constexpr int kIdDetailVersion = 2312;
inline constexpr int kIdDetailCompany = 2313;
inline constexpr int kIdDetailDescription = 2314;
inline constexpr int kIdDetailSize = 2315;
inline constexpr int kIdDetailBuildDate = 2316;
inline constexpr int kIdDetailUserName = 2317;
inline constexpr int kIdDetailParentPid = 2318;
inline constexpr int kIdDetailParentName = 2319;
inline constexpr int kIdDetailSignature = 2320;
inline constexpr int kIdModuleCount = 2330;
inline constexpr int kIdModuleList = 2331;  // lstModule
inline constexpr int kIdModuleEmpty = 2332;
inline constexpr int kIdDetailClose = IDCANCEL;

// Launcher row: the buttons cmdKey(0) to cmdKey(5).
inline constexpr int kIdLauncherBase = 2401;

using winui::IdBlock;
using winui::InBlock;
static_assert(InBlock(IdBlock::ProcessPanel, kIdProcessList) &&
              InBlock(IdBlock::ProcessPanel, kCmdProperties) &&
              InBlock(IdBlock::ProcessPanel, kCmdPriorityBase + 4));
static_assert(InBlock(IdBlock::ServicesPanel, kIdServiceList) &&
              InBlock(IdBlock::ServicesPanel, kCmdServiceBase + 3));
static_assert(InBlock(IdBlock::ProcessDetail, kIdDetailPath) &&
              InBlock(IdBlock::ProcessDetail, kIdModuleEmpty));
static_assert(InBlock(IdBlock::LauncherRow, kIdLauncherBase) &&
              InBlock(IdBlock::LauncherRow, kIdLauncherBase + 5));

// Private messages.
// Process or service panel: sets the pop-up menu's states as a right click
// would and answers the menu (HMENU) without showing it.
inline constexpr UINT kMsgPrepareMenu = WM_APP + 40;
// Process panel: opens the detail window of the selected row and answers its HWND.
inline constexpr UINT kMsgOpenDetail = WM_APP + 41;
// Performance panel: runs one performance tick at once.
inline constexpr UINT kMsgPerformanceTick = WM_APP + 42;
// Detail window: shows page wParam (0 details, 1 modules), as a click on its tab would.
inline constexpr UINT kMsgShowDetailPage = WM_APP + 43;

}  // namespace kestro::systools
