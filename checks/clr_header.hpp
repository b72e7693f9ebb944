#pragma once
// Whether a PE image is a .NET assembly: its data directories name a runtime
// (CLR/COM descriptor) header. Native images have none.
//
// Read from the file's own header claims, every field bounds-checked: an entry
// counts only when the optional header declares it (number of directories and
// the optional header's size) and it lies inside the file. Headers that cannot
// be read give "no runtime header", which keeps the image native.

#include <cstdint>

#include "io/file_view.hpp"

namespace kestro::checks {

// Index of the runtime header among the data directories.
inline constexpr std::uint32_t kClrDirectoryIndex = 14;

// `eLfanew`: the offset of the NT headers (FileView::PeProbe).
bool HasClrRuntimeHeader(FileView& file, std::int32_t eLfanew);

}  // namespace kestro::checks
