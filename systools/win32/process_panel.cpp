// The process manager panel: lstProcess drawn from the process rows, the
// "Process Information" box below it and the pop-up menu mnuT.
#include <windows.h>
// The Windows headers below build on the types above.
#include <shellapi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "platform/system_folders.hpp"
#include "systools/path_normalise.hpp"
#include "systools/process_model.hpp"
#include "systools/size_text.hpp"
#include "systools/win32/file_properties.hpp"
#include "systools/win32/module_window.hpp"
#include "systools/win32/panel_ids.hpp"
#include "systools/win32/process_tools.hpp"
#include "systools/win32/tools_panels.hpp"
#include "winui/list_view.hpp"
#include "winui/popup_menu.hpp"
#include "winui/window.hpp"

namespace kestro::systools {
namespace {

constexpr UINT kMsgShowInfo = WM_APP + 50;         // fill the information box for the selected row
constexpr UINT kMsgSignaturesReady = WM_APP + 51;  // the signature worker has results
constexpr UINT kMsgRowFactsReady = WM_APP + 52;    // the rows' icons and sizes are read
constexpr UINT kMsgInfoReady = WM_APP + 53;        // the information box's facts are read

// A row's file facts besides the signature: its icon and its size.
struct RowFacts {
  int icon = 0;  // place in the small system image list
  std::wstring sizeText;
};

RowFacts ReadRowFacts(const std::wstring& path) {
  return {SystemIconIndex(path, true), FileSizeText(path)};
}

// What the information box shows of the selected process's file.
struct InfoFacts {
  bool exists = false;  // a file (not a folder) is there
  VersionRecord version;
  int largeIcon = -1;  // place in the system image list; -1: none
};

InfoFacts ReadInfoFacts(const std::wstring& path) {
  InfoFacts facts;
  facts.exists = FileExists(path);
  if (!facts.exists) return facts;
  facts.version = ReadVersionRecord(path);
  facts.largeIcon = SystemIconIndex(path, false);
  return facts;
}

// The system's Run dialog, shell32 export number 61.
using RunFileDialogFn = void(WINAPI*)(HWND, HICON, LPCWSTR, LPCWSTR, LPCWSTR, UINT);

void ShowRunDialog(HWND owner) {
  HMODULE shell = GetModuleHandleW(L"shell32.dll");
  if (shell == nullptr) shell = LoadLibraryW(L"shell32.dll");
  if (shell == nullptr) return;
  const auto runFileDialog =
      reinterpret_cast<RunFileDialogFn>(reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(61))));
  if (runFileDialog == nullptr) return;
  runFileDialog(owner, nullptr, nullptr, L"Create Process ...",
                L"Type the name of a program, folder, document, or Internet resource.", 0);
}

std::wstring Trimmed(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

namespace colours = winui::colours;
using winui::Font;

class ProcessPanel final : public winui::Window, private winui::ListModel {
 public:
  explicit ProcessPanel(const ToolsPanelHost& host) : host_(host) {}

 protected:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM lParam) override {
    switch (message) {
      case kMsgShowInfo:
        ShowInformation();
        return 0;
      case kMsgSignaturesReady:
        TakeSignatures();
        return 0;
      case kMsgRowFactsReady:
        TakeRowFacts();
        return 0;
      case kMsgInfoReady:
        TakeInfo();
        return 0;
      case kMsgPrepareMenu:
        PrepareMenu();
        return reinterpret_cast<LRESULT>(menu_.handle());
      case kMsgOpenDetail:
        return reinterpret_cast<LRESULT>(OpenDetail());
      case WM_CONTEXTMENU:
        // Shift+F10 or the menu key on the list; a right click came as NM_RCLICK.
        if (lParam == -1) ShowMenu(list_.MenuPoint(lParam));
        return 0;
      default:
        return std::nullopt;
    }
  }

  bool OnCreate() override {
    list_.Create(hwnd(), kIdProcessList, LVS_SHAREIMAGELISTS, *this, theme());
    // Widths at 96 DPI, scaled to the window's.
    const winui::Theme& t = theme();
    const winui::ListColumn columns[] = {
        {kProcessColumns[0].heading, false, t.Scale(120)}, {kProcessColumns[1].heading, false, t.Scale(260)},
        {kProcessColumns[2].heading, true, t.Scale(100)},  {kProcessColumns[3].heading, true, t.Scale(70)},
        {kProcessColumns[4].heading, true, t.Scale(50)},   {kProcessColumns[5].heading, true, t.Scale(90)},
    };
    list_.AddColumns(columns);
    ListView_SetImageList(list_.hwnd(), SystemImageList(true), LVSIL_SMALL);
    // The list above the information box, both as wide as the panel.
    const winui::DialogUnits& du = theme().Units();
    constexpr winui::Size kReference{1000, 1000};
    const int margin = du.X(6);
    const int infoTop = kReference.height - margin - du.Y(40);
    layout().SetReference(kReference);
    layout().Add(list_.hwnd(), {margin, margin, kReference.width - margin, infoTop - du.Y(4)},
                 winui::kAnchorAll);
    infoBox_ = layout().Add(nullptr, {margin, infoTop, kReference.width - margin, kReference.height - margin},
                            winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorBottom);
    BuildMenu();
    // The files' slow facts are read on workers and come back as messages.
    signatures_ = std::make_unique<SignatureProvider>(hwnd(), kMsgSignaturesReady, TestEmbeddedSignature);
    rowFacts_ = std::make_unique<winui::FactWorker<RowFacts>>(hwnd(), kMsgRowFactsReady, ReadRowFacts);
    info_ = std::make_unique<winui::FactWorker<InfoFacts>>(hwnd(), kMsgInfoReady, ReadInfoFacts);
    Refresh();
    return true;
  }

  void OnSize(int width, int) override {
    infoRect_ = layout().CurrentRect(infoBox_);
    if (!sized_ && width > 0) {
      // The first real size: fit the columns to it.
      sized_ = true;
      FitColumns();
    }
    InvalidateRect(hwnd(), nullptr, TRUE);
  }

  bool OnCommand(int command, int, HWND) override {
    Command(command);
    return true;
  }

  std::optional<LRESULT> OnNotify(NMHDR& header) override {
    if (const auto answer = list_.OnNotify(header)) return answer;
    if (header.idFrom != kIdProcessList) return std::nullopt;
    switch (header.code) {
      case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(&header);
        if (!restoringSelection_ && (change->uNewState & LVIS_SELECTED) != 0 &&
            (change->uOldState & LVIS_SELECTED) == 0) {
          PostMessageW(hwnd(), kMsgShowInfo, 0, 0);
        }
        return 0;
      }
      case NM_RCLICK: {
        POINT at{};
        GetCursorPos(&at);
        ShowMenu(at);
        return 1;  // shown: no WM_CONTEXTMENU after it
      }
      case NM_DBLCLK:
        if (SelectedProcess() != nullptr) Command(kCmdProcessInformation);
        return 0;
      case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<NMLVKEYDOWN*>(&header)->wVKey;
        if (key == VK_DELETE) Command(kCmdEndProcess);
        if (key == VK_F5) Command(kCmdRefreshProcess);
        if (key == VK_RETURN) Command(kCmdProcessInformation);
        return 0;
      }
      default:
        return std::nullopt;
    }
  }

 private:
  // The list's model: the rows of the last snapshot.
  std::size_t RowCount() const override { return rows_.size(); }
  std::wstring CellText(std::size_t row, int column) const override {
    return ProcessCellText(rows_[row], static_cast<ProcessColumn>(column));
  }
  int RowImage(std::size_t row) const override { return rowIcons_[row]; }

  void BuildMenu() {
    // "&Processes / Tools" (mnuT) in its order.
    menu_.Add(kCmdCreateProcess, L"Create Process");
    menu_.Add(kCmdRefreshProcess, L"Refresh Process");
    menu_.AddSeparator();
    actionsMenu_ = menu_.AddSubmenu(L"Actions");
    menu_.Add(kCmdSuspendProcess, L"Suspend Process", actionsMenu_);
    menu_.Add(kCmdResumeProcess, L"Resume Process", actionsMenu_);
    menu_.AddSeparator(actionsMenu_);
    menu_.Add(kCmdEndProcess, L"End Process", actionsMenu_);
    priorityMenu_ = menu_.AddSubmenu(L"Set Priority");
    for (const PriorityItem& item : kPriorityItems)
      menu_.Add(kCmdPriorityBase + item.index, item.caption, priorityMenu_);
    menu_.AddSeparator();
    menu_.Add(kCmdProcessInformation, L"Process Information");
    menu_.AddSeparator();
    menu_.Add(kCmdExplore, L"Explore ...");
    menu_.Add(kCmdProperties, L"Properties");
    menu_.SetDefault(kCmdProcessInformation);
  }

  HWND Root() const { return GetAncestor(hwnd(), GA_ROOT); }
  HWND Owner() const { return host_.mainWindow != nullptr ? host_.mainWindow : Root(); }

  // The rows, rebuilt from a new snapshot. The selection follows its processes.
  void Refresh() {
    std::vector<std::uint32_t> selectedPids;
    for (const int row : list_.SelectedRows()) {
      if (static_cast<std::size_t>(row) < rows_.size())
        selectedPids.push_back(rows_[static_cast<std::size_t>(row)].pid);
    }
    ProcessListing listing = ListProcesses();
    rows_ = std::move(listing.rows);
    // Icons and sizes: a file's known ones at once, the others when the worker
    // has them.
    rowIcons_.clear();
    for (ProcessRow& row : rows_) {
      const auto known = knownRowFacts_.find(row.path);
      rowIcons_.push_back(known != knownRowFacts_.end() ? known->second.icon : 0);
      if (known != knownRowFacts_.end()) row.sizeText = known->second.sizeText;
    }
    list_.Reload();
    FitColumns();
    // Selecting the same processes again is not a new choice of the user's: it
    // does not refill the information box (which could refresh again).
    restoringSelection_ = true;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (std::find(selectedPids.begin(), selectedPids.end(), rows_[i].pid) != selectedPids.end()) {
        ListView_SetItemState(list_.hwnd(), static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
      }
    }
    restoringSelection_ = false;
    // Signatures: what an earlier check found is shown at once; every file is
    // checked again on the worker and its row updated when the answer comes.
    std::vector<std::wstring> paths;
    for (ProcessRow& row : rows_) {
      const auto known = knownSignatures_.find(row.path);
      if (known != knownSignatures_.end()) row.signedFile = EmbeddedSignatureValue(known->second) == 1;
      paths.push_back(row.path);
    }
    ++generation_;
    signatures_->Request(generation_, paths);
    rowFacts_->Request(generation_, paths);
  }

  void TakeRowFacts() {
    bool changed = false;
    bool sizeChanged = false;
    for (winui::FactWorker<RowFacts>::Result& result : rowFacts_->Take()) {
      if (result.generation != generation_ || result.row >= rows_.size()) continue;
      ProcessRow& row = rows_[result.row];
      changed = changed || rowIcons_[result.row] != result.fact.icon;
      rowIcons_[result.row] = result.fact.icon;
      sizeChanged = sizeChanged || row.sizeText != result.fact.sizeText;
      row.sizeText = result.fact.sizeText;
      knownRowFacts_[row.path] = std::move(result.fact);
    }
    // A size text of another width fits the columns again.
    if (sizeChanged) FitColumns();
    if (changed || sizeChanged) list_.RedrawRows();
  }

  void TakeSignatures() {
    bool changed = false;
    for (const SignatureProvider::Result& result : signatures_->Take()) {
      if (result.generation != generation_ || result.row >= rows_.size()) continue;
      ProcessRow& row = rows_[result.row];
      knownSignatures_[row.path] = result.fact;
      const bool isSigned = EmbeddedSignatureValue(result.fact) == 1;
      changed = changed || row.signedFile != isSigned;
      row.signedFile = isSigned;
      ReportSignatureState(Owner(), host_.programTitle, result.fact);
    }
    if (changed) list_.RedrawRows();
  }

  // "Process Name", "Directory", "Size" and "PID" fitted to their contents;
  // a very long name and then the path give way so the other columns show.
  void FitColumns() {
    const winui::DialogUnits& du = theme().Units();
    for (const int column : {0, 1, 3, 4}) list_.FitColumn(column);
    if (ListView_GetColumnWidth(list_.hwnd(), 0) > du.X(80))
      ListView_SetColumnWidth(list_.hwnd(), 0, du.X(80));
    list_.ShrinkToFit(static_cast<int>(ProcessColumn::Directory), du.X(90));
  }

  const ProcessRow* SelectedProcess() const {
    const int row = list_.SelectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
  }

  void PrepareMenu() {
    const ProcessRow* process = SelectedProcess();
    exploreTarget_ = process != nullptr ? process->path : std::wstring{};
    const std::optional<DWORD> priorityClass =
        process != nullptr ? ProcessPriorityClass(process->pid) : std::nullopt;
    const std::optional<int> checked = priorityClass ? CheckedPriorityItem(*priorityClass) : std::nullopt;
    for (const PriorityItem& item : kPriorityItems)
      winui::PopupMenu::Check(priorityMenu_, kCmdPriorityBase + item.index, checked == item.index);
    winui::PopupMenu::Enable(actionsMenu_, kCmdSuspendProcess, suspendState_.suspendEnabled);
    winui::PopupMenu::Enable(actionsMenu_, kCmdResumeProcess, suspendState_.resumeEnabled);
    menu_.SetDefault(kCmdProcessInformation);
  }

  void ShowMenu(POINT at) {
    if (ListView_GetItemCount(list_.hwnd()) == 0) return;
    PrepareMenu();
    menu_.Show(hwnd(), at);
  }

  void Command(int command) {
    if (command > kCmdPriorityBase && command <= kCmdPriorityBase + 4) {
      SetPriority(command - kCmdPriorityBase);
      return;
    }
    const ProcessRow* process = SelectedProcess();
    switch (command) {
      case kCmdCreateProcess:
        ShowRunDialog(Owner());
        break;
      case kCmdRefreshProcess:
        Refresh();
        break;
      case kCmdSuspendProcess:
        if (process != nullptr) SuspendProcessThreads(process->pid, process->creationTime, false);
        suspendState_.AfterSuspend();
        break;
      case kCmdResumeProcess:
        if (process != nullptr) SuspendProcessThreads(process->pid, process->creationTime, true);
        suspendState_.AfterResume();
        break;
      case kCmdEndProcess:
        EndProcess();
        break;
      case kCmdProcessInformation:
        OpenDetail();
        break;
      case kCmdExplore:
        if (!Trimmed(exploreTarget_).empty()) {
          const std::wstring parameters = L"/select, \"" + exploreTarget_ + L"\"";
          const std::filesystem::path explorer =
              platform::SystemProgram(platform::SystemProgramFolder::Windows, L"explorer.exe");
          if (!explorer.empty()) {
            ShellExecuteW(Owner(), L"open", explorer.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
          }
        }
        break;
      case kCmdProperties:
        if (process != nullptr) ShowFileProperties(Owner(), process->path);
        break;
      default:
        break;
    }
  }

  void EndProcess() {
    const ProcessRow* process = SelectedProcess();
    if (process == nullptr) return;
    // Copies: the list may be rebuilt while the question is open.
    const ProcessRow target = *process;
    const std::wstring question = TerminateQuestion(target.path);
    if (MessageBoxW(Owner(), question.c_str(), host_.programTitle.c_str(), MB_YESNO | MB_ICONWARNING) !=
        IDYES)
      return;
    if (target.name.empty()) return;
    TerminateProcessById(target.pid, target.creationTime);
    Refresh();
  }

  void SetPriority(int itemIndex) {
    for (const PriorityItem& item : kPriorityItems) {
      if (item.index != itemIndex) continue;
      for (const int row : list_.SelectedRows()) {
        if (static_cast<std::size_t>(row) >= rows_.size()) continue;
        const ProcessRow& process = rows_[static_cast<std::size_t>(row)];
        SetProcessPriority(process.pid, process.creationTime, item.priorityClass);
      }
    }
    Refresh();
  }

  HWND OpenDetail() {
    const ProcessRow* process = SelectedProcess();
    if (process == nullptr) return nullptr;
    return ShowProcessDetail(Owner(), host_.programTitle, process->path, process->pid);
  }

  // The box shows the selected process's path at once; its file is looked at
  // on the worker, and the version lines and icon come with the answer.
  void ShowInformation() {
    const ProcessRow* process = SelectedProcess();
    if (process == nullptr) return;
    infoPath_ = process->path;
    infoFacts_.reset();
    ++infoGeneration_;
    if (infoPath_.empty()) {
      ReportMissingFile();
      return;
    }
    info_->Request(infoGeneration_, {infoPath_});
    InvalidateRect(hwnd(), &infoRect_, FALSE);
  }

  void TakeInfo() {
    std::optional<InfoFacts> facts;
    for (winui::FactWorker<InfoFacts>::Result& result : info_->Take()) {
      if (result.generation == infoGeneration_) facts = std::move(result.fact);
    }
    if (!facts) return;
    if (!facts->exists) {
      ReportMissingFile();
      return;
    }
    infoFacts_ = std::move(facts);
    InvalidateRect(hwnd(), &infoRect_, FALSE);
  }

  // The selected process's file is not there: the box is emptied, the user
  // told, and the list read again (which keeps the selection without asking
  // again).
  void ReportMissingFile() {
    const std::wstring path = infoPath_;
    infoPath_.clear();
    infoFacts_.reset();
    InvalidateRect(hwnd(), &infoRect_, FALSE);
    MessageBoxW(Owner(), FileNotFoundText(path).c_str(), host_.programTitle.c_str(), MB_OK | MB_ICONERROR);
    Refresh();
  }

  bool PaintsClient() const override { return true; }

  void OnPaint(HDC dc, const RECT& client) override {
    const winui::Theme& look = theme();
    winui::Theme::Fill(dc, client, colours::kPageBackground);
    const winui::DialogUnits& du = look.Units();
    winui::Theme::Fill(dc, infoRect_, colours::kCardBackground);
    winui::Theme::Frame(dc, infoRect_, colours::kRule);
    const int pad = du.X(4);
    RECT title = {infoRect_.left + pad, infoRect_.top + du.Y(2), infoRect_.right - pad,
                  infoRect_.top + du.Y(11)};
    look.DrawTextIn(dc, L"Process Information", title, Font::BodyBold, colours::kText);
    const int iconTop = static_cast<int>(title.bottom) + du.Y(2);
    const int textLeft = infoRect_.left + pad + look.Scale(32) + du.X(6);
    const int line = du.Y(9);
    if (infoPath_.empty()) {
      RECT hint = {infoRect_.left + pad, iconTop, infoRect_.right - pad, iconTop + line};
      look.DrawTextIn(dc, L"Select a process to see its file details. Right-click a process for its actions.",
                      hint, Font::Body, colours::kTextMuted);
      return;
    }
    if (infoFacts_ && infoFacts_->largeIcon >= 0) {
      ImageList_Draw(SystemImageList(false), infoFacts_->largeIcon, dc, infoRect_.left + pad, iconTop,
                     ILD_TRANSPARENT);
    }
    const std::wstring lines[3] = {infoFacts_ ? infoFacts_->version[VersionField::CompanyName] : L"", infoPath_,
                                   infoFacts_ ? infoFacts_->version[VersionField::FileDescription] : L""};
    for (int i = 0; i < 3; ++i) {
      RECT r = {textLeft, iconTop + i * line - du.Y(1), infoRect_.right - pad,
                iconTop + (i + 1) * line - du.Y(1)};
      look.DrawTextIn(dc, lines[i], r, i == 0 ? Font::BodyBold : Font::Body,
                      i == 1 ? colours::kText : colours::kTextMuted,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    }
  }

  ToolsPanelHost host_;
  std::unique_ptr<SignatureProvider> signatures_;
  std::unique_ptr<winui::FactWorker<RowFacts>> rowFacts_;
  std::unique_ptr<winui::FactWorker<InfoFacts>> info_;
  std::uint64_t generation_ = 0;  // of the rows shown
  std::map<std::wstring, SignatureState> knownSignatures_;
  std::map<std::wstring, RowFacts> knownRowFacts_;
  winui::ListView list_;
  winui::PopupMenu menu_;
  HMENU actionsMenu_ = nullptr;
  HMENU priorityMenu_ = nullptr;
  std::vector<ProcessRow> rows_;
  std::vector<int> rowIcons_;
  SuspendMenuState suspendState_;
  std::wstring exploreTarget_;
  bool sized_ = false;
  bool restoringSelection_ = false;
  std::size_t infoBox_ = 0;  // the information box's place in layout()
  RECT infoRect_{};
  std::wstring infoPath_;
  std::optional<InfoFacts> infoFacts_;  // unset until the worker has read them
  std::uint64_t infoGeneration_ = 0;
};

}  // namespace

HWND CreateProcessManagerPanel(HWND parent, const ToolsPanelHost& host) {
  EnableDebugPrivilege();
  return winui::Window::Create(
      std::make_unique<ProcessPanel>(host), {L"KestroProcessManagerPanel"},
      {WS_EX_CONTROLPARENT, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, L"", 0, 0, 0, 0, parent, nullptr});
}

}  // namespace kestro::systools
