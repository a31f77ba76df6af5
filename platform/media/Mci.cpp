// The media control strings: parsing, the table of open devices by alias,
// and the end notifications.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Media.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/media/MediaDevices.h"

namespace platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct OpenDevice {
  uint32_t id = 0;
  std::string alias;  // lower case
  // One of the three names IsDeviceType accepts.
  std::string type;
  std::unique_ptr<media::MediaDevice> device;
  Window* notifyWindow = nullptr;
  bool notifyPending = false;
};

struct MediaState {
  std::vector<OpenDevice> devices;
  // Starts at 1 because MciGetDeviceID answers 0 when there is no such device.
  uint32_t nextId = 1;
  std::string folder;
  media::VideoDeviceFactory videoFactory = media::OpenVideo;
};

MediaState& State() {
  static MediaState state;
  return state;
}

// The pointer leads into the device list, so it holds only until a device is opened or closed.
OpenDevice* Find(std::string_view alias) {
  const std::string a = Lower(alias);
  for (OpenDevice& d : State().devices)
    if (d.alias == a) return &d;
  return nullptr;
}

void Notify(OpenDevice& d, uintptr_t code) {
  if (!d.notifyPending) return;
  // Cleared before posting, so one request is answered with one message at most, whichever of
  // stop, close, a new play or the end comes first. A request without a window is simply
  // forgotten.
  d.notifyPending = false;
  if (d.notifyWindow) PostMessage(d.notifyWindow, MM_MCINOTIFY, code, static_cast<intptr_t>(d.id));
}

// Splits at blanks; a double-quoted word may hold blanks (the quotes go).
bool Tokenize(std::string_view text, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    // A quote counts only at the start of a word: open "my song.mid" alias bgm gives four words,
    // the second with its blank. The closing quote ends the word even when no blank follows, and
    // "" gives an empty word.
    if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      words.emplace_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return true;
}

bool ParseNumber(const std::string& s, uint32_t& out) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be a number: "12x" stops early and fails the pointer test, and "-1" or a
  // value beyond 32 bits is refused by from_chars.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool IsStyleWord(const std::string& k) {
  return k == "child" || k == "popup" || k == "overlapped" || k == "visible";
}

bool IsDeviceType(const std::string& t) {
  return t == "sequencer" || t == "cdaudio" || t == "avivideo";
}

// Expects the word "open" in w[0] and the file or device name in w[1]. The keywords are checked,
// the type is settled and the alias is tested before any device is made, so a refused command
// leaves no trace.
uint32_t Open(const std::vector<std::string>& w, Window*) {
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;
  std::string element = w[1];
  std::string type;
  std::string alias;
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string k = Lower(w[i]);
    if (k == "type" || k == "alias") {
      if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
      (k == "type" ? type : alias) = w[++i];
    } else if (k == "shareable" || k == "wait" || k == "notify") {
      // Nothing to share with and nothing to wait for: opening is immediate.
    } else if (k == "parent") {
      if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
      ++i;
    } else if (k == "style") {
      // One or more style words joined by "+" or given one after the other.
      if (i + 1 >= w.size()) return MCIERR_MISSING_PARAMETER;
      // The first word after "style" is taken unseen, be it a number or joined words; further ones
      // are taken only while they are known style words, so that a following "alias" is still read
      // as a keyword.
      ++i;
      while (i + 1 < w.size() && IsStyleWord(Lower(w[i + 1]))) ++i;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  type = Lower(type);
  bool hasFile = true;
  if (type.empty()) {
    const std::string e = Lower(element);
    // Without a type the name decides: "cdaudio" is a device by itself, "song.mid" means the
    // sequencer. A file with an unknown extension needs its type spelled out.
    if (IsDeviceType(e)) {
      type = e;
      hasFile = false;
    } else if (e.size() > 4 && (e.ends_with(".mid") || e.ends_with(".rmi"))) {
      type = "sequencer";
    } else if (e.size() > 4 && e.ends_with(".avi")) {
      type = "avivideo";
    } else {
      return MCIERR_INVALID_DEVICE_NAME;
    }
  }
  if (!IsDeviceType(type)) return MCIERR_INVALID_DEVICE_NAME;
  // A device opened without an alias is addressed by its file or device name, so opening the same
  // name twice is a duplicate.
  if (alias.empty()) alias = element;
  if (Find(alias)) return MCIERR_DUPLICATE_ALIAS;

  uint32_t error = 0;
  std::unique_ptr<media::MediaDevice> device;
  if (type == "sequencer") {
    if (!hasFile) return MCIERR_MISSING_PARAMETER;
    device = media::OpenSequencer(element, &error);
  } else if (type == "cdaudio") {
    device = media::OpenCdAudio(State().folder, &error);
  } else {
    if (!State().videoFactory || !hasFile) return MCIERR_UNSUPPORTED_FUNCTION;
    // The factory gets the words after the name in their original case, including the parent and
    // style that were only skipped above.
    device =
        State().videoFactory(element, std::vector<std::string>(w.begin() + 2, w.end()), &error);
  }
  // A device that gives no error code of its own is reported as a driver that cannot be loaded.
  if (!device) return error ? error : MCIERR_CANNOT_LOAD_DRIVER;
  OpenDevice d;
  d.id = State().nextId++;
  d.alias = Lower(alias);
  d.type = type;
  d.device = std::move(device);
  State().devices.push_back(std::move(d));
  return 0;
}

uint32_t Close(OpenDevice& d) {
  d.device->Stop();
  Notify(d, MCI_NOTIFY_ABORTED);
  auto& list = State().devices;
  // The id is copied first because d lives in the list being changed: remove_if moves later
  // devices into its place, and d.id would then be another's. The caller must not use d
  // afterwards.
  const uint32_t id = d.id;
  list.erase(
      std::remove_if(list.begin(), list.end(), [id](const OpenDevice& x) { return x.id == id; }),
      list.end());
  return 0;
}

}  // namespace

namespace media {
// The answer for devices that have no commands beyond the common ones.
uint32_t MediaDevice::Other(const std::string&, const std::vector<std::string>&, std::string*) {
  return MCIERR_UNRECOGNIZED_COMMAND;
}
void SetVideoDeviceFactory(VideoDeviceFactory factory) { State().videoFactory = factory; }
}  // namespace media

void SetMediaFolder(const std::string& nativeFolder) { State().folder = nativeFolder; }

uint32_t MciGetDeviceID(std::string_view alias) {
  OpenDevice* d = Find(alias);
  return d ? d->id : 0;
}

void PollMedia() {
  // A device's update may ask for input (its break key), which polls media
  // again: that inner call has nothing to add.
  static bool polling = false;
  if (polling) return;
  polling = true;
  for (OpenDevice& d : State().devices) {
    d.device->Update();
    // The abort is asked for first: should both have happened, the window hears of the abort, and
    // the second Notify finds nothing pending.
    if (d.device->TakeAborted()) Notify(d, MCI_NOTIFY_ABORTED);
    if (d.device->TakeEnded()) Notify(d, MCI_NOTIFY_SUCCESSFUL);
  }
  polling = false;
}

uint32_t MciSendString(std::string_view command, std::string* answer, Window* notifyWindow) {
  if (answer) answer->clear();
  // Ends that have already happened are reported before the command runs. Without the poll, a
  // "stop" sent just after the music ended would report that play as aborted.
  PollMedia();
  std::vector<std::string> w;
  if (!Tokenize(command, w)) return MCIERR_NO_CLOSING_QUOTE;
  if (w.empty()) return MCIERR_MISSING_COMMAND_STRING;
  const std::string verb = Lower(w[0]);
  if (verb == "open") return Open(w, notifyWindow);
  if (w.size() < 2) return MCIERR_MISSING_PARAMETER;

  const bool all = Lower(w[1]) == "all";
  // Handled before the alias lookup, as "all" names no device. It succeeds with nothing open, too.
  if (all && (verb == "stop" || verb == "close")) {
    while (!State().devices.empty() && verb == "close") Close(State().devices.front());
    if (verb == "stop")
      for (OpenDevice& d : State().devices) {
        d.device->Stop();
        Notify(d, MCI_NOTIFY_ABORTED);
      }
    return 0;
  }
  OpenDevice* d = Find(w[1]);
  if (!d) return MCIERR_INVALID_DEVICE_NAME;

  bool notify = false;
  std::vector<std::string> rest;
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string k = Lower(w[i]);
    if (k == "notify") {
      notify = true;
    } else if (k != "wait") {
      // What reaches the device is in lower case and free of "notify" and "wait", so these two may
      // stand anywhere after the alias.
      rest.push_back(k);
    }
  }

  uint32_t result = 0;
  if (verb == "play") {
    media::PlayRange range;
    // The words are read in pairs, so "from 2 to 4" takes two rounds. A keyword given twice keeps
    // its last value.
    for (size_t i = 0; i < rest.size(); i += 2) {
      if (rest[i] != "from" && rest[i] != "to") return MCIERR_UNRECOGNIZED_KEYWORD;
      if (i + 1 >= rest.size()) return MCIERR_MISSING_PARAMETER;
      uint32_t value = 0;
      if (!ParseNumber(rest[i + 1], value)) return MCIERR_BAD_INTEGER;
      (rest[i] == "from" ? range.from : range.to) = value;
    }
    result = d->device->Play(range);
    // Only a play that has started replaces the earlier request. If it fails, the old request
    // stays pending and is answered when its own play ends.
    if (result == 0) {
      // A new play replaces what an earlier request was waiting for.
      Notify(*d, MCI_NOTIFY_SUPERSEDED);
      if (notify) {
        d->notifyPending = true;
        d->notifyWindow = notifyWindow;
      }
      // Returns past the immediate report below: the success message for a play comes from
      // PollMedia when the play ends.
      return 0;
    }
  } else if (verb == "stop") {
    result = d->device->Stop();
    // Answers the play that was waiting; a "notify" on the stop itself is answered separately at
    // the end of the function.
    Notify(*d, MCI_NOTIFY_ABORTED);
  } else if (verb == "close") {
    // Returns at once because d is gone after Close, and the code below would still read its id.
    return Close(*d);
  } else if (verb == "status") {
    std::string item;
    // Puts the item back together with single blanks, so "number of tracks" reaches the device as
    // one string.
    for (const std::string& r : rest) item += (item.empty() ? "" : " ") + r;
    if (item.empty()) return MCIERR_MISSING_PARAMETER;
    result = d->device->Status(item, answer);
  } else if (verb == "set") {
    result = d->device->Set(rest);
  } else if (verb == "seek") {
    result = 0;  // every play gives its own position
  } else {
    result = d->device->Other(verb, rest, answer);
  }
  if (notify && result == 0) {
    // Commands that end at once report at once.
    if (notifyWindow)
      PostMessage(notifyWindow, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<intptr_t>(d->id));
  } else if (notify && notifyWindow) {
    // Also reached when a play fails. A play that was refused for its keywords or numbers has
    // returned earlier, without a message.
    PostMessage(notifyWindow, MM_MCINOTIFY, MCI_NOTIFY_FAILURE, static_cast<intptr_t>(d->id));
  }
  return result;
}

}  // namespace platform
