// The volume label of the medium a folder lies on (a floppy or CD of the
// game), read from the links udev keeps in /dev/disk/by-label.
#pragma once

#include <optional>
#include <string>

namespace setup {

// nullopt when the medium has no label we can read (a hard disk folder, a
// network share, no udev).
std::optional<std::string> ReadVolumeLabel(const std::string& folder);

// udev writes unsafe characters of a label as "\xNN"; this undoes that.
std::string DecodeUdevLabel(const std::string& name);

}  // namespace setup
