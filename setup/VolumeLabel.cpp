// Labels of mounted media. The folder's device number is matched against the
// block devices behind /dev/disk/by-label; when the folder's file system
// reports a device number of its own (btrfs, overlays) the mount source from
// /proc/self/mountinfo is matched by path instead.
#include "setup/VolumeLabel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace setup {

namespace {

constexpr char kByLabel[] = "/dev/disk/by-label";

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The mount source (a device path) of the mount whose device number is dev.
std::string MountSourceOf(dev_t dev) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno;
    fields >> id >> parent >> devno;
    if (devno != wanted) continue;
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type, source;
    tail >> type >> source;
    return source;
  }
  return {};
}

}  // namespace

std::string DecodeUdevLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      const std::string hex = name.substr(i + 2, 2);
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

std::optional<std::string> ReadVolumeLabel(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return std::nullopt;
  const std::string source = MountSourceOf(st.st_dev);
  const std::string sourceReal =
      source.empty() || source[0] != '/' ? std::string() : RealPath(source);
  DIR* dir = opendir(kByLabel);
  if (!dir) return std::nullopt;
  std::optional<std::string> label;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string link = std::string(kByLabel) + "/" + name;
    struct stat dev {};
    if (stat(link.c_str(), &dev) != 0 || !S_ISBLK(dev.st_mode)) continue;
    if (dev.st_rdev == st.st_dev || (!sourceReal.empty() && RealPath(link) == sourceReal)) {
      label = DecodeUdevLabel(name);
      break;
    }
  }
  closedir(dir);
  return label;
}

}  // namespace setup
