// The party menu's own texts, as CP932 bytes. Texts a game can replace come
// from data::SystemText instead.
#pragma once

namespace menu::texts {

// "システム"
inline constexpr char kSystem[] = "\x83\x56\x83\x58\x83\x65\x83\x80";
// "ゲームを保存する"
inline constexpr char kSaveGame[] =
    "\x83\x51\x81\x5b\x83\x80\x82\xf0\x95\xdb\x91\xb6\x82\xb7\x82\xe9";
// "ゲームを読み込む"
inline constexpr char kLoadGame[] =
    "\x83\x51\x81\x5b\x83\x80\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xde";
// "スクリーンモードの変更"
inline constexpr char kScreenMode[] =
    "\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93\x83\x82\x81\x5b\x83\x68\x82\xcc\x95\xcf\x8d\x58";
// "バージョン情報"
inline constexpr char kVersion[] = "\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x8f\xee\x95\xf1";
// "終了する"
inline constexpr char kQuit[] = "\x8f\x49\x97\xb9\x82\xb7\x82\xe9";

// "%sは%s%s": member, item, [120]
inline constexpr char kEquipped[] = "%s\x82\xcd%s%s";
// "攻撃力", "防御力", "魔法防御力"
inline constexpr char kAttack[] = "\x8d\x55\x8c\x82\x97\xcd";
inline constexpr char kDefence[] = "\x96\x68\x8c\xe4\x97\xcd";
inline constexpr char kMagicDefence[] = "\x96\x82\x96\x40\x96\x68\x8c\xe4\x97\xcd";
// "%sが%dポイント上がった\n"
inline constexpr char kRose[] =
    "%s\x82\xaa%d\x83\x7c\x83\x43\x83\x93\x83\x67\x8f\xe3\x82\xaa\x82\xc1\x82\xbd\n";
// "%sが%d ポイント下がった\n" (the game's wording has the space)
inline constexpr char kFell[] =
    "%s\x82\xaa%d \x83\x7c\x83\x43\x83\x93\x83\x67\x89\xba\x82\xaa\x82\xc1\x82\xbd\n";

// Status window labels.
inline constexpr char kHpLabel[] = "Hp:";
inline constexpr char kMpLabel[] = "Mp:";
// "経験値:"
inline constexpr char kExperience[] = "\x8c\x6f\x8c\xb1\x92\x6c:";
// "ﾚﾍﾞﾙUPまで:"
inline constexpr char kToNextLevel[] = "\xda\xcd\xde\xd9UP\x82\xdc\x82\xc5:";
// "攻撃力:", "防御力:", "すばやさ:", "知力:"
inline constexpr char kAttackLabel[] = "\x8d\x55\x8c\x82\x97\xcd:";
inline constexpr char kDefenceLabel[] = "\x96\x68\x8c\xe4\x97\xcd:";
inline constexpr char kAgilityLabel[] = "\x82\xb7\x82\xce\x82\xe2\x82\xb3:";
inline constexpr char kIntelligenceLabel[] = "\x92\x6d\x97\xcd:";

}  // namespace menu::texts
