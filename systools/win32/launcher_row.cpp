// The launcher row: the virtual keyboard and five system tools. Each button
// acts on the user's click only, and opens its tool with the shell's "open"
// verb, so the tool runs with the program's own rights. The tools' icons are
// read from their files on a worker and drawn when they come.
#include <windows.h>
// The Windows headers below build on the types above.
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "systools/launcher_model.hpp"
#include "systools/win32/panel_ids.hpp"
#include "systools/win32/tools_panels.hpp"
#include "winui/fact_worker.hpp"
#include "winui/handles.hpp"
#include "winui/window.hpp"

namespace kestro::systools {
namespace {

constexpr UINT kMsgIconsReady = WM_APP + 70;  // the tools' icons are read

// The small icon in the file `program`; the stock application icon when the
// file or its icon is missing.
winui::OwnedIcon ToolIcon(const std::wstring& program) {
  HICON icon = nullptr;
  if (!program.empty() && ExtractIconExW(program.c_str(), 0, nullptr, &icon, 1) == 1 && icon != nullptr)
    return winui::OwnedIcon(icon);
  return winui::OwnedIcon(static_cast<HICON>(
      LoadImageW(nullptr, MAKEINTRESOURCEW(32512) /* IDI_APPLICATION */, IMAGE_ICON, 16, 16, LR_SHARED)));
}

// The file a launcher's icon comes from: the program it starts, or the
// system's on-screen keyboard for the virtual keyboard.
std::wstring IconFile(const Launcher& launcher) {
  if (launcher.program == nullptr)
    return platform::SystemProgram(platform::SystemProgramFolder::System, L"osk.exe").wstring();
  return platform::SystemProgram(launcher.where, launcher.program).wstring();
}

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

class LauncherRow final : public winui::Window {
 public:
  explicit LauncherRow(const ToolsPanelHost& host) : host_(host) {}

 protected:
  bool OnCreate() override {
    std::vector<std::wstring> files;
    for (std::size_t i = 0; i < kLaunchers.size(); ++i) {
      buttons_[i] = AddControl(L"BUTTON", kLaunchers[i].caption, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                               kIdLauncherBase + static_cast<int>(i));
      files.push_back(IconFile(kLaunchers[i]));
    }
    iconWorker_ = std::make_unique<winui::FactWorker<winui::OwnedIcon>>(hwnd(), kMsgIconsReady, ToolIcon);
    iconWorker_->Request(1, files);
    return true;
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kMsgIconsReady:
        TakeIcons();
        return 0;
      case WM_DRAWITEM:
        DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd(), &client);
        Theme::Fill(reinterpret_cast<HDC>(wParam), client, colours::kPageBackground);
        return 1;
      }
      default:
        return std::nullopt;
    }
  }

  void OnSize(int width, int height) override { Layout(width, height); }

  bool OnCommand(int id, int code, HWND) override {
    const int index = id - kIdLauncherBase;
    if (code != BN_CLICKED || index < 0 || index >= static_cast<int>(kLaunchers.size())) return false;
    Launch(static_cast<std::size_t>(index));
    return true;
  }

 private:
  void TakeIcons() {
    for (winui::FactWorker<winui::OwnedIcon>::Result& result : iconWorker_->Take()) {
      if (result.row >= icons_.size()) continue;
      icons_[result.row] = std::move(result.fact);
      iconRead_[result.row] = true;
      InvalidateRect(buttons_[result.row], nullptr, FALSE);
    }
  }

  HWND Owner() const { return host_.mainWindow != nullptr ? host_.mainWindow : GetAncestor(hwnd(), GA_ROOT); }

  void Layout(int width, int height) {
    const int gap = theme().Units().X(3);
    const int count = static_cast<int>(buttons_.size());
    const int buttonWidth = std::max(0, (width - (count - 1) * gap) / count);
    for (int i = 0; i < count; ++i) {
      // The last button takes what rounding left over.
      const int left = i * (buttonWidth + gap);
      const int right = i + 1 == count ? width : left + buttonWidth;
      MoveWindow(buttons_[static_cast<std::size_t>(i)], left, 0, right - left, height, TRUE);
    }
  }

  // A tile: the tool's icon and caption on the card colour. A tall tile puts
  // the icon above the caption, which may break into two lines there; a low
  // tile puts the icon beside the caption, which breaks into two lines when it
  // must.
  void DrawButton(const DRAWITEMSTRUCT& item) const {
    const int index = static_cast<int>(item.CtlID) - kIdLauncherBase;
    if (index < 0 || index >= static_cast<int>(kLaunchers.size())) return;
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    Theme::Fill(dc, box, pressed ? colours::kRule : colours::kCardBackground);
    Theme::Frame(dc, box, pressed ? colours::kAccent : colours::kRule);
    HICON icon = icons_[static_cast<std::size_t>(index)].get();
    // An icon not read yet keeps its place, so the caption does not move when it comes.
    const bool iconPlace = icon != nullptr || !iconRead_[static_cast<std::size_t>(index)];
    const wchar_t* caption = kLaunchers[static_cast<std::size_t>(index)].caption;
    const int height = box.bottom - box.top;
    const UINT textFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX;
    SIZE extent{};
    RECT wrapped = {0, 0, box.right - box.left - 6, 0};
    {
      winui::Selected font(dc, theme().GetFont(Font::Small));
      GetTextExtentPoint32W(dc, caption, static_cast<int>(wcslen(caption)), &extent);
      // The caption as a block of up to two lines across the tile's width.
      DrawTextW(dc, caption, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_HIDEPREFIX);
    }
    const int iconHeight = iconPlace ? 16 + 4 : 0;
    if (height >= 56 && wrapped.right <= box.right - box.left - 6 &&
        iconHeight + wrapped.bottom <= height - 6) {
      const int top = box.top + (height - iconHeight - wrapped.bottom) / 2;
      if (icon != nullptr)
        DrawIconEx(dc, (box.left + box.right) / 2 - 8, top, icon, 16, 16, 0, nullptr, DI_NORMAL);
      RECT text = {box.left + 3, top + iconHeight, box.right - 3, top + iconHeight + wrapped.bottom};
      theme().DrawTextIn(dc, caption, text, Font::Small, colours::kText,
                         DT_CENTER | DT_WORDBREAK | DT_HIDEPREFIX);
    } else {
      const int iconSpace = iconPlace ? 19 : 0;
      const int content = std::min<int>(iconSpace + extent.cx, box.right - box.left - 6);
      const int left = box.left + (box.right - box.left - content) / 2;
      if (icon != nullptr)
        DrawIconEx(dc, left, (box.top + box.bottom) / 2 - 8, icon, 16, 16, 0, nullptr, DI_NORMAL);
      // A caption wider than its room breaks into two lines, centred as a block.
      RECT text = {left + iconSpace, box.top, box.right - 2, box.bottom};
      const int width = text.right - text.left;
      UINT format = textFormat | DT_LEFT;
      if (extent.cx > width) {
        RECT measure = {0, 0, width, 0};
        {
          winui::Selected font(dc, theme().GetFont(Font::Small));
          DrawTextW(dc, caption, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_HIDEPREFIX);
        }
        const int blockHeight = measure.bottom;
        text.top = box.top + (height - blockHeight) / 2;
        text.bottom = text.top + blockHeight;
        format = DT_LEFT | DT_WORDBREAK | DT_HIDEPREFIX | DT_END_ELLIPSIS;
      }
      theme().DrawTextIn(dc, caption, text, Font::Small, colours::kText, format);
    }
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
      RECT focus = box;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(dc, &focus);
    }
  }

  void Launch(std::size_t index) {
    const Launcher& launcher = kLaunchers[index];
    if (launcher.program == nullptr) {
      if (host_.showVirtualKeyboard) host_.showVirtualKeyboard(Owner());
      return;
    }
    // The current user's policy values that would block the tool.
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSystemPolicyKey, 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
      const winui::OwnedKey key(opened);
      for (const wchar_t* value : launcher.policies) {
        if (value != nullptr) RegDeleteValueW(key.get(), value);
      }
    }
    // By full path from the system's folders, never found through the search path.
    const std::filesystem::path program = platform::SystemProgram(launcher.where, launcher.program);
    if (!program.empty()) ShellExecuteW(Owner(), L"open", program.c_str(), nullptr, launcher.folder, SW_SHOWNORMAL);
  }

  ToolsPanelHost host_;
  std::array<HWND, kLaunchers.size()> buttons_{};
  std::array<winui::OwnedIcon, kLaunchers.size()> icons_{};  // a shared stock icon ignores DestroyIcon
  std::array<bool, kLaunchers.size()> iconRead_{};
  std::unique_ptr<winui::FactWorker<winui::OwnedIcon>> iconWorker_;
};

}  // namespace

HWND CreateLauncherRow(HWND parent, const ToolsPanelHost& host) {
  return winui::Window::Create(
      std::make_unique<LauncherRow>(host), {L"KestroLauncherRow"},
      {WS_EX_CONTROLPARENT, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, L"", 0, 0, 0, 0, parent, nullptr});
}

}  // namespace kestro::systools
