// The service manager panel: lstService drawn from the service records and the
// pop-up menu mnuSer (Start, Stop, Uninstall).
#include <algorithm>
#include <memory>

#include "systools/service_model.hpp"
#include "systools/win32/panel_ids.hpp"
#include "systools/win32/service_tools.hpp"
#include "systools/win32/tools_panels.hpp"
#include "winui/list_view.hpp"
#include "winui/popup_menu.hpp"
#include "winui/window.hpp"

namespace kestro::systools {
namespace {

namespace colours = winui::colours;

// Command identifiers are kCmdServiceBase plus the menu item's value; Command subtracts the base
// to get the item back.
int ServiceCommand(ServiceMenuItem item) {
  return kCmdServiceBase + static_cast<int>(item);
}

// The panel is its own list model: list_ asks RowCount and CellText for its cells, and both read
// records_, so records_ must be replaced before list_.Reload is called.
class ServicesPanel final : public winui::Window, private winui::ListModel {
 public:
  explicit ServicesPanel(const ToolsPanelHost& host) : host_(host) {}

 protected:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM lParam) override {
    switch (message) {
      // Lets the host ask for the menu with its items already enabled for the current selection,
      // answering with the menu handle.
      case kMsgPrepareMenu:
        PrepareMenu();
        return reinterpret_cast<LRESULT>(menu_.handle());
      case WM_CONTEXTMENU:
        // Shift+F10 or the menu key on the list; a right click came as NM_RCLICK.
        if (lParam == -1) ShowMenu(list_.MenuPoint(lParam));
        return 0;
      default:
        return std::nullopt;
    }
  }

  bool OnCreate() override {
    list_.Create(hwnd(), kIdServiceList, LVS_SINGLESEL, *this, theme());
    // Widths at 96 DPI, scaled to the window's.
    const winui::Theme& t = theme();
    const winui::ListColumn columns[] = {{L"Service Name", false, t.Scale(120)},
                                         {L"Description", false, t.Scale(200)},
                                         {L"Status", false, t.Scale(70)},
                                         {L"Path", false, t.Scale(300)}};
    list_.AddColumns(columns);
    menu_.Add(ServiceCommand(ServiceMenuItem::Start), L"Start");
    menu_.Add(ServiceCommand(ServiceMenuItem::Stop), L"Stop");
    menu_.AddSeparator();
    menu_.Add(ServiceCommand(ServiceMenuItem::Uninstall), L"Uninstall");
    // The list above a line of text, both as wide as the panel.
    const winui::DialogUnits& du = theme().Units();
    // Positions are given on a 1000 by 1000 reference grid that layout() scales to the panel: the
    // list is anchored to all sides, and the footer text to the left, right and bottom.
    constexpr winui::Size kReference{1000, 1000};
    const int margin = du.X(6);
    const int footerTop = kReference.height - margin - du.Y(10);
    layout().SetReference(kReference);
    layout().Add(list_.hwnd(), {margin, margin, kReference.width - margin, footerTop - du.Y(2)},
                 winui::kAnchorAll);
    footerBox_ =
        layout().Add(nullptr, {margin, footerTop, kReference.width - margin, kReference.height - margin},
                     winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorBottom);
    Rebuild(-1);
    return true;
  }

  void OnSize(int width, int) override {
    footer_ = layout().CurrentRect(footerBox_);
    // Columns are fitted automatically only once, on the first size with a positive width.
    if (!sized_ && width > 0) {
      sized_ = true;
      FitColumns();
    }
    // Repaints everything so the footer text is drawn in its new rectangle.
    InvalidateRect(hwnd(), nullptr, TRUE);
  }

  bool OnCommand(int command, int, HWND) override {
    Command(command);
    return true;
  }

  std::optional<LRESULT> OnNotify(NMHDR& header) override {
    // The list view handles its own notifications first; only those it declines reach the
    // right-click test.
    if (const auto answer = list_.OnNotify(header)) return answer;
    if (header.idFrom == kIdServiceList && header.code == static_cast<UINT>(NM_RCLICK)) {
      POINT at{};
      GetCursorPos(&at);
      ShowMenu(at);
      return 1;  // shown: no WM_CONTEXTMENU after it
    }
    return std::nullopt;
  }

 private:
  std::size_t RowCount() const override { return records_.size(); }
  std::wstring CellText(std::size_t row, int column) const override {
    const ServiceRecord& record = records_[row];
    const std::wstring* texts[] = {&record.serviceName, &record.displayName, &record.stateText,
                                   &record.executablePath};
    // The column is clamped to 0..3, so a column below 0 reads the service name and one above 3
    // reads the path.
    return *texts[static_cast<std::size_t>(std::clamp(column, 0, 3))];
  }

  // Every column fitted; the description gives way first, so the state and
  // the path stay in sight.
  void FitColumns() {
    for (int column = 0; column < 4; ++column) list_.FitColumn(column);
    list_.ShrinkToFit(1, theme().Units().X(70), theme().Units().X(90));
  }

  void ShowMenu(POINT at) {
    PrepareMenu();
    menu_.Show(hwnd(), at);
  }

  // Message boxes belong to the host's main window when one is given, else to this panel's
  // top-level window.
  HWND Owner() const { return host_.mainWindow != nullptr ? host_.mainWindow : GetAncestor(hwnd(), GA_ROOT); }

  // The list builder: rows in enumeration order, columns fitted, and the row
  // `select` selected when it is not negative.
  void Rebuild(int select) {
    // Each rebuild enumerates the services afresh, and records_ is replaced before Reload so the
    // list reads the new rows.
    ServiceListing listing = ListServices();
    records_ = std::move(listing.records);
    list_.Reload();
    FitColumns();
    if (select >= 0 && static_cast<std::size_t>(select) < records_.size()) list_.SelectRow(select);
    // Only the footer rectangle is redrawn, for its new counts.
    InvalidateRect(hwnd(), &footer_, FALSE);
    // An enumeration error is reported after the list is reloaded with whatever records came back.
    if (!listing.errorText.empty())
      MessageBoxW(Owner(), listing.errorText.c_str(), host_.programTitle.c_str(), MB_OK);
  }

  const ServiceRecord* Selected() const {
    const int row = list_.SelectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) return nullptr;
    return &records_[static_cast<std::size_t>(row)];
  }

  void PrepareMenu() {
    const ServiceRecord* record = Selected();
    const auto state = ServiceMenuStateFor(record != nullptr ? record->stateText : std::wstring{});
    // When no menu state comes back, Start and Stop keep the enabled state they already had.
    if (state) {
      winui::PopupMenu::Enable(menu_.handle(), ServiceCommand(ServiceMenuItem::Start), state->startEnabled);
      winui::PopupMenu::Enable(menu_.handle(), ServiceCommand(ServiceMenuItem::Stop), state->stopEnabled);
    }
    // Without a selected row there is nothing to uninstall.
    winui::PopupMenu::Enable(menu_.handle(), ServiceCommand(ServiceMenuItem::Uninstall), record != nullptr);
    // Uninstall is the menu's default item.
    menu_.SetDefault(ServiceCommand(ServiceMenuItem::Uninstall));
  }

  void Command(int command) {
    const ServiceRecord* record = Selected();
    if (record == nullptr) return;
    // The name and row are copied before acting because Rebuild replaces records_, which `record`
    // points into; the list is selected again by row index, so a reordered listing may select
    // another service.
    const std::wstring name = record->serviceName;
    const int row = list_.SelectedRow();
    switch (static_cast<ServiceMenuItem>(command - kCmdServiceBase)) {
      case ServiceMenuItem::Start:
        // The outcomes of start, stop and delete are not shown; the rebuilt list shows whatever
        // state the services then report.
        StartServiceNamed(name);
        break;
      case ServiceMenuItem::Stop:
        StopServiceNamed(name);
        break;
      case ServiceMenuItem::Uninstall: {
        const std::wstring question = UninstallQuestion(name);
        // Uninstall goes ahead only on an explicit Yes; No returns without a rebuild.
        if (MessageBoxW(Owner(), question.c_str(), host_.programTitle.c_str(), MB_YESNO | MB_ICONWARNING) !=
            IDYES) {
          return;
        }
        DeleteServiceNamed(name);
        break;
      }
      default:
        return;
    }
    Rebuild(row);
  }

  bool PaintsClient() const override { return true; }

  void OnPaint(HDC dc, const RECT& client) override {
    winui::Theme::Fill(dc, client, colours::kPageBackground);
    std::size_t running = 0;
    // A service counts as running when its state text is exactly "RUNNING".
    for (const ServiceRecord& record : records_) running += record.stateText == L"RUNNING" ? 1u : 0u;
    const std::wstring text = std::to_wstring(records_.size()) + L" services, " + std::to_wstring(running) +
                              L" running. Right-click a service to start, stop or uninstall it.";
    theme().DrawTextIn(dc, text, footer_, winui::Font::Small, colours::kTextMuted);
  }

  ToolsPanelHost host_;
  winui::ListView list_;
  winui::PopupMenu menu_;
  std::vector<ServiceRecord> records_;
  bool sized_ = false;
  std::size_t footerBox_ = 0;  // the footer's place in layout()
  // The footer's current rectangle, refreshed on each size.
  RECT footer_{};
};

}  // namespace

HWND CreateServicesPanel(HWND parent, const ToolsPanelHost& host) {
  // Creates the panel as a child of `parent` with zero size; WS_EX_CONTROLPARENT lets dialog
  // keyboard navigation move into the list.
  return winui::Window::Create(
      std::make_unique<ServicesPanel>(host), {L"KestroServicesPanel"},
      {WS_EX_CONTROLPARENT, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, L"", 0, 0, 0, 0, parent, nullptr});
}

}  // namespace kestro::systools
