#pragma once
// What `kestro-repair --undo FILE` may import: only keys and values the repair
// pass's step table touches. An undo file is data anyone with write access to
// it could have edited; importing it as it stands would let such a person
// write any key the importing administrator may write (an autostart value, a
// debugger for a system program) or delete whole keys. So each section is
// checked against the steps:
//
//  - a key deleted by a step: restored whole, with every value and subkey
//    below it (that is what the pass removed);
//  - a key whose values steps set or delete: only those value names;
//  - [-KEY], the removal of a key the pass made: only a key on the path of a
//    key the pass writes into, and only while everything below it now is what
//    the pass makes (keys on the way to its written keys, values it writes),
//    so nothing that appeared since is removed with it.
//
// Everything else in the file is reported and skipped.

#include <span>
#include <string>
#include <vector>

#include "platform/registry.hpp"
#include "remedy/reg_file.hpp"
#include "remedy/registry_repair.hpp"

namespace kestro::remedy {

struct UndoSelection {
  std::vector<RegFileKey> keys;      // what may be imported, in file order
  std::vector<std::string> skipped;  // one line per key or value left out, with the reason
};

UndoSelection SelectRepairUndo(platform::RegistryAccess& registry, std::span<const RegFileKey> keys,
                               std::span<const ResolvedStep> steps);

}  // namespace kestro::remedy
