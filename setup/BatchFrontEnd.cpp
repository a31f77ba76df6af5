// The terminal front end of the installer page.
#include "setup/BatchFrontEnd.h"

#include <istream>
#include <ostream>

#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Translation.h"

namespace setup {

namespace {

class BatchHost : public SetupHost {
 public:
  BatchHost(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  void Attach(const SetupDialog* page) { page_ = page; }

  int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override {
    out_ << "[" << platform::Cp932ToUtf8(caption) << "] " << platform::Cp932ToUtf8(text) << "\n";
    switch (type & 0x0F) {
      case platform::MB_OKCANCEL:
        return Ask(platform::TrUtf8("Press Enter to go on, or q to cancel: ")) ? platform::IDOK
                                                                               : platform::IDCANCEL;
      case platform::MB_RETRYCANCEL:
        return Ask(platform::TrUtf8("Press Enter to retry, or q to skip: ")) ? platform::IDRETRY
                                                                             : platform::IDCANCEL;
      default:
        return platform::IDOK;
    }
  }

  void ControlChanged(int id) override {
    if (!page_ || (id != kStatusLine && id != kMessageLine && id != kNoticeLine)) return;
    const ControlState& c = page_->Control(id);
    std::string& last = id == kStatusLine    ? lastStatus_
                        : id == kMessageLine ? lastMessage_
                                             : lastNotice_;
    if (!c.visible || c.text.empty() || c.text == last) return;
    last = c.text;
    out_ << platform::Cp932ToUtf8(c.text) << "\n";
    out_.flush();
  }

  // True when the user pressed Enter; false for "q" or the end of input.
  bool Ask(const std::string& prompt) {
    out_ << prompt;
    out_.flush();
    std::string line;
    if (!std::getline(in_, line)) {
      out_ << "\n";
      return false;
    }
    return line != "q" && line != "Q";
  }

 private:
  std::istream& in_;
  std::ostream& out_;
  const SetupDialog* page_ = nullptr;
  std::string lastStatus_;
  std::string lastMessage_;
  std::string lastNotice_;
};

}  // namespace

int RunBatch(const BatchOptions& options, SetupEnvironment env, std::istream& in, std::ostream& out,
             std::ostream& err) {
  BatchHost host(in, out);
  SetupDialog page(std::move(env), host);
  host.Attach(&page);
  if (!page.FindSourceData()) return 1;
  if (!options.destination.empty()) page.SetDestinationText(options.destination);
  if (options.registerOnly) {
    if (page.Kind() != SourceKind::PlainFiles) {
      err << "kivora-setup: "
          << platform::TrUtf8(
                 "--register-only works only for plain game files (*.RPG), not archives")
          << "\n";
      return 2;
    }
    page.SetRegisterOnly(true);
  }
  for (;;) {
    switch (page.OnNext()) {
      case NextResult::Finished:
        if (page.PlayerMissing()) {
          out << platform::FillIn(platform::TrUtf8("Game folder: %s"), {page.Destination()})
              << "\n";
          err << "kivora-setup: "
              << platform::TrUtf8(
                     "the game was installed, but no menu entry was made: the player (kivora) "
                     "was not found beside kivora-setup, on PATH or in its build tree.\n"
                     "Install Kivora (its Debian package, or `make install` in its source "
                     "tree), then run kivora-setup again.")
              << "\n";
          return 3;
        }
        out << platform::FillIn(platform::TrUtf8("Game folder: %s"), {page.Destination()}) << "\n";
        // A game nobody can start from the menu is not called done.
        if (page.MenuEntryPath().empty()) {
          err << "kivora-setup: "
              << platform::FillIn(
                     platform::TrUtf8("the game was installed, but no menu entry was made: %s"),
                     {page.LastError()})
              << "\n";
          return 3;
        }
        out << platform::FillIn(platform::TrUtf8("Menu entry: %s"), {page.MenuEntryPath()}) << "\n";
        return 0;
      case NextResult::Failed:
        err << "kivora-setup: " << page.LastError() << "\n";
        return 1;
      case NextResult::DestinationFailed:
        err << "kivora-setup: " << page.LastError() << "\n";
        return 1;
      case NextResult::DiskCancelled:
        err << "kivora-setup: " << platform::TrUtf8("cancelled") << "\n";
        return 1;
      case NextResult::NextDisk:
        // All parts in one folder (a CD, a copy on the hard disk): go on.
        if (page.RightDiskInDrive()) break;
        if (!host.Ask(
                platform::TrUtf8("Press Enter when the disk is in the drive, or q to cancel: "))) {
          err << "kivora-setup: " << platform::TrUtf8("cancelled") << "\n";
          return 1;
        }
        break;
    }
  }
}

}  // namespace setup
