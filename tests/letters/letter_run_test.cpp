// The letter screens in the whole program, run headless on a temporary drive.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/letters/headless_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// From the menu's first entry.
const std::string kMakeLetter = "key Enter\nwait 5\n";
const std::string kReadLetter = "key Down\nwait 2\nkey Enter\nwait 5\n";
const std::string kAppendLetter = "key Down\nkey Down\nwait 3\nkey Enter\nwait 5\n";
// In the browser: the entry under the bar.
const std::string kChoose = "key Enter\nwait 5\n";

std::string Compose(const std::string& name, const std::string& keys) {
  return kMakeLetter + "text " + name + "\nkey Enter\nwait 5\n" + keys +
         "wait 3\nkey Esc\nwait 5\n";
}

Bytes Pairs(std::initializer_list<uint16_t> words) {
  Bytes bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    bytes.push_back(static_cast<uint8_t>(w));
  }
  return bytes;
}

bool HaveDatafile() {
  return std::filesystem::exists(std::filesystem::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx");
}

// A key and a frame for it: the composer takes one key per frame, so a script that presses
// keys faster would fill the keyboard buffer.
std::string Key(const std::string& name) {
  return "key " + name + "\nwait 1\n";
}

// Keys that touch every edge of the page: enough new lines to scroll, then (on rows that stay
// on the page) a full row with a Backspace right after its 80th character, corrections, inks,
// arrows and Tab at the row's end.
std::string BusyLetter() {
  std::string keys;
  for (int i = 0; i < 18; ++i) keys += "text line " + std::to_string(i) + "\n" + Key("Enter");
  keys += "text " + std::string(79, 'w') + "X\n" + Key("Backspace") + "text yz\n" +
          Key("Backspace") + Key("F4");
  keys += "text ink\ntext " + std::string(70, 'q') + "\n" + Key("Tab") + "text after tab\n";
  keys +=
      Key("Left") + Key("Left") + Key("Up") + Key("F12") + "text up\n" + Key("Down") + Key("Right");
  keys += Key("F6") + "text end\n";
  return keys;
}

class LetterRun : public HeadlessRun {
 protected:
  // Runs script, waits until the drive's file holds size bytes (or a few seconds went by), then
  // kills the program as a closed window or a power cut would; returns whether it was killed.
  bool KillOnceWritten(const std::string& script, const std::string& file, size_t size) {
    const int pid = Start(script, 2000000);
    if (pid <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (ReadDriveFile(file).size() < size && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
  }
};

TEST_F(LetterRun, ComposedFileHoldsTheRawKeyPairsEndingInOneEsc) {
  const RunResult run = Run(Compose("A.LTR",
                                    "text Hi\nkey Enter\nkey Backspace\nkey F4\nkey Tab\n"
                                    "key Home\nkey KP4\n") +
                            kExitFromMenu);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadDriveFile("A.LTR"),
            Pairs({0x2348, 0x1769, 0x1C0D, 0x0E08, 0x3E00, 0x0F09, 0x47E0, 0x4B00, 0x011B}));
}

TEST_F(LetterRun, FailedCreateAsksAgainKeepingTheName) {
  // An empty name and a name DOS refuses are both asked again; the name typed stays.
  const RunResult run = Run(kMakeLetter +
                            "key Enter\nwait 3\ntext B*\nkey Enter\nwait 3\n"
                            "key Backspace\ntext .LTR\nkey Enter\nwait 5\n"
                            "text z\nkey Esc\nwait 5\n" +
                            kExitFromMenu);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadDriveFile("B.LTR"), Pairs({0x2C7A, 0x011B}));
}

TEST_F(LetterRun, TakenNameIsRefusedAndLeftAsItWas) {
  // Under its own name, another letter case and an extension DOS cuts to the taken one; then a
  // new name is taken.
  WriteDriveFile("OLD.LTR", Pairs({0x2D78, 0x011B}));
  const std::string back = Key("Backspace");
  const RunResult run =
      Run(kMakeLetter + "text OLD.LTR\n" + Key("Enter") + back + back + back + "text ltr\n" +
          Key("Enter") + "text x\n" + Key("Enter") + back + back + "text x\n" + Key("Enter") +
          "wait 5\ntext z\nkey Esc\nwait 5\n" + kExitFromMenu);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadDriveFile("OLD.LTR"), Pairs({0x2D78, 0x011B}));
  EXPECT_EQ(ReadDriveFile("OLD.LTX"), Pairs({0x2C7A, 0x011B}));
}

TEST_F(LetterRun, EscInTheNamePromptGoesBackToTheMenuWithNothingCreated) {
  // Esc as the first key, and Esc after a name that cannot be created: both times the menu
  // takes the exit keys.
  const RunResult run =
      Run(kMakeLetter + Key("Esc") + "wait 5\n" + kMakeLetter + "text A*\nkey Enter\nwait 3\n" +
              Key("Esc") + "wait 5\n" + kExitFromMenu,
          400);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Drive()))
    if (entry.path().filename() != "Datafile.qbx") files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{});
}

struct PromptCase {
  const char* name;
  std::string typed;  // in the name prompt, ending with Enter
  const char* file;
};
void PrintTo(const PromptCase& c, std::ostream* out) {
  *out << c.name;
}

class NamePrompt : public HeadlessRun, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(NamePrompt, CreatesTheLetterUnderTheTypedName) {
  const PromptCase& c = GetParam();
  const RunResult run =
      Run(kMakeLetter + c.typed + "wait 5\ntext z\nkey Esc\nwait 5\n" + kExitFromMenu);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadDriveFile(c.file), Pairs({0x2C7A, 0x011B}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamePrompt,
    ::testing::Values(
        PromptCase{"TwelveCharactersFillTheName", "text ABCDEFGH.TXTXY\n" + Key("Enter"),
                   "ABCDEFGH.TXT"},
        PromptCase{"BackspaceOnAnEmptyNameDoesNothing",
                   Key("Backspace") + Key("Backspace") + "text C.LTR\n" + Key("Enter"), "C.LTR"},
        PromptCase{
            "SpacesAndOtherKeysAreIgnored",
            "text D \n" + Key("Tab") + Key("F1") + Key("Left") + "text .LTR\n" + Key("Enter"),
            "D.LTR"},
        PromptCase{"BackspaceCorrectsTheName",
                   "text EX\n" + Key("Backspace") + "text .LTR\n" + Key("Enter"), "E.LTR"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LetterRun, FullDiskKeepsTheKeysTakenAndEditingGoesOn) {
  // Files can hold six bytes: three key pairs. The letter keeps them; the keys after them are
  // lost, the letter screen goes on and Esc leaves it as usual.
  const int pid = Start(Compose("F.LTR", "text abcdef\n" + Key("Enter")) + kExitFromMenu, 20000, 6);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(ReadDriveFile("F.LTR"), Pairs({0x1E61, 0x3062, 0x2E63}));
}

TEST_F(LetterRun, ReadingBackEndsOnTheSamePageAsComposing) {
  const std::string letter = BusyLetter();
  const std::string script = kMakeLetter + "text A.LTR\nkey Enter\nwait 5\n" + letter +
                             "wait 30\n" + DumpLine("composed.bin") + "key Esc\nwait 5\n" +
                             kReadLetter + kChoose + "wait 2000\n" + DumpLine("read.bin") +
                             "key Space\n" + kExitFromMenu;
  const RunResult run = Run(script, 8000);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const Bytes composed = VideoDump("composed.bin");
  const Bytes read = VideoDump("read.bin");
  ASSERT_EQ(composed.size(), 393216u);
  ASSERT_EQ(read.size(), 393216u);
  EXPECT_EQ(DifferencesOutsideStars(composed, read), 0u);
  if (HaveDatafile()) {
    EXPECT_GT(InkPixels(composed), 1000u);
  }
}

TEST_F(LetterRun, AppendThenReadContinuesFromTheOldPositionAndInk) {
  // The same keys in one session and split over a letter and an append give the same file and
  // the same page.
  const std::string oldPart = "text Old\n" + Key("F4") + Key("Enter") + "text more\n";
  const std::string newPart = Key("Enter") + "text New\n" + Key("Right") + "text !\n";
  const std::string script = Compose("A.LTR", oldPart) + kAppendLetter + kChoose + newPart +
                             "wait 3\nkey Esc\nwait 5\n" + kMakeLetter +
                             "text B.LTR\nkey Enter\nwait 5\n" + oldPart + newPart + "wait 30\n" +
                             DumpLine("whole.bin") + "key Esc\nwait 5\n" + kReadLetter + kChoose +
                             "wait 300\n" + DumpLine("read.bin") + "key Space\n" + kExitFromMenu;
  const RunResult run = Run(script, 4000);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const Bytes appended = ReadDriveFile("A.LTR");
  EXPECT_EQ(appended, ReadDriveFile("B.LTR"));
  ASSERT_GE(appended.size(), 2u);
  EXPECT_EQ(appended[appended.size() - 2], 1);
  EXPECT_EQ(DifferencesOutsideStars(VideoDump("whole.bin"), VideoDump("read.bin")), 0u);
}

struct AppendCase {
  const char* name;
  Bytes before;
  std::string keys;
  Bytes after;
};
void PrintTo(const AppendCase& c, std::ostream* out) {
  *out << c.name;
}

class AppendBytes : public HeadlessRun, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendBytes, KeepsEveryOldKeyAndEndsInOneEsc) {
  const AppendCase& c = GetParam();
  WriteDriveFile("A.LTR", c.before);
  const RunResult run =
      Run(kAppendLetter + kChoose + c.keys + "wait 3\nkey Esc\nwait 5\n" + kExitFromMenu);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadDriveFile("A.LTR"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppendBytes,
    ::testing::Values(
        AppendCase{"EscFirstLeavesTheLetter", Pairs({0x2D78, 0x011B}), "", Pairs({0x2D78, 0x011B})},
        AppendCase{"KeysReplaceTheEsc", Pairs({0x2D78, 0x011B}), "text y\n",
                   Pairs({0x2D78, 0x1579, 0x011B})},
        AppendCase{"TwiceKeepsOneEsc", Pairs({0x2D78, 0x1579, 0x011B}), "text z\n",
                   Pairs({0x2D78, 0x1579, 0x2C7A, 0x011B})},
        AppendCase{"EmptyFileFromItsStart", {}, "text y\n", Pairs({0x1579, 0x011B})},
        AppendCase{"OneByteFileFromItsStart", {0x2D}, "", Pairs({0x011B})},
        // A letter cut off before its Esc keeps its last key.
        AppendCase{"NoEscContinuesAfterTheLastKey", Pairs({0x2D78, 0x1579}), "text z\n",
                   Pairs({0x2D78, 0x1579, 0x2C7A, 0x011B})},
        AppendCase{"NoEscEscFirstAddsTheEsc", Pairs({0x2D78}), "", Pairs({0x2D78, 0x011B})},
        // Only scan 1 with character 27 is the Esc.
        AppendCase{"EscCharacterOfAnotherKeyStays", Pairs({0x2D78, 0x1A1B}), "",
                   Pairs({0x2D78, 0x1A1B, 0x011B})},
        AppendCase{"EscScanWithAnotherCharacterStays", Pairs({0x2D78, 0x0100}), "",
                   Pairs({0x2D78, 0x0100, 0x011B})},
        // A lone last byte is no key: it goes, the pairs before it are judged as above.
        AppendCase{"OddLengthKeepsPairs",
                   {0x2D, 'x', 0x01, 27, 0x15},
                   "text y\n",
                   Pairs({0x2D78, 0x1579, 0x011B})},
        AppendCase{"OddLengthEscFirstEndsOnOneEsc",
                   {0x2D, 'x', 0x01, 27, 0x15},
                   "",
                   Pairs({0x2D78, 0x011B})},
        AppendCase{
            "OddLengthWithoutEsc", {0x2D, 'x', 0x15}, "text y\n", Pairs({0x2D78, 0x1579, 0x011B})}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LetterRun, OddLengthFileDropsItsLoneLastByte) {
  WriteDriveFile("A.LTR", {0x2D, 'x', 0x1E});
  WriteDriveFile("B.LTR", {0x2D, 'x'});
  const std::string script = kReadLetter + kChoose + "wait 40\n" + DumpLine("odd.bin") +
                             "key Space\n" + kReadLetter + "key Down\nwait 2\n" + kChoose +
                             "wait 40\n" + DumpLine("even.bin") + "key Space\n" + kExitFromMenu;
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(DifferencesOutsideStars(VideoDump("odd.bin"), VideoDump("even.bin")), 0u);
}

Bytes LongLetter(int events) {
  Bytes bytes;
  for (int i = 0; i < events; ++i) bytes.insert(bytes.end(), {0x2D, 'x'});
  bytes.insert(bytes.end(), {0x01, 27});
  return bytes;
}

TEST_F(LetterRun, EscHeldDuringTheReplayStopsIt) {
  // 400 events take 2000 frames; the run is allowed far fewer, so only a stopped replay lets
  // the program reach its exit.
  WriteDriveFile("A.LTR", LongLetter(400));
  const std::string script = kReadLetter + kChoose +
                             "wait 60\ndown Esc\nwait 10\nup Esc\nwait 5\n" +
                             DumpLine("stopped.bin") + "key Space\n" + kExitFromMenu;
  const RunResult run = Run(script, 900);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  if (HaveDatafile()) {
    // About a dozen events were replayed when Esc went down, not 400.
    const size_t cells = InkCells(VideoDump("stopped.bin"));
    EXPECT_GT(cells, 5u);
    EXPECT_LT(cells, 40u);
  }
}

TEST_F(LetterRun, SpaceTypedDuringTheReplayEndsTheEndMessage) {
  // The first key typed during the replay is taken with the replay's end; the space after it
  // ends the end message, so the exit keys reach the menu.
  WriteDriveFile("A.LTR", LongLetter(30));
  const std::string script =
      kReadLetter + kChoose + "wait 20\nkey A\nkey Space\nwait 200\n" + kExitFromMenu;
  const RunResult run = Run(script, 1200);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(LetterRun, FileThatCannotBeOpenedGoesToTheEndMessageOrRefusesTheAppend) {
  // A directory with the read-only bit is listed as a file; it opens neither way. Its name
  // puts it first in the listing.
  std::filesystem::create_directory(Drive() / "aro");
  std::filesystem::permissions(Drive() / "aro", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const std::string script = kReadLetter + kChoose + "wait 20\nkey Space\nwait 5\n" +
                             kAppendLetter + kChoose + "wait 20\nkey Space\nwait 5\n" +
                             kExitFromMenu;
  const RunResult run = Run(script, 600);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(LetterRun, LetterSurvivesTheProgramBeingKilled) {
  const Bytes expected = Pairs({0x1E61, 0x3062, 0x2E63, 0x1C0D});
  EXPECT_TRUE(KillOnceWritten(
      kMakeLetter + "text K.LTR\nkey Enter\nwait 5\ntext abc\nkey Enter\nwait 1000000\n", "K.LTR",
      expected.size()));
  EXPECT_EQ(ReadDriveFile("K.LTR"), expected);
}

TEST_F(LetterRun, LetterCutOffBeforeItsEscIsContinuedWithNothingLost) {
  // Killed before its Esc, appended to, it holds what one session of the same keys gives.
  const std::string before = "text typed before close\n";
  const std::string more = "text  and more\n";
  ASSERT_TRUE(
      KillOnceWritten(kMakeLetter + "text A.LTR\nkey Enter\nwait 5\n" + before + "wait 1000000\n",
                      "A.LTR", 2 * std::string("typed before close").size()));
  const RunResult run = Run(kAppendLetter + kChoose + more + "wait 3\nkey Esc\nwait 5\n" +
                            Compose("B.LTR", before + more) + kExitFromMenu);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const Bytes whole = ReadDriveFile("B.LTR");
  EXPECT_EQ(whole.size(), 2 * std::string("typed before close and more").size() + 2);
  EXPECT_EQ(ReadDriveFile("A.LTR"), whole);
}

TEST_F(LetterRun, FullDiskDuringAnAppendKeepsTheOldKeysAndTheKeysTaken) {
  // Files can hold six bytes: the old key, then two new ones over the old Esc and after it.
  WriteDriveFile("A.LTR", Pairs({0x2D78, 0x011B}));
  const int pid = Start(kAppendLetter + kChoose + "text abc\n" + Key("Enter") +
                            "wait 3\nkey Esc\nwait 5\n" + kExitFromMenu,
                        20000, 6);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(ReadDriveFile("A.LTR"), Pairs({0x2D78, 0x1E61, 0x3062}));
}

}  // namespace

namespace {

// Cells of the text at (column, row) whose pixels disagree with font 4's glyphs of the text in
// colour; star pixels may stand where a glyph has no ink.
int CellsNotShowing(const Bytes& dump, int column, int row, std::string_view text, uint8_t colour) {
  std::ifstream in(std::filesystem::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx", std::ios::binary);
  Bytes font(4096);
  in.seekg(4 * 4096);
  in.read(reinterpret_cast<char*>(font.data()), 4096);
  int cells = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    bool wrong = false;
    for (int r = 0; r < 16; ++r) {
      for (int j = 0; j < 8; ++j) {
        const bool ink = (font[16 * static_cast<uint8_t>(text[k]) + r] >> (7 - j)) & 1;
        const uint8_t pixel = dump[640 * (16 * row + r) + 8 * (column + k) + j];
        const bool star = pixel >= 216 && pixel <= 248;
        wrong |= ink ? pixel != colour : (pixel != 0 && !star);
      }
    }
    cells += wrong;
  }
  return cells;
}

// Pixels of colour in the cells from column over count cells of row.
int PixelsOfColour(const Bytes& dump, int column, int row, int count, uint8_t colour) {
  int pixels = 0;
  for (int y = 16 * row; y < 16 * row + 16; ++y)
    for (int x = 8 * column; x < 8 * (column + count); ++x) pixels += dump[640 * y + x] == colour;
  return pixels;
}

// What the user is told when a letter cannot be made, continued or read: each message in its
// place and colour, and the name prompt's messages gone with the next key.
TEST_F(LetterRun, RefusalsAreShownInTheirPlaceAndColour) {
  if (!HaveDatafile()) GTEST_SKIP() << "no Datafile.qbx built";
  // A directory with the read-only bit is listed as a file and opens neither way; its name puts
  // it first in the listing.
  std::filesystem::create_directory(Drive() / "aro");
  std::filesystem::permissions(Drive() / "aro", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const std::string script =
      kMakeLetter + "key Enter\nwait 3\n" + DumpLine("empty.bin") + "text B\nwait 3\n" +
      DumpLine("typed.bin") + "text .LTR\nkey Enter\nwait 5\nkey Esc\nwait 5\n" + kAppendLetter +
      kChoose + "wait 20\n" + DumpLine("append.bin") + "key Space\nwait 5\n" + kReadLetter +
      kChoose + "wait 20\n" + DumpLine("read.bin") + "key Space\nwait 5\n" + kMakeLetter +
      "text B.LTR\nkey Enter\nwait 3\n" + DumpLine("exists.bin") + "key Backspace\nwait 3\n" +
      DumpLine("erased.bin") + "key Esc\nwait 5\n" + kExitFromMenu;
  const RunResult run = Run(script, 3000);
  EXPECT_EQ(run.exitCode, 0) << run.output;

  const std::string_view cannotCreate = "Cannot create that file!";
  const Bytes empty = VideoDump("empty.bin"), typed = VideoDump("typed.bin");
  ASSERT_EQ(empty.size(), 393216u);
  ASSERT_EQ(typed.size(), 393216u);
  EXPECT_EQ(CellsNotShowing(empty, 20, 23, cannotCreate, 209), 0);
  EXPECT_EQ(PixelsOfColour(typed, 20, 23, static_cast<int>(cannotCreate.size()), 209), 0)
      << "the message stays after the next key";

  const Bytes append = VideoDump("append.bin"), read = VideoDump("read.bin");
  ASSERT_EQ(append.size(), 393216u);
  ASSERT_EQ(read.size(), 393216u);
  EXPECT_EQ(CellsNotShowing(append, 20, 20, "Cannot write to that file! Pls press space.", 209), 0);
  EXPECT_EQ(CellsNotShowing(read, 24, 7, "End of letter. Pls press space.", 210), 0);

  const std::string_view exists = "That file already exists!";
  const Bytes shown = VideoDump("exists.bin"), erased = VideoDump("erased.bin");
  ASSERT_EQ(shown.size(), 393216u);
  ASSERT_EQ(erased.size(), 393216u);
  EXPECT_EQ(CellsNotShowing(shown, 20, 23, exists, 209), 0);
  EXPECT_EQ(PixelsOfColour(erased, 20, 23, static_cast<int>(exists.size()), 209), 0)
      << "the message stays after the next key";
  EXPECT_EQ(ReadDriveFile("B.LTR"), Pairs({0x011B}));
}

}  // namespace
