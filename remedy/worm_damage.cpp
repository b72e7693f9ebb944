/*
 * Finds and undoes shortcut-worm damage at a drive root, working only through the FileOps
 * interface. FindWormDamage lists the root once and skips links, kept entries and detected files.
 * Non-empty folders with invisible names go to the folders to empty, other hidden or system
 * entries go to the entries to unhide, and detected .lnk files directly at the root go to the
 * shortcuts to delete. A plan that shows neither a shortcut named after a hidden entry nor an
 * invisible folder is reset to an empty plan. RepairWormDamage then works through the plan in
 * order and journals every outcome: shortcuts first, then the moves out of invisible folders, then
 * clearing attributes.
 */
#include "remedy/worm_damage.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "remedy/delete_routine.hpp"

namespace kestro::remedy {
namespace {
namespace fs = std::filesystem;

// Copies the path's UTF-8 bytes unchanged into a std::string for journal lines.
std::string Text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Only ASCII A-Z are folded; all other bytes, multi-byte UTF-8 included, compare exactly.
std::string AsciiLower(std::u8string_view text) {
  std::string lower(text.begin(), text.end());
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// File names compare without regard to ASCII case, as on the drives' file systems.
bool SameName(const fs::path& a, const fs::path& b) { return AsciiLower(a.u8string()) == AsciiLower(b.u8string()); }

// The next code point of UTF-8 text, or nothing for an invalid sequence.
std::optional<char32_t> NextCodePoint(std::u8string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // The caller keeps at below text.size(); the lead byte's high bits give the sequence length and
  // its low bits the first payload bits.
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0;
  // ASCII is a single byte and needs no range check.
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the text is invalid, so nothing is read past the end.
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    // Each continuation byte must match 10xxxxxx and adds six bits; e.g. C2 A0 gives (0x02 << 6) |
    // 0x20 = 0xA0.
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms ("\xC0\xA0" for a blank), surrogates and values beyond
  // U+10FFFF are not UTF-8.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // kSmallest is indexed by sequence length, so index 2 holds the smallest value a two-byte form
  // may carry.
  if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return std::nullopt;
  at += length;
  return value;
}

bool IsInvisibleCodePoint(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  // The ranges are inclusive and are tested by a linear scan.
  static constexpr std::array<Range, 19> kInvisible{{
      {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
      {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F},
      {0x205F, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},
      {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xE0000, 0xE007F}, {0x1D173, 0x1D17A},
  }};
  return std::any_of(kInvisible.begin(), kInvisible.end(),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// extension() keeps the leading dot, so the name must end in ".lnk" in any ASCII case; a file
// named just "lnk" does not match.
bool IsShortcutName(const fs::path& name) { return AsciiLower(name.extension().u8string()) == ".lnk"; }

// The root in the form parent_path() gives for its entries.
fs::path RootKey(const fs::path& root) { return (root / "x").lexically_normal().parent_path(); }

bool IsHiddenOrSystem(platform::FileOps& files, const fs::path& path) {
  const platform::HiddenAttributes a = files.HiddenAttributesOf(path);
  return a.hidden || a.system;
}

// A free name at the root for an entry called `name`: the name itself, or
// with " (2)", " (3)", ... before a file's extension (after a folder's name).
// Taken means anything stands there, a link included.
std::optional<fs::path> FreeRootName(platform::FileOps& files, const fs::path& root, const fs::path& name,
                                     bool isFolder, int& copy) {
  // copy is taken by reference, so a caller that retries after a failed rename resumes from the
  // next number instead of from 1.
  constexpr int kMaxCopies = 1000;
  // A folder keeps its whole name as the stem, so "a.b" becomes "a.b (2)", not "a (2).b".
  const std::u8string stem = isFolder ? name.u8string() : name.stem().u8string();
  const std::u8string extension = isFolder ? std::u8string() : name.extension().u8string();
  for (; copy <= kMaxCopies; ++copy) {
    std::u8string candidate = stem;
    if (copy > 1) {
      const std::string number = " (" + std::to_string(copy) + ")";
      candidate += std::u8string(number.begin(), number.end());
    }
    candidate += extension;
    const fs::path target = root / fs::path(candidate);
    // Only existence is tested here; the rename itself must still refuse a name that is taken
    // between this test and the move.
    if (!files.Exists(target)) return target;
  }
  // Once kMaxCopies candidates are all taken, no name is offered.
  return std::nullopt;
}

}  // namespace

bool IsInvisibleName(std::u8string_view name) {
  // An empty name is not invisible, and the first invalid UTF-8 sequence ends the test with false.
  if (name.empty()) return false;
  std::size_t at = 0;
  while (at < name.size()) {
    const std::optional<char32_t> c = NextCodePoint(name, at);
    if (!c || !IsInvisibleCodePoint(*c)) return false;
  }
  return true;
}

bool IsKeptRootEntry(const fs::path& name) {
  // desktop.ini is hidden and system by Windows' own design, not by a worm.
  static constexpr std::array<std::string_view, 6> kKept{
      "system volume information", "$recycle.bin", "recycler", "recycled", "[ kestro ]", "desktop.ini"};
  // The name is compared exactly after ASCII lower-casing, so any mix of case in a kept name still
  // matches.
  const std::string lower = AsciiLower(name.u8string());
  return std::find(kKept.begin(), kKept.end(), lower) != kKept.end();
}

WormDamagePlan FindWormDamage(platform::FileOps& files, const fs::path& root, std::span<const DetectedFile> detections) {
  WormDamagePlan plan;
  plan.root = root;
  // A detection lies at the root exactly when its normalised parent_path() equals this key.
  const fs::path rootKey = RootKey(root);
  // Paths are compared only after lexically_normal, with no case folding and no resolving of
  // links.
  const auto isDetected = [&](const fs::path& path) {
    return std::any_of(detections.begin(), detections.end(),
                       [&](const DetectedFile& d) { return d.path.lexically_normal() == path.lexically_normal(); });
  };

  std::vector<fs::path> hiddenNames;
  for (const platform::FolderEntry& entry : files.ListFolder(root)) {
    const fs::path name = entry.path.filename();
    // Links are never entered or changed, kept entries belong to the system, and detected files
    // are left to the shortcut deletion.
    if (entry.kind == platform::EntryKind::Link || IsKeptRootEntry(name) || isDetected(entry.path)) continue;
    if (entry.kind == platform::EntryKind::Folder && IsInvisibleName(name.u8string())) {
      // An empty invisible-name folder is neither emptied nor unhidden.
      if (!files.ListFolder(entry.path).empty()) plan.invisibleFolders.push_back(entry.path);
      continue;
    }
    if (IsHiddenOrSystem(files, entry.path)) {
      plan.unhide.push_back(entry.path);
      // These names are kept so that shortcuts can be matched against them below.
      hiddenNames.push_back(name);
    }
  }

  for (const DetectedFile& detection : detections) {
    const fs::path name = detection.path.filename();
    // A shortcut counts as named after a hidden entry when its stem matches that entry's name,
    // e.g. photos.lnk beside a hidden photos folder.
    if (detection.path.lexically_normal().parent_path() != rootKey || !IsShortcutName(name)) continue;
    plan.shortcuts.push_back(detection);
    const fs::path target = name.stem();
    if (std::any_of(hiddenNames.begin(), hiddenNames.end(), [&](const fs::path& n) { return SameName(n, target); })) {
      plan.namedShortcutFound = true;
    }
  }
  // Without the worm pattern nothing is to be done, so any shortcuts and hidden entries already
  // collected are dropped as well.
  if (!plan.Found()) plan = WormDamagePlan{.root = root};
  return plan;
}

RepairOutcome RepairWormDamage(platform::FileOps& files, DeleteRoutine& routine, const WormDamagePlan& plan,
                               RepairJournal& journal) {
  RepairOutcome outcome;
  // A plan without the pattern changes nothing and writes nothing to the journal.
  if (!plan.Found()) return outcome;
  const auto failed = [&](const std::string& line) {
    ++outcome.failures;
    journal.Change(line);
  };

  for (const DetectedFile& shortcut : plan.shortcuts) {
    // A shortcut that was gone before the repair is journalled, but counted neither as removed nor
    // as failed.
    if (!files.Exists(shortcut.path)) {
      journal.Change("Shortcut already removed: " + Text(shortcut.path));
    } else if (routine.Delete(shortcut.path, shortcut.identity)) {
      ++outcome.shortcutsRemoved;
      journal.Change("Removed shortcut: " + Text(shortcut.path));
    } else {
      failed("Could not remove shortcut: " + Text(shortcut.path));
    }
  }

  // Entries that are moved back and folders that are kept are added to this list, so the last loop
  // clears their attributes too.
  std::vector<fs::path> shown = plan.unhide;
  for (const fs::path& folder : plan.invisibleFolders) {
    // The folder is checked again, because it may have become a link or a file after the plan was
    // made.
    if (files.IsLink(folder) || !files.IsFolder(folder)) {
      failed("Left alone (no longer a folder): " + Text(folder));
      continue;
    }
    for (const platform::FolderEntry& entry : files.ListFolder(folder)) {
      if (entry.kind == platform::EntryKind::Link) {
        journal.Change("Left in place (a link is never followed or moved): " + Text(entry.path));
        continue;
      }
      // The rename itself refuses a taken name, so a name taken meanwhile
      // moves on to the next number instead of being replaced.
      platform::FileError error = platform::FileError::Exists;
      std::optional<fs::path> target;
      // error starts as Exists so the loop runs at least once; each Exists from the rename
      // advances copy and asks for the next free name, e.g. report.doc is taken, so report (2).doc
      // is tried next.
      for (int copy = 1; error == platform::FileError::Exists; ++copy) {
        target = FreeRootName(files, plan.root, entry.path.filename(), entry.kind == platform::EntryKind::Folder, copy);
        // When no free name is left, the attempts stop and target stays empty.
        if (!target) break;
        error = files.RenameFile(entry.path, *target, /*replace=*/false);
      }
      // Success needs both a target and a rename without error; otherwise the failure line names
      // the error or the lack of a free name.
      if (target && error == platform::FileError::None) {
        ++outcome.entriesMoved;
        shown.push_back(*target);
        journal.Change("Moved back: " + Text(entry.path) + " -> " + Text(*target));
      } else {
        failed("Could not move back: " + Text(entry.path) +
               (target ? " (" + std::string(platform::FileErrorText(error)) + ")" : " (no free name)"));
      }
    }
    // A folder that still holds entries, such as links or entries that failed to move, is kept.
    if (files.RemoveEmptyFolder(folder)) {
      ++outcome.foldersRemoved;
      journal.Change("Removed empty folder: " + Text(folder));
    } else {
      // What is left inside stays reachable.
      journal.Change("Kept folder (not empty): " + Text(folder));
      shown.push_back(folder);
    }
  }

  for (const fs::path& path : shown) {
    // Links are never changed, and entries that are already visible are skipped without being
    // counted.
    if (files.IsLink(path) || !IsHiddenOrSystem(files, path)) continue;
    if (files.ClearHiddenSystemAttributes(path)) {
      ++outcome.entriesShown;
      journal.Change("Made visible: " + Text(path));
    } else {
      failed("Could not make visible: " + Text(path));
    }
  }
  return outcome;
}

}  // namespace kestro::remedy
