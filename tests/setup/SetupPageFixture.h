// A page under test: scratch folders for the medium, the user's folders and
// the temporary folder, and a host that records what the page shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SetupTestUtil.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "setup/SetupDialog.h"

namespace setup_test {

// One message box as the page raised it, converted from CP932 so that tests can compare it with
// UTF-8 literals.
struct ShownMessage {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  unsigned type = 0;
};

// Takes the user's place: every call returns at once, with an answer the test set beforehand or a
// default.
class RecordingHost : public setup::SetupHost {
 public:
  int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override {
    messages.push_back({platform::Cp932ToUtf8(text), platform::Cp932ToUtf8(caption), type});
    // The message is recorded first, so an answer function can count the messages so far and, say,
    // cancel on the second.
    if (answer) return answer(messages.back());
    // The low four bits hold the button set; icon flags above them must not affect the match.
    // Cancel is the default for Retry/Cancel, since a constant Retry could loop forever.
    return (type & 0x0F) == platform::MB_RETRYCANCEL ? platform::IDCANCEL : platform::IDOK;
  }
  void ControlChanged(int id) override {
    // The page pointer is set only once the dialog is constructed, so changes reported from its
    // constructor are not recorded.
    if (!page || id != setup::kStatusLine) return;
    const std::string text = platform::Cp932ToUtf8(page->Control(id).text);
    // Only repeats in a row are dropped: A, A, B, A is kept as A, B, A.
    if (statuses.empty() || statuses.back() != text) statuses.push_back(text);
  }
  // Adds up the time without sleeping.
  void WaitHandlingMessages(uint32_t ms) override { waitedMs += ms; }
  std::optional<std::string> PickFolder(const std::string&) override { return picked; }
  void ClosePage() override { closed = true; }

  const setup::SetupDialog* page = nullptr;
  std::function<int(const ShownMessage&)> answer;
  std::vector<ShownMessage> messages;
  std::vector<std::string> statuses;
  uint32_t waitedMs = 0;
  std::optional<std::string> picked;
  bool closed = false;
};

class SetupPageTest : public ::testing::Test {
 protected:
  // The data and config folders are only named, not created, so a page starts without them.
  SetupPageTest() {
    env.sourceFolder = tmp / "medium";
    env.dataHome = tmp / "data";
    env.configHome = tmp / "config";
    env.tempFolder = tmp / "tmp";
    env.gameProgram = tmp / "bin/kivora";
    WriteFile(env.gameProgram, "#!/bin/sh\n");
    chmod(env.gameProgram.c_str(), 0755);
    std::filesystem::create_directories(env.sourceFolder);
    std::filesystem::create_directories(env.tempFolder);
  }

  // Built on the first call, so a test fills the medium and adjusts env and host before that.
  setup::SetupDialog& Page() {
    if (!page) {
      page = std::make_unique<setup::SetupDialog>(env, host);
      host.page = page.get();
    }
    return *page;
  }

  std::string Medium(const std::string& name) const { return env.sourceFolder + "/" + name; }

  // A jlha archive (method option such as "o5") of the given files, as bytes.
  std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& files,
                          const std::string& method = "o5") {
    // A fresh folder per call keeps an earlier archive's files out of this one.
    const std::string src = tmp / ("archive-src-" + std::to_string(archives_++));
    std::string names;
    std::vector<std::string> tops;
    for (const auto& [name, content] : files) {
      WriteFile(src + "/" + name, content);
      // jlha descends into folders, so each top-level name is passed once: a/x, a/y and b give 'a'
      // 'b'.
      const std::string top = name.substr(0, name.find('/'));
      if (std::find(tops.begin(), tops.end(), top) != tops.end()) continue;
      tops.push_back(top);
      names += " '" + top + "'";
    }
    EXPECT_TRUE(RunJlha(src, "c" + method + "yq ../out.lzh" + names));
    std::string bytes = ReadFile(tmp / "out.lzh");
    std::filesystem::remove(tmp / "out.lzh");
    return bytes;
  }

  // Members are destroyed in reverse: the page goes before the host and env it was built with, and
  // the folders go last.
  TempDir tmp;
  setup::SetupEnvironment env;
  RecordingHost host;
  std::unique_ptr<setup::SetupDialog> page;

 private:
  int archives_ = 0;
};

// desktop-file-validate's verdict: empty when the file is valid.
inline std::string DesktopFileProblems(const std::string& path) {
  const std::string cmd = "desktop-file-validate '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    // A silent failure must not read as valid.
    if (pclose(p) != 0 && out.empty()) out = "desktop-file-validate failed";
  } else {
    out = "cannot run desktop-file-validate";
  }
  return out;
}

}  // namespace setup_test
