// quillbox-letter's films, read back as a player reads them: the codecs and the index at the
// front, a length of the replay plus the hold, pictures that are the tool's own pages at the same
// moments, a music track that is the replay's own, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host_tools/film_reader.h"
#include "tests/host_tools/letter_tool_run.h"

namespace {

namespace fs = std::filesystem;

// Drives the built command-line tool to make MP4 and WebM films from small letters, then holds
// them against what the same tool gives through its png and gif commands. The fixture owns a work
// folder where letter, films, pictures and sound meet, so a test first puts its letter there and
// then runs commands with names relative to that folder. Expected lengths follow from the number
// of keys, and the picture and music comparisons leave room for lossy codecs. The last test makes
// the writing fail and looks at what remains in the folder.
constexpr double kFrameHz = 70.086;
constexpr double kOneFrame = 1 / kFrameHz;
constexpr uint8_t kEnter = 28, kEsc = 1;
constexpr uint8_t kInkKeys[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};

// A line in each of the twelve inks, as large solid blocks and thin strokes.
LetterKeys TwelveInks() {
  LetterKeys letter;
  // Each ink takes six keys and an Enter follows every fourth ink: 12 x 6 + 3 and the Esc make 76
  // keys, a replay of about 5.4 seconds.
  for (size_t i = 0; i < std::size(kInkKeys); ++i) {
    letter.Key(kInkKeys[i]).Codes({0xDB, 0xDB}).Text("Ink");
    if (i % 4 == 3) letter.Key(kEnter);
  }
  return letter.Key(kEsc, 27);
}

// A key lasts five frames: 17 keys give 85 frames, or about 1.21 seconds.
double ReplaySeconds(uint64_t keys) {
  return static_cast<double>(keys) * 5 / kFrameHz;
}

class FilmTool : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at once apart, and a folder left under the same
  // name is cleared before use.
  FilmTool() : work_(fs::temp_directory_path() / ("qbx_filmtool_" + std::to_string(::getpid()))) {
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  ~FilmTool() override { fs::remove_all(work_); }

  void PutLetter(const LetterKeys& letter) {
    // The stream is a temporary, so it is closed and the letter is on disk before the tool starts.
    std::ofstream(work_ / "a.ltr", std::ios::binary)
        .write(reinterpret_cast<const char*>(letter.bytes.data()),
               static_cast<std::streamsize>(letter.bytes.size()));
  }
  ToolRun Tool(const std::string& arguments) const { return RunLetterTool(work_, arguments); }

  fs::path work_;
};

TEST_F(FilmTool, HoldsItsCodecsTheReplaysLengthWithTheHoldAndItsIndexAtTheFront) {
  const LetterKeys letter = LetterKeys().Text("Short and sweet.").Key(kEsc, 27);
  PutLetter(letter);
  struct Case {
    std::string options;
    const char* out;
    const char* pictures;
    const char* pixels;
    int scale;
    const char* sound;
    double seconds;
  };
  // At --speed 2 with a hold of 0.5 the film lasts 0.61 + 0.5 seconds: the speed shortens the
  // replay but not the hold.
  const double replay = ReplaySeconds(letter.keys());
  const Case cases[] = {
      {"", "a.mp4", "h264", "yuv420p", 2, "aac", replay + 3},
      {"--scale 1 --hold 1 --player gus", "a.webm", "vp9", "yuv444p", 1, "opus", replay + 1},
      {"--speed 2 --hold 0.5 --no-stars", "b.MP4", "h264", "yuv420p", 2, "aac", replay / 2 + 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ToolRun run = Tool(std::string("video a.ltr ") + c.out + " " + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const ReadFilm film = ReadFilmFile(work_ / c.out, {});
    ASSERT_TRUE(film.ok) << film.error;
    EXPECT_EQ(film.pictures.codec, c.pictures);
    EXPECT_EQ(film.pictures.pixelFormat, c.pixels);
    EXPECT_EQ(film.pictures.width, 640 * c.scale);
    EXPECT_EQ(film.pictures.height, 400 * c.scale);
    EXPECT_EQ(film.sound.codec, c.sound);
    EXPECT_NEAR(film.seconds, c.seconds, kOneFrame);
    EXPECT_NEAR(film.pictures.seconds, c.seconds, kOneFrame);
    EXPECT_NEAR(film.sound.seconds, c.seconds, kOneFrame);
    if (std::string(c.sound) == "aac") {
      const std::vector<std::string> boxes = TopLevelBoxes(work_ / c.out);
      // A missing moov gives end(), which is less than no other position, so the order check below
      // then fails.
      const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.front(), "ftyp");
      EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat")) << "the index comes first";
    }
  }
}

TEST_F(FilmTool, PicturesAreTheToolsPagesAtTheSameMomentsInEveryInk) {
  const LetterKeys letter = TwelveInks();
  PutLetter(letter);
  const double replay = ReplaySeconds(letter.keys());
  // Early on, halfway and in the hold after the last key, each in the middle of its frame.
  const auto middle = [](double seconds) {
    // 0.3 seconds falls in frame 21 and becomes 21.5 / 70.086 = 0.3068, half a frame from either
    // edge, so writing the moment with six decimals cannot move it into a neighbouring frame.
    return (std::floor(seconds * kFrameHz) + 0.5) / kFrameHz;
  };
  const std::vector<double> moments = {middle(0.3), middle(replay / 2), middle(replay + 0.5)};
  for (const char* film : {"inks.mp4 --hold 1", "inks.webm --hold 1 --scale 1"}) {
    SCOPED_TRACE(film);
    const ToolRun run = Tool(std::string("video a.ltr ") + film);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string name = std::string(film).substr(0, std::string(film).find(' '));
    const ReadFilm read = ReadFilmFile(work_ / name, moments);
    ASSERT_TRUE(read.ok) << read.error;
    // Without --scale the film is twice the size, so the page must be asked for at 2 for the
    // pixels to match one to one.
    const std::string scale = std::string(film).find("--scale 1") == std::string::npos ? "2" : "1";
    for (size_t i = 0; i < moments.size(); ++i) {
      SCOPED_TRACE(moments[i]);
      const ToolRun page =
          Tool("png a.ltr page.png --scale " + scale + " --at " + std::to_string(moments[i]));
      ASSERT_EQ(page.exitCode, 0) << page.output;
      // Lossy codecs rule out equality; 45 dB is a mean squared error of about 2 on the 0 to 255
      // scale.
      EXPECT_GE(Psnr(ReadPng(work_ / "page.png"), read.at[i]), 45.0);
    }
  }
}

// Normalised correlation of the film's music against the replay's at the best offset near 0.
struct Match {
  double correlation = 0;
  int offset = 0;  // stereo frames the film is late by
};
Match BestMatch(const std::vector<int16_t>& replay, const std::vector<int16_t>& film,
                size_t frames) {
  Match best;
  // 1000 stereo frames are about 23 ms, more than the 629 the test allows, so a track somewhat
  // beyond the limit still shows its offset.
  constexpr int kSearch = 1000;
  for (int offset = -kSearch; offset <= kSearch; offset += 1) {
    double both = 0, ours = 0, theirs = 0;
    // Staying 1000 frames from both ends keeps i + offset from 0 to below frames, so both tracks
    // must hold at least that many. With 2000 frames or fewer nothing is compared and the
    // correlation stays 0.
    for (size_t i = kSearch; i + kSearch < frames; i += 3) {
      const int64_t j = static_cast<int64_t>(i) + offset;
      for (int c = 0; c < 2; ++c) {
        const double a = replay[2 * i + c], b = film[static_cast<size_t>(2 * j + c)];
        both += a * b;
        ours += a * a;
        theirs += b * b;
      }
    }
    // Silence on either side would divide by zero, so it counts as no match.
    const double r = ours > 0 && theirs > 0 ? both / std::sqrt(ours * theirs) : 0;
    if (r > best.correlation) best = {r, offset};
  }
  return best;
}

TEST_F(FilmTool, MusicIsTheReplaysOwnInTimeWithThePictures) {
  const LetterKeys letter =
      LetterKeys().Text("Music with the letter, note for note.").Key(kEsc, 27);
  PutLetter(letter);
  for (const char* c : {"a.mp4 --player sb", "a.webm --player gus"}) {
    SCOPED_TRACE(c);
    const std::string options(c);
    // The WAV and the film get the same player; otherwise the two tracks could not be compared
    // sample by sample.
    const std::string player = options.substr(options.find("--player"));
    ASSERT_EQ(Tool("gif a.ltr a.gif --audio music.wav " + player).exitCode, 0);
    const ToolRun run = Tool(std::string("video a.ltr ") + c);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(work_ / "music.wav", std::ios::binary);
    const std::string wav{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> replay((wav.size() - 44) / 2);
    std::memcpy(replay.data(), wav.data() + 44, replay.size() * 2);
    const ReadFilm film = ReadFilmFile(work_ / options.substr(0, options.find(' ')), {});
    ASSERT_TRUE(film.ok) << film.error;
    const size_t frames = replay.size() / 2;
    // BestMatch reads the film up to this many frames; the film may be longer because of its hold.
    ASSERT_GE(film.music.size() / 2, frames);
    const Match match = BestMatch(replay, film.music, frames);
    EXPECT_GT(match.correlation, 0.99);
    EXPECT_LE(std::abs(match.offset), 44100 / kFrameHz) << "within one frame of the pictures";
  }
}

TEST_F(FilmTool, AFilmThatCannotBeWrittenFailsAndLeavesNothingBehind) {
  LetterKeys letter;
  for (int i = 0; i < 6; ++i) letter.Key(kInkKeys[i]).Text("A film too large.").Key(kEnter);
  PutLetter(letter.Key(kEsc, 27));
  std::ofstream(work_ / "old.mp4") << "an older film";
  // Files may grow to 300 kB (bash counts in kB): room for the replay's data file, not for the
  // film, whose writes then fail.
  std::ofstream(work_ / "small.sh")
      << "cd '" << work_.string() << "' && ulimit -f 300 && trap '' XFSZ && exec '"
      << QUILLBOX_BINARY_DIR << "/quillbox-letter' video a.ltr old.mp4 > log 2>&1\n";
  // An ignored XFSZ stays ignored across exec, so a write beyond the limit returns an error
  // instead of killing the tool, and exec makes the script's exit code the tool's own.
  const std::string command = "bash '" + (work_ / "small.sh").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream log(work_ / "log");
  const std::string said{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(said.find("cannot write old.mp4"), std::string::npos) << said;
  std::ifstream old(work_ / "old.mp4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an older film");
  for (const auto& entry : fs::directory_iterator(work_))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left";
}

}  // namespace
