/*
 * Replaces the $ codes in event texts. ExpansionValuesOf first copies the names, gold, currency
 * and party size out of the game, and ExpandText then works from that copy alone, walking the
 * CP932 text once from left to right. Inserted text is not scanned again, so a $ inside a name
 * stays as it is.
 */
#include "game/events/TextExpansion.h"

#include "game/state/GameData.h"
#include "game/state/GameState.h"

namespace events {

namespace {

// $S1 .. $S4: "たち", "がた", "ども", "ら"; $s1 .. $s4: "達", "方", "共", "等".
constexpr std::array<const char*, 4> kSuffixKana = {"\x82\xbd\x82\xbf", "\x82\xaa\x82\xbd",
                                                    "\x82\xc7\x82\xe0", "\x82\xe7"};
constexpr std::array<const char*, 4> kSuffixKanji = {"\x92\x42", "\x95\xfb", "\x8b\xa4",
                                                     "\x93\x99"};
// $N: "１" .. "８"; $n: "一" .. "八".
constexpr std::array<const char*, 8> kWideDigits = {"\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53",
                                                    "\x82\x54", "\x82\x55", "\x82\x56", "\x82\x57"};
constexpr std::array<const char*, 8> kKanjiNumerals = {
    "\x88\xea", "\x93\xf1", "\x8e\x4f", "\x8e\x6c", "\x8c\xdc", "\x98\x5a", "\x8e\xb5", "\x94\xaa"};

}  // namespace

ExpansionValues ExpansionValuesOf(const game::GameState& state, const game::GameData& data) {
  ExpansionValues v;
  // $0 follows whoever is first in the party, while $1 to $8 take the names from the project,
  // whether or not those heroes have joined.
  v.firstMemberName = std::string(state.party.members[0].name.View());
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    v.heroNames[h] = std::string(data.project.heroes[h].name.View());
  }
  v.gold = state.party.gold;
  v.currency = std::string(data.project.currency.View());
  v.partySize = state.party.partySize;
  return v;
}

std::optional<std::string> ExpandText(std::string_view text, const ExpansionValues& values,
                                      int& waitOverride) {
  waitOverride = -1;
  std::string out;
  // Every insertion is checked against the limit before it is made.
  auto insert = [&](std::string_view piece) {
    // The source text counts too, codes included: 1000 bytes of text refuse a 30-byte name (1030 >
    // 1026), even if little has been written so far.
    if (text.size() + piece.size() > kExpansionLimit + 2) return false;
    if (out.size() + piece.size() > kExpansionLimit) return false;
    out.append(piece);
    return true;
  };
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b != '$') {
      const size_t n = platform::Cp932CharLength(text, i);
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a "$" at the very end
    const char code = text[i + 1];
    i += 2;
    bool ok = true;
    switch (code) {
      case '$':
        out.push_back('$');
        break;
      case '0':
        ok = insert(values.firstMemberName);
        break;
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
        ok = insert(values.heroNames[static_cast<size_t>(code - '1')]);
        break;
      case 'G':
      case 'g':
        ok = insert(std::to_string(values.gold));
        break;
      case 'U':
      case 'u':
        ok = insert(values.currency);
        break;
      case 'R':
      case 'r':
        ok = insert("\n");
        break;
      case 'W':
      case 'w': {
        // With fewer than two characters left, expansion stops here and waitOverride keeps its
        // earlier value.
        if (i + 2 > text.size()) return out;
        int v = 0;
        // Reading stops at the first non-digit, but both characters are consumed: "$W05" gives 5,
        // and "$W5x" also gives 5 and swallows the x.
        for (size_t k = i; k < i + 2 && text[k] >= '0' && text[k] <= '9'; ++k) {
          v = v * 10 + (text[k] - '0');
        }
        waitOverride = std::min(v, 99);
        i += 2;
        break;
      }
      case 'S':
      case 's': {
        if (i + 1 > text.size()) return out;
        const char d = text[i++];
        // The digit is consumed either way, so "$S1" vanishes for a party of one and becomes a
        // plural suffix for a larger one.
        if (values.partySize > 1 && d >= '1' && d <= '4') {
          const auto& set = code == 'S' ? kSuffixKana : kSuffixKanji;
          ok = insert(set[static_cast<size_t>(d - '1')]);
        }
        break;
      }
      case 'N':
        // There are numerals for 1 to 8 only; any other party size inserts nothing.
        if (values.partySize >= 1 && values.partySize <= 8) {
          out.append(kWideDigits[static_cast<size_t>(values.partySize - 1)]);
        }
        break;
      case 'n':
        if (values.partySize >= 1 && values.partySize <= 8) {
          out.append(kKanjiNumerals[static_cast<size_t>(values.partySize - 1)]);
        }
        break;
      default:
        // Unknown codes vanish; a code that is a double-byte character takes
        // its second byte with it.
        if (platform::IsCp932LeadByte(static_cast<uint8_t>(code)) && i < text.size()) ++i;
        break;
    }
    // By now an earlier $W may have set waitOverride, and that value stands even though no text is
    // returned.
    if (!ok) return std::nullopt;
  }
  return out;
}

}  // namespace events
