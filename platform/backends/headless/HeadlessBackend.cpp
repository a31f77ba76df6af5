// The headless back end: virtual clock and scripted input.
#include "platform/backends/headless/HeadlessBackend.h"

#include <algorithm>
#include <limits>

#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Media.h"
#include "platform/Translation.h"
#include "platform/backends/DialogLoop.h"
#include "platform/backends/PlayerControls.h"
#include "platform/backends/SystemInternal.h"
#include "platform/window/InputSink.h"

namespace platform::detail {

namespace {

const char* AnswerName(int id) {
  const char* word = AnswerWord(id);
  return word != nullptr ? word : "?";
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::unique_ptr<HeadlessHost> host,
                                 std::unique_ptr<AudioDevice> audio)
    : host_(std::move(host)), audio_(std::move(audio)) {}

HeadlessBackend::~HeadlessBackend() = default;

bool HeadlessBackend::Start(const Options& options, std::string* error) {
  std::string script;
  if (!options.inputScript.empty()) {
    std::optional<Bytes> bytes = ReadWholeFile(options.inputScript, 16u << 20);
    if (!bytes) {
      if (error) *error = FillIn(TrUtf8("cannot read the input script %s"), {options.inputScript});
      return false;
    }
    script.assign(bytes->begin(), bytes->end());
  }
  std::string scriptError;
  if (!StartWithScript(options, script, &scriptError)) {
    if (error) *error = options.inputScript + ": " + scriptError;
    return false;
  }
  return true;
}

bool HeadlessBackend::StartWithScript(const Options& options, std::string_view script,
                                      std::string* error) {
  std::optional<std::vector<ScriptEvent>> events = ParseInputScript(script, StartFolder(), error);
  if (!events) return false;

  now_ = 0;
  script_ = 0;
  next_ = 0;
  timeline_.clear();
  answers_.clear();
  dialogs_.clear();
  joystickPresent_ = false;
  joystick_ = {};
  keepSound_ = !options.audioCapture.empty();
  quitRequested_ = overrunPosted_ = hardStopped_ = false;
  pointer_.reset();
  seed_.reset();
  startsInWindow_ = false;
  uint32_t lastTime = 0;
  for (ScriptEvent& e : *events) {
    lastTime = std::max(lastTime, e.time);
    if (e.kind == ScriptEventKind::Seed) {
      seed_ = std::stoull(e.text);
      continue;
    }
    if (e.kind == ScriptEventKind::Window) {
      startsInWindow_ = true;
      continue;
    }
    if (e.kind == ScriptEventKind::Answer)
      answers_.push_back(std::move(e));
    else if (e.kind == ScriptEventKind::Dialog)
      dialogs_.push_back(std::move(e));
    else {
      // A script that moves the joystick needs one from the start: the game
      // looks for it once, when it sets up its window.
      if (e.kind == ScriptEventKind::Joystick) joystickPresent_ = true;
      timeline_.push_back(std::move(e));
    }
  }
  until_.reset();
  if (options.untilMs >= 0) {
    until_ = static_cast<uint32_t>(std::min<int64_t>(options.untilMs, UINT32_MAX - 2 * kOverrunMs));
    ScriptEvent quit;
    quit.time = *until_;
    quit.kind = ScriptEventKind::Quit;
    auto at = std::upper_bound(timeline_.begin(), timeline_.end(), quit.time,
                               [](uint32_t t, const ScriptEvent& e) { return t < e.time; });
    timeline_.insert(at, quit);
  }
  deadline_.reset();
  hardStop_.reset();
  if (safetyNet_) {
    // A long script (a recorded playthrough) runs to its last line.
    deadline_ = until_
                    ? *until_ + kOverrunMs
                    : std::max<uint32_t>(
                          kUnscriptedLimitMs,
                          std::min<uint32_t>(lastTime, UINT32_MAX - 3 * kOverrunMs) + kOverrunMs);
    // Only a run that was meant to end by itself is stopped the hard way.
    if (until_ || !script.empty()) hardStop_ = *deadline_ + kOverrunMs;
  }
  if (!audio_) audio_ = CreateHeadlessAudioDevice(options);
  return true;
}

void HeadlessBackend::Stop() {
  timeline_.clear();
  next_ = 0;
  answers_.clear();
  dialogs_.clear();
  audio_.reset();
}

AudioDevice& HeadlessBackend::Audio() {
  if (!audio_) audio_ = CreateHeadlessAudioDevice(Options{});
  return *audio_;
}

std::optional<uint32_t> HeadlessBackend::NextEventTime() const {
  if (next_ < timeline_.size()) return timeline_[next_].time;
  return std::nullopt;
}

uint32_t HeadlessBackend::GameTimeAtScript(uint32_t ms) const {
  const uint64_t target = uint64_t(ms) * kUnitsPerMs;
  if (target <= script_) return now_;
  const uint64_t perGameMs = kUnitsPerMs / static_cast<uint64_t>(GameSpeed());
  const uint64_t ahead = (target - script_ + perGameMs - 1) / perGameMs;
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(now_) + ahead, UINT32_MAX));
}

uint32_t HeadlessBackend::NextStop() const {
  uint32_t stop = std::numeric_limits<uint32_t>::max();
  if (next_ < timeline_.size()) stop = std::min(stop, GameTimeAtScript(timeline_[next_].time));
  if (deadline_ && !overrunPosted_) stop = std::min(stop, GameTimeAtScript(*deadline_));
  if (hardStop_ && !hardStopped_) stop = std::min(stop, GameTimeAtScript(*hardStop_));
  return stop;
}

void HeadlessBackend::AdvanceTo(uint32_t ticks) {
  if (ticks <= now_) return;
  script_ += uint64_t(ticks - now_) * (kUnitsPerMs / static_cast<uint64_t>(GameSpeed()));
  now_ = ticks;
  // Sound keeps to the game clock, so that sounds and music end when the
  // game expects them to; the real device skips ahead instead (SdlAudio).
  if (audio_) audio_->AdvanceTo(now_);
  if (deadline_ && !overrunPosted_ && ScriptMs() >= *deadline_) {
    overrunPosted_ = true;
    host_->Log("headless run still going at " + std::to_string(ScriptMs()) +
               " ms: posting WM_QUIT");
    host_->PostQuit();
  }
  if (hardStop_ && !hardStopped_ && ScriptMs() >= *hardStop_) {
    hardStopped_ = true;
    host_->HardStop();
  }
}

void HeadlessBackend::BusyWait(uint32_t ms) {
  // BusyWait handles no input, so it does not stop at scripted events: they
  // are delivered, in order, at the next poll.
  const uint64_t target =
      std::min<uint64_t>(uint64_t(now_) + ms, std::numeric_limits<uint32_t>::max());
  // It still stops for the safety net, one stage at a time.
  uint32_t t = static_cast<uint32_t>(target);
  while (now_ < t) {
    uint32_t step = t;
    if (deadline_ && !overrunPosted_) step = std::min(step, GameTimeAtScript(*deadline_));
    if (hardStop_ && !hardStopped_) step = std::min(step, GameTimeAtScript(*hardStop_));
    AdvanceTo(std::max(step, now_ + 1));
  }
}

void HeadlessBackend::IdleUntil(uint32_t ticks) {
  if (ticks <= now_) return;
  const uint32_t stop = NextStop();
  AdvanceTo(std::max(now_, std::min(ticks, stop)));
}

void HeadlessBackend::WaitForEvent(uint32_t /*timeoutMs*/) { AdvanceTo(now_ + 1); }

void HeadlessBackend::PollInput() {
  // A panel up takes only its answer, which needs no time: the script's
  // input waits for the game, as it does for a player.
  if (PanelInputActive()) {
    PollMedia();
    return;
  }
  // The index moves before delivery: a handler run from a delivery may poll again.
  while (next_ < timeline_.size() && timeline_[next_].time <= ScriptMs()) {
    const ScriptEvent e = timeline_[next_++];
    Deliver(e);
  }
  PollMedia();
}

void HeadlessBackend::RequestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  host_->QuitRequest();
}

void HeadlessBackend::Deliver(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEventKind::KeyDown:
      if (e.b != 0)
        host_->KeyRepeat(e.a);
      else
        host_->Key(e.a, true);
      break;
    case ScriptEventKind::KeyUp:
      host_->Key(e.a, false);
      break;
    case ScriptEventKind::MouseMove:
      // A click where the pointer already is moves nothing: no WM_MOUSEMOVE.
      if (e.d == 1 && pointer_ == Point{e.a, e.b}) break;
      pointer_ = Point{e.a, e.b};
      host_->MouseMove(e.a, e.b);
      break;
    case ScriptEventKind::MouseDown:
      pointer_ = Point{e.a, e.b};
      host_->MouseButton(e.c, true, e.a, e.b, e.d != 0);
      break;
    case ScriptEventKind::MouseUp:
      pointer_ = Point{e.a, e.b};
      host_->MouseButton(e.c, false, e.a, e.b, false);
      break;
    case ScriptEventKind::Joystick: {
      joystickPresent_ = true;
      joystick_ = JoystickStateOfBits(e.a);
      break;
    }
    case ScriptEventKind::Text:
      host_->Text(e.text);
      break;
    case ScriptEventKind::Screenshot:
      host_->Screenshot(e.text);
      break;
    case ScriptEventKind::Dump:
      host_->Dump(e.text);
      break;
    case ScriptEventKind::Quit:
      RequestQuit();
      break;
    case ScriptEventKind::Close:
      host_->CloseRequest();
      break;
    case ScriptEventKind::Answer:
    case ScriptEventKind::Dialog:
    case ScriptEventKind::Seed:
    case ScriptEventKind::Window:
      break;  // kept in their own queues, or taken at the start
  }
}

bool HeadlessBackend::ReadJoystick(JoystickState& state) {
  if (!joystickPresent_) return false;
  state = joystick_;
  return true;
}

bool HeadlessBackend::AnswerMessageBox(const MessageBoxPanel& panel, int round) {
  if (round > 0) {
    // The click did not close the box: it cannot be answered here.
    host_->Log("message box still up after its answer: closing it");
    PostPanelKey(VK_ESCAPE);
    return true;
  }
  const MessageBoxPanel::Button* press = &panel.buttons.front();
  if (!answers_.empty() && answers_.front().time <= ScriptMs()) {
    const ScriptEvent e = answers_.front();
    answers_.pop_front();
    const auto it = std::find_if(panel.buttons.begin(), panel.buttons.end(),
                                 [&](const MessageBoxPanel::Button& b) { return b.id == e.a; });
    if (it != panel.buttons.end()) {
      press = &*it;
    } else {
      host_->Log("input script line " + std::to_string(e.line) + ": \"answer " + AnswerName(e.a) +
                 "\" is not a button of this message box; taking " + AnswerName(press->id));
    }
  }
  host_->Log(std::string("message box answered: ") + AnswerName(press->id));
  PostPanelClick(press->rect);
  return true;
}

bool HeadlessBackend::AnswerFileDialog(FileDialogPanel& panel, int round) {
  if (round == 0) dialogAnswered_ = false;
  if (panel.Question()) {
    // The script named the file: replacing it is what it asked for.
    PostPanelClick(panel.Question()->buttons.front().rect);
    return true;
  }
  if (!dialogAnswered_) {
    dialogAnswered_ = true;
    if (!dialogs_.empty() && dialogs_.front().time <= ScriptMs()) {
      const ScriptEvent e = dialogs_.front();
      dialogs_.pop_front();
      if (e.a == 1) {
        host_->Log("file dialog answered: cancel");
        PostPanelClick(panel.GetLayout().cancel);
        return true;
      }
      std::string path = e.text;
      if (path.rfind(kGameFolderPrefix, 0) == 0)
        path = JoinPath(CurrentDirectory(), path.substr(kGameFolderPrefix.size()));
      host_->Log("file dialog answered: " + path);
      panel.TypePath(path);
      PostPanelClick(panel.GetLayout().ok);
      return true;
    }
    host_->Log("file dialog without a scripted answer: cancelled");
  }
  PostPanelClick(panel.GetLayout().cancel);
  return true;
}

}  // namespace platform::detail
