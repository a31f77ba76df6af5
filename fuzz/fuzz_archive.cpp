// LHA archives as the installer reads them: headers, names and every
// entry's data. Whatever the bytes, an entry that is accepted must have a
// relative name that stays inside the destination folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Archive.h"

namespace {

void CheckInside(const std::string& path) {
  if (path.empty() || path.front() == '/') std::abort();
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view part = std::string_view(path).substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") std::abort();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::Bytes bytes(data, data + size);
  std::string error;
  if (const auto entries = platform::ScanArchive(bytes, &error)) {
    for (const platform::ArchiveEntry& e : *entries) {
      if (!e.refusal.empty()) continue;
      CheckInside(e.name);
      if (e.kind == platform::ArchiveEntryKind::Symlink &&
          !platform::LinkStaysInside(e.name, e.linkTarget))
        std::abort();
    }
  } else if (error.empty()) {
    std::abort();  // a refused archive always says why
  }
  // The same bytes as one stored name.
  const std::string_view name(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
  if (const auto path = platform::ArchiveNameToPath(name)) CheckInside(*path);
  return 0;
}
