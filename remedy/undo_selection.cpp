/*
 * Filters the sections of a parsed undo file down to what the repair pass's step table touches,
 * and returns the kept keys plus one skip line for each dropped key or value. Touched indexes the
 * resolved steps by root and normalised, lower-cased path: keys written or created, values set,
 * values set or deleted, and keys deleted. SelectRepairUndo then decides each section against that
 * index. A removal must lie on the way to a written key, and a recursive walk of the live registry
 * must find below it only what the pass makes. A key under a deleted key is kept whole, and any
 * other key keeps only the values that steps touch.
 */
#include "remedy/undo_selection.hpp"

#include <algorithm>
#include <set>
#include <tuple>

namespace kestro::remedy {
namespace {

using platform::RegistryRoot;

// Folds only ASCII A-Z to lower case; every other byte, including UTF-8 sequences, passes through
// unchanged, so comparisons here ignore ASCII case only.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// `inner` is `outer` or lies below it (both lower case, normalised).
bool Within(const std::string& inner, const std::string& outer) {
  // The backslash test stops a sibling that shares a prefix from matching: "run" lies within "run"
  // and within "run\x", but "runonce" does not lie within "run".
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '\\');
}

using KeyId = std::pair<RegistryRoot, std::string>;                  // root, lower-case path
using ValueId = std::tuple<RegistryRoot, std::string, std::string>;  // and lower-case value name

// What the step table touches, in lower case.
struct Touched {
  std::vector<KeyId> written;  // keys the pass writes into or creates
  // Values the pass sets but does not delete; OnlyWhatThePassMakes accepts only these as present
  // below a key it would remove.
  std::set<ValueId> writtenValues;
  std::set<ValueId> values;    // values the pass sets or deletes
  std::vector<KeyId> deleted;  // keys the pass deletes

  // Every step key goes through NormalisedKeyPath and Lower, so each later lookup compares like
  // with like; DeleteFile steps touch no registry entry and add nothing.
  explicit Touched(std::span<const ResolvedStep> steps) {
    for (const ResolvedStep& step : steps) {
      const KeyId key{step.root, Lower(NormalisedKeyPath(step.key))};
      const ValueId value{key.first, key.second, Lower(step.name)};
      switch (step.step->action) {
        case RepairAction::SetText:
        case RepairAction::SetNumber:
          written.push_back(key);
          writtenValues.insert(value);
          values.insert(value);
          break;
        case RepairAction::CreateKey:
          written.push_back(key);
          break;
        case RepairAction::DeleteValue:
          values.insert(value);
          break;
        case RepairAction::DeleteKey:
          deleted.push_back(key);
          break;
        case RepairAction::DeleteFile:
          break;
      }
    }
  }

  // True when path equals, or lies below, a key that some step deletes under the same root.
  bool UnderDeletedKey(RegistryRoot root, const std::string& path) const {
    return std::any_of(deleted.begin(), deleted.end(),
                       [&](const KeyId& k) { return k.first == root && Within(path, k.second); });
  }
  // The key is a key the pass writes into, or lies on the way to one.
  bool OnTheWayToWritten(RegistryRoot root, const std::string& path) const {
    // The arguments to Within are the reverse of UnderDeletedKey: the written key must lie within
    // path, so each ancestor of a written key counts, e.g. "software" for a written
    // "software\a\b".
    return std::any_of(written.begin(), written.end(),
                       [&](const KeyId& k) { return k.first == root && Within(k.second, path); });
  }
  // An exact path match only: a value step counts for its own key, not for that key's parents or
  // children.
  bool ValueKey(RegistryRoot root, const std::string& path) const {
    return std::any_of(values.begin(), values.end(),
                       [&](const ValueId& v) { return std::get<0>(v) == root && std::get<1>(v) == path; });
  }
};

std::string KeyText(const RegFileKey& key) { return std::string(RootName(key.root)) + "\\" + key.path; }

std::string ValueText(const RegFileKey& key, const RegFileValue& value) {
  // The default value, whose name is empty, is shown as @, as .reg files write it; other names are
  // quoted.
  return KeyText(key) + " " + (value.name.empty() ? std::string("@") : "\"" + value.name + "\"");
}

// Everything now at or below `path` is what the pass makes: keys on the way to
// the keys it writes into, and the values it writes. `reason` says what is not.
bool OnlyWhatThePassMakes(platform::RegistryAccess& registry, const Touched& touched, RegistryRoot root,
                          const std::string& path, std::string& reason, int depth = 0) {
  constexpr int kDeepest = 64;  // registry keys nest at most 512 deep; the pass's keys far less
  // Depth counts the levels below the key where the walk started; past kDeepest the removal is
  // refused instead of walking further.
  if (depth > kDeepest) {
    reason = path + " lies too deep";
    return false;
  }
  const long opened = registry.OpenKey(root, path);
  // A key that no longer exists holds nothing the pass did not make, so removing it is allowed.
  if (opened == platform::kRegNotFound) return true;
  std::vector<platform::RegistryValue> values;
  std::vector<std::string> subkeys;
  // Any failure to open or list the key counts as unknown content, and the removal is refused.
  if (opened != platform::kRegOk || registry.ListValues(root, path, values) != platform::kRegOk ||
      registry.ListSubkeys(root, path, subkeys) != platform::kRegOk) {
    reason = path + " cannot be read";
    return false;
  }
  const std::string lower = Lower(path);
  for (const platform::RegistryValue& value : values) {
    // Each value present must be one that a step writes; a value a step only deletes, or one added
    // since, blocks the removal.
    if (touched.writtenValues.count({root, lower, Lower(value.name)}) == 0) {
      reason = path + " holds the value \"" + value.name + "\", which the repair does not write";
      return false;
    }
  }
  for (const std::string& subkey : subkeys) {
    const std::string child = path + "\\" + subkey;
    // Each subkey must itself lie on the way to a written key and is then walked recursively; the
    // first offending entry stops the whole walk with its reason.
    if (!touched.OnTheWayToWritten(root, Lower(child))) {
      reason = child + " is a key the repair does not make";
      return false;
    }
    if (!OnlyWhatThePassMakes(registry, touched, root, child, reason, depth + 1)) return false;
  }
  return true;
}

}  // namespace

UndoSelection SelectRepairUndo(platform::RegistryAccess& registry, std::span<const RegFileKey> keys,
                               std::span<const ResolvedStep> steps) {
  const Touched touched(steps);
  UndoSelection selection;
  for (const RegFileKey& key : keys) {
    const std::string path = NormalisedKeyPath(key.path);
    const std::string lower = Lower(path);
    // An empty normalised path names a root itself, which is refused both for removal and for
    // import.
    if (path.empty()) {
      selection.skipped.push_back(KeyText(key) + ": a whole root is never changed");
      continue;
    }
    if (key.remove) {
      std::string reason;
      // A removal needs two tests: the key must be one the pass makes, and its current content in
      // the live registry must be only what the pass makes.
      if (!touched.OnTheWayToWritten(key.root, lower)) {
        selection.skipped.push_back("[-" + KeyText(key) + "]: the repair does not make this key");
      } else if (!OnlyWhatThePassMakes(registry, touched, key.root, path, reason)) {
        selection.skipped.push_back("[-" + KeyText(key) + "]: kept, " + reason);
      } else {
        selection.keys.push_back(key);
      }
      continue;
    }
    // This test comes before the value filter, so a key below a deleted key keeps all its values,
    // even names that no step mentions.
    if (touched.UnderDeletedKey(key.root, lower)) {
      selection.keys.push_back(key);  // restored whole, as the pass removed it
      continue;
    }
    // A key on the way to a written key passes here even without value steps; its values are still
    // filtered below.
    if (!touched.ValueKey(key.root, lower) && !touched.OnTheWayToWritten(key.root, lower)) {
      selection.skipped.push_back(KeyText(key) + ": the repair does not touch this key");
      continue;
    }
    // The section is rebuilt from root and path with no values, and only the values that steps
    // touch are added back.
    RegFileKey kept{key.root, key.path, false, {}};
    for (const RegFileValue& value : key.values) {
      if (touched.values.count({key.root, lower, Lower(value.name)}) != 0) {
        kept.values.push_back(value);
      } else {
        selection.skipped.push_back(ValueText(key, value) + ": the repair does not touch this value");
      }
    }
    // A section whose values were all dropped is left out, while a section that had no values to
    // begin with is still kept.
    if (!kept.values.empty() || key.values.empty()) selection.keys.push_back(std::move(kept));
  }
  return selection;
}

}  // namespace kestro::remedy
