// A file's version information is written by whoever made the file: the record
// is built from translation entries and strings taken from the input (any
// length, embedded NULs, blanks), and every field must come out bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "systools/version_record.hpp"

namespace {

// Reads the input in pieces: each call takes a length byte and that many
// UTF-16 units.
class Pieces {
 public:
  Pieces(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::optional<std::wstring> Next() {
    if (at_ >= size_) return std::nullopt;
    const std::size_t units = data_[at_++];
    if (units == 0xFF) return std::nullopt;  // "missing"
    std::wstring text;
    for (std::size_t i = 0; i < units * 4 && at_ + 1 < size_; ++i, at_ += 2) {
      text.push_back(static_cast<wchar_t>(data_[at_] | (data_[at_ + 1] << 8)));
    }
    return text;
  }
  std::uint16_t Word() {
    std::uint16_t word = 0;
    if (at_ + 1 < size_) word = static_cast<std::uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return word;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestro::systools;
  Pieces pieces(data, size);
  VersionSource source;
  if (size > 0 && (data[0] & 1) != 0) {
    const std::uint16_t language = pieces.Word();
    source.translation = std::make_pair(language, pieces.Word());
  }
  source.query = [&](const std::wstring&) { return pieces.Next(); };
  source.languageName = [&](std::uint16_t) { return pieces.Next(); };
  const VersionRecord record = BuildVersionRecord(source);
  for (const std::wstring& field : record.fields) {
    if (field.empty() || field.size() > 255) std::abort();
  }
  const std::wstring key = TranslationKey(pieces.Word(), pieces.Word());
  if (key.size() != 8) std::abort();
  VersionFieldText(pieces.Next());
  return 0;
}
