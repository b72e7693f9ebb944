// Fuzzes what the drive guard reads from names it did not choose: mount table
// lines (mount points are any name a user mounted at) and the names on a drive
// root judged invisible. Besides "no crash", it checks that an invisible name
// is valid, non-empty UTF-8, and that every mount entry parsed has its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/scan/media_watch.hpp"
#include "io/utf8_text.hpp"
#include "remedy/worm_damage.hpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const cli::MountEntry& mount : cli::ParseMountInfo(text)) {
    Require(!mount.id.empty() && !mount.device.empty() && !mount.fsType.empty());
  }
  const std::u8string name(reinterpret_cast<const char8_t*>(data), size);
  if (remedy::IsInvisibleName(name)) Require(!name.empty() && io::IsValidUtf8(text));
  return 0;
}
