// SETUP.INI and the freedesktop.org menu files made from it.
#include "setup/MenuEntry.h"

#include <cstdio>

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace setup {

namespace {

constexpr std::string_view kIniHead = "[progman.groups]\r\ngroupX=";
constexpr std::string_view kIniSection = "\r\n[groupX]\r\n";
constexpr char kCategory[] = "X-Kivora-Games";
constexpr char kDirectoryFile[] = "kivora-games.directory";
constexpr char kMenuFile[] = "kivora-games.menu";

platform::Bytes ToBytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

// A CP932 field of SETUP.INI as a native path: the converted form when that
// names a folder, else the bytes themselves (paths kept as UTF-8 bytes).
std::string FolderToNative(const std::string& field) {
  const std::optional<std::string> converted = platform::Cp932ToUtf8Strict(field);
  if (converted && platform::IsDirectory(*converted)) return *converted;
  if (platform::IsDirectory(field)) return field;
  return converted.value_or(field);
}

// Safe form: a game's name cannot add lines or keys to its menu entry.
// A title fit for a one-line Name: control characters become spaces.
std::string MenuTitle(const std::string& utf8) {
  std::string out;
  for (char c : utf8) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
  if (out.find_first_not_of(' ') == std::string::npos) return "Kivora";
  return out;
}

std::string XmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string SetupIniText(const MenuItem& item) {
  return std::string(kIniHead) + item.group + std::string(kIniSection) + "\"" + item.title +
         "\",\"" + item.program + "\",,,,\"" + item.folder + "\"\r\n";
}

std::optional<MenuItem> ParseSetupIni(std::string_view text) {
  if (text.substr(0, kIniHead.size()) != kIniHead) return std::nullopt;
  text.remove_prefix(kIniHead.size());
  const size_t section = text.find(kIniSection);
  if (section == std::string_view::npos) return std::nullopt;
  MenuItem item;
  item.group = std::string(text.substr(0, section));
  std::string_view line = text.substr(section + kIniSection.size());
  if (line.size() < 3 || line.front() != '"' || line.substr(line.size() - 3) != "\"\r\n")
    return std::nullopt;
  line = line.substr(1, line.size() - 4);
  const size_t folderAt = line.rfind("\",,,,\"");
  if (folderAt == std::string_view::npos) return std::nullopt;
  item.folder = std::string(line.substr(folderAt + 6));
  const std::string_view head = line.substr(0, folderAt);
  const size_t programAt = head.find("\",\"");
  if (programAt == std::string_view::npos) return std::nullopt;
  item.title = std::string(head.substr(0, programAt));
  item.program = std::string(head.substr(programAt + 3));
  return item;
}

std::string QuoteExecArgument(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

std::string EscapeDesktopValue(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string DesktopEntryText(const std::string& titleUtf8, const std::string& folderUtf8,
                             const std::string& gameProgram) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=" + EscapeDesktopValue(MenuTitle(titleUtf8)) + "\n";
  text += "Comment=Kivora\n";
  text += "Exec=" +
          EscapeDesktopValue(QuoteExecArgument(gameProgram) + " " + QuoteExecArgument(folderUtf8)) +
          "\n";
  text += "Path=" + EscapeDesktopValue(folderUtf8) + "\n";
  text += "Icon=applications-games\n";
  text += "Terminal=false\n";
  text += std::string("Categories=Game;RolePlaying;") + kCategory + ";\n";
  return text;
}

std::string DesktopFileName(const std::string& titleUtf8, const std::string& folderUtf8) {
  std::string slug;
  for (char c : titleUtf8) {
    if (slug.size() >= 32) break;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      slug += c;
    else if (c >= 'A' && c <= 'Z')
      slug += static_cast<char>(c - 'A' + 'a');
  }
  if (slug.empty()) slug = "game";
  uint32_t hash = 2166136261u;  // FNV-1a of the folder
  for (unsigned char c : folderUtf8) hash = (hash ^ c) * 16777619u;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%08x", hash);
  return "kivora-" + slug + suffix + ".desktop";
}

bool ConvertGroups(const std::string& setupIniPath, const MenuLocations& where,
                   std::string* entryPath, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::optional<platform::Bytes> bytes = platform::ReadWholeFile(setupIniPath, 1u << 20);
  if (!bytes) return fail("cannot read " + setupIniPath);
  const std::optional<MenuItem> item = ParseSetupIni(std::string(bytes->begin(), bytes->end()));
  if (!item) return fail("SETUP.INI has no program item");
  const std::string folder = FolderToNative(item->folder);
  if (folder.empty() || folder.front() != '/') return fail("SETUP.INI names no game folder");
  const std::string title = platform::Cp932ToUtf8(item->title);
  const std::string group = MenuTitle(platform::Cp932ToUtf8(item->group));

  if (!platform::MakeDirectories(where.applications) ||
      !platform::MakeDirectories(where.directories) ||
      !platform::MakeDirectories(where.mergedMenus))
    return fail("cannot create the menu folders");

  const std::string directoryText =
      "[Desktop Entry]\nType=Directory\nName=" + EscapeDesktopValue(group) +
      "\nIcon=applications-games\n";
  const std::string menuText =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
      "<Menu>\n"
      "  <Name>Applications</Name>\n"
      "  <Menu>\n"
      "    <Name>" +
      XmlEscape(group) +
      "</Name>\n"
      "    <Directory>" +
      kDirectoryFile +
      "</Directory>\n"
      "    <Include>\n"
      "      <Category>" +
      kCategory +
      "</Category>\n"
      "    </Include>\n"
      "  </Menu>\n"
      "</Menu>\n";
  const std::string entry = platform::JoinPath(where.applications, DesktopFileName(title, folder));
  if (!platform::WriteWholeFile(platform::JoinPath(where.directories, kDirectoryFile),
                                ToBytes(directoryText)) ||
      !platform::WriteWholeFile(platform::JoinPath(where.mergedMenus, kMenuFile),
                                ToBytes(menuText)) ||
      !platform::WriteWholeFile(entry, ToBytes(DesktopEntryText(title, folder, where.gameProgram))))
    return fail("cannot write the menu files");
  if (entryPath) *entryPath = entry;
  return true;
}

}  // namespace setup
