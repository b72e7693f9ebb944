#pragma once
// The damage a shortcut worm leaves on a removable drive's root, found and
// undone. The worm hides the user's files and folders (hidden and system
// attributes) and puts shortcuts that start it in their place, named as they
// are; or it moves everything into a folder whose name is invisible (one
// no-break space, say) and leaves one shortcut. The repair removes only what
// the scan detected, makes the user's entries visible again, moves the content
// of the invisible-name folders back to the root without ever overwriting, and
// logs every change.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.hpp"

namespace kestro::remedy {

class DeleteRoutine;

// A file the scan detected, with the identity it had when it was checked.
struct DetectedFile {
  std::filesystem::path path;
  std::optional<platform::FileIdentity> identity;
};

// What the repair would do on one drive root.
struct WormDamagePlan {
  std::filesystem::path root;
  std::vector<DetectedFile> shortcuts;                // detected shortcuts at the root, to delete
  std::vector<std::filesystem::path> unhide;          // hidden or system entries of the user at the root
  std::vector<std::filesystem::path> invisibleFolders;  // folders of invisible names holding entries
  bool namedShortcutFound = false;  // a detected shortcut is named as a hidden entry beside it
  // True when the shortcut-worm pattern is on the drive.
  bool Found() const { return namedShortcutFound || !invisibleFolders.empty(); }
};

// True for a name made only of blanks, no-break spaces and other characters
// that show nothing (zero-width ones, the U+2000-U+200F spaces and marks, the
// ideographic space, the byte-order mark, ...). The name is UTF-8; an invalid
// sequence is not invisible.
bool IsInvisibleName(std::u8string_view name);

// True for the root entries the repair never changes: the system's own
// folders, the recycle bins and the quarantine folder.
bool IsKeptRootEntry(const std::filesystem::path& name);

// Looks at the root's listing (links are never entered) and the detections.
WormDamagePlan FindWormDamage(platform::FileOps& files, const std::filesystem::path& root,
                              std::span<const DetectedFile> detections);

// Where the repair writes each change it makes or fails to make.
class RepairJournal {
 public:
  virtual ~RepairJournal() = default;
  virtual void Change(const std::string& line) = 0;
};

struct RepairOutcome {
  std::size_t shortcutsRemoved = 0;
  std::size_t entriesShown = 0;  // entries whose hidden and system attributes were cleared
  std::size_t entriesMoved = 0;
  std::size_t foldersRemoved = 0;
  std::size_t failures = 0;  // changes that could not be made (each logged)
};

// Carries out the plan: the shortcuts go through the delete routine with their
// scan identity (a shortcut changed since the scan stays); each entry of an
// invisible-name folder is renamed to the root under its own name, or "name
// (2).ext", "name (3).ext", ... when taken (links are left where they are,
// never followed or moved); the folder is removed once empty and otherwise
// kept and made visible; then the hidden and system attributes of the user's
// entries at the root (moved ones included) are cleared.
RepairOutcome RepairWormDamage(platform::FileOps& files, DeleteRoutine& routine, const WormDamagePlan& plan,
                               RepairJournal& journal);

}  // namespace kestro::remedy
