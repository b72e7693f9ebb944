/*
 * Recognises PE files by fixed heuristics and returns the first rule name that fits. PeCheck
 * filters by extension and asks PeProbe for the header offset. It then looks up the last section's
 * head text in a caller's table, tries the entry-point byte patterns, and finally runs
 * SectionHeuristics steps A to E in order. Headers and data are read through FileView windows with
 * 1-based positions. Any read that is refused or comes back short ends that check with a miss.
 */
#include "checks/pe_checks.hpp"

#include <algorithm>

#include "checks/extension_list.hpp"
#include "io/hex_text.hpp"
#include "io/le_fields.hpp"
#include "checks/marker_matcher.hpp"
#include "io/mdl_pe.hpp"

namespace kestro::checks {
namespace {

using mdlPE::SectionRecord;

// Each pattern gives a name, the number of bytes read at the entry point's raw offset, and
// (offset, byte) pairs that must all match. Every offset is below its length. The first matching
// pattern wins.
const std::vector<EntryPointPattern> kEntryPointPatterns = {
    {"[INF].TENGA", 24,
     {{0, 0x52}, {1, 0x60}, {2, 0xB9}, {7, 0xE8}, {12, 0x5F}, {13, 0x4F}, {14, 0x66}, {17, 0x66}, {22, 0x75}}},
    {"[INF].RUNONCE", 22, {{0, 0x60}, {1, 0xE8}, {6, 0x8B}, {10, 0xE8}, {15, 0x61}, {16, 0x68}, {21, 0xC3}}},
    {"[INF].SALITY", 19, {{0, 0x60}, {1, 0xE8}, {6, 0x33}, {8, 0x8B}, {11, 0x90}, {12, 0x81}, {18, 0x81}}},
};

// Step C: rules on the last section's name and value texts, in order.
struct SectionTableRule {
  const char* name;
  // The texts are the last section's name and the hex texts of the first and last Characteristics
  // and the last VirtualSize and VirtualAddress.
  bool (*matches)(const std::string& lastName, const std::string& cFirst, const std::string& cLast,
                  const std::string& vsLast, const std::string& vaLast);
};

bool BeginsWith(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Tried in order and the first match is reported. The values are compared as the text HexOfNumber
// gives, so each rule's string must be written in that form.
const std::vector<SectionTableRule> kSectionTableRules = {
    {"HEUR[PE].RAMNIT", [](const auto& n, const auto&, const auto& c, const auto&, const auto&) {
       return BeginsWith(n, "text") && c == "E0000020"; }},
    {"HEUR[PE].RAMNIT.C", [](const auto& n, const auto&, const auto& c, const auto&, const auto&) {
       return BeginsWith(n, "debug") && c == "E0000060"; }},
    {"HEUR[PE].TROXA.B", [](const auto& n, const auto&, const auto& c, const auto&, const auto&) {
       return BeginsWith(n, "idata") && c == "E00000E0"; }},
    {"HEUR[PE].KUKACCA", [](const auto& n, const auto&, const auto& c, const auto&, const auto&) {
       return BeginsWith(n, "nfoz") && c == "E0000040"; }},
    {"HEUR[PE].VITRO", [](const auto& n, const auto&, const auto& c, const auto&, const auto&) {
       // This rule matches a last-section name that lacks the text, not one that has it.
       return !Contains(n, "qcyrwal") && c == "C0000000"; }},
    {"HEUR[PE].GEN.RNK", [](const auto&, const auto&, const auto& c, const auto&, const auto& va) {
       return va == "3000" && c == "E0000060"; }},
    {"HEUR[PE].VIRUT.CE", [](const auto&, const auto&, const auto& c, const auto& vs, const auto&) {
       return vs == "6000" && c == "E0000000"; }},
    {"HEUR[PE].VIRUT.H", [](const auto&, const auto&, const auto& c, const auto& vs, const auto& va) {
       // A VirtualSize of 9000 or D000 matches whatever the characteristics are.
       return (va == "4000" && c == "E0000060") || vs == "9000" || vs == "D000"; }},
    // The "HEUR[PE].PARITE" rule is not bound: its value has no defined field.
    {"HEUR[PE].MABEZAT", [](const auto&, const auto& cf, const auto& c, const auto&, const auto&) {
       return cf == "E0000040" && c == "40000040"; }},
};

// Step D patterns.
const std::string kAlmanA =
    MarkerBytes({0xB5, 0xED, 0xA7, 0xB6, 0xFD, 0x14, 0xDA, 0xFF, 0xD7, 0xD0, 0xFE, 0xFF, 0xFF, 0xB7, 0x68, 0xFE,
                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xA1, 0xF9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFF, 0xFF, 0xFF, 0x1E, 0x80});
const std::string kAlmanB =
    MarkerBytes({0x34, 0x78, 0xDB, 0x20, 0x33, 0x35, 0x10, 0x89, 0xFA, 0x50, 0x43, 0xA7, 0xE3, 0xE0, 0x6E, 0x86,
                 0xA1, 0xFA, 0x74, 0x01, 0x82, 0x74, 0x28, 0x5A, 0x8A, 0x10, 0xF0, 0xA0, 0xD0, 0xF8, 0x1C, 0xC8,
                 0xD4, 0xAF, 0xE9, 0xFA, 0xB2, 0x2F, 0x81});
// Step D runs only when the last section's raw size is at least this.
constexpr std::int64_t kAlmanMinimumRawSize = 36000;
// Example: raw pointer 1024 and raw size 40000 end at 41024. The window starts at offset
// 41024-36865 = 4159 (position 4160) and spans kAlmanWindow bytes.
constexpr std::int64_t kAlmanWindowBack = 36865;
constexpr std::int32_t kAlmanWindow = 12000;
// Step E's MOW hit needs the whole file to be at least this size.
constexpr std::int64_t kMowMinimumSize = 105472;  // 0x19C00

// A 1-based position for a 0-based offset, or 0 when it has none.
std::int32_t PositionOf(std::int64_t offset) {
  // Offset 0 gives position 1. Offsets of INT32_MAX and above are refused because adding one would
  // overflow.
  if (offset < 0 || offset >= INT32_MAX) return 0;
  return static_cast<std::int32_t>(offset + 1);
}

// A window that must come back whole; empty when it is refused or cut.
std::span<const std::uint8_t> FullWindow(FileView& file, std::int64_t offset, std::int64_t length) {
  const std::int32_t position = PositionOf(offset);
  if (position == 0 || length <= 0 || length > INT32_MAX) return {};
  const auto window = file.Window(position, static_cast<std::int32_t>(length));
  // Callers may then index anywhere below length without a bounds check.
  if (window.size() != static_cast<std::size_t>(length)) return {};
  return window;
}

struct PeHeaders {
  std::int32_t entryPoint = 0;
  std::int16_t declaredSections = 0;
  // The section table as the file view holds it; records are decoded when
  // asked for, so reading the headers allocates nothing.
  std::span<const std::uint8_t> table;

  // Once the table has been read this equals declaredSections, and it is 0 when no table was read.
  std::size_t SectionCount() const { return table.size() / static_cast<std::size_t>(mdlPE::kSectionRecordSize); }
  SectionRecord Section(std::size_t index) const {
    SectionRecord record;
    // The index must be below SectionCount, or subspan goes out of range.
    mdlPE::ParseSectionRecord(table.subspan(index * mdlPE::kSectionRecordSize, mdlPE::kSectionRecordSize), record);
    return record;
  }
};

// NT headers and section table at e_lfanew; nullopt when a read comes back short.
std::optional<PeHeaders> ReadHeaders(FileView& file, std::int32_t eLfanew, bool requireSignature) {
  const auto nt = FullWindow(file, eLfanew, mdlPE::kNtHeadersSize);
  if (nt.empty()) return std::nullopt;
  if (requireSignature) {
    // The window was read whole, so this load always succeeds.
    const std::uint16_t signature = *LoadU16(nt, 0);
    // The PE signature or zero is accepted. Without requireSignature any value passes.
    if (signature != 0x4550 && signature != 0) return std::nullopt;
  }
  PeHeaders headers;
  headers.entryPoint = *LoadI32(nt, mdlPE::kNtAddressOfEntryPoint);
  headers.declaredSections = *LoadI16(nt, mdlPE::kNtNumberOfSections);
  // A zero or negative count yields headers with an empty table and a SectionCount of 0.
  if (headers.declaredSections <= 0) return headers;
  // The count times the record size is computed in 64 bits. The whole table must be readable, or
  // the result is nullopt.
  headers.table = FullWindow(file, std::int64_t{eLfanew} + mdlPE::kNtHeadersSize,
                             std::int64_t{headers.declaredSections} * mdlPE::kSectionRecordSize);
  if (headers.table.empty()) return std::nullopt;
  return headers;
}

// Index of the first section holding the entry point, or -1.
std::int64_t EntrySection(const PeHeaders& headers) {
  for (std::size_t i = 0; i < headers.SectionCount(); ++i) {
    const SectionRecord s = headers.Section(i);
    const std::int64_t va = s.VirtualAddress;
    // Only the first section whose [VirtualAddress, VirtualAddress+VirtualSize) holds the entry
    // point is counted; sections of zero VirtualSize never hold it.
    if (va <= headers.entryPoint && headers.entryPoint < va + s.VirtualSize) return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::string NameText(const SectionRecord& s) { return mdlPE::SectionNameText(s.Name); }

// 8A 44 05 00 followed, anywhere after it, by 30 07. If the pair follows any
// occurrence it follows the first, so one forward pass decides it.
bool TanatosCode(std::span<const std::uint8_t> raw) {
  static constexpr std::array<std::uint8_t, 4> kLoad = {0x8A, 0x44, 0x05, 0x00};
  static constexpr std::array<std::uint8_t, 2> kXor = {0x30, 0x07};
  const auto load = std::search(raw.begin(), raw.end(), kLoad.begin(), kLoad.end());
  if (load == raw.end()) return false;
  // The search starts past the load, so the two sequences cannot overlap.
  return std::search(load + 4, raw.end(), kXor.begin(), kXor.end()) != raw.end();
}

}  // namespace

const std::vector<EntryPointPattern>& EntryPointPatterns() { return kEntryPointPatterns; }

CheckResult EntryPointPatternCheck(FileView& file) {
  if (!PassesExtensionListText(file.PathText(), "EXE DLL SYS")) return CheckResult::Miss();
  const auto dos = FullWindow(file, 0, mdlPE::kDosHeaderSize);
  // The DOS header must be read whole and carry its signature.
  if (dos.empty() || *LoadU16(dos, 0) != 0x5A4D) return CheckResult::Miss();
  const auto headers = ReadHeaders(file, *LoadI32(dos, mdlPE::kLfanewOffset), true);
  if (!headers || headers->declaredSections <= 0) return CheckResult::Miss();

  std::int64_t offset = 0;
  const std::int64_t index = EntrySection(*headers);
  if (index >= 0) {
    const SectionRecord s = headers->Section(static_cast<std::size_t>(index));
    // Converts the entry RVA to a file offset. Example: entry 0x1200, VirtualAddress 0x1000 and
    // raw pointer 0x400 give 0x600. When no section holds the entry, offset stays 0 and the
    // patterns are tested at the file start.
    offset = std::int64_t{headers->entryPoint} - s.VirtualAddress + s.PointerToRawData;
  }
  for (const EntryPointPattern& pattern : kEntryPointPatterns) {
    const auto bytes = FullWindow(file, offset, pattern.length);
    // A window the file cannot fill ends the whole check with a miss, without trying the remaining
    // patterns.
    if (bytes.empty()) return CheckResult::Miss();
    const bool all = std::all_of(pattern.bytes.begin(), pattern.bytes.end(),
                                 [&](const auto& p) { return bytes[p.first] == p.second; });
    if (all) return CheckResult::Hit(pattern.name);
  }
  return CheckResult::Miss();
}

CheckResult SectionHeuristics(FileView& file) {
  // Unlike EntryPointPatternCheck, neither the DOS signature nor the PE signature is required
  // here.
  const auto dos = file.Window(1, mdlPE::kDosHeaderSize);
  const auto eLfanew = LoadI32(dos, mdlPE::kLfanewOffset);
  // The result is empty when the DOS window is too short to hold e_lfanew.
  if (!eLfanew) return CheckResult::Miss();
  const auto headers = ReadHeaders(file, *eLfanew, false);
  // At least two sections are needed, because the first, second and last are all read.
  if (!headers || headers->SectionCount() < 2) return CheckResult::Miss();

  const std::size_t count = headers->SectionCount();
  const SectionRecord first = headers->Section(0);
  const SectionRecord last = headers->Section(count - 1);
  const std::string firstName = NameText(first);
  const std::string secondName = NameText(headers->Section(1));
  const std::string lastName = NameText(last);
  // The characteristics are taken unsigned so the flag masks test the raw bits.
  const std::uint32_t cLastBits = static_cast<std::uint32_t>(last.Characteristics);
  const std::string cFirst = HexOfNumber(first.Characteristics);
  const std::string cLast = HexOfNumber(last.Characteristics);
  const std::string vsLast = HexOfNumber(last.VirtualSize);
  const std::string vaLast = HexOfNumber(last.VirtualAddress);
  const std::int64_t rsLast = last.SizeOfRawData;
  const std::int64_t rpLast = last.PointerToRawData;
  const bool code = (cLastBits & mdlPE::kSectionCode) != 0;
  const bool executable = (cLastBits & mdlPE::kSectionExecute) != 0;

  // Step A: entry point in the last of at least three sections.
  const std::int64_t entry = EntrySection(*headers);
  // Applies only with three or more sections. An entry in a last section that is neither code nor
  // executable ends the check here, skipping steps B to E.
  if (entry == static_cast<std::int64_t>(count) - 1 && entry >= 2) {
    if (code && executable) return CheckResult::Hit("HEUR[PE].SUSP.2");
    if (code || executable) return CheckResult::Hit("HEUR[PE].SUSP.1");
    return CheckResult::Miss();
  }

  // Step B: code in the last section.
  if (executable) {
    const auto raw = FullWindow(file, rpLast, rsLast);
    // An executable last section whose raw data cannot be read whole ends the check with a miss.
    if (raw.empty()) return CheckResult::Miss();
    if (TanatosCode(raw)) return CheckResult::Hit("HEUR[PE].TANATOS.M");
    if (count > 2 && code && !Contains(lastName, "idata")) {
      // This tests whether the last name's first five characters contain the second name's first
      // four. An empty second name matches any last name.
      if (Contains(lastName.substr(0, 5), secondName.substr(0, 4))) return CheckResult::Hit("HEUR[PE].SALITY");
      if (BeginsWith(lastName, "dat")) return CheckResult::Hit("HEUR[PE].SALITY");
    }
  }

  // Step C: section-table signatures.
  for (const SectionTableRule& rule : kSectionTableRules) {
    // Rules are tried in kSectionTableRules order, and the first match decides the result.
    if (rule.matches(lastName, cFirst, cLast, vsLast, vaLast)) return CheckResult::Hit(rule.name);
  }

  // Step D: Alman, in a window before the end of the last section's raw data.
  if (rsLast >= kAlmanMinimumRawSize) {
    // Position 0, meaning the window would start before the file, gives an empty window.
    const std::int32_t position = PositionOf(rpLast + rsLast - kAlmanWindowBack);
    // This window is searched as returned, even if the file ends before kAlmanWindow bytes.
    const auto window = position == 0 ? std::span<const std::uint8_t>{} : file.Window(position, kAlmanWindow);
    if (ContainsBytes(window, kAlmanA)) return CheckResult::Hit("HEUR[PE].ALMAN.A");
    if (ContainsBytes(window, kAlmanB)) return CheckResult::Hit("HEUR[PE].ALMAN.B");
  }

  // Step E: last resort.
  if (Contains(lastName, "qcyrwal")) {
    // A last-section name containing the text decides the result here, so the UPX test is not
    // reached.
    return file.Size() >= kMowMinimumSize ? CheckResult::Hit("HEUR[PE].MOW") : CheckResult::Miss();
  }
  return Contains(firstName, "UPX0") ? CheckResult::Hit("HEUR[PE].UPX") : CheckResult::Miss();
}

CheckResult PeCheck(FileView& file, const SectionHeadLookup& heads) {
  if (!PassesExtensionListText(file.PathText(), "EXE DLL SYS OCX")) return CheckResult::Miss();
  // A zero offset from PeProbe ends the check with a miss.
  const std::int32_t eLfanew = file.PeProbe();
  if (eLfanew == 0) return CheckResult::Miss();
  const mdlPE::SectionHeadText head = mdlPE::LastSectionHead(file, eLfanew);
  // A name found for the last section's head text wins before the byte patterns and heuristics.
  if (auto name = heads.NameOf(head.Text())) return CheckResult::Hit(std::move(*name));
  // A result that tests true is returned at once; otherwise the section heuristics decide.
  if (CheckResult hit = EntryPointPatternCheck(file)) return hit;
  return SectionHeuristics(file);
}

}  // namespace kestro::checks
