// The text phase: the Windows dialogue, the sound question and the device set-up.
#include <string>

#include "effects/star_field.h"
#include "gusplayer/gus_card.h"
#include "gusplayer/gus_player.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"
#include "sbplayer/sb_player.h"
#include "screen/screen.h"
#include "shell/resource_file.h"
#include "shell/shell_program.h"
#include "shell/shell_state.h"

namespace shell {

namespace {
constexpr std::string_view kYesNo = "YyNn";

bool IsYes(char c) {
  return c == 'Y' || c == 'y';
}

// Under Windows the program always ends in here; the answers only choose the lines it shows.
void WindowsDialogue() {
  pc::ConsoleWriteLine("Oops... Sorry dude(tte), I have detected Windows in memory...");
  pc::ConsoleWriteLine(
      "The program is gonna run really slow you know ! Do you really want to continue ? (y/n)");
  if (!IsYes(WaitForCharacter(kYesNo))) return;
  pc::ConsoleWriteLine("");
  pc::ConsoleWriteLine("But, like.., Quillbox may crash and you may loose precious data.");
  pc::ConsoleWriteLine("And Windows may not be able to cope and stuff.");
  pc::ConsoleWriteLine("Are you absolutely, positively, super-really sure of it? (y/n)");
  if (!IsYes(WaitForCharacter(kYesNo))) return;
  pc::ConsoleWriteLine("");
  pc::ConsoleWriteLine("Naaaah!!! Windows sux! Reboot in wonderfull dos !");
}

void SetUpSoundBlaster() {
  SoundDevice = music::Device::kSoundBlaster;
  sbplayer::SbSetExitCleanup(1);
  if (!sbplayer::SbDetect()) {
    // Without a card every later player call would address nothing: go on without sound, and
    // say so, since the user asked for music.
    pc::ConsoleWriteLine("No Sound Blaster found at 200h-280h: no music this time.");
    SoundDevice = music::Device::kNone;
    return;
  }
  sbplayer::SbReportCard();
  sbplayer::SbResetDsp();
  sbplayer::SbSetRowLength(66);
  sbplayer::SbSetMixRate(22);
}

void SetUpUltraSound() {
  SoundDevice = music::Device::kUltraSound;
  gusplayer::GusResetCard();
  gusplayer::GusReadConfig();
  if (!gusplayer::Gus.CardFound) {
    // The card is not probed further; with nothing at its port the songs would go nowhere.
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string port;
    for (int shift = 8; shift >= 0; shift -= 4)
      port += kDigits[(gusplayer::Gus.GusBasePort >> shift) & 0xF];
    pc::ConsoleWriteLine("No UltraSound found at " + port + "h: no music this time.");
    SoundDevice = music::Device::kNone;
  }
}

void AskSoundDevice() {
  pc::ConsoleWriteLine("What sound do you have ? SoundBlaster, GUS or NoSound ? (S,G,N)");
  switch (WaitForCharacter("SGNsgn")) {
    case 'S':
    case 's':
      SetUpSoundBlaster();
      break;
    case 'G':
    case 'g':
      SetUpUltraSound();
      break;
    default:
      SoundDevice = music::Device::kNone;
      break;
  }
}
}  // namespace

char WaitForCharacter(std::string_view accepted) {
  for (;;) {
    screen::PollKey(KeyScan, KeyChar);
    if (KeyChar != 0 && accepted.find(static_cast<char>(KeyChar)) != std::string_view::npos)
      return static_cast<char>(KeyChar);
    pc::Idle();
  }
}

bool RunTextPhase() {
  pc::ConsoleClear();
  // Letters can still be written without the data file; the user learns where it was looked for.
  if (const std::string problem = ResourceFileProblem(); !problem.empty())
    pc::ConsoleWarnLine(problem);
  if (screen::WindowsRunning()) {
    WindowsDialogue();
    return false;
  }
  pc::ConsoleWriteLine("Oh yes! You have not loaded up Windows. You are one lucky guy!");
  AskSoundDevice();
  pc::ConsoleWriteLine("Press spazzz");
  WaitForCharacter(" ");
  pc::RandomizeFromClock();
  effects::SetUpStarField();
  return true;
}

}  // namespace shell
