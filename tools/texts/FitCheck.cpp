// The fit check draws nothing: it asks the player's text code how much room
// a text needs (DT_CALCRECT) in the window's own text field.
#include "tools/texts/FitCheck.h"

#include <algorithm>

#include "game/events/MessageWindow.h"
#include "game/events/TextExpansion.h"
#include "game/ui/Layout.h"
#include "game/ui/Toolkit.h"
#include "platform/Canvas.h"
#include "platform/Comforts.h"
#include "platform/Cp932.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace texts {

namespace {

// The message window's text field, as the toolkit lays it out.
struct Field {
  int width = 0;
  int height = 0;
  int lineHeight = 0;
};

struct Look {
  const char* name;
  std::shared_ptr<platform::Font> font;
  Field message;
};

// Every expansion the text can have: with each party size, with the
// widest names in every name code.
std::vector<std::string> Expansions(const std::string& cp932, const LongestValues& values,
                                    const platform::Font& font) {
  events::ExpansionValues v;
  std::string widest;
  for (const std::string& n : values.heroNames)
    if (font.MeasureWidth(n) > font.MeasureWidth(widest)) widest = n;
  v.firstMemberName = widest;
  for (size_t h = 0; h < v.heroNames.size(); ++h)
    v.heroNames[h] = h < values.heroNames.size() ? values.heroNames[h] : widest;
  v.gold = 100000000;
  v.currency = values.currency;
  std::vector<std::string> out;
  for (int size = 1; size <= 8; ++size) {
    v.partySize = size;
    int wait = -1;
    if (auto e = events::ExpandText(cp932, v, wait)) out.push_back(*e);
  }
  if (out.empty()) out.push_back(cp932);  // shown as it stands when it does not expand
  return out;
}

// Pieces a text is shown as: inn and shop texts are three separate lines.
std::vector<std::string> Lines(const std::string& cp932) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= cp932.size()) {
    size_t end = cp932.find('\n', start);
    if (end == std::string::npos) end = cp932.size();
    out.push_back(cp932.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

struct FitChecker::Impl {
  std::vector<Look> looks;
};

FitChecker::FitChecker() : impl_(std::make_unique<Impl>()) {
  // The text look is a setting of the platform: start it once per look with
  // no window, and keep the font each look gives.
  for (platform::TextLook look : {platform::TextLook::Solid, platform::TextLook::Smooth}) {
    platform::Options options;
    options.backend = platform::BackendKind::Headless;
    options.comforts.text = look;
    std::string error;
    if (!platform::Initialize(options, &error)) continue;
    Look l{look == platform::TextLook::Solid ? "solid" : "smooth",
           platform::Font::Create({-ui::kWindowFontPixels, 700, ui::kWindowFontFace}),
           {}};
    l.message.lineHeight = std::min(l.font->Height(), ui::kWindowFontPixels) + 2;
    const std::vector<ui::FieldSpec> fields =
        ui::BuildFieldLayout(ui::kMessageSlot, events::kMessageWidth, events::kMessageHeight, 0,
                             l.message.lineHeight, nullptr);
    for (const ui::FieldSpec& f : fields)
      if (f.index == 1) l.message = {f.rect.Width(), f.rect.Height(), l.message.lineHeight};
    impl_->looks.push_back(l);
  }
  platform::Shutdown();
}

FitChecker::~FitChecker() = default;

std::optional<std::string> FitChecker::Check(const GameText& text, const std::string& cp932,
                                             const LongestValues& values) const {
  if (text.shown == Shown::Name) return std::nullopt;  // only the byte count limits a name
  for (const Look& look : impl_->looks) {
    const platform::Font& font = *look.font;
    platform::Canvas scratch(1, 1);
    auto measure = [&](const std::string& piece, int width) {
      platform::Rect r{0, 0, width, 0};
      platform::DrawText(scratch, font, piece, r, platform::DT_WORDBREAK | platform::DT_CALCRECT,
                         {0, 0, 0});
      return r;
    };
    if (text.shown == Shown::Choice) {
      // Each field is one entry of a list window widened for the longest one
      // in characters; a field still wider than the screen's list is cut.
      size_t start = 0;
      while (start <= cp932.size()) {
        size_t end = cp932.find(',', start);
        if (end == std::string::npos) end = cp932.size();
        const std::string field = cp932.substr(start, end - start);
        for (const std::string& e : Expansions(field, values, font)) {
          const int width = font.MeasureWidth(e);
          const int room = platform::kDisplayWidth - 2 * platform::kDialogFrameWidth;
          if (width > room)
            return "the choice \"" + platform::Cp932ToUtf8(field) + "\" is " +
                   std::to_string(width) + " pixels wide in the " + look.name +
                   " look; a choice list holds " + std::to_string(room);
        }
        start = end + 1;
      }
      continue;
    }
    // A message: the whole text in the message window. System and inn or
    // shop lines: each line is a message of its own.
    const std::vector<std::string> shown =
        text.shown == Shown::Message ? std::vector<std::string>{cp932} : Lines(cp932);
    for (const std::string& piece : shown) {
      for (const std::string& e : Expansions(piece, values, font)) {
        const platform::Rect need = measure(e, look.message.width);
        const int lines = (need.Height() + font.Height() - 1) / std::max(1, font.Height());
        const int room = look.message.height / std::max(1, font.Height());
        if (need.Height() > look.message.height)
          return std::to_string(lines) + " lines in the " + look.name +
                 " look; the message window shows " + std::to_string(room) + " lines of " +
                 std::to_string(look.message.width) + " pixels";
        if (need.Width() > look.message.width)
          return "a word " + std::to_string(need.Width()) + " pixels wide in the " + look.name +
                 " look; the message window is " + std::to_string(look.message.width) + " wide";
      }
    }
  }
  return std::nullopt;
}

}  // namespace texts
