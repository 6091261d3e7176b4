// quillbox-letter from its command line: its picture is the program's own shot at the end of the
// replay, its text reads the page back, its animation runs for the replay's length and ends on
// that picture, its music covers the replay, and every refusal says why with its exit code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/host_tools/letter_tool_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the program and the command-line tool on the same letter and compares what they produce. On
// the program's side a key script walks through the menus, waits a counted number of frames into
// the replay and takes shots or a memory dump; on the tool's side one command writes a picture,
// text, animation or sound into the shared work folder. The letter must be on the drive before
// either starts. Counting works at five frames a key throughout, so a change in that pace touches
// the waits, the moments and the expected lengths alike.
constexpr double kFrameHz = 70.086;
constexpr uint8_t kEnter = 28, kBackspace = 14, kTab = 15, kLeft = 75, kRight = 77, kEsc = 1;
constexpr uint8_t kF2 = 60, kF4 = 62, kF9 = 67;

// The keys a reader presses to reach the first file of the drive in "Read a letter", each one
// taken by the program before the next: the sound question, the start key, optionally a font
// in "Change Charset", then the menu's second entry and the file.
std::string ToReplay(const std::string& sound, std::optional<int> font) {
  auto key = [](const std::string& name) { return "key " + name + "\nwait keys\n"; };
  std::string script = key(sound) + key("Space");
  if (font) {
    // The font is a place in the list counted from 0, so 0 confirms the first entry without a
    // Down, while no value skips the charset menu altogether.
    for (int i = 0; i < 4; ++i) script += key("Down");
    script += key("Enter");
    for (int i = 0; i < *font; ++i) script += key("Down");
    script += key("Enter");
  }
  return script + key("Down") + key("Enter") + key("Enter");
}

// Inks, Tab past column 79, Backspace, enough lines to scroll and arrows over old text.
LetterKeys BusyLetter() {
  // The letter comes to 77 keys, which is 385 frames or about 5.5 seconds; the test of single
  // moments needs at least the first 20 of them.
  LetterKeys letter;
  letter.Text("Dear,").Key(kEnter).Key(kF4).Text("red ").Key(kF2).Text("green").Key(kEnter);
  letter.Text("w").Repeat(kTab, 16).Text("xy").Key(kBackspace);
  // Every new row starts with a digit, so a page scrolled by one row too many or too few looks
  // different.
  for (int i = 0; i < 16; ++i) letter.Key(kEnter).Text(std::to_string(i % 10));
  letter.Repeat(kLeft, 3).Key(kF9).Text("L").Key(kRight).Key(kEsc, 27);
  return letter;
}

double ReplaySeconds(uint64_t keys) {
  return static_cast<double>(keys) * 5 / kFrameHz;
}

class LetterTool : public ProgramRunTest {
 protected:
  LetterTool() : ProgramRunTest("qbx_lettertool") {}

  // The letter as the drive's first file, A.LTR, for the program and the tool alike.
  void PutLetter(const std::vector<uint8_t>& bytes) { WriteDriveFile("A.LTR", bytes); }

  // The program's own run to the end of the replay: its shot and dump there, and its shot one
  // frame later (when the end message stands).
  void RunProgramToEnd(uint64_t keys, std::optional<int> font) {
    // The replay's first frame already stands when the last Enter has been taken, so its last
    // frame is 5 * keys - 1 further on: 77 keys wait 384. An empty letter must not subtract, as
    // the unsigned result would wrap.
    const uint64_t wait = keys == 0 ? 0 : 5 * keys - 1;
    const std::string script = ToReplay("N", font) + "wait " + std::to_string(wait) + "\nshot " +
                               (work_ / "end.png").string() + "\ndump " +
                               (work_ / "end.bin").string() + "\nwait 1\nshot " +
                               (work_ / "after.png").string() + "\n";
    // The 100 frames beyond the replay leave time for the menu keys, the last shot and the end
    // message.
    const ProgramRun run = RunProgram(ProgramArguments(script, static_cast<int>(5 * keys + 100)));
    ASSERT_EQ(run.exitCode, 3) << run.output;  // the frame limit ends it in the end message
  }

  ToolRun Tool(const std::string& arguments) const { return RunLetterTool(work_, arguments); }

  std::string ReadWork(const std::string& name) const {
    std::ifstream in(work_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// The font is the program's menu place and the options are the tool's arguments: a case must name
// the same font in both, and its scale must equal the one in the options.
struct PictureCase {
  const char* name;
  std::vector<uint8_t> letter;
  std::optional<int> font;
  std::string options;
  int scale;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
// bytes, so it must stay in the struct's namespace.
void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

class LetterPicture : public LetterTool, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(LetterPicture, IsTheProgramsShotAtTheEndOfTheReplay) {
  const PictureCase& c = GetParam();
  PutLetter(c.letter);
  // The halving drops an odd last byte, so the wait counts whole keys only.
  const uint64_t keys = c.letter.size() / 2;
  RunProgramToEnd(keys, c.font);
  const ToolRun tool = Tool("png drive/A.LTR page.png " + c.options);
  ASSERT_EQ(tool.exitCode, 0) << tool.output;

  const Rgb shot = ReadPng(work_ / "end.png");
  // An unreadable picture has width 0; without the width checks two empty ones would compare
  // equal.
  ASSERT_EQ(shot.width, 640);
  const Rgb page = Unscaled(ReadPng(work_ / "page.png"), c.scale);
  ASSERT_EQ(page.width, 640) << "not 640 x 400 times " << c.scale;
  EXPECT_TRUE(page.pixels == shot.pixels);
  // The replay's last frame: the next one already shows the end message.
  if (keys > 0) {
    EXPECT_FALSE(ReadPng(work_ / "after.png").pixels == shot.pixels);
  }
}

std::vector<uint8_t> WithOddByte(std::vector<uint8_t> letter) {
  letter.push_back(0x1E);
  return letter;
}

// Font 19 by name and font 0 by number cover both forms of --font, and nullopt leaves program and
// tool at their defaults.
INSTANTIATE_TEST_SUITE_P(
    Letters, LetterPicture,
    ::testing::Values(PictureCase{"Busy", BusyLetter().bytes, std::nullopt, "", 1},
                      PictureCase{"InAnotherFontByName", BusyLetter().bytes, 19, "--font xtc", 1},
                      PictureCase{"InFontZeroTwiceTheSize", BusyLetter().bytes, 0,
                                  "--font 0 --scale 2", 2},
                      PictureCase{"OddLastByteDropped", WithOddByte(LetterKeys().Text("odd").bytes),
                                  std::nullopt, "", 1},
                      PictureCase{"Empty", {}, std::nullopt, "", 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LetterTool, PageAtAMomentIsTheProgramsShotThen) {
  const LetterKeys letter = BusyLetter();
  PutLetter(letter.bytes);
  // Frames after the replay's first one: its start, the middle of a key, a key's last frame.
  const uint64_t waits[] = {0, 37, 5 * 20 - 1};
  std::string script = ToReplay("N", std::nullopt);
  uint64_t waited = 0;
  for (const uint64_t wait : waits) {
    // Each wait counts from the shot before, so frames 0, 37 and 99 become waits of 0, 37 and 62.
    script += "wait " + std::to_string(wait - waited) + "\nshot " +
              (work_ / ("at" + std::to_string(wait) + ".png")).string() + "\n";
    waited = wait;
  }
  const ProgramRun run = RunProgram(ProgramArguments(script, 200));
  ASSERT_EQ(run.exitCode, 3) << run.output;
  for (const uint64_t wait : waits) {
    SCOPED_TRACE(wait);
    // Anywhere within the frame's time.
    const double at = (static_cast<double>(wait) + 0.5) / kFrameHz;
    // The text keeps six decimals: 37.5 / 70.086 is passed as 0.535057, still the middle of its
    // frame.
    const ToolRun tool = Tool("png drive/A.LTR page.png --at " + std::to_string(at));
    ASSERT_EQ(tool.exitCode, 0) << tool.output;
    const Rgb shot = ReadPng(work_ / ("at" + std::to_string(wait) + ".png"));
    ASSERT_EQ(shot.width, 640);
    EXPECT_TRUE(ReadPng(work_ / "page.png").pixels == shot.pixels);
  }
  // If the page stood still, the comparisons above would prove nothing about the moment.
  EXPECT_FALSE(ReadPng(work_ / "at0.png").pixels == ReadPng(work_ / "at37.png").pixels);
  // Past the end: the page as the replay leaves it.
  ASSERT_EQ(Tool("png drive/A.LTR end.png").exitCode, 0);
  ASSERT_EQ(Tool("png drive/A.LTR late.png --at 1000").exitCode, 0);
  EXPECT_TRUE(ReadPng(work_ / "late.png").pixels == ReadPng(work_ / "end.png").pixels);
}

TEST_F(LetterTool, WithoutStarsThePageShowsItsBackgroundWhereStarsWere) {
  const LetterKeys letter = BusyLetter();
  PutLetter(letter.bytes);
  RunProgramToEnd(letter.keys(), std::nullopt);
  ASSERT_EQ(Tool("png drive/A.LTR page.png --no-stars").exitCode, 0);
  const std::string dump = ReadWork("end.bin");
  // The dump is 393,216 bytes of memory, beginning with the page's pixels, and then 256 palette
  // entries of three bytes.
  ASSERT_EQ(dump.size(), 393216u + 768u);
  auto expand = [&](int entry, int rgb) {
    // Widens a six-bit level to eight bits by repeating its top two: 32 becomes 128 + 2 = 130, and
    // 63 becomes 255.
    const auto six = static_cast<uint8_t>(dump[393216 + 3 * entry + rgb]);
    return static_cast<uint32_t>((six << 2) | (six >> 4));
  };
  const Rgb page = ReadPng(work_ / "page.png");
  ASSERT_EQ(page.pixels.size(), 256000u);
  size_t stars = 0, wrong = 0;
  for (size_t i = 0; i < page.pixels.size(); ++i) {
    int index = static_cast<uint8_t>(dump[i]);
    // Entries 216 to 248 are counted as stars; where one stands, the tool's page must show entry
    // 0.
    if (index >= 216 && index <= 248) {
      ++stars;
      index = 0;
    }
    if (page.pixels[i] != (expand(index, 0) << 16 | expand(index, 1) << 8 | expand(index, 2)))
      ++wrong;
  }
  // With hardly any stars on the page the test would pass without having tried the option.
  EXPECT_GT(stars, 50u);
  EXPECT_EQ(wrong, 0u);
}

TEST_F(LetterTool, TextReadsTheAccentedLettersAndBoxPiecesOfThePageBack) {
  LetterKeys letter;
  letter.Text("Gr").Key(kF4).Codes({0x81, 0xE1, 'e', ',', ' ', 0x9C, '5', ' ', 0x82}).Key(kEnter);
  letter.Codes({0xDA, 0xC4, 0xC4, 0xBF}).Key(kEnter).Codes({0xB3, 0xB1, 0xB2, 0xB3, 0x01});
  // The cursor ends on the second │: what stands under it is read too.
  letter.Repeat(kLeft, 2).Key(kEsc, 27);
  PutLetter(letter.bytes);
  const ToolRun run = Tool("text drive/A.LTR page.txt --html page.html");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The literals are split because a hex escape takes in every hex digit after it: the e and the 5
  // would otherwise join the byte before them.
  EXPECT_EQ(ReadWork("page.txt"),
            "Gr\xC3\xBC\xC3\x9F"
            "e, \xC2\xA3"
            "5 \xC3\xA9\n"
            "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\n"
            "\xE2\x94\x82\xE2\x96\x92\xE2\x96\x93\xE2\x94\x82\xE2\x98\xBA\n");
  const std::string html = ReadWork("page.html");
  // Each character is its glyph of the sheet (code 47h: column 7, row 4; 81h: 1, 8) in its ink's
  // band, and the character itself.
  EXPECT_NE(html.find("<span class=\"i215\" style=\"--x: -56px; --y: -64px\">G</span>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<span class=\"i204\" style=\"--x: -8px; --y: -128px\">\xC3\xBC</span>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find(".i204 { --band: -"), std::string::npos) << html;
  EXPECT_NE(html.find("url(data:image/png;base64,"), std::string::npos);
  EXPECT_NE(html.find("prefers-color-scheme: light"), std::string::npos);
}

TEST_F(LetterTool, AnimationRunsForTheReplaysLengthHoldsAndEndsOnThePicture) {
  LetterKeys letter;
  letter.Text("Anim").Key(kF4).Text("ation").Key(kEnter).Text("ends").Key(kLeft).Key(kEsc, 27);
  PutLetter(letter.bytes);
  ASSERT_EQ(Tool("png drive/A.LTR page.png").exitCode, 0);
  const Rgb page = ReadPng(work_ / "page.png");
  // One frame in hundredths of a second, the unit of GIF delays: about 1.43.
  const double oneFrame = 100 / kFrameHz;
  struct Case {
    std::string options;
    double speed;
    int scale;
    double hold;  // seconds the last picture stands after the replay
    int repeats;  // of the Netscape block; -1: none, the animation plays once
  };
  // The block counts repeats after the first play, so --loop 3 is expected as 2.
  for (const Case& c : {Case{"", 1, 1, 3, -1}, Case{"--speed 2.5 --scale 2 --loop", 2.5, 2, 3, 0},
                        Case{"--speed 20 --hold 0 --loop 3", 20, 1, 0, 2},
                        Case{"--hold 1.5 --loop forever", 1, 1, 1.5, 0}}) {
    SCOPED_TRACE(c.options);
    const ToolRun run = Tool("gif drive/A.LTR replay.gif " + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const PlayedGif gif = PlayGif(work_ / "replay.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.repeats, c.repeats);
    // 17 keys last 121.3 hundredths, or 48.5 at speed 2.5; the hold is added unscaled, which makes
    // 348.5.
    const double exact = ReplaySeconds(letter.keys()) * 100 / c.speed;
    EXPECT_NEAR(static_cast<double>(gif.totalDelay()), exact + c.hold * 100, oneFrame);
    EXPECT_GE(gif.delays.back(), c.hold * 100) << "the last picture is held";
    for (int delay : gif.delays) EXPECT_GE(delay, 2);  // browsers stretch shorter ones
    EXPECT_LE(gif.delays.size(), letter.keys());
    // However few pictures a high speed leaves, the last one must still show the finished page.
    EXPECT_TRUE(Unscaled(gif.last, c.scale).pixels == page.pixels);
  }
}

TEST_F(LetterTool, MusicCoversTheReplayThroughEitherPlayer) {
  const LetterKeys letter = LetterKeys().Text("A short letter with music.").Key(kEsc, 27);
  PutLetter(letter.bytes);
  for (const char* player : {"sb", "gus"}) {
    SCOPED_TRACE(player);
    const ToolRun run =
        Tool(std::string("gif drive/A.LTR replay.gif --audio music.wav --player ") + player);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string wav = ReadWork("music.wav");
    ASSERT_GT(wav.size(), 44u);
    const double frames = static_cast<double>(wav.size() - 44) / 4;  // 16-bit stereo
    // 27 keys last about 1.93 seconds, or 84,946 stereo frames. The tolerance is one picture
    // frame, 629 of them, so the animation's hold adds nothing to the sound.
    EXPECT_NEAR(frames, ReplaySeconds(letter.keys()) * 44100, 44100 / kFrameHz);
    size_t loud = 0;
    // Samples are stored low byte first; going through uint8_t stops a negative char from filling
    // the upper bits.
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
      if (std::abs(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                        static_cast<uint8_t>(wav[i + 1]) << 8)) > 500)
        ++loud;
    EXPECT_GT(loud, 1000u) << "the song plays all through the replay";
  }
}

TEST_F(LetterTool, InfoCountsKeysLinesScrollsAndInks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> letter;
    std::vector<std::string> lines;
  };
  LetterKeys scrolling;
  // The keys are 3 + 17 + 1 + 6 + 1 = 28, or 140 frames, which rounds to 2.0 seconds. The empty
  // rows between the two words do not count as lines.
  scrolling.Text("top").Repeat(kEnter, 17).Key(kF2).Text("bottom").Key(kEsc, 27);
  const Case cases[] = {
      {"WithEsc",
       scrolling.bytes,
       {"keys: 28\n", "replay: 2.0 s\n", "inks: 215 (F6), 202 (F2)\n", "lines: 2\n", "scrolls: 2\n",
        "ends with Esc: yes\n", "odd trailing byte: no\n"}},
      {"WithoutEsc",
       LetterKeys().Text("ab").Key(kEnter).Text("c").bytes,
       {"keys: 4\n", "lines: 2\n", "scrolls: 0\n", "ends with Esc: no\n"}},
      {"OddByte",
       WithOddByte(LetterKeys().Text("x").Key(kEsc, 27).bytes),
       {"keys: 2\n", "ends with Esc: yes\n", "odd trailing byte: yes (1Eh, not replayed)\n"}},
      {"Empty", {}, {"keys: 0\n", "replay: 0.0 s\n", "inks: none\n", "lines: 0\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutLetter(c.letter);
    const ToolRun run = Tool("info drive/A.LTR");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The newline is part of the search, so a count of 2 is not found in the beginning of 28.
    for (const std::string& line : c.lines)
      EXPECT_NE(run.output.find(line), std::string::npos) << line << "in\n" << run.output;
  }
}

TEST_F(LetterTool, RefusalsSayWhyWithTheirExitCodeAndLeaveEveryFileAsItWas) {
  const std::vector<uint8_t> letter = LetterKeys().Text("keep me").Key(kEsc, 27).bytes;
  PutLetter(letter);
  std::ofstream(work_ / "old.png") << "an older picture";
  fs::create_directories(work_ / "folder.png");
  fs::create_directories(work_ / "folder.mp4");
  struct Case {
    std::string arguments;
    int exitCode;
    std::string says;
  };
  // Exit code 2 stands for a command refused for its arguments, an unusable output path among
  // them; 1 stands for a letter or song that cannot be read, or a write that fails once begun.
  const Case cases[] = {
      {"", 2, "a command is needed"},
      {"frobnicate drive/A.LTR x.png", 2, "unknown command"},
      {"png drive/A.LTR", 2, "output file is missing"},
      {"png drive/A.LTR x.png --speed 2", 2, "--speed does not go with png"},
      {"png drive/A.LTR x.png --font Nope", 2, "--font takes"},
      {"png drive/A.LTR x.png --scale 9", 2, "--scale takes 1 to 8"},
      {"png drive/A.LTR x.png --at -1", 2, "--at takes"},
      {"gif drive/A.LTR x.gif --at 1", 2, "--at does not go with gif"},
      {"gif drive/A.LTR x.gif --loop 0", 2, "--loop takes"},
      {"gif drive/A.LTR x.gif --hold 601", 2, "--hold takes"},
      {"video drive/A.LTR x.avi", 2, "video writes OUT.webm"},
      {"video drive/A.LTR x.mp4 --audio x.wav", 2, "--audio does not go with video"},
      {"video drive/A.LTR no/such/folder/x.mp4", 2, "cannot write no/such/folder/x.mp4"},
      {"video drive/A.LTR folder.mp4", 2, "cannot write folder.mp4: it is a folder"},
      {"video drive/A.LTR x.webm --song drive/NOSUCH.MOD", 1, "cannot read drive/NOSUCH.MOD"},
      {"gif drive/A.LTR x.gif --player gus", 2, "--audio, which is missing"},
      {"png drive/A.LTR no/such/folder/x.png", 2, "cannot write no/such/folder/x.png"},
      {"png drive/A.LTR folder.png", 2, "it is a folder"},
      {"png drive/A.LTR drive/A.LTR", 2, "would overwrite the letter"},
      {"gif drive/A.LTR x.gif --audio ./x.gif", 2, "named twice"},
      {"png drive/NOSUCH.LTR old.png", 1, "cannot read drive/NOSUCH.LTR"},
      {"gif drive/A.LTR old.png --audio x.wav --song drive/NOSUCH.MOD", 1, "cannot read"},
      // The program's own files, found beside the tool, and a disk that takes nothing.
      {"png drive/A.LTR " + std::string(QUILLBOX_BINARY_DIR) + "/MUSIC/MORNING.MOD", 2,
       "would overwrite a file of the program"},
      {"gif drive/A.LTR x.gif --audio /dev/full", 1,
       "cannot write /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  // One case names the letter itself as the output, and two name old.png beside an input that
  // cannot be read.
  EXPECT_EQ(ReadDriveFile("A.LTR"), letter);
  EXPECT_EQ(ReadWork("old.png"), "an older picture");
  // The /dev/full case fails on the sound alone, and even then the animation must not be left
  // behind.
  for (const char* name : {"x.png", "x.gif", "x.wav", "x.mp4", "x.webm"})
    EXPECT_FALSE(fs::exists(work_ / name));
  for (const auto& entry : fs::directory_iterator(work_))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left";

  const ToolRun help = Tool("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: quillbox-letter"), std::string::npos);
}

}  // namespace
