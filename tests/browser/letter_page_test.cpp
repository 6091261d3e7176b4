// The letter page in headless Chromium, driven by page_driver.js: the canvas at a moment of the
// replay is the program's own picture at that frame, for both players; the worklet plays the
// replay's music as the headless run writes it; the page needs no network; a 2 MB letter plays
// in memory that stays flat.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/host_tools/letter_tool_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameHz = 70.086;
constexpr uint8_t kEnter = 28, kBackspace = 14, kLeft = 75, kEsc = 1, kF3 = 61, kF7 = 65;

// Inks, corrections and lines enough to scroll, over six seconds.
LetterKeys InkedLetter() {
  LetterKeys letter;
  letter.Text("To all,").Key(kEnter).Key(kF3).Text("cyan ").Key(kF7).Text("grey");
  letter.Text("xx").Key(kBackspace).Key(kBackspace).Key(kEnter);
  for (int i = 0; i < 17; ++i) letter.Key(kEnter).Text(std::to_string(i % 7));
  letter.Repeat(kLeft, 2).Text("ok").Key(kEnter).Text("With love, from far away.").Key(kEsc, 27);
  return letter;
}

// A letter of typed words, keys long.
std::vector<uint8_t> TypedWords(size_t bytes) {
  const char* words[] = {"dear ", "friend ", "stars ", "music ", "night ", "letter "};
  std::mt19937 random(5);
  LetterKeys letter;
  while (letter.bytes.size() < bytes) {
    letter.Text(words[random() % 6]);
    if (random() % 9 == 0) letter.Key(kEnter, 13);
  }
  letter.bytes.resize(bytes);
  return letter.bytes;
}

// The replay frame (1 onwards) that shows at a moment.
uint64_t FrameAt(double seconds) {
  return static_cast<uint64_t>(seconds * kFrameHz + 1e-6) + 1;
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LetterPageTest : public ProgramRunTest {
 protected:
  LetterPageTest() : ProgramRunTest("qbx_letterpage") {}

  void PutLetter(const std::vector<uint8_t>& bytes) {
    WriteDriveFile("A.LTR", bytes);
    letter_ = bytes;
  }
  ToolRun Tool(const std::string& arguments) const { return RunLetterTool(work_, arguments); }
  // page_driver.js in the work folder, with what it said.
  ToolRun Driver(const std::string& arguments) const {
    const fs::path log = work_ / "driver_log.txt";
    const std::string command = "cd '" + work_.string() + "' && node '" + QUILLBOX_SOURCE_DIR +
                                "/tests/browser/page_driver.js' " + arguments + " > '" +
                                log.string() + "' 2>&1";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> said = ReadBytes(log);
    run.output.assign(said.begin(), said.end());
    return run;
  }
  // The page's canvas as 0x00RRGGBB pixels.
  Rgb Canvas(const std::string& moment) const {
    const std::vector<uint8_t> rgba = ReadBytes(work_ / ("canvas-" + moment + ".rgba"));
    Rgb picture;
    if (rgba.size() != 640u * 400u * 4u) return picture;
    picture.width = 640;
    picture.height = 400;
    for (size_t i = 0; i < rgba.size(); i += 4)
      picture.pixels.push_back((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
    return picture;
  }
  uint64_t frames() const { return letter_.size() / 2 * 5; }

  std::vector<uint8_t> letter_;
};

TEST_F(LetterPageTest, CanvasAtAMomentIsTheToolsPictureThereWithEitherPlayer) {
  PutLetter(InkedLetter().bytes);
  ASSERT_LT(FrameAt(5), frames());
  const char* moments[] = {"0", "0.5", "5", "end"};
  for (const char* moment : moments) {
    const std::string at = std::string(moment) == "end" ? "" : std::string(" --at ") + moment;
    const ToolRun tool = Tool("png drive/A.LTR at-" + std::string(moment) + ".png" + at);
    ASSERT_EQ(tool.exitCode, 0) << tool.output;
  }
  for (const char* player : {"sb", "gus"}) {
    SCOPED_TRACE(player);
    const std::string page = std::string("page-") + player + ".html";
    const ToolRun tool = Tool("html drive/A.LTR " + page + " --player " + player);
    ASSERT_EQ(tool.exitCode, 0) << tool.output;
    // Each moment opened afresh; then (the UltraSound's page) one page sent back to an earlier
    // moment, which a new run reaches, and on to a later one, which the same run goes on to.
    const bool inOnePage = std::string(player) == "gus";
    const ToolRun driver = Driver(inOnePage ? "seeks " + page + " . end 0.5 5 0"
                                            : "frames " + page + " . 0 0.5 5 end");
    ASSERT_EQ(driver.exitCode, 0) << driver.output;
    for (const char* moment : moments) {
      const Rgb picture = ReadPng(work_ / ("at-" + std::string(moment) + ".png"));
      const Rgb canvas = Canvas((inOnePage ? "seek-" : "") + std::string(moment));
      ASSERT_EQ(picture.width, 640) << moment;
      ASSERT_EQ(canvas.width, 640) << moment;
      EXPECT_TRUE(canvas.pixels == picture.pixels) << "the canvas at " << moment;
    }
  }
}

TEST_F(LetterPageTest, EmptyLetterShowsItsOneFrame) {
  PutLetter({});
  ASSERT_EQ(Tool("png drive/A.LTR end.png").exitCode, 0);
  ASSERT_EQ(Tool("html drive/A.LTR page.html").exitCode, 0);
  const ToolRun driver = Driver("frames page.html . end");
  ASSERT_EQ(driver.exitCode, 0) << driver.output;
  const Rgb picture = ReadPng(work_ / "end.png");
  ASSERT_EQ(picture.width, 640);
  EXPECT_TRUE(Canvas("end").pixels == picture.pixels);
}

TEST_F(LetterPageTest, AFileThatPacksPastTwoMegabytesIsRefusedAtOnce) {
  std::vector<uint8_t> noise(2 * 1024 * 1024);
  std::mt19937 random(2);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  PutLetter(noise);
  const ToolRun tool = Tool("html drive/A.LTR page.html");
  EXPECT_EQ(tool.exitCode, 1);
  EXPECT_NE(tool.output.find("past the 2 MB a page may"), std::string::npos) << tool.output;
  EXPECT_FALSE(fs::exists(work_ / "page.html"));
}

TEST_F(LetterPageTest, WorkletPlaysTheHeadlessRunsMusicWithinOneStep) {
  PutLetter(TypedWords(2 * 170));  // twelve seconds
  ASSERT_EQ(Tool("html drive/A.LTR page.html --player sb").exitCode, 0);
  ASSERT_EQ(Tool("gif drive/A.LTR replay.gif --audio replay.wav --player sb").exitCode, 0);
  const ToolRun driver = Driver("sound page.html played.raw 10");
  ASSERT_EQ(driver.exitCode, 0) << driver.output;
  ASSERT_NE(driver.output.find("\"sound\":true"), std::string::npos) << driver.output;
  // The picture kept the sound's pace: about 700 frames in those ten seconds.
  const size_t shown = driver.output.find("\"shown\":");
  ASSERT_NE(shown, std::string::npos) << driver.output;
  EXPECT_NEAR(std::atof(driver.output.c_str() + shown + 8), 10 * kFrameHz, 35) << driver.output;
  // A screen reader was told the words as they were typed.
  EXPECT_NE(driver.output.find("\"typed\":\""), std::string::npos);
  EXPECT_EQ(driver.output.find("\"typed\":\"\""), std::string::npos) << driver.output;

  const std::vector<uint8_t> wav = ReadBytes(work_ / "replay.wav");
  const std::vector<uint8_t> played = ReadBytes(work_ / "played.raw");
  const std::string tag = "data";
  const size_t data = std::search(wav.begin(), wav.end(), tag.begin(), tag.end()) - wav.begin() + 8;
  ASSERT_GT(wav.size(), data + played.size());
  ASSERT_EQ(played.size(), 10u * 44100 * 4);
  auto sample = [](const std::vector<uint8_t>& bytes, size_t offset, size_t i) {
    return static_cast<int16_t>(bytes[offset + 2 * i] | (bytes[offset + 2 * i + 1] << 8));
  };
  // Aligned on the stereo frame where the two agree best, within a few frames of the start.
  int worst = 1 << 16;
  for (size_t shift = 0; shift < 64 && worst > 1; shift += 2) {
    int largest = 0;
    for (size_t i = 0; i < played.size() / 2 && largest <= 1; ++i)
      largest = std::max(largest, std::abs(sample(wav, data, i + shift) - sample(played, 0, i)));
    worst = std::min(worst, largest);
  }
  EXPECT_LE(worst, 1);
}

TEST_F(LetterPageTest, LoadsOfflineFromAServerAndShowsThePosterWithoutScripts) {
  PutLetter(InkedLetter().bytes);
  ASSERT_EQ(Tool("html drive/A.LTR page.html --player gus").exitCode, 0);
  ASSERT_EQ(Tool("text drive/A.LTR page.txt").exitCode, 0);
  const ToolRun driver = Driver("loads page.html");
  ASSERT_EQ(driver.exitCode, 0) << driver.output;
  EXPECT_NE(driver.output.find("\"outside\":[]"), std::string::npos) << driver.output;
  EXPECT_NE(driver.output.find("\"served\":1,"), std::string::npos) << driver.output;
  EXPECT_EQ(std::atof(driver.output.c_str() + driver.output.find("\"posterWidth\":") + 14) > 0,
            true)
      << driver.output;
  // The letter's text as the text command gives it (its first line is plain).
  const std::vector<uint8_t> text = ReadBytes(work_ / "page.txt");
  const std::string firstLine(text.begin(), std::find(text.begin(), text.end(), '\n'));
  ASSERT_FALSE(firstLine.empty());
  EXPECT_NE(driver.output.find(firstLine), std::string::npos) << driver.output;
}

TEST_F(LetterPageTest, TwoMegabyteLetterPlaysInFlatMemory) {
  // The page of a short letter with a 2 MB one put in its place: the page's tool would replay
  // the long one twice first, which takes minutes.
  PutLetter(InkedLetter().bytes);
  ASSERT_EQ(Tool("html drive/A.LTR page.html --player sb").exitCode, 0);
  const std::vector<uint8_t> big = TypedWords(2 * 1024 * 1024);
  std::ofstream(work_ / "big.ltr", std::ios::binary)
      .write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
  const ToolRun driver = Driver("memory page.html 8 big.ltr");
  ASSERT_EQ(driver.exitCode, 0) << driver.output;
  // One line a second: the JavaScript heap and the module's memory, in bytes.
  std::vector<double> js, wasm;
  for (size_t at = driver.output.find("\"js\":"); at != std::string::npos;
       at = driver.output.find("\"js\":", at + 1)) {
    js.push_back(std::atof(driver.output.c_str() + at + 5));
    wasm.push_back(std::atof(driver.output.c_str() + driver.output.find("\"wasm\":", at) + 7));
  }
  ASSERT_EQ(js.size(), 8u) << driver.output;
  // After the first seconds nothing grows by more than a little.
  EXPECT_EQ(wasm[2], wasm.back()) << driver.output;
  EXPECT_LT(js.back(), js[2] + 8e6) << driver.output;
}

}  // namespace
