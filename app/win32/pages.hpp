#pragma once
// The main window's own pages (status, options, tools, product information).
// Each is a child window in the page area, made by its Make (the window owns
// the object; the main window keeps the pointer while the page lives). Every
// length is written in pixels at 96 DPI and scaled by the page's theme.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "app/navigation.hpp"
#include "app/settings_store.hpp"
#include "app/status_frame.hpp"
#include "winui/list_view.hpp"
#include "winui/tab_strip.hpp"
#include "winui/window.hpp"

namespace kestro::app {

inline constexpr const wchar_t* kStatusPageClass = L"KestroStatusPage";
inline constexpr const wchar_t* kOptionsPageClass = L"KestroOptionsPage";
inline constexpr const wchar_t* kToolsPageClass = L"KestroToolsPage";
inline constexpr const wchar_t* kAboutPageClass = L"KestroAboutPage";

// Page 0: the protection banner, the status frame with "More" / "Fewer" and
// shortcuts to the scan and update pages.
class StatusPage final : public winui::Window {
 public:
  static StatusPage* Make(HWND parent, AppContext& ctx, std::function<void(Page)> navigate);
  StatusPage(AppContext& ctx, std::function<void(Page)> navigate);
  // The banner from the database age flag (the housekeeping tick).
  void RefreshProtection();
  // The database line as the database status display answers it.
  void SetDatabaseText(std::wstring text);
  const StatusFrame& Frame() const { return frame_; }

 protected:
  bool OnCreate() override;
  void OnSize(int, int) override { Layout(); }
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void DrawButton(const DRAWITEMSTRUCT& item);
  RECT FrameRect() const;
  RECT SettingRect(int index) const;  // the four tiles under "Protection settings"

  AppContext& ctx_;
  std::function<void(Page)> navigate_;
  StatusFrame frame_;
  HWND toggle_ = nullptr;
  HWND scanCard_ = nullptr;
  HWND updateCard_ = nullptr;
  bool shownOutOfDate_ = false;
  bool bannerShown_ = false;
  std::wstring databaseText_;
};

// Page 2: the ten options as on/off picture pairs. The page is one tab stop:
// Up and Down move the focus frame between the options, Space or Enter
// switches the framed one.
class OptionsPage final : public winui::Window {
 public:
  static OptionsPage* Make(HWND parent, AppContext& ctx, SettingsStore& settings, OptionActions& actions);
  OptionsPage(AppContext& ctx, SettingsStore& settings, OptionActions& actions);
  // Shows the states held in the context (after the settings were loaded).
  void ShowStates();
  int FocusedOption() const { return focused_; }

 protected:
  void OnSize(int, int) override { InvalidateRect(hwnd(), nullptr, FALSE); }
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT SwitchRect(int index) const;
  int RowTop(int index) const;
  int SwitchAt(POINT point) const;
  void Switch(int index);

  AppContext& ctx_;
  SettingsStore& settings_;
  OptionActions& actions_;
  int hover_ = -1;
  int focused_ = 0;
  bool tracking_ = false;
};

// Page 3: the tools tab strip ("Process Manager", "Services", "Peformance Info",
// "Quarantine List") over the system tools' panels and the quarantine panel, and
// the launcher row.
class ToolsPage final : public winui::Window {
 public:
  static ToolsPage* Make(HWND parent, AppContext& ctx);
  explicit ToolsPage(AppContext& ctx) : ctx_(ctx) {}
  // Re-applies the tab layout (the navigation does this when the page is selected).
  void ApplyTabLayout();
  // The tab in view, numbered from 1 as the strip numbers them.
  int SelectedTab() const { return tabs_.Current() + 1; }

 protected:
  bool OnCreate() override;
  void OnSize(int, int) override { ApplyTabLayout(); }
  std::optional<LRESULT> OnNotify(NMHDR& header) override;
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  AppContext& ctx_;
  winui::TabStrip tabs_;
  HWND panels_[4] = {};
  HWND launcher_ = nullptr;
};

// Page 5: product information: versions of the program and its libraries, and the
// definition list.
class AboutPage final : public winui::Window {
 public:
  static AboutPage* Make(HWND parent, AppContext& ctx);
  explicit AboutPage(AppContext& ctx) : ctx_(ctx) {}
  // Fills the definition list from the loaded signature lists.
  void FillDefinitions();
  // The version texts after start-up (and after the databases were replaced).
  void Refresh();

 protected:
  bool OnCreate() override;
  void OnSize(int, int) override { Layout(); }
  std::optional<LRESULT> OnNotify(NMHDR& header) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void DrawLink(const DRAWITEMSTRUCT& item) const;

  // The names of the loaded lists, numbered from 1.
  struct DefinitionRows final : winui::ListModel {
    std::vector<const std::string*> names;
    std::wstring CellText(std::size_t row, int column) const override;
    std::size_t RowCount() const override { return names.size(); }
  };

  AppContext& ctx_;
  DefinitionRows rows_;
  HWND link_ = nullptr;  // the site address: a button drawn as a link, so Tab reaches it
  winui::ListView list_;
  winui::OwnedBitmap logo_;
};

// Brush and text colours for the static and button controls on a white page.
LRESULT PageControlColour(HDC dc);

// Makes a page window of `className` for `page`, a hidden child of `parent`.
template <typename PageT>
PageT* MakePage(std::unique_ptr<PageT> page, const wchar_t* className, HWND parent, int id, DWORD exStyle,
               DWORD extraStyle = 0) {
  PageT* object = page.get();
  winui::WindowPlacement placement;
  placement.exStyle = exStyle;
  placement.style = WS_CHILD | WS_CLIPCHILDREN | extraStyle;
  placement.parent = parent;
  placement.menuOrId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  return winui::Window::Create(std::move(page), {className}, placement) != nullptr ? object : nullptr;
}

}  // namespace kestro::app
