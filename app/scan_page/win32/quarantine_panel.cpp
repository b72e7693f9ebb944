// The "Quarantine List" panel of the tools page: the containers of the
// quarantine folder, "&Restore" and "&Clean / Delete" (its menu "Selected" and
// "All Selected"). The list is read again after every action.
#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>
#include <uxtheme.h>

#include <memory>

#include "app/scan_page/quarantine_actions.hpp"
#include "app/scan_page/scan_page.hpp"
#include "app/scan_page/win32/page_factory.hpp"
#include "app/scan_page/win32/scan_glue.hpp"
#include "app/scan_page/win32/wide_text.hpp"
#include "platform/file_ops.hpp"
#include "platform/processes.hpp"
#include "winui/list_view.hpp"
#include "winui/popup_menu.hpp"
#include "winui/window.hpp"

namespace kestro::app {
namespace scan_page {
namespace {

namespace colours = winui::colours;

// The panel's questions, asked with the page's dialogs over the main window.
class PanelPrompts final : public QuarantinePrompts {
 public:
  // Turns the quarantine actions' UTF-8 texts into wide text and shows them over owner under the
  // given caption. A cancelled folder choice stays nothing.
  PanelPrompts(PageDialogs& dialogs, HWND owner, std::wstring caption)
      : dialogs_(dialogs), owner_(owner), caption_(std::move(caption)) {}
  std::optional<std::filesystem::path> ChooseFolder(std::string_view title) override {
    const auto folder = dialogs_.ChooseFolder(owner_, Wide(title));
    if (!folder) return std::nullopt;
    return std::filesystem::path(*folder);
  }
  bool AskYesNo(std::string_view text, platform::MessageIcon icon) override {
    return dialogs_.AskYesNo(owner_, caption_, Wide(text), MessageBoxIcon(icon));
  }
  void Show(std::string_view text, platform::MessageIcon icon) override {
    dialogs_.Message(owner_, caption_, Wide(text), MessageBoxIcon(icon));
  }

 private:
  PageDialogs& dialogs_;
  HWND owner_;
  std::wstring caption_;
};

// Message boxes of the store and the delete routine, on the window thread.
class PanelMessages final : public platform::UserMessages {
 public:
  // Unlike PanelPrompts, each message carries its own caption, which is converted from UTF-8 as it
  // stands.
  PanelMessages(PageDialogs& dialogs, HWND owner) : dialogs_(dialogs), owner_(owner) {}
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageIcon icon) override {
    dialogs_.Message(owner_, Wide(caption), Wide(text), MessageBoxIcon(icon));
  }
  bool AskYesNo(const std::string& caption, const std::string& text, platform::MessageIcon icon) override {
    return dialogs_.AskYesNo(owner_, Wide(caption), Wide(text), MessageBoxIcon(icon));
  }

 private:
  PageDialogs& dialogs_;
  HWND owner_;
};

// Below 1024 bytes the count is printed whole, below 1024 * 1024 it is shown in KB with one
// decimal, and above that in MB. For example, 1536 gives "1.5 KB" and 3145728 gives "3.0 MB".
std::wstring SizeText(std::uintmax_t bytes) {
  wchar_t text[64] = {};
  if (bytes < 1024) {
    swprintf(text, 64, L"%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    swprintf(text, 64, L"%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    swprintf(text, 64, L"%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

// The UTC write time is made local and then formatted with the user's short date and the time
// without seconds. If either conversion fails, the result is an empty string.
std::wstring TimeText(const FILETIME& written) {
  FILETIME local{};
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &time)) return L"";
  wchar_t date[96] = {};
  wchar_t clock[96] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 96);
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, 96);
  return std::wstring(date) + L" " + clock;
}

// The panel is both the window and the model of its own list. rows_ holds the texts shown, and
// names_ holds the container name at the same index. Refresh rebuilds both together.
class QuarantinePanel final : public winui::Window, private winui::ListModel {
 public:
  QuarantinePanel(AppContext& ctx, PageServices services)
      : ctx_(ctx), dialogs_(services.dialogs != nullptr ? *services.dialogs : SystemDialogs()) {}
  void Refresh();

 protected:
  bool OnCreate() override;
  void OnSize(int width, int height) override;
  bool OnCommand(int id, int code, HWND control) override;
  std::optional<LRESULT> OnNotify(NMHDR& header) override { return list_.OnNotify(header); }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    std::wstring name, size, written;
  };
  std::size_t RowCount() const override { return rows_.size(); }
  // Column 0 is the name and column 1 is the size. Every other column shows the write time.
  std::wstring CellText(std::size_t row, int column) const override {
    const Row& r = rows_[row];
    return column == 0 ? r.name : column == 1 ? r.size : r.written;
  }

  void OnRestore();
  void OnCleanMenu();
  void OnClean(bool all);
  std::optional<std::filesystem::path> Selected() const;
  // Falls back to the panel's root window when the context has no main window.
  HWND Owner() const { return ctx_.MainWindow != nullptr ? ctx_.MainWindow : GetAncestor(hwnd(), GA_ROOT); }
  remedy::QuarantineStore Store();

  AppContext& ctx_;
  PageDialogs& dialogs_;
  std::unique_ptr<PanelMessages> messages_;
  std::unique_ptr<remedy::RemedyContext> remedy_;
  std::vector<std::filesystem::path> names_;
  std::vector<Row> rows_;
  winui::ListView list_;
  winui::PopupMenu cleanMenu_;
  HWND heading_ = nullptr, hint_ = nullptr, count_ = nullptr, restore_ = nullptr, clean_ = nullptr;
};

// The list is read again each time the panel is shown, so it reflects changes made elsewhere.
// Static and button controls are painted on the page background. The heading uses the dark accent
// colour, the count uses the normal text colour, and all others are muted.
std::optional<LRESULT> QuarantinePanel::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (wParam) Refresh();
      return std::nullopt;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const HWND control = reinterpret_cast<HWND>(lParam);
      SetBkColor(dc, colours::kPageBackground);
      SetTextColor(dc, control == heading_ ? colours::kAccentDark : colours::kTextMuted);
      // Replaces the colour set just above, so the count is never muted.
      if (control == count_) SetTextColor(dc, colours::kText);
      return reinterpret_cast<LRESULT>(winui::Theme::Brush(colours::kPageBackground));
    }
    default:
      return std::nullopt;
  }
}

// Returns true for every command id, including ones it does not handle.
bool QuarantinePanel::OnCommand(int id, int, HWND) {
  switch (id) {
    case kRestore:
      OnRestore();
      break;
    case kCleanDelete:
      OnCleanMenu();
      break;
    case kMenuCleanSelected:
      OnClean(false);
      break;
    case kMenuCleanAll:
      OnClean(true);
      break;
    default:
      break;
  }
  return true;
}

bool QuarantinePanel::OnCreate() {
  constexpr DWORD kShown = WS_VISIBLE;
  heading_ = AddControl(L"STATIC", L"Quarantine List", kShown | SS_LEFT, 0, 0, winui::Font::Section);
  hint_ = AddControl(
      L"STATIC", L"Quarantined files are packed so that they cannot run. Restore them or delete them here.",
      kShown | SS_LEFT, 0);
  // Single selection lets Selected, Restore and Clean work on one row at a time.
  list_.Create(hwnd(), kQuarantineList, LVS_SINGLESEL, *this, theme(), WS_EX_CLIENTEDGE);
  SetWindowTheme(list_.hwnd(), L"Explorer", nullptr);
  const winui::DialogUnits& u = theme().Units();
  const winui::ListColumn columns[] = {
      {L"Quarantined file", false, u.X(170)}, {L"Size", true, u.X(60)}, {L"Quarantined on", false, u.X(90)}};
  list_.AddColumns(columns);
  count_ = AddControl(L"STATIC", L"", kShown | SS_LEFT, 0);
  restore_ =
      AddControl(L"BUTTON", Wide(kRestoreCaption).c_str(), kShown | BS_PUSHBUTTON | WS_TABSTOP, kRestore);
  clean_ =
      AddControl(L"BUTTON", Wide(kCleanCaption).c_str(), kShown | BS_PUSHBUTTON | WS_TABSTOP, kCleanDelete);
  cleanMenu_.Add(kMenuCleanSelected, Wide(kCleanSelectedCaption).c_str());
  cleanMenu_.Add(kMenuCleanAll, Wide(kCleanAllCaption).c_str());

  // The heading and the hint keep to the top, the list takes the rest, the
  // count and the buttons keep to the bottom.
  constexpr winui::Size kReference{1000, 1000};
  // All rectangles are placed in a 1000 by 1000 reference area in dialog units. The anchor flags
  // decide which edges follow the panel's real size.
  const int left = u.X(6);
  const int right = kReference.width - u.X(6);
  const int top = u.Y(5);
  const int line = u.Y(10);
  const int buttonHeight = u.Y(14);
  // The buttons sit 5 units above the reference bottom. The list ends 5 units above the buttons.
  const int buttonsTop = kReference.height - u.Y(5) - buttonHeight;
  const int listTop = top + u.Y(25);
  const int cleanWidth = u.X(66);
  const int restoreWidth = u.X(54);
  constexpr std::uint8_t kTopWide = winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorTop;
  constexpr std::uint8_t kBottomRight = winui::kAnchorRight | winui::kAnchorBottom;
  winui::Anchors& anchors = layout();
  anchors.SetReference(kReference);
  anchors.Add(heading_, {left, top, right, top + line}, kTopWide);
  anchors.Add(hint_, {left, top + u.Y(11), right, top + u.Y(11) + line}, kTopWide);
  anchors.Add(list_.hwnd(), {left, listTop, right, buttonsTop - u.Y(5)}, winui::kAnchorAll);
  anchors.Add(clean_, {right - cleanWidth, buttonsTop, right, buttonsTop + buttonHeight}, kBottomRight);
  // Restore sits to the left of Clean / Delete with a 4-unit gap, and both are anchored to the
  // bottom right.
  const int restoreRight = right - cleanWidth - u.X(4);
  anchors.Add(restore_, {restoreRight - restoreWidth, buttonsTop, restoreRight, buttonsTop + buttonHeight},
              kBottomRight);
  // The count runs from the left edge to just short of the two buttons, 3 units below their top.
  anchors.Add(
      count_,
      {left, buttonsTop + u.Y(3), right - cleanWidth - restoreWidth - u.X(8), buttonsTop + u.Y(3) + line},
      winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorBottom);
  // The first listing runs only after the list and the buttons exist, because Refresh needs them.
  Refresh();
  return true;
}

// The scroll bar width and 2 pixels are taken off the list's client width first. For example, a
// width of 481 gives columns of 240, 96 and 145. The last column takes the remainder, so the three
// always add up to the width.
void QuarantinePanel::OnSize(int, int) {
  // The name takes half the width, size and date share the rest.
  RECT listClient{};
  GetClientRect(list_.hwnd(), &listClient);
  const int width = listClient.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
  if (width > 0) {
    ListView_SetColumnWidth(list_.hwnd(), 0, width / 2);
    ListView_SetColumnWidth(list_.hwnd(), 1, width / 5);
    ListView_SetColumnWidth(list_.hwnd(), 2, width - width / 2 - width / 5);
  }
}

// The message sink and the remedy context are created on first use and kept, because the store
// holds references to them. The program title is copied in on each call. A new store is built
// every time, and it gets the scan log only when the context has one.
remedy::QuarantineStore QuarantinePanel::Store() {
  if (!messages_) messages_ = std::make_unique<PanelMessages>(dialogs_, Owner());
  if (!remedy_) {
    remedy_ = std::make_unique<remedy::RemedyContext>(remedy::RemedyContext{
        platform::NativeFileOps(), platform::NativeProcessTerminator(), *messages_, ""});
  }
  remedy_->programTitle = Utf8(ctx_.ProgramTitle);
  return remedy::QuarantineStore(ctx_.QuarantineFolder, *remedy_, ctx_.ScanLog ? &*ctx_.ScanLog : nullptr);
}

// Refresh remembers the selected container's name before listing again so that the same container
// stays selected. If it is gone, or nothing was selected, the first row is chosen. An empty list
// selects nothing.
void QuarantinePanel::Refresh() {
  // Called before OnCreate has built the list, it does nothing.
  if (list_.hwnd() == nullptr) return;
  const std::optional<std::filesystem::path> keep = Selected();
  names_ = Store().List();
  rows_.clear();
  int select = -1;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    Row row{names_[i].wstring(), {}, {}};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW((ctx_.QuarantineFolder / names_[i]).c_str(), GetFileExInfoStandard, &data)) {
      // The two 32-bit halves combine into the full size. If the attributes cannot be read, size
      // and date stay empty.
      const std::uintmax_t size = (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      row.size = SizeText(size);
      row.written = TimeText(data.ftLastWriteTime);
    }
    rows_.push_back(std::move(row));
    if (keep && *keep == names_[i]) select = static_cast<int>(i);
  }
  list_.Reload();
  if (select < 0 && !names_.empty()) select = 0;
  if (select >= 0) {
    ListView_SetItemState(list_.hwnd(), select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // QuarantineButtonsEnabled decides from the container count whether both buttons can be used.
  const bool enabled = QuarantineButtonsEnabled(names_.size());
  EnableWindow(restore_, enabled ? TRUE : FALSE);
  EnableWindow(clean_, enabled ? TRUE : FALSE);
  // The count text has three forms: the empty message, the singular, and the plural with the
  // number.
  const std::wstring count = names_.empty() ? L"The quarantine is empty."
                             : names_.size() == 1
                                 ? L"1 object in quarantine"
                                 : std::to_wstring(names_.size()) + L" objects in quarantine";
  SetWindowTextW(count_, count.c_str());
}

// Returns nothing when no row is selected or when the index lies past names_.
std::optional<std::filesystem::path> QuarantinePanel::Selected() const {
  const int index = list_.SelectedRow();
  if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return std::nullopt;
  return names_[static_cast<std::size_t>(index)];
}

// Restores the selection as it stood, then reads the list again whatever the result.
void QuarantinePanel::OnRestore() {
  PanelPrompts prompts(dialogs_, Owner(), ctx_.ProgramTitle);
  remedy::QuarantineStore store = Store();
  RestoreSelected(store, Selected(), prompts, platform::NativeFileOps());
  Refresh();
}

// GetWindowRect gives screen coordinates, so the menu opens at the button's bottom-left corner.
void QuarantinePanel::OnCleanMenu() {
  RECT button{};
  GetWindowRect(clean_, &button);
  cleanMenu_.Show(hwnd(), {button.left, button.bottom});
}

// The list is refreshed after every clean. After a successful "All Selected", Clean / Delete is
// disabled even if Refresh has just enabled it from the count.
void QuarantinePanel::OnClean(bool all) {
  PanelPrompts prompts(dialogs_, Owner(), ctx_.ProgramTitle);
  remedy::QuarantineStore store = Store();
  const bool cleaned = all ? CleanAll(store, Selected(), prompts) : CleanSelected(store, Selected(), prompts);
  Refresh();
  if (all && cleaned) EnableWindow(clean_, FALSE);
}

}  // namespace

// The panel is a hidden child window until it is shown. WS_EX_CONTROLPARENT lets dialog-style tab
// navigation move into its controls, and WS_CLIPCHILDREN keeps its own painting off them.
HWND CreateQuarantinePanelWith(HWND parent, AppContext& ctx, PageServices services) {
  winui::WindowPlacement placement;
  placement.exStyle = WS_EX_CONTROLPARENT;
  placement.style = WS_CHILD | WS_CLIPCHILDREN;
  placement.parent = parent;
  return winui::Window::Create(std::make_unique<QuarantinePanel>(ctx, services), {L"KestroQuarantinePanel"},
                               placement);
}

}  // namespace scan_page

// Empty services make the panel use the system dialogs.
HWND CreateQuarantinePanel(HWND parent, AppContext& ctx) {
  return scan_page::CreateQuarantinePanelWith(parent, ctx, {});
}

// Does nothing when FromHandle finds no QuarantinePanel for the handle.
void RefreshQuarantineList(HWND quarantinePanel) {
  if (auto* panel = winui::Window::FromHandle<scan_page::QuarantinePanel>(quarantinePanel)) panel->Refresh();
}

}  // namespace kestro::app
