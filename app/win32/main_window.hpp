#pragma once
// frmMain: the borderless main window. Its header acts as title bar (drag,
// menu, minimise, close), a column of six navigation entries switches the pages,
// and a red notice runs along the foot. The window owns its object and its
// pages' objects; the program keeps the pointer Create answers.
//
// From the keyboard: Tab and Shift+Tab go round the navigation column and the
// page in view, the column's arrows and Enter (or Alt with an entry's underlined
// letter) open a page, F1 opens the header's menu and Alt+F4 runs the close
// flow as the close box does.

#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "app/close_flow.hpp"
#include "app/navigation.hpp"
#include "app/scan_page/scan_page.hpp"
#include "app/settings_store.hpp"
#include "app/win32/nav_column.hpp"
#include "app/win32/pages.hpp"
#include "app/win32/tray_host.hpp"
#include "app/win32/virtual_keyboard.hpp"
#include "winui/popup_menu.hpp"
#include "winui/window.hpp"

namespace kestro::app {

inline constexpr const wchar_t* kMainWindowClass = L"KestroMainWindow";

class MainWindow final : public winui::Window, private OptionActions, private CloseFlowHost,
                          private MainWindowControl {
 public:
  // Makes the window (hidden) and its pages, and loads it: the virtual keyboard
  // object, the options, navigation entry 0. Null when it cannot be made.
  static MainWindow* Create(AppContext& ctx);
  explicit MainWindow(AppContext& ctx);

  // Splash activation: caption, size and position, version label.
  void Prepare();
  // Splash hand-over: shows the window, runs the database status display and
  // acts on the command line.
  void HandOver();

  void FillDefinitions() {
    if (about_ != nullptr) about_->FillDefinitions();
  }

  // frmMain.Update: brings the update page forward.
  void Update();
  void Select(Page page);
  Page Current() const { return navigation_.Current(); }
  HWND PageWindow(Page page) const { return pages_[static_cast<int>(page)]; }

 protected:
  bool OnCreate() override;
  void OnDestroy() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum class HeaderButton { None = -1, Menu = 0, Minimise = 1, Close = 2 };

  // OptionActions
  void SetTopmost(bool on) override;
  void RegisterShellExtension(bool on) override;
  // CloseFlowHost
  void SaveSettings() override;
  bool ScanRunning() override;
  bool Ask(std::wstring_view question) override;
  void StopScan() override;
  void DeleteMarker(std::string_view valueName) override;
  void EndProgram() override;
  bool HideToNotificationArea() override;

  // ----- notification area and USB guard (MainWindowControl; main_window_tray.cpp)
  void SetAutostart(bool on) override;
  void SetUsbGuard(bool on) override;
  void ShowMainWindow(bool scanPage) override;
  void HideMainWindow() override;
  void ScanFolder(const std::wstring& folder) override;
  void ScanDrive(const std::wstring& root) override;
  bool RestoreHiddenFiles() override;
  void ShowUpdate() override {
    ShowMainWindow(false);
    Update();
  }
  void Exit() override;
  void SwitchUsbGuard(bool on) override;

  void CreatePages();
  void Centre();
  void ActOnCommandLine(const std::wstring& commandLine);
  void ShowHelpMenu();
  void DatabasesReplaced();
  LRESULT OnScanPageNotice(ScanPageNotice notice, LPARAM lParam);
  RECT ButtonRect(HeaderButton button) const;
  HeaderButton ButtonAt(POINT point) const;
  void OnMouseMove(POINT point);
  void OnLeftDown(POINT point);
  void OnLeftUp(POINT point);

  AppContext& ctx_;
  SettingsStore settings_;
  Navigation navigation_;
  NavColumn* nav_ = nullptr;  // the pages' and the column's objects belong to their windows
  StatusPage* status_ = nullptr;
  OptionsPage* options_ = nullptr;
  ToolsPage* tools_ = nullptr;
  AboutPage* about_ = nullptr;
  VirtualKeyboard keyboard_;
  winui::PopupMenu helpMenu_;
  HWND pages_[kPageCount] = {};

  HeaderButton buttonHover_ = HeaderButton::None;
  HeaderButton buttonPressed_ = HeaderButton::None;
  bool trackingMouse_ = false;
  bool handedOver_ = false;
  bool closing_ = false;
  std::vector<std::wstring> pendingHandOvers_;
  HWND trayHost_ = nullptr;  // the notification icon and the USB guard
};

}  // namespace kestro::app
