// Choosing the player for the menu entry, and telling removable media from
// fixed disks through /proc/self/mountinfo and sysfs.
#include "setup/PlayerProgram.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace setup {

namespace {

std::string InFolder(const std::string& folder, const char* name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return std::filesystem::path(path + name).lexically_normal().string();
}

struct Mount {
  std::string point;
  std::string type;
  std::string source;
};

// The mount whose device number is dev.
bool FindMount(dev_t dev, Mount& mount) {
  std::ifstream in("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno, root;
    fields >> id >> parent >> devno >> root >> mount.point;
    if (devno != wanted) continue;
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    tail >> mount.type >> mount.source;
    return true;
  }
  return false;
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The block device's own flag, or its disk's for a partition; a device
// anywhere below a USB port counts as removable too (many sticks say 0).
bool BlockDeviceIsRemovable(dev_t dev) {
  const std::string link =
      "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  char buffer[PATH_MAX];
  if (!realpath(link.c_str(), buffer)) return false;
  const std::string device = buffer;
  if (device.find("/usb") != std::string::npos || device.find("/mmc") != std::string::npos)
    return true;
  return ReadLine(device + "/removable") == "1" || ReadLine(device + "/../removable") == "1";
}

// Where the build puts the player, seen from kivora-setup's own folder.
constexpr char kPlayerInBuildTree[] = "../game/app/kivora";

}  // namespace

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string ChooseGameProgram(std::string_view pathVariable, const std::string& setupFolder,
                              const std::function<bool(const std::string&)>& onRemovableMedium) {
  const bool setupStays = !setupFolder.empty() && !onRemovableMedium(setupFolder);
  if (setupStays) {
    std::string beside = InFolder(setupFolder, "kivora");
    if (IsExecutableFile(beside)) return beside;
  }
  size_t start = 0;
  while (start <= pathVariable.size()) {
    size_t end = pathVariable.find(':', start);
    if (end == std::string_view::npos) end = pathVariable.size();
    const std::string folder(pathVariable.substr(start, end - start));
    start = end + 1;
    // Relative entries name a different folder wherever the desktop starts
    // the entry from.
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = InFolder(folder, "kivora");
    if (IsExecutableFile(candidate) && !onRemovableMedium(folder)) return candidate;
  }
  if (setupStays) {
    std::string built = InFolder(setupFolder, kPlayerInBuildTree);
    if (IsExecutableFile(built)) return built;
  }
  return {};
}

bool IsOnRemovableMedium(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  Mount mount;
  if (FindMount(st.st_dev, mount)) {
    if (mount.type == "iso9660" || mount.type == "udf") return true;
    if (mount.point.rfind("/media/", 0) == 0 || mount.point.rfind("/run/media/", 0) == 0)
      return true;
  }
  if (BlockDeviceIsRemovable(st.st_dev)) return true;
  // File systems with device numbers of their own (btrfs): the mount source.
  struct stat source {};
  return !mount.source.empty() && mount.source.front() == '/' &&
         stat(mount.source.c_str(), &source) == 0 && S_ISBLK(source.st_mode) &&
         BlockDeviceIsRemovable(source.st_rdev);
}

}  // namespace setup
