#pragma once
// The folder tree of the "Directory" tab: "My Computer" with the drives below
// it; a folder's subfolders are read when it is first expanded. Selecting a
// node gives the text the target box takes. The icons ("My Computer"'s and the
// drives') and the folder listings (names, icons, whether each has subfolders)
// are read on a worker and posted back to the page: a slow or gone drive never
// holds the window.

#include <windows.h>
// The Windows headers below build on the types above.
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winui/fact_worker.hpp"

namespace kestro::app::scan_page {

// A folder's subfolders as the worker read them, sorted by name.
struct Subfolder {
  std::wstring name;
  int icon = 0;  // place in the small system image list
  bool hasSubfolders = false;
};
using SubfolderListing = std::vector<Subfolder>;

class FolderTree {
 public:
  // The worker's results are announced by posting `readyMessage` to `parent`,
  // which hands it to OnFactsReady.
  HWND Create(HWND parent, int id, UINT readyMessage);
  HWND Handle() const { return tree_; }
  // Fills the root and the drives (again, when called again).
  void LoadDrives();
  // TVN_ITEMEXPANDINGW: reads the subfolders of a node the first time.
  void OnExpanding(const NMTREEVIEWW& info);
  // TVN_SELCHANGEDW: the target box text of the selected node.
  std::optional<std::wstring> TargetOf(const NMTREEVIEWW& info) const;
  // The message given to Create: takes what the worker has read.
  void OnFactsReady();

 private:
  // What the worker reads for a node: a drive's icon, or a folder's subfolders.
  struct NodeFacts {
    bool isListing = false;  // a folder's subfolders, else a drive's icon
    int icon = 0;
    SubfolderListing subfolders;
  };

  HTREEITEM AddNode(HTREEITEM parent, const std::wstring& caption, const std::wstring& path, int icon,
                    bool hasChildren);
  void ShowSubfolders(std::size_t node, const SubfolderListing& subfolders);

  HWND tree_ = nullptr;
  HTREEITEM root_ = nullptr;
  std::vector<std::wstring> paths_;  // lParam of a node = index + 1; the root has 0
  std::vector<HTREEITEM> items_;     // the node of each path
  std::vector<bool> loaded_;
  std::uint64_t generation_ = 0;     // of the nodes shown (LoadDrives starts a new one)
  std::unique_ptr<winui::FactWorker<NodeFacts>> worker_;
};

}  // namespace kestro::app::scan_page
