// The update page window: a title, the versions in use, the text box txtInfo,
// the progress bar progUpd and "&Update Now". The rules live in
// update::UpdateFlow; this window only builds the controls, lays them out and
// passes clicks and download events on.
#include "app/update_page/update_page.hpp"

#include <commctrl.h>
#include <shlobj.h>

#include <memory>

#include "app/update_page/inet_probe.hpp"
#include "app/update_page/page_text.hpp"
#include "app/update_page/update_page_view.hpp"
#include "engine/identity.hpp"
#include "platform/registry.hpp"
#include "sigdb/database_date.hpp"
#include "sigdb/database_loader.hpp"
#include "update/native_downloader.hpp"
#include "update/publisher_keys.hpp"
#include "update/update_files.hpp"
#include "update/update_flow.hpp"
#include "update/update_server.hpp"
#include "update/win32/background_downloader.hpp"
#include "update/win32/installer_trust.hpp"
#include "winui/window.hpp"

namespace kestro::update_page {
namespace {

namespace colours = winui::colours;

// The window class under which winui::Window::Create creates the page.
constexpr wchar_t kClassName[] = L"KestroUpdatePage";
// The background downloader's events: progress, then finished.
constexpr UINT kDownloadMessage = WM_APP + 0x40;

// Layout in dialog units of the page font (the margins match the other pages' 24 pixels at 96 dpi).
constexpr int kMarginX = 16;
constexpr int kMarginY = 14;
constexpr int kTitleHeight = 16;
constexpr int kLineHeight = 10;
constexpr int kGap = 4;
// Like the other layout values, it is converted through du.X or du.Y in DeclareLayout, so it
// scales with the page font.
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 15;
constexpr int kBarHeight = 9;

// Answers the probe the host supplied.
class HostProbe final : public update::ConnectivityProbe {
 public:
  explicit HostProbe(std::function<bool()> probe) : probe_(std::move(probe)) {}
  // Calls the host's function on every check, so the answer is never cached.
  bool IsConnected() override { return probe_(); }

 private:
  std::function<bool()> probe_;
};

std::filesystem::path ApplicationDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  // Answers an empty path when the shell call fails. OnCreate uses it only when the host gave no
  // folder.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
  return folder;
}

class Page final : public winui::Window {
 public:
  explicit Page(const UpdatePageHost& host) : host_(host) {}

 protected:
  bool OnCreate() override;
  bool OnCommand(int id, int code, HWND) override {
    // Any other command returns false, so it is left to the default handling.
    if (id != kIdUpdateNow || code != BN_CLICKED) return false;
    RunCheck();
    return true;
  }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kDownloadMessage:
      case kDownloadMessage + 1:
        // The offset selects the event: 0 for progress, 1 for finished.
        DownloadEvent(message - kDownloadMessage);
        return 0;
      case WM_CTLCOLORSTATIC:
        return ColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      default:
        return std::nullopt;
    }
  }

 private:
  void DeclareLayout();
  void RunCheck();
  void DownloadEvent(WPARAM which);
  LRESULT ColorStatic(HDC dc, HWND control) const;
  std::wstring SummaryText() const;
  // The host's pointer, when given, must outlive the page. Otherwise ownValues_ is used, read once
  // in OnCreate.
  const sigdb::DatabaseValues& LoadedValues() const {
    return host_.databaseValues != nullptr ? *host_.databaseValues : ownValues_;
  }
  // Message boxes are owned by the host's main window or, without one, by the top-level window
  // that contains this page.
  HWND Owner() const { return host_.mainWindow != nullptr ? host_.mainWindow : GetAncestor(hwnd(), GA_ROOT); }

  UpdatePageHost host_;
  HWND title_ = nullptr;
  HWND summary_ = nullptr;
  HWND note_ = nullptr;
  PageControls controls_;
  HWND updateNow_ = nullptr;

  sigdb::DatabaseValues ownValues_;  // read from DB_0x.avn when the host gives no values
  std::unique_ptr<update::ConnectivityProbe> probe_;
  std::unique_ptr<update::UrlDownloader> downloader_;
  std::unique_ptr<update::win32::WindowDownloader> background_;
  std::unique_ptr<PageView> view_;
  std::unique_ptr<update::UpdateFlow> flow_;
};

std::wstring Page::SummaryText() const {
  // The same fallback as settings.localVersion: this build's engine version when the host gives
  // none.
  const std::wstring version =
      host_.engineVersion.empty() ? WideFromAnsi(engine::kVersion) : host_.engineVersion;
  std::wstring text = L"Program version " + version + L"     Signature databases: ";
  const sigdb::DatabaseValues& values = LoadedValues();
  // Without a date the text ends here and no database version is shown.
  if (!values.DatabaseDate) return text + L"no date (out of date)";
  text += WideFromAnsi(values.DatabaseVersion) + L", dated " +
          WideFromAnsi(sigdb::FormatDatabaseDate(*values.DatabaseDate));
  // The age rule is judged against today's local date each time the text is built.
  if (sigdb::DatabaseAgeRule(values, sigdb::LocalToday())) text += L" (out of date)";
  return text;
}

bool Page::OnCreate() {
  // This must run before the summary control is created, because SummaryText reads LoadedValues.
  if (host_.databaseValues == nullptr) {
    // The header of the databases as they are at start, as the program loaded them.
    sigdb::SignatureList list;
    // The signature list is local and thrown away; only the header values written into ownValues_
    // are kept.
    sigdb::LoadDatabaseFile(host_.programFolder / "DB_0x.avn", sigdb::DatabaseKind::FileChecksum, list,
                            ownValues_);
  }
  constexpr DWORD kShown = WS_VISIBLE;
  title_ = AddControl(L"STATIC", L"Program and Database Update", kShown | SS_LEFT | SS_NOPREFIX, -1, 0,
                      winui::Font::PageTitle);
  summary_ =
      AddControl(L"STATIC", SummaryText().c_str(), kShown | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, -1);
  note_ = AddControl(L"STATIC",
                     L"Update Now checks the update server: out-of-date signature databases are downloaded, "
                     L"verified and replaced together; a newer program version is downloaded and offered.",
                     kShown | SS_LEFT | SS_NOPREFIX, -1);
  controls_.info =
      AddControl(L"EDIT", L"", kShown | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                 kIdInfo, WS_EX_CLIENTEDGE);
  // A limit of 0 lifts the edit control's default text limit, so a long run of status lines is not
  // cut off.
  SendMessageW(controls_.info, EM_SETLIMITTEXT, 0, 0);
  controls_.progressText = AddControl(L"STATIC", L"", kShown | SS_LEFT | SS_NOPREFIX, kIdProgressText);
  controls_.progress = AddControl(PROGRESS_CLASSW, L"", kShown | PBS_SMOOTH, kIdProgress);
  updateNow_ = AddControl(L"BUTTON", L"&Update Now", kShown | BS_PUSHBUTTON | WS_TABSTOP, kIdUpdateNow);
  // Runs after every control exists, because it registers their handles with the layout.
  DeclareLayout();

  // An address the host gives (tests, an embedding program) counts as chosen
  // deliberately, as the machine-wide setting does; the build's own is https://.
  update::UpdateServerChoice server{NarrowFrom(host_.serverBase, CP_UTF8), true};
  // With no host address, both the address and whether an administrator chose it come from the
  // configured server.
  if (host_.serverBase.empty()) server = update::ConfiguredUpdateServer(platform::NativeRegistry());
  update::UpdateSettings settings;
  settings.serverBase = server.address;
  // The transport policy depends on the address and on whether an administrator chose it. The same
  // policy is given to both downloaders.
  settings.transport = update::PolicyForServer(server.address, server.chosenByAdministrator);
  settings.programFolder = host_.programFolder;
  settings.appDataFolder = host_.appDataFolder.empty() ? ApplicationDataFolder() : host_.appDataFolder;
  settings.programName = AnsiFrom(host_.programTitle);
  settings.localVersion =
      host_.engineVersion.empty() ? std::string(engine::kVersion) : AnsiFrom(host_.engineVersion);
  settings.keys = update::HeldPublisherKeys();
  settings.installerFolder = host_.programFolder / kInstallerFolderName;

  // A host-supplied probe takes precedence over the one loaded from the program folder.
  if (host_.connectivityProbe)
    probe_ = std::make_unique<HostProbe>(host_.connectivityProbe);
  else
    probe_ = std::make_unique<InetProbe>(host_.programFolder);
  downloader_ = update::MakeNativeDownloader(settings.transport);
  // Posts kDownloadMessage for progress and kDownloadMessage + 1 when finished to this window,
  // which already exists in OnCreate.
  background_ =
      std::make_unique<update::win32::WindowDownloader>(hwnd(), kDownloadMessage, settings.transport);
  view_ = std::make_unique<PageView>(controls_, Owner(), host_.programTitle);
  // The services hold the probe, downloaders and view by reference. flow_ is declared after them,
  // so it is destroyed first.
  update::UpdateServices services{*probe_,
                                  *downloader_,
                                  *background_,
                                  update::NativeUpdateFiles(),
                                  *view_,
                                  LoadedValues(),
                                  [] { return sigdb::LocalToday(); },
                                  host_.databasesReplaced};
  // These two hooks are set after construction and are not part of the aggregate above.
  services.installerTrustProblem = update::win32::AuthenticodeProblem;
  services.makeInstallerFolder = update::win32::MakeInstallerFolder;
  flow_ = std::make_unique<update::UpdateFlow>(std::move(settings), std::move(services));
  return true;
}

// The texts keep to the top, the text box takes what is left, and the progress
// line, the bar and "&Update Now" keep to the bottom.
void Page::DeclareLayout() {
  const winui::DialogUnits& du = theme().Units();
  // Positions are given in a 1000 by 1000 reference space. The anchors decide which edges follow
  // the real size.
  constexpr winui::Size kReference{1000, 1000};
  const int left = du.X(kMarginX);
  const int right = kReference.width - left;
  int y = du.Y(kMarginY);
  const auto top = [&](HWND control, int height) {
    layout().Add(control, {left, y, right, y + height},
                 winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorTop);
  };
  top(title_, du.Y(kTitleHeight));
  // Each top control moves y down by its own height, plus a gap where a gap follows.
  y += du.Y(kTitleHeight) + du.Y(kGap);
  top(summary_, du.Y(kLineHeight));
  y += du.Y(kLineHeight);
  top(note_, du.Y(2 * kLineHeight));
  y += du.Y(2 * kLineHeight) + du.Y(kGap);

  // The button row starts one margin plus one button height above the reference bottom. The
  // progress text sits a gap and a line above it.
  const int bottomRow = kReference.height - du.Y(kMarginY) - du.Y(kButtonHeight);
  const int textBottom = bottomRow - du.Y(kGap) - du.Y(kLineHeight);
  constexpr std::uint8_t kBottomWide = winui::kAnchorLeft | winui::kAnchorRight | winui::kAnchorBottom;
  layout().SetReference(kReference);
  // The text box is anchored on all sides, so it takes all the height the other controls leave
  // free.
  layout().Add(controls_.info, {left, y, right, textBottom - du.Y(kGap)}, winui::kAnchorAll);
  layout().Add(controls_.progressText, {left, textBottom, right, textBottom + du.Y(kLineHeight)},
               kBottomWide);
  // Centres the shorter bar vertically against the button: it is offset by half the height
  // difference.
  const int barTop = bottomRow + (du.Y(kButtonHeight) - du.Y(kBarHeight)) / 2;
  // The bar stops a double gap short of the button's left edge.
  const int barRight = right - du.X(kButtonWidth) - du.X(kGap * 2);
  layout().Add(controls_.progress, {left, barTop, barRight, barTop + du.Y(kBarHeight)}, kBottomWide);
  layout().Add(updateNow_, {right - du.X(kButtonWidth), bottomRow, right, bottomRow + du.Y(kButtonHeight)},
               winui::kAnchorRight | winui::kAnchorBottom);
}

void Page::RunCheck() {
  // The check blocks this thread during its downloads; a second click waits.
  EnableWindow(updateNow_, FALSE);
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  flow_->Run();
  SetCursor(previous);
  EnableWindow(updateNow_, TRUE);
  // The summary is rebuilt after the run, so it reflects whatever values LoadedValues holds now.
  SetWindowTextW(summary_, SummaryText().c_str());
}

void Page::DownloadEvent(WPARAM which) {
  if (which == 0) {
    // Takes the latest progress the background downloader stored and passes it to the flow.
    const auto progress = background_->TakeProgress();
    flow_->OnDownloadProgress(progress.received, progress.total, progress.destination);
    return;
  }
  const auto finished = background_->TakeFinished();
  // Without a stored finished event the message is ignored.
  if (!finished) return;
  if (finished->complete)
    flow_->OnDownloadComplete(finished->total, finished->destination);
  else
    flow_->OnDownloadError(finished->destination, finished->reason);
}

LRESULT Page::ColorStatic(HDC dc, HWND control) const {
  // The note and the progress line are drawn in the muted colour; every other static uses the
  // normal text colour.
  const bool muted = control == note_ || control == controls_.progressText;
  SetBkColor(dc, colours::kPageBackground);
  SetTextColor(dc, muted ? colours::kTextMuted : colours::kText);
  // WM_CTLCOLORSTATIC expects a brush for the background; this is the theme's page-background
  // brush.
  return reinterpret_cast<LRESULT>(winui::Theme::Brush(colours::kPageBackground));
}

}  // namespace

HWND CreateUpdatePage(HWND parent, const UpdatePageHost& host) {
  // Registers the progress-bar and standard control classes before OnCreate creates controls of
  // those classes.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  winui::WindowPlacement placement;
  placement.exStyle = WS_EX_CONTROLPARENT;
  placement.style = WS_CHILD | WS_CLIPCHILDREN;
  placement.title = L"Update";
  placement.parent = parent;
  // The Page keeps its own copy of the host. Only databaseValues is held by pointer.
  return winui::Window::Create(std::make_unique<Page>(host), {kClassName}, placement);
}

void ShowUpdate(HWND updatePage) {
  // A null handle is ignored, so a page that failed to be created is simply not shown.
  if (updatePage == nullptr) return;
  SetWindowPos(updatePage, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // The button is found by its control id among the page's children.
  SetFocus(GetDlgItem(updatePage, kIdUpdateNow));
}

std::wstring UpdateServerAddress() {
  // The configured address is UTF-8 and is widened to UTF-16 here.
  return WideFrom(update::ConfiguredUpdateServer(platform::NativeRegistry()).address, CP_UTF8);
}

}  // namespace kestro::update_page
