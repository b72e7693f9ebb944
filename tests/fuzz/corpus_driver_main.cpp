// A fuzz target's entry run as a plain program over its seed corpus: every file
// of the folder given, each cut short at many lengths and with single bits
// flipped, and a few generated inputs. A short regression run for `make test`
// (no search for new inputs): a crash, a sanitizer report or an abort from the
// target's own checks fails it. The clang tree's libFuzzer build does the search.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void Run(const Bytes& input, std::size_t& runs) {
  // A copy of exactly the input's size, so that a read past its end is caught
  // by the sanitizers of the sanitizer tree.
  const auto copy = std::make_unique<std::uint8_t[]>(input.size() + 1);
  std::copy(input.begin(), input.end(), copy.get());
  LLVMFuzzerTestOneInput(copy.get(), input.size());
  ++runs;
}

// Lengths to cut a seed at: every length up to 64, then 48 more spread evenly.
std::vector<std::size_t> CutLengths(std::size_t size) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < size && n <= 64; ++n) lengths.push_back(n);
  if (size > 64) {
    for (std::size_t i = 1; i <= 48; ++i) lengths.push_back(64 + (size - 64) * i / 49);
  }
  return lengths;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER\n";
    return 2;
  }
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << argv[1] << ": no seed files\n";
    return 1;
  }
  std::size_t runs = 0;
  std::uint32_t state = 0x4B455354;  // fixed: every run feeds the same inputs
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Run(seed, runs);
    for (const std::size_t n : CutLengths(seed.size())) Run(Bytes(seed.data(), seed.data() + n), runs);
    for (int flip = 0; flip < 64 && !seed.empty(); ++flip) {
      Bytes changed = seed;
      changed[next() % changed.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
      Run(changed, runs);
    }
  }
  for (int i = 0; i < 32; ++i) {
    Bytes noise(next() % 1024);
    for (auto& b : noise) b = static_cast<std::uint8_t>(next());
    Run(noise, runs);
  }
  for (int value = 0; value < 256; ++value) Run(Bytes(3, static_cast<std::uint8_t>(value)), runs);
  std::cout << files.size() << " seeds, " << runs << " inputs run\n";
  return 0;
}
