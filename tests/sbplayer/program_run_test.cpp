// The whole program on a headless machine with the Sound Blaster chosen: the card is found and
// reported, the song plays, the exit fades it out and gives the timer back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "platform/hosts/host.h"
#include "port_log.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_state.h"
#include "shell/shell_program.h"

using namespace sbplayer;
using namespace shell;

namespace {

// A steady tone on channel 1 of every row, so every block is audible.
testkit::ModSong ToneSong() {
  testkit::ModSong mod;
  mod.samples = {{1000, 0, 64, 0, 1000}};
  for (int r = 1; r <= 64; ++r) mod.Cell(0, r - 1, 0, 1, 428);
  return mod;
}

TEST(SbProgramRun, DetectsPlaysFadesAndRestoresTheTimer) {
  testkit::TempFolder drive;
  drive.Write("Datamod.QBX", ToneSong().Bytes());
  {
    std::ofstream keys(drive.root() / "keys.txt");
    keys << "wait 5\nkey S\nwait 60\nkey Space\nwait 150\n";
    for (int i = 0; i < 6; ++i) keys << "key Down\n";
    keys << "wait 2\nkey Enter\nwait 600\n";
  }
  const std::string root = drive.root().string();
  const std::string keys = root + "/keys.txt", ioLog = root + "/io.log", raw = root + "/sb.wav";
  std::vector<std::string> args = {"quillbox",       "--headless", "--drive-c",    root,
                                   "--keys",         keys,         "--io-log",     ioLog,
                                   "--io-log-ports", "40-43",      "--sb-out",     raw,
                                   "--gus-card",     "none",       "--max-frames", "5000"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  const int code = platform::RunHost(static_cast<int>(argv.size()), argv.data(), QuillboxProgram);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  for (const char* line : {"Soundkaart op base 220h met IRQ 5 h gevonden.", "Mixer - Chip gevonden",
                           "De gevonden kaart is een Soundblaster 16 ASP of compatibel",
                           "Het versienummer luidt 4.05"})
    EXPECT_NE(console.find(line), std::string::npos) << line;

  // The song was heard: the card's own stream moves away from silence.
  std::ifstream in(raw, std::ios::binary);
  const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(stream.size(), 22222u * 2);
  int loud = 0;
  for (size_t i = 44; i < stream.size(); ++i) loud += stream[i] > 0x90 || stream[i] < 0x30;
  EXPECT_GT(loud, 10000);

  EXPECT_TRUE(Sb.FadeRequest.load());
  EXPECT_EQ(Sb.MasterVolume.load(), 0) << "the exit waited for the fade";
  // The timer ran at 50 Hz while playing and is back at 65536 at the end.
  const std::vector<sbtest::PortWrite> pit = sbtest::PortWrites(ioLog);
  ASSERT_GE(pit.size(), 6u);
  const std::vector<unsigned> fast = {0x36, 0x37, 0x5D}, standard = {0x36, 0x00, 0x00};
  EXPECT_EQ((std::vector<unsigned>{pit[pit.size() - 3].value, pit[pit.size() - 2].value,
                                   pit.back().value}),
            standard);
  bool sawFast = false;
  for (size_t i = 0; i + 2 < pit.size(); ++i)
    sawFast |= std::vector<unsigned>{pit[i].value, pit[i + 1].value, pit[i + 2].value} == fast;
  EXPECT_TRUE(sawFast);
}

}  // namespace
