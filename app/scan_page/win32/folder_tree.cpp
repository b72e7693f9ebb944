#include "app/scan_page/win32/folder_tree.hpp"

#include <shellapi.h>
#include <shlobj.h>
#include <uxtheme.h>

#include <algorithm>

#include "app/scan_page/page_texts.hpp"
#include "app/scan_page/win32/wide_text.hpp"
#include "winui/handles.hpp"
#include "winui/theme.hpp"

namespace kestro::app::scan_page {
namespace {

DriveKind KindOf(UINT type) {
  switch (type) {
    case DRIVE_FIXED:
      return DriveKind::Fixed;
    case DRIVE_CDROM:
      return DriveKind::Optical;
    case DRIVE_REMOVABLE:
      return DriveKind::Removable;
    case DRIVE_REMOTE:
      return DriveKind::Network;
    default:
      return DriveKind::Other;
  }
}

bool HasSubfolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data{};
  const winui::OwnedFind find(FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data,
                                               FindExSearchLimitToDirectories, nullptr, 0));
  if (!find) return false;
  bool found = false;
  do {
    const std::wstring name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != L"." && name != L"..")
      found = true;
  } while (!found && FindNextFileW(find.get(), &data));
  return found;
}

std::wstring WithBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  return path;
}

// The small shell icon of a path; empty: "My Computer".
int IconOf(const std::wstring& path) {
  SHFILEINFOW info{};
  if (path.empty()) {
    PIDLIST_ABSOLUTE computer = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer))) {
      SHGetFileInfoW(reinterpret_cast<LPCWSTR>(computer), 0, &info, sizeof info,
                     SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
      CoTaskMemFree(computer);
    }
    return info.iIcon;
  }
  SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  return info.iIcon;
}

// The small icon of any folder, from its attributes alone (no disk is asked).
int FolderIcon() {
  SHFILEINFOW info{};
  SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                 SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  return info.iIcon;
}

// The subfolders of `folder` (with its trailing backslash), sorted by name,
// each with its icon and whether it has subfolders itself.
SubfolderListing ReadSubfolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  const winui::OwnedFind find(FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data,
                                               FindExSearchLimitToDirectories, nullptr, 0));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != L"." && name != L"..") {
        names.push_back(name);
      }
    } while (FindNextFileW(find.get(), &data));
  }
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
  SubfolderListing listing;
  for (std::wstring& name : names) {
    const std::wstring path = folder + name;
    listing.push_back({std::move(name), IconOf(path), HasSubfolder(WithBackslash(path))});
  }
  return listing;
}

// A tree path the worker is asked about: "D" + a drive root for its icon
// ("D" alone: the root's "My Computer" icon), "F" + a folder for its subfolders.
constexpr wchar_t kDriveJob = L'D';
constexpr wchar_t kFolderJob = L'F';
// The row the root's icon is asked for under: the root has no place in paths_.
constexpr std::size_t kRootRow = static_cast<std::size_t>(-1);

}  // namespace

HWND FolderTree::Create(HWND parent, int id, UINT readyMessage) {
  worker_ = std::make_unique<winui::FactWorker<NodeFacts>>(parent, readyMessage, [](const std::wstring& job) {
    NodeFacts facts;
    const std::wstring path = job.substr(1);
    facts.isListing = job.front() == kFolderJob;
    if (facts.isListing) facts.subfolders = ReadSubfolders(path);
    else facts.icon = IconOf(path);
    return facts;
  });
  tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS | WS_TABSTOP | WS_CLIPSIBLINGS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  winui::Theme::ForWindow(parent).UseFont(tree_);
  SetWindowTheme(tree_, L"Explorer", nullptr);
  // The system's small image list, asked of a folder's attributes alone (no disk is asked).
  SHFILEINFOW info{};
  auto images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (images != nullptr) TreeView_SetImageList(tree_, images, TVSIL_NORMAL);
  return tree_;
}

HTREEITEM FolderTree::AddNode(HTREEITEM parent, const std::wstring& caption, const std::wstring& path,
                              int icon, bool hasChildren) {
  LPARAM tag = 0;
  if (!path.empty()) {
    paths_.push_back(path);
    loaded_.push_back(false);
    items_.push_back(nullptr);
    tag = static_cast<LPARAM>(paths_.size());
  }
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<wchar_t*>(caption.c_str());
  insert.item.lParam = tag;
  insert.item.cChildren = hasChildren ? 1 : 0;
  insert.item.iImage = icon;
  insert.item.iSelectedImage = icon;
  const HTREEITEM item = TreeView_InsertItem(tree_, &insert);
  if (tag != 0) items_.back() = item;
  return item;
}

void FolderTree::LoadDrives() {
  TreeView_DeleteAllItems(tree_);
  paths_.clear();
  items_.clear();
  loaded_.clear();
  // A new generation: what the worker still has of the old nodes is dropped.
  worker_->Request(++generation_, {});
  // Every icon below comes from the worker (the shell may be slow to answer,
  // and a network or removable drive slower); a folder's stands in until then.
  const int standIn = FolderIcon();
  root_ = AddNode(TVI_ROOT, Wide(kMyComputer), L"", standIn, true);
  worker_->Add(kRootRow, std::wstring(1, kDriveJob));
  wchar_t drives[512] = {};
  const DWORD length = GetLogicalDriveStringsW(511, drives);
  for (const wchar_t* drive = drives; length > 0 && length < 512 && *drive != L'\0';
       drive += wcslen(drive) + 1) {
    const std::wstring path = drive;  // "C:\"
    const std::wstring caption = Wide(DriveCaption(KindOf(GetDriveTypeW(drive)), static_cast<char>(path[0])));
    AddNode(root_, caption, path, standIn, true);
    worker_->Add(paths_.size() - 1, kDriveJob + path);
  }
  TreeView_Expand(tree_, root_, TVE_EXPAND);
}

void FolderTree::OnExpanding(const NMTREEVIEWW& info) {
  if (info.action != TVE_EXPAND) return;
  const auto tag = static_cast<std::size_t>(info.itemNew.lParam);
  if (tag == 0 || tag > paths_.size() || loaded_[tag - 1]) return;
  loaded_[tag - 1] = true;
  // The subfolders are read on the worker and added when they come.
  worker_->Add(tag - 1, kFolderJob + WithBackslash(paths_[tag - 1]));
}

void FolderTree::OnFactsReady() {
  for (auto& result : worker_->Take()) {
    if (result.generation != generation_) continue;
    if (result.row != kRootRow && result.row >= items_.size()) continue;
    if (!result.fact.isListing) {
      TVITEMW item{};
      item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      item.hItem = result.row == kRootRow ? root_ : items_[result.row];
      item.iImage = item.iSelectedImage = result.fact.icon;
      TreeView_SetItem(tree_, &item);
      continue;
    }
    ShowSubfolders(result.row, result.fact.subfolders);
  }
}

void FolderTree::ShowSubfolders(std::size_t node, const SubfolderListing& subfolders) {
  const HTREEITEM parent = items_[node];
  const std::wstring folder = WithBackslash(paths_[node]);
  SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  if (subfolders.empty()) {
    // Nothing below after all: the node loses its expand button.
    TVITEMW item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = parent;
    item.cChildren = 0;
    TreeView_SetItem(tree_, &item);
  }
  for (const Subfolder& subfolder : subfolders) {
    AddNode(parent, subfolder.name, folder + subfolder.name, subfolder.icon, subfolder.hasSubfolders);
  }
  SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
  // The node was expanded while it had no children yet: show them now.
  if (!subfolders.empty()) TreeView_Expand(tree_, parent, TVE_EXPAND);
  InvalidateRect(tree_, nullptr, TRUE);
}

std::optional<std::wstring> FolderTree::TargetOf(const NMTREEVIEWW& info) const {
  if (info.itemNew.hItem == nullptr) return std::nullopt;
  const auto tag = static_cast<std::size_t>(info.itemNew.lParam);
  if (tag == 0) return Wide(TargetTextForNode("", true));
  if (tag > paths_.size()) return std::nullopt;
  return Wide(TargetTextForNode(Utf8(paths_[tag - 1]), false));
}

}  // namespace kestro::app::scan_page
