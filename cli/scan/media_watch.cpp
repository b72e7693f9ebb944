/*
 * Turns /proc/self/mountinfo into mount entries, decides whether a mount is removable, and watches
 * for new mounts. Start records the (id, mount point) key of every current mount. Each Poll reads
 * the table again and compares it with that set; new keys that pass the removable test are handed
 * to the scan callback. Run repeats Poll and the wait. Without Start first, the known set is
 * empty, so every mount on the first poll counts as an arrival.
 */
#include "cli/scan/media_watch.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

namespace kestro::cli {
namespace {
namespace fs = std::filesystem;

// Decodes the "\ooo" escapes the kernel writes for blanks, tabs, line breaks
// and backslashes in names.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs the backslash plus three octal digits; a shorter tail is copied as it
    // stands.
    if (text[i] == '\\' && text.size() - i >= 4) {
      const auto octal = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '7'; };
      if (octal(i + 1) && octal(i + 2) && octal(i + 3)) {
        // For example, "\040" gives 0*64 + 4*8 + 0 = 32, a blank; "\777" gives 511 and stays
        // literal.
        const int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
        if (value < 256) {
          out += static_cast<char>(value);
          i += 3;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// Splits on blanks and collapses runs of them, so "a  b" gives "a" and "b" and never an empty
// field.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t end = line.find(' ', at);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    if (stop > at) fields.push_back(line.substr(at, stop - at));
    at = stop;
  }
  return fields;
}

// Compares whole components, so "/media" itself counts as under "/media", but "/mediax" does not.
bool IsUnder(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// Only the first character matters, and a file that cannot be read gives false.
bool ReadsOne(const fs::path& file) {
  std::ifstream in(file);
  char c = 0;
  return in.get(c) && c == '1';
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const std::vector<std::string_view> f = Fields(line);
    // Optional fields begin at index 6, so the search for the "-" separator starts there.
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    // The line needs the type and source after the dash; with 10 fields and the dash at 6, index 8
    // must be below 10.
    if (f.size() < 7 || dash + 2 >= f.size()) continue;
    MountEntry entry;
    entry.id = std::string(f[0]);
    entry.device = std::string(f[2]);
    entry.mountPoint = fs::path(Unescape(f[4]));
    entry.fsType = std::string(f[dash + 1]);
    entry.source = Unescape(f[dash + 2]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::vector<MountEntry>> ProcMountTable::Read() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed read gives nothing, so Start fails or Poll skips that round.
  if (in.bad()) return std::nullopt;
  return ParseMountInfo(text);
}

bool IsRemovableMount(const MountEntry& mount, const fs::path& sysRoot) {
  if (IsUnder(mount.mountPoint, "/media") || IsUnder(mount.mountPoint, "/run/media")) return true;
  // The device must be one bare "major:minor" name under dev/block.
  if (mount.device.empty() || mount.device.find('/') != std::string::npos) return false;
  std::error_code ec;
  const fs::path device = fs::canonical(sysRoot / "dev" / "block" / mount.device, ec);
  if (ec) return false;
  // A partition's folder holds a "partition" file, and the removable flag is read from its parent
  // disk.
  const fs::path disk = fs::exists(device / "partition", ec) ? device.parent_path() : device;
  return ReadsOne(disk / "removable");
}

bool MediaWatcher::Start() {
  const auto mounts = table_.Read();
  if (!mounts) return false;
  known_.clear();
  for (const MountEntry& m : *mounts) known_.insert({m.id, m.mountPoint});
  return true;
}

void MediaWatcher::Poll(const std::function<bool()>& stopped) {
  const auto mounts = table_.Read();
  if (!mounts) return;  // read again next time
  std::set<Key> now;
  std::vector<const MountEntry*> arrived;
  for (const MountEntry& m : *mounts) {
    Key key{m.id, m.mountPoint};
    // Checking the current set as well keeps a key repeated within one reading from being scanned
    // twice.
    if (known_.count(key) == 0 && now.count(key) == 0) arrived.push_back(&m);
    now.insert(std::move(key));
  }
  // Mounts that went away are forgotten, so that the drive's next mount is an arrival.
  known_ = std::move(now);
  for (const MountEntry* m : arrived) {
    if (stopped()) return;
    if (removable_(*m)) scan_(*m);
  }
}

void MediaWatcher::Run(const std::function<bool()>& stopped, const std::function<void()>& wait) {
  while (!stopped()) {
    Poll(stopped);
    // Checking again after the scans means a stop raised during one ends the loop without a wait.
    if (stopped()) break;
    wait();
  }
}

}  // namespace kestro::cli
