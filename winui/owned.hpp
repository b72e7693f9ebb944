// The owning handle template, shared with the layers below (platform/owned.hpp);
// winui code names it winui::Owned.
#pragma once

#include "platform/owned.hpp"

namespace kestro::winui {

using platform::Owned;

}  // namespace kestro::winui
