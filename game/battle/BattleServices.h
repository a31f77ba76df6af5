// What a battle asks of the rest of the game: music and sounds, the field
// before and after, moving the party to a town. The game window answers.
#pragma once

#include <string_view>

namespace battle {

class BattleServices {
 public:
  virtual ~BattleServices() = default;
  // Entry n of the project's system music table (7 encounter, 8 battle,
  // 9 victory, 10 level-up).
  virtual void PlaySystemMusic(int entry) = 0;
  // A MIDI played as a jingle plays once; the flag is set before it starts
  // and cleared when its end is reported.
  virtual void SetJinglePlaying(bool playing) = 0;
  virtual bool JinglePlaying() = 0;
  // While any of the sound effect channels still plays.
  virtual bool EffectSoundsPlaying() = 0;
  // The field music is remembered at the start and played again after.
  virtual void SaveFieldMusic() = 0;
  virtual void ResumeFieldMusic() = 0;
  virtual void StopMusic() = 0;
  // Every sound channel.
  virtual void StopSounds() = 0;
  // A sound effect of the program's SYS\SE folder, by file name.
  virtual void PlaySound(std::string_view fileName) = 0;
  // The field's character sheet again, after the battle's palette.
  virtual void ReloadFieldSheets() = 0;
  // The field and its characters redrawn and shown with the transition.
  virtual void ShowField(int transition) = 0;
  // Enters the map at (x, y) with the transition (a teleport out of battle).
  virtual void MoveToTown(int map, int x, int y, int transition) = 0;
  // The game is leaving the map (an event moved the party meanwhile).
  virtual bool LeavingMap() const { return false; }
  // Every event's page is selected again at once.
  virtual void ReselectPages() = 0;
  // The party rides a vehicle.
  virtual bool Riding() const { return false; }
  // Mouse cursor resource 6 (auto battle) or 7 (the normal arrow).
  virtual void SetBattleCursor(int /*resource*/) {}
};

}  // namespace battle
