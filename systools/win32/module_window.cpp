#include "systools/win32/module_window.hpp"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "systools/path_normalise.hpp"
#include "systools/process_model.hpp"
#include "systools/size_text.hpp"
#include "systools/win32/file_properties.hpp"
#include "systools/win32/panel_ids.hpp"
#include "systools/win32/process_tools.hpp"
#include "winui/handles.hpp"
#include "winui/list_view.hpp"
#include "winui/tab_strip.hpp"
#include "winui/window.hpp"

namespace kestro::systools {
namespace {

constexpr int kIdFileName = 2399;

constexpr UINT kMsgDetailFactsReady = WM_APP + 60;  // the process file's facts are read
constexpr UINT kMsgModuleFactsReady = WM_APP + 61;  // module descriptions and icons are read

// The process file's slow facts, read on a worker.
struct DetailFacts {
  bool tooLarge = false;  // larger than kDetailSizeLimit: nothing else is read
  std::wstring sizeText;
  std::wstring creationText;
  VersionRecord version;
  SignatureState signature = SignatureState::NotSigned;
  winui::OwnedIcon fileIcon;       // the shell's large icon of the file
  winui::OwnedIcon signatureIcon;  // LoadSignatureIcon of the result
};

DetailFacts ReadDetailFacts(const std::wstring& path) {
  DetailFacts facts;
  const std::int64_t size = FileSizeForText(path);
  if (static_cast<std::uint64_t>(std::max<std::int64_t>(0, size)) > kDetailSizeLimit) {
    facts.tooLarge = true;
    return facts;
  }
  facts.sizeText = size < 0 ? std::wstring{} : SizeText(size);
  facts.creationText = FileCreationText(path);
  facts.version = ReadVersionRecord(path);
  facts.signature = TestEmbeddedSignature(path);
  SHFILEINFOW info{};
  if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_LARGEICON) != 0)
    facts.fileIcon.Reset(info.hIcon);
  facts.signatureIcon.Reset(LoadSignatureIcon(EmbeddedSignatureValue(facts.signature) == 1));
  return facts;
}

// A module's slow facts.
struct ModuleFacts {
  std::wstring description;
  int icon = 0;  // place in the small system image list
};

ModuleFacts ReadModuleFacts(const std::wstring& path) {
  return {ReadVersionRecord(path)[VersionField::FileDescription], SystemIconIndex(path, true)};
}

// 8,550 x 6,690 twips.
constexpr int kWindowWidth = 570;
constexpr int kWindowHeight = 446;

struct DetailField {
  const wchar_t* heading;
  int id;
};
constexpr DetailField kFields[] = {
    {L"Path", kIdDetailPath},
    {L"Process ID", kIdDetailPid},
    {L"Version", kIdDetailVersion},
    {L"Size", kIdDetailSize},
    {L"Build Date", kIdDetailBuildDate},
    {L"User Name", kIdDetailUserName},
    {L"Parent PID", kIdDetailParentPid},
    {L"Parent Name", kIdDetailParentName},
};

namespace colours = winui::colours;
using winui::Font;
using winui::Theme;

class ModuleWindow final : public winui::Window, private winui::ListModel {
 public:
  ModuleWindow(std::wstring path, DWORD pid, std::wstring programTitle)
      : path_(std::move(path)), pid_(pid), programTitle_(std::move(programTitle)) {}

  static HWND Make(std::unique_ptr<ModuleWindow> window, HWND owner) {
    const Theme& look = Theme::ForWindow(owner);
    const int width = look.Scale(kWindowWidth);
    const int height = look.Scale(kWindowHeight);
    RECT frame = {0, 0, width, height};
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (owner != nullptr && GetWindowRect(owner, &frame)) {
      x = std::max(0L, frame.left + (frame.right - frame.left - width) / 2);
      y = std::max(0L, frame.top + (frame.bottom - frame.top - height) / 2);
    }
    return Create(
        std::move(window), {L"KestroProcessDetail"},
        {WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
         L"Process Detail Info", x, y, width, height, owner, nullptr});
  }

 protected:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        SetBkColor(dc, colours::kPageBackground);
        SetTextColor(dc, IsHeading(id) ? colours::kTextMuted : colours::kText);
        return reinterpret_cast<LRESULT>(Theme::Brush(colours::kPageBackground));
      }
      case kMsgShowDetailPage:
        tabs_.Select(wParam == 1 ? 1 : 0);
        return 0;
      case kMsgDetailFactsReady:
        TakeDetailFacts();
        return 0;
      case kMsgModuleFactsReady:
        TakeModuleFacts();
        return 0;
      case WM_CLOSE:
        DestroyWindow(hwnd());
        return 0;
      default:
        return std::nullopt;
    }
  }

  std::optional<LRESULT> OnNotify(NMHDR& header) override {
    if (const auto answer = moduleList_.OnNotify(header)) return answer;
    if (header.hwndFrom == tabs_.hwnd() && header.code == static_cast<UINT>(TCN_SELCHANGE)) {
      ShowPage(tabs_.Current());
      return 0;
    }
    return std::nullopt;
  }

  bool OnCommand(int id, int, HWND) override {
    if (id != kIdDetailClose) return false;
    DestroyWindow(hwnd());  // Close, Esc
    return true;
  }

  bool PaintsClient() const override { return true; }
  void OnPaint(HDC dc, const RECT& client) override {
    Theme::Fill(dc, client, colours::kPageBackground);
    Theme::Frame(dc, pageRect_, colours::kRule);
    if (page_ == 0) {
      for (const int y : ruleY_) {
        RECT rule = {pageRect_.left + theme().Scale(12), y, pageRect_.right - theme().Scale(12), y + 1};
        Theme::Fill(dc, rule, colours::kRule);
      }
    }
  }

 private:
  // Headings and the two version lines are muted; values and the file name are not.
  static bool IsHeading(int id) { return id == -1 || id == kIdDetailCompany || id == kIdDetailDescription; }

  HWND Static(const wchar_t* text, int id, DWORD style = SS_LEFT | SS_NOPREFIX, Font font = Font::Body) {
    return AddControl(L"STATIC", text, style, id, 0, font);
  }

  bool OnCreate() override {
    const winui::DialogUnits& du = theme().Units();
    RECT client;
    GetClientRect(hwnd(), &client);
    const int margin = du.X(7);

    // The two pages' tabs: a flat tab strip (Ctrl+Tab, arrows) above the page.
    const int tabTop = du.Y(5);
    const int tabHeight = du.Y(14);
    tabs_.Create(hwnd(), kIdDetailTabs, {L"Details", L"Modules"}, theme());
    tabs_.Move({margin, tabTop, client.right - margin, tabTop + tabHeight});
    pageTop_ = tabTop + tabHeight + du.Y(1);

    const HWND close =
        AddControl(L"BUTTON", L"Close", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kIdDetailClose);
    MoveWindow(close, client.right - margin - du.X(50), client.bottom - du.Y(7) - du.Y(14), du.X(50),
               du.Y(14), FALSE);
    pageBottom_ = client.bottom - du.Y(7) - du.Y(14) - du.Y(5);
    pageRect_ = {margin, pageTop_, client.right - margin, pageBottom_};

    // The files' slow facts are read on workers and filled in when they come.
    detailFacts_ = std::make_unique<winui::FactWorker<DetailFacts>>(hwnd(), kMsgDetailFactsReady, ReadDetailFacts);
    moduleFacts_ = std::make_unique<winui::FactWorker<ModuleFacts>>(hwnd(), kMsgModuleFactsReady, ReadModuleFacts);
    FillDetails(du);
    FillModules(du);
    SetWindowTextW(hwnd(), DetailWindowTitle(path_, pid_).c_str());
    ShowPage(0);
    return true;
  }

  void FillDetails(const winui::DialogUnits& du) {
    const ProcessDetail detail = ReadProcessDetail(pid_);

    const int left = pageRect_.left + du.X(8);
    const int right = pageRect_.right - du.X(8);
    int y = pageRect_.top + du.Y(8);

    // The file's icon, its name and the two further version lines (the icon
    // and the version lines come with the file's facts).
    fileIconControl_ = Static(L"", -1, SS_ICON | SS_REALSIZEIMAGE);
    HWND icon = fileIconControl_;
    page0_.push_back(icon);
    MoveWindow(icon, left, y, 32, 32, FALSE);
    fileIconPlace_ = {left, y};
    const int textLeft = left + 32 + du.X(8);
    page0_.push_back(Place(
        Static(FileNameOf(path_).c_str(), kIdFileName, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, Font::Heading),
        textLeft, y - du.Y(1), right - textLeft, du.Y(11)));
    page0_.push_back(Place(Static(L"", kIdDetailCompany, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS), textLeft,
                           y + du.Y(10), right - textLeft, du.Y(9)));
    page0_.push_back(Place(Static(L"", kIdDetailDescription, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS),
                           textLeft, y + du.Y(19), right - textLeft, du.Y(9)));
    y += du.Y(34);
    ruleY_[0] = y;
    y += du.Y(6);

    const std::wstring values[] = {
        path_,
        std::to_wstring(pid_),
        L"",  // the version, size and date come with the file's facts
        L"",
        L"",
        detail.ownerAccount,
        std::to_wstring(detail.parentPid),
        ParentNameText(detail.parentName),
    };
    const int headingWidth = du.X(56);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      page0_.push_back(Place(Static(kFields[i].heading, -1), left, y, headingWidth, du.Y(9)));
      const DWORD style =
          SS_LEFT | SS_NOPREFIX | (kFields[i].id == kIdDetailPath ? SS_PATHELLIPSIS : SS_ENDELLIPSIS);
      page0_.push_back(Place(Static(values[i].c_str(), kFields[i].id, style), left + headingWidth, y,
                             right - left - headingWidth, du.Y(9)));
      y += du.Y(12);
    }
    y += du.Y(2);
    ruleY_[1] = y;
    y += du.Y(7);

    signatureIconControl_ = Static(L"", -1, SS_ICON | SS_REALSIZEIMAGE);
    page0_.push_back(Place(signatureIconControl_, left, y, 32, 32));
    signatureIconPlace_ = {left, y};
    page0_.push_back(Place(Static(L"", kIdDetailSignature), textLeft, y + 16 - du.Y(4), right - textLeft,
                           du.Y(9)));
    detailFacts_->Request(1, {path_});
  }

  void TakeDetailFacts() {
    for (winui::FactWorker<DetailFacts>::Result& result : detailFacts_->Take()) {
      DetailFacts& facts = result.fact;
      if (facts.tooLarge) {
        RefuseTooLargeFile();
        return;  // the window and this object are gone
      }
      SetDlgItemTextW(hwnd(), kIdDetailSize, facts.sizeText.c_str());
      SetDlgItemTextW(hwnd(), kIdDetailBuildDate, facts.creationText.c_str());
      const bool isSigned = EmbeddedSignatureValue(facts.signature) == 1;
      SetDlgItemTextW(hwnd(), kIdDetailCompany, facts.version[VersionField::CompanyName].c_str());
      SetDlgItemTextW(hwnd(), kIdDetailDescription, facts.version[VersionField::FileDescription].c_str());
      SetDlgItemTextW(hwnd(), kIdDetailVersion, facts.version[VersionField::FileVersion].c_str());
      SetDlgItemTextW(hwnd(), kIdDetailSignature, isSigned ? kSignedText : kNotSignedText);
      fileIcon_ = std::move(facts.fileIcon);
      signatureIcon_ = std::move(facts.signatureIcon);
      SendMessageW(fileIconControl_, STM_SETICON, reinterpret_cast<WPARAM>(fileIcon_.get()), 0);
      SendMessageW(signatureIconControl_, STM_SETICON, reinterpret_cast<WPARAM>(signatureIcon_.get()), 0);
      // STM_SETICON sizes the control to the icon: put them back in their places.
      MoveWindow(fileIconControl_, fileIconPlace_.x, fileIconPlace_.y, 32, 32, TRUE);
      MoveWindow(signatureIconControl_, signatureIconPlace_.x, signatureIconPlace_.y, 32, 32, TRUE);
      if (facts.signature == SignatureState::SignedWithoutSignerSize)
        ReportSignatureState(hwnd(), programTitle_, facts.signature);
    }
  }

  // A file too large to be opened: the window goes and the user is told over
  // its owner. Nothing of the object is used after the message box, during
  // which the owner may have taken the window with it.
  void RefuseTooLargeFile() {
    const HWND self = hwnd();
    const HWND owner = GetWindow(self, GW_OWNER);
    const std::wstring title = programTitle_;
    ShowWindow(self, SW_HIDE);
    MessageBoxW(owner, kTooLargeText, title.c_str(), MB_OK | MB_ICONWARNING);
    if (IsWindow(self)) DestroyWindow(self);
  }

  void FillModules(const winui::DialogUnits& du) {
    modules_ = ListModules(pid_);
    // Descriptions and icons come from the worker, row by row.
    descriptions_.assign(modules_.size(), std::wstring());
    icons_.assign(modules_.size(), 0);
    std::vector<std::wstring> paths;
    for (const ModuleEntry& module : modules_) paths.push_back(module.path);
    moduleFacts_->Request(1, paths);
    const int left = pageRect_.left + du.X(8);
    const int right = pageRect_.right - du.X(8);
    const int top = pageRect_.top + du.Y(7);
    page1_.push_back(Place(Static(ModuleCountText(modules_.size()).c_str(), kIdModuleCount,
                                  SS_LEFT | SS_NOPREFIX, Font::BodyBold),
                           left, top, right - left, du.Y(10)));
    moduleList_.Create(hwnd(), kIdModuleList, LVS_SHAREIMAGELISTS | LVS_SINGLESEL, *this, theme());
    ShowWindow(moduleList_.hwnd(), SW_HIDE);
    const winui::Theme& t = theme();  // widths at 96 DPI, scaled to the window's
    const winui::ListColumn columns[] = {
        {L"Name", false, t.Scale(120)}, {L"Description", false, t.Scale(170)}, {L"Location", false, t.Scale(300)}};
    moduleList_.AddColumns(columns);
    ListView_SetImageList(moduleList_.hwnd(), SystemImageList(true), LVSIL_SMALL);
    moduleList_.Reload();
    Place(moduleList_.hwnd(), left, top + du.Y(13), right - left,
          pageRect_.bottom - du.Y(7) - (top + du.Y(13)));
    moduleList_.FitColumn(0);
    page1_.push_back(moduleList_.hwnd());

    // The empty state: the list hidden, a picture and "Module not found.".
    emptyIcon_.Reset(CopyIcon(LoadIconW(nullptr, IDI_INFORMATION)));
    const int middle = (pageRect_.top + pageRect_.bottom) / 2;
    HWND picture = Static(L"", -1, SS_ICON | SS_REALSIZEIMAGE);
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(emptyIcon_.get()), 0);
    emptyState_.push_back(Place(picture, (left + right) / 2 - 16, middle - du.Y(16), 32, 32));
    emptyState_.push_back(Place(Static(L"Module not found.", kIdModuleEmpty, SS_CENTER | SS_NOPREFIX), left,
                                middle + du.Y(8), right - left, du.Y(10)));
  }

  void TakeModuleFacts() {
    bool changed = false;
    for (winui::FactWorker<ModuleFacts>::Result& result : moduleFacts_->Take()) {
      if (result.row >= modules_.size()) continue;
      descriptions_[result.row] = std::move(result.fact.description);
      icons_[result.row] = result.fact.icon;
      changed = true;
    }
    if (changed) moduleList_.RedrawRows();
  }

  HWND Place(HWND control, int x, int y, int width, int height) {
    MoveWindow(control, x, y, width, height, FALSE);
    return control;
  }

  void ShowPage(int page) {
    page_ = page;
    for (HWND control : page0_) ShowWindow(control, page == 0 ? SW_SHOW : SW_HIDE);
    const bool empty = modules_.empty();
    for (HWND control : page1_) {
      const bool hiddenList = control == moduleList_.hwnd() && empty;
      ShowWindow(control, page == 1 && !hiddenList ? SW_SHOW : SW_HIDE);
    }
    for (HWND control : emptyState_) ShowWindow(control, page == 1 && empty ? SW_SHOW : SW_HIDE);
    if (tabs_.Current() != page) TabCtrl_SetCurSel(tabs_.hwnd(), page);
    InvalidateRect(hwnd(), nullptr, TRUE);
  }

  // The module list's model.
  std::size_t RowCount() const override { return modules_.size(); }
  std::wstring CellText(std::size_t row, int column) const override {
    return column == 0 ? modules_[row].name : column == 1 ? descriptions_[row] : modules_[row].path;
  }
  int RowImage(std::size_t row) const override { return icons_[row]; }

  std::wstring path_;
  DWORD pid_;
  std::wstring programTitle_;
  std::unique_ptr<winui::FactWorker<DetailFacts>> detailFacts_;
  std::unique_ptr<winui::FactWorker<ModuleFacts>> moduleFacts_;
  HWND fileIconControl_ = nullptr;
  HWND signatureIconControl_ = nullptr;
  POINT fileIconPlace_{}, signatureIconPlace_{};
  winui::TabStrip tabs_;
  winui::ListView moduleList_;
  std::vector<HWND> page0_, page1_, emptyState_;
  int page_ = 0;
  int pageTop_ = 0, pageBottom_ = 0;
  RECT pageRect_{};
  int ruleY_[2] = {0, 0};
  winui::OwnedIcon fileIcon_, signatureIcon_, emptyIcon_;
  std::vector<ModuleEntry> modules_;
  std::vector<std::wstring> descriptions_;
  std::vector<int> icons_;
};

}  // namespace

HWND ShowProcessDetail(HWND owner, const std::wstring& programTitle, const std::wstring& path, DWORD pid) {
  HWND made = ModuleWindow::Make(std::make_unique<ModuleWindow>(path, pid, programTitle), owner);
  if (made == nullptr) return nullptr;  // the object is gone with the failed window
  ShowWindow(made, SW_SHOW);
  return made;
}

}  // namespace kestro::systools
