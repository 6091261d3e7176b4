// quillbox.html in headless Chromium, driven by app_driver.js, against the program's own
// headless runs: the menu is the headless frame with the same seed; a letter typed in the page
// outlives a reload byte for byte as the same keys make it headless, and Append continues it;
// the data file is refused; a download gives the stored bytes; an uploaded song plays.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host_tools/letter_tool_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gathers six bits per digit and emits a byte as soon as eight are there. "SGk=" gives 18, 6 and
// 36: after G twelve bits are held, H goes out and four stay; after k ten are held, i goes out and
// two stay, which are dropped.
std::vector<uint8_t> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // strchr also finds the terminating zero, so without the test a zero byte would count as digit
    // 64. Padding and other characters outside the alphabet are skipped.
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (at == nullptr) continue;
    bits = bits << 6 | static_cast<uint32_t>(at - digits);
    if ((count += 6) >= 8) out.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
  }
  return out;
}

// The string value of "key" in the driver's one line of JSON.
std::string JsonString(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "";
  // The 4 covers the two quotes around the key, the colon and the value's opening quote. The value
  // ends at the next quote and its escapes are left as they are, so a backslash stays doubled.
  const size_t start = at + key.size() + 4;
  return json.substr(start, json.find('"', start) - start);
}

// Gives each test a drive holding the shipped files, a way to run the page's driver, and a way to
// run the program headless, so both sides can be compared on the same keys.
class AppPageTest : public ProgramRunTest {
 protected:
  AppPageTest() : ProgramRunTest("qbx_apppage") {}

  void SetUp() override {
    ProgramRunTest::SetUp();
    // The drive as the page shows it: the shipped files beside the user's.
    const fs::path build = QUILLBOX_BINARY_DIR;
    fs::copy_file(build / "Datamod.QBX", drive_ / "Datamod.QBX");
    fs::copy(build / "MUSIC", drive_ / "MUSIC");
  }

  // Runs in the work folder, so relative names in the arguments, such as menu.rgba or downloads,
  // land there. Both output streams go to the log, which comes back as the run's output; an exit
  // code of -1 means node did not exit normally.
  ProgramRun Driver(const std::string& arguments) const {
    const fs::path log = work_ / "driver_log.txt";
    const std::string command = "cd '" + work_.string() + "' && node '" + QUILLBOX_SOURCE_DIR +
                                "/tests/browser/app_driver.js' " + arguments + " > '" +
                                log.string() + "' 2>&1";
    ProgramRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> said = ReadBytes(log);
    run.output.assign(said.begin(), said.end());
    return run;
  }
  std::string Page() const { return std::string(QUILLBOX_BINARY_DIR) + "/quillbox.html"; }
  ProgramRun Headless(const std::string& keys, int frames) const {
    return RunProgram(ProgramArguments(keys, frames));
  }
};

TEST_F(AppPageTest, TheMenuIsTheHeadlessProgramsFrameWithTheSameSeed) {
  const ProgramRun page =
      Driver("screen '" + Page() + "' 'seed=7&stop=200&keys=KeyN@10,Space@20' menu.rgba");
  ASSERT_EQ(page.exitCode, 0) << page.output;
  // The waits add up to the page's timeline: N after 10 frames, Space after 20, the dump after 10
  // + 10 + 180 = 200, matching stop=200. The limit of 220 leaves room for the last wait.
  Headless("wait 10\nkey N\nwait 10\nkey Space\nwait 180\n" + DumpLine("menu.dump") + "wait 1\n",
           220);
  const std::vector<uint8_t> dump = Dump("menu.dump");
  const std::vector<uint8_t> canvas = ReadBytes(work_ / "menu.rgba");
  // The dump is 393216 bytes of video memory, whose first 640 * 400 are read as one palette index
  // per pixel, followed by 256 palette entries of three bytes.
  ASSERT_EQ(dump.size(), 393216u + 768u);
  ASSERT_EQ(canvas.size(), 640u * 400u * 4u);
  // Widens a six-bit palette component to eight bits by repeating its top two bits at the bottom,
  // so 63 becomes 255 and 32 becomes 130.
  auto expand = [](uint8_t six) { return static_cast<uint8_t>(six << 2 | six >> 4); };
  size_t differing = 0;
  for (size_t i = 0; i < 640u * 400u; ++i) {
    const uint8_t* rgb = &dump[393216 + 3 * dump[i]];
    // Counts differing colour components, not pixels; the canvas's fourth byte, alpha, is not
    // compared.
    for (int c = 0; c < 3; ++c) differing += canvas[4 * i + c] != expand(rgb[c]);
  }
  EXPECT_EQ(differing, 0u);
}

TEST_F(AppPageTest, ALetterOutlivesAReloadAppendGoesOnAndTheShippedFilesStayTheirs) {
  fs::copy_file(fs::path(QUILLBOX_BINARY_DIR) / "MUSIC" / "PIXELS.MOD", work_ / "My Song.mod");
  fs::create_directories(work_ / "downloads");
  const ProgramRun page =
      Driver("session '" + Page() + "' '" + (work_ / "My Song.mod").string() + "' downloads");
  ASSERT_EQ(page.exitCode, 0) << page.output;
  const std::string& json = page.output;

  // The same keys headless: the letter, then Append on it.
  Headless(
      "key N\nwait keys\nkey Space\nwait 60\nkey Enter\nwait 30\ntext HELLO\nkey Enter\nwait 30\n"
      "text Hi there\nkey Esc\nwait 30\n",
      600);
  // Must be read before the next headless run, because Append changes this same file. The check
  // for content also matters below: a key absent from the JSON decodes to no bytes, which would
  // equal an empty letter.
  const std::vector<uint8_t> typed = ReadDriveFile("HELLO");
  ASSERT_FALSE(typed.empty());
  Headless(
      "key S\nwait keys\nkey Space\nwait 60\nkey Down\nwait keys\nkey Down\nwait keys\n"
      "key Enter\nwait 30\nkey Down\nwait keys\nkey Down\nwait keys\nkey Enter\nwait 30\n"
      "key Space\nwait keys\ntext again\nkey Esc\nwait 30\n",
      600);
  const std::vector<uint8_t> appended = ReadDriveFile("HELLO");

  EXPECT_EQ(FromBase64(JsonString(json, "typed")), typed);
  EXPECT_EQ(FromBase64(JsonString(json, "reloaded")), typed) << "after the reload";
  EXPECT_EQ(FromBase64(JsonString(json, "appended")), appended);
  EXPECT_EQ(FromBase64(JsonString(json, "downloaded")), appended);
  // The shared page replays the letter to the very picture quillbox-letter png gives.
  ASSERT_NE(json.find("\"shared\":true"), std::string::npos) << json;
  WriteDriveFile("SHARED.LTR", appended);
  const std::string tool = std::string("cd '") + work_.string() + "' && '" + QUILLBOX_BINARY_DIR +
                           "/quillbox-letter' png drive/SHARED.LTR shared.png > tool.txt 2>&1";
  ASSERT_EQ(std::system(tool.c_str()), 0);
  // Depends on the session above having left HELLO.html in downloads. The driver writes the canvas
  // at the replay's end to canvas-end.rgba.
  const std::string frames = std::string("cd '") + work_.string() + "' && node '" +
                             QUILLBOX_SOURCE_DIR +
                             "/tests/browser/page_driver.js' frames downloads/HELLO.html . end > "
                             "frames.txt 2>&1";
  ASSERT_EQ(std::system(frames.c_str()), 0);
  const Rgb picture = ReadPng(work_ / "shared.png");
  const std::vector<uint8_t> canvas = ReadBytes(work_ / "canvas-end.rgba");
  ASSERT_EQ(canvas.size(), 640u * 400u * 4u);
  ASSERT_EQ(picture.pixels.size(), 640u * 400u);
  size_t differing = 0;
  // Packs red, green and blue into one number to match the PNG's pixels, so this counts whole
  // pixels and passes over alpha.
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    differing += ((canvas[4 * i] << 16) | (canvas[4 * i + 1] << 8) | canvas[4 * i + 2]) !=
                 static_cast<int>(picture.pixels[i]);
  EXPECT_EQ(differing, 0u) << "the shared page at its end";
  EXPECT_NE(json.find("\"datafileGrew\":false"), std::string::npos) << json;
  EXPECT_NE(json.find("\"datafileOnDrive\":false"), std::string::npos) << json;
  // The upload "My Song.mod" is reported under a short 8.3 name. The literal stands for two
  // backslashes, since JsonString leaves the JSON escape in place.
  EXPECT_NE(JsonString(json, "uploadSaid").find("C:\\\\MYSONG~1.MOD"), std::string::npos) << json;
  const size_t rms = json.find("\"rms\":");
  ASSERT_NE(rms, std::string::npos) << json;
  // Skips the six characters of the quoted key and its colon; atof then stops at the first
  // character after the number.
  EXPECT_GT(std::atof(json.c_str() + rms + 6), 100.0) << "the uploaded song is heard";
  EXPECT_EQ(json.find("\"shellSaid\":0"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"bannerLit\":0"), std::string::npos) << json;
  EXPECT_NE(json.find("\"startedAgain\":true"), std::string::npos) << json;
}

}  // namespace
