/*
 * Names a Win32 image family from byte markers, only for files with an executable extension, a
 * nonzero PeProbe value and a size below the limit. Rows are tried in table order and the first
 * matching row's name is returned. Windowed rows search only their own byte range, while every
 * whole-file row shares one matcher pass over the entire file, run at the first whole-file row and
 * reused by the rest. Markers listed in a row's nativeImageOnly count only when the image has no
 * CLR runtime header, a test made at most once per call and only after such a marker is found.
 */
#include "checks/win32_family_check.hpp"

#include <algorithm>

#include "checks/clr_header.hpp"
#include "checks/extension_list.hpp"
#include "checks/marker_matcher.hpp"

namespace kestro::checks {
namespace {

// A row whose length is this value is searched over the whole file instead of a window.
constexpr std::int32_t kWholeFile = 0;

// Any one marker of a row is enough for its name. Windowed rows overlap (three start at 176), so
// when two of them match, the row listed first gives the name.
const std::vector<Win32FamilyRow> kRows = {
    {1, 70, {MarkerBytes({0xA8, 0xB6, 0xC1, 0x58})}, "W32.ALMAN.B"},
    {70, 176,
     {MarkerBytes({0x0C, 0x44, 0x92, 0x52, 0x69, 0x63, 0x68, 0xDF, 0x0C, 0x44, 0x92}),
      MarkerBytes({0x0B, 0x44, 0x92, 0x52, 0x69, 0x63, 0x68, 0x5F, 0x0B, 0x44})},
     "W32.OLIGA"},
    {176, 208, {MarkerBytes({0x0C, 0x28, 0xDA, 0x49})}, "W32.SYSYER"},
    {496, 540, {MarkerBytes({0xE0, 0x68, 0x74, 0x6E, 0x72, 0x6E, 0x6F, 0x67})}, "W32.VITRO"},
    {176, 200,
     {MarkerBytes({0xD2, 0x1D, 0x40, 0xD2, 0xE6, 0xBF, 0x5C, 0xD2, 0x52, 0x69, 0x63, 0x68, 0xE7, 0xBF,
                   0x5C, 0xD2})},
     "W32.RAMNIT.L"},
    {1024, 1040, {MarkerBytes({0x52, 0x52, 0x53, 0x50, 0xE8, 0x94})}, "W32.TEDDYBEAR"},
    {1, kWholeFile,
     {MarkerBytes({0x8E, 0x65, 0xA9, 0xF3, 0x9E, 0x3D, 0x39, 0xA8, 0x6C, 0xDF, 0xEC, 0x6E, 0xDF, 0x64,
                   0x59, 0xF4, 0x6C})},
     "W32.ALMAB.B"},
    {1, kWholeFile, {MarkerBytes({0xCA, 0x68, 0xA1, 0x37, 0x54, 0x1A, 0xED, 0x76, 0x9C, 0x3F})},
     "W32.SERVICE.A"},
    {1, kWholeFile, {MarkerBytes({0x60, 0xAA, 0x60, 0x6F, 0x4D, 0xD8, 0x21, 0x35, 0xB7, 0x3D})},
     "W32.BUMERCIA"},
    {1, kWholeFile, {MarkerBytes({0x2C, 0x24, 0x59, 0x47, 0xF8, 0x46, 0x23, 0x47, 0x8D, 0x28})},
     "W32.KSPLOOD"},
    {1, kWholeFile, {MarkerBytes({0x78, 0xB5, 0x54, 0x92, 0x68, 0xA9, 0x4C, 0xFE})}, "W32.SERVICE.B"},
    {1, kWholeFile, {MarkerBytes({0xE8, 0xB3, 0xB6, 0xFB, 0xFF, 0x89, 0x45, 0xF0, 0x33, 0xD2})},
     "W32.SPOOLER"},
    // The text names a file any program may mention: a .NET test runner carries
    // it as a string, so it counts only in a native image.
    {1, kWholeFile,
     {"runner.dll", MarkerBytes({0xEC, 0xB1, 0x13, 0xEA, 0x70, 0x47, 0x77, 0x77, 0x77, 0xEA, 0x37, 0x6B,
                                 0xF2, 0xB7, 0x6B, 0xEA, 0x77})},
     "W32.SCRIBBLE",
     {"runner.dll"}},
};

// Compared by exact equality, so a nativeImageOnly entry must be byte-identical to a marker of the
// same row.
bool NativeImageOnly(const Win32FamilyRow& row, const std::string& marker) {
  return std::find(row.nativeImageOnly.begin(), row.nativeImageOnly.end(), marker) != row.nativeImageOnly.end();
}

// The whole-file rows share one pass: markers indexed in row order.
struct WholeFileMarkers {
  std::vector<std::string> markers;
  std::vector<std::size_t> rowOf;
  std::vector<bool> nativeOnly;
  // Flattens the whole-file markers so that rowOf[m] and nativeOnly[m] describe markers[m]; a
  // matcher hit index then maps back to its row. W32.SCRIBBLE, for example, adds two markers, only
  // the first with nativeOnly set.
  WholeFileMarkers() {
    for (std::size_t r = 0; r < kRows.size(); ++r) {
      if (kRows[r].length != kWholeFile) continue;
      for (const std::string& m : kRows[r].markers) {
        markers.push_back(m);
        rowOf.push_back(r);
        nativeOnly.push_back(NativeImageOnly(kRows[r], m));
      }
    }
  }
};

const WholeFileMarkers& WholeFile() {
  static const WholeFileMarkers whole;
  return whole;
}

// Built from the flattened list, so its hit indexes equal indexes into WholeFile().markers.
const MarkerMatcher& WholeFileMatcher() {
  static const MarkerMatcher matcher(WholeFile().markers, MarkerData::Executable);
  return matcher;
}

}  // namespace

const std::vector<Win32FamilyRow>& Win32FamilyRows() { return kRows; }

CheckResult Win32FamilyCheck(FileView& file) {
  if (!PassesExtensionListText(file.PathText(), "EXE SYS OCX DLL")) return CheckResult::Miss();
  if (file.PeProbe() == 0 || file.Size() >= kWin32FamilySizeLimit) return CheckResult::Miss();

  std::optional<MarkerHits> wholeHits;
  std::optional<bool> native;  // read only when a native-only marker is found
  // Caches the answer; the header is read on the first native-only marker found and never again in
  // this call.
  const auto isNative = [&] {
    if (!native) native = !HasClrRuntimeHeader(file, file.PeProbe());
    return *native;
  };
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    const Win32FamilyRow& row = kRows[r];
    if (row.length != kWholeFile) {
      const auto window = file.Window(row.start, row.length);
      for (const std::string& marker : row.markers) {
        // A native-only marker found in a managed image is skipped, and the row's other markers
        // are still tried.
        if (!ContainsBytes(window, marker)) continue;
        if (!NativeImageOnly(row, marker) || isNative()) return CheckResult::Hit(row.name);
      }
      continue;
    }
    if (!wholeHits) {
      // The first whole-file row runs the single pass; later whole-file rows read the same hits.
      wholeHits = WholeFileMatcher().Find(file.Window(1, static_cast<std::int32_t>(file.Size())));
    }
    // Picks out the flattened markers of row r, so whole-file rows keep their table priority even
    // though they were searched together.
    for (std::size_t m = 0; m < WholeFile().markers.size(); ++m) {
      if (WholeFile().rowOf[m] != r || !(*wholeHits)[m]) continue;
      if (!WholeFile().nativeOnly[m] || isNative()) return CheckResult::Hit(row.name);
    }
  }
  return CheckResult::Miss();
}

}  // namespace kestro::checks
