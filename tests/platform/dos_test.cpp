// The DOS layer over a temporary host folder: paths, names, search, files, memory, processes.
#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
namespace {
namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Letters" / "Old");
    outside_ = root_.string() + "_outside";
    fs::create_directories(outside_);
    Put(outside_ / "secret.txt", "secret");
    Put(root_ / "readme.txt", "hello");
    Put(root_ / "Letters" / "mine.ltr", "ab");
    config_.driveC = root_.string();
    config_.gusPort = 0x240;
  }
  void TearDown() override { fs::remove_all(outside_); }
  static void Put(const fs::path& path, const std::string& text) { testkit::WriteFile(path, text); }
  Dos& dos() {
    if (!dos_) dos_ = std::make_unique<Dos>(config_, memory_.data());
    return *dos_;
  }
  std::vector<pc::FindData> List(std::string_view pattern, uint8_t mask) {
    std::vector<pc::FindData> out;
    pc::FindData found;
    for (int rc = dos().FindFirst(pattern, mask, found); rc == 0; rc = dos().FindNext(found))
      out.push_back(found);
    return out;
  }
  std::string ReadAll(std::string_view path) {
    pc::FileHandle f = dos().Open(path, pc::OpenMode::kRead);
    if (f == pc::kNoFile) return "<none>";
    std::string text(dos().FileSize(f), '\0');
    dos().Read(f, text.data(), static_cast<uint32_t>(text.size()));
    dos().Close(f);
    return text;
  }

  testkit::TempFolder folder_{"qbx_dos"};
  const fs::path root_ = folder_.root();
  fs::path outside_;  // beside the drive, its name starting as the drive's does
  MachineConfig config_;
  std::vector<uint8_t> memory_ = std::vector<uint8_t>(640 * 1024);
  std::unique_ptr<Dos> dos_;
};

TEST_F(DosTest, PathsResolveCaseInsensitivelyInsideTheDrive) {
  const std::array<std::pair<const char*, const char*>, 7> cases{{
      {"readme.txt", "hello"},
      {"C:\\README.TXT", "hello"},
      {"c:/letters/MINE.LTR", "ab"},
      {"LETTERS\\OLD\\..\\MINE.LTR", "ab"},
      {".\\LETTERS\\.\\MINE.LTR", "ab"},
      {"\\letters\\mine.ltr", "ab"},
      {"README.TXTX", "hello"},  // DOS cuts the extension to three characters
  }};
  for (const auto& [path, text] : cases) EXPECT_EQ(ReadAll(path), text) << path;
}

TEST_F(DosTest, NoPathLeavesTheDrive) {
  fs::create_symlink(outside_, root_ / "escape");
  fs::create_symlink(outside_ / "secret.txt", root_ / "link.txt");
  fs::create_symlink(outside_ / "secret.txt", root_ / "OUT.TXT");
  const char* attempts[] = {
      "..\\readme.txt",
      "C:\\..\\readme.txt",
      "LETTERS\\..\\..\\readme.txt",
      "..\\qbx_dos_outside\\secret.txt",
      "D:\\README.TXT",
      "ESCAPE\\SECRET.TXT",
      "OUT.TXT",
      "\\\\server\\share\\x.txt",
  };
  for (const char* path : attempts) {
    EXPECT_EQ(dos().Open(path, pc::OpenMode::kRead), pc::kNoFile) << path;
    EXPECT_EQ(dos().Create(path), pc::kNoFile) << path;
  }
  // A host absolute path is a DOS path from the drive's root: it names nothing outside.
  fs::path resolved = dos().Resolve(outside_.string() + "/secret.txt");
  EXPECT_TRUE(resolved.empty() || resolved.string().rfind(root_.string(), 0) == 0);
  EXPECT_EQ(ReadAll((outside_ / "secret.txt").string()), "<none>");
  std::ifstream secret(outside_ / "secret.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(secret)), {}), "secret");
}

TEST_F(DosTest, NamesWithRefusedCharactersAreNotCreated) {
  for (char c : std::string("*?\"<>|+=;,[] ")) {
    std::string name = std::string("A") + c + "B.TXT";
    EXPECT_EQ(dos().Create(name), pc::kNoFile) << name;
  }
  EXPECT_EQ(dos().Create(""), pc::kNoFile);
  EXPECT_EQ(dos().Create("A.B.C"), pc::kNoFile);
  EXPECT_EQ(dos().Create("NOSUCHDIR\\A.TXT"), pc::kNoFile);
  pc::FileHandle f = dos().Create("new.ltr");
  ASSERT_NE(f, pc::kNoFile);
  dos().Close(f);
  EXPECT_TRUE(fs::exists(root_ / "NEW.LTR"));
}

TEST_F(DosTest, LongHostNamesGetStableAliasesThatOpenTheRealFile) {
  Put(root_ / "longname first.text", "one");
  Put(root_ / "longname second.text", "two");
  Put(root_ / "song.mod", "mod");
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : List("*.*", 0x30)) out.push_back(e.name);
    return out;
  };
  std::vector<std::string> expected{"LETTERS", "LONGNA~1.TEX", "LONGNA~2.TEX", "README.TXT",
                                    "SONG.MOD"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(ReadAll("longna~2.tex"), "two");
  EXPECT_EQ(ReadAll("SONG.MOD"), "mod");
}

// The aliases as they have always been given: short host names keep their names (the first in
// host-name order wins), then each long name in host-name order takes the lowest free ~N of its
// stem. Enough for the ASCII names below.
std::vector<std::string> ReferenceAliases(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  auto isShort = [&](const std::string& n) {
    auto normal = dosnames::NormaliseComponent(n);
    return normal && *normal == upper(n);
  };
  std::set<std::string> taken;
  std::vector<std::string> names(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i)
    if (isShort(hostNames[i]) && taken.insert(upper(hostNames[i])).second)
      names[i] = upper(hostNames[i]);
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!names[i].empty()) continue;
    const std::string& h = hostNames[i];
    const size_t dot = h.rfind('.');
    std::string base, ext;
    for (char c : h.substr(0, dot))
      if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < 8) base += upper({c});
    if (dot != std::string::npos) ext = upper(h.substr(dot + 1, 3));
    for (int n = 1;; ++n) {
      const std::string tail = "~" + std::to_string(n);
      std::string candidate = base.substr(0, 8 - tail.size()) + tail;
      if (!ext.empty()) candidate += "." + ext;
      if (taken.insert(candidate).second) {
        names[i] = candidate;
        break;
      }
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DosTest, AliasesOfManySimilarNamesStayThoseOfTheOneByOneSearch) {
  // Stems that meet once the number grows ("ABCDEFGH" and "ABCDEFGX" both become "ABCDE~10"),
  // short names standing where aliases would go, case twins of a short name, and other
  // extensions of the same stem.
  fs::remove_all(root_);
  fs::create_directories(root_);
  std::vector<std::string> hosts;
  for (int i = 0; i < 150; ++i) hosts.push_back("abcdefgh note " + std::to_string(i) + ".txt");
  for (int i = 0; i < 40; ++i) hosts.push_back("abcdefgx note " + std::to_string(i) + ".txt");
  for (int i = 0; i < 12; ++i) hosts.push_back("abcdefgh note " + std::to_string(i) + ".doc");
  for (const char* h : {"ABCDE~12.TXT", "abcdef~3.txt", "ABCD~101.TXT", "Readme.txt", "README.TXT",
                        "readme.TXT", "ab cd.txt"})
    hosts.push_back(h);
  for (const auto& h : hosts) Put(root_ / h, h);
  std::vector<std::string> names;
  for (const auto& e : List("*.*", 0x30)) names.push_back(e.name);
  EXPECT_EQ(names, ReferenceAliases(hosts));
  // Each name opens its own host file, the upper-case twin under the short name.
  EXPECT_EQ(ReadAll("README.TXT"), "README.TXT");
  for (const auto& e : List("*.*", 0x30)) EXPECT_NE(ReadAll(e.name), "<none>") << e.name;
}

TEST_F(DosTest, CreateNewRefusesEveryNameThatIsTaken) {
  Put(root_ / "a long letter.ltr", "long");
  const std::vector<std::pair<const char*, int>> cases{
      {"README.TXT", pc::kDosFileExists},        {"readme.txt", pc::kDosFileExists},
      {"ALONGL~1.LTR", pc::kDosFileExists},      {"LETTERS", pc::kDosFileExists},
      {"letters\\mine.ltr", pc::kDosFileExists}, {"A*.TXT", pc::kDosPathNotFound},
      {"NOSUCH\\A.TXT", pc::kDosPathNotFound},   {"", pc::kDosPathNotFound}};
  for (const auto& [path, error] : cases) {
    pc::FileHandle file = 0;
    EXPECT_EQ(dos().CreateNew(path, file), error) << path;
    EXPECT_EQ(file, pc::kNoFile) << path;
  }
  EXPECT_EQ(ReadAll("README.TXT"), "hello");
  EXPECT_EQ(ReadAll("ALONGL~1.LTR"), "long");
  EXPECT_EQ(ReadAll("LETTERS\\MINE.LTR"), "ab");
  pc::FileHandle file = pc::kNoFile;
  ASSERT_EQ(dos().CreateNew("new.ltr", file), 0);
  EXPECT_EQ(dos().Write(file, "k", 1), 1);
  dos().Close(file);
  EXPECT_EQ(ReadAll("NEW.LTR"), "k");
}

TEST_F(DosTest, SameFileSeesThroughSpellingsAliasesAndLinks) {
  Put(root_ / "Datafile.qbx", "data");
  Put(root_ / "a long letter.ltr", "long");
  fs::create_symlink(root_ / "Datafile.qbx", root_ / "Letters" / "fonts.ltr");
  // An open file, then paths that do or do not lead to it.
  const std::vector<std::tuple<const char*, const char*, bool>> cases{
      {"Datafile.qbx", "C:\\DATAFILE.QBX", true},
      {"C:\\LETTERS\\..\\datafile.qbx", "Datafile.qbx", true},
      {"LETTERS\\FONTS.LTR", "Datafile.qbx", true},
      {"Datafile.qbx", "LETTERS\\FONTS.LTR", true},
      {"ALONGL~1.LTR", "c:\\alongl~1.ltr", true},
      {"ALONGL~1.LTR", "a long letter.ltr", false},  // a host name is no DOS name
      {"Datafile.qbx", "README.TXT", false},
      {"Datafile.qbx", "MISSING.TXT", false},
      {"README.TXT", "..\\README.TXT", false}};
  for (const auto& [opened, path, same] : cases) {
    const pc::FileHandle file = dos().Open(opened, pc::OpenMode::kRead);
    ASSERT_NE(file, pc::kNoFile) << opened;
    EXPECT_EQ(dos().SameFile(file, path), same) << opened << " " << path;
    dos().Close(file);
  }
  EXPECT_FALSE(dos().SameFile(pc::kNoFile, "Datafile.qbx"));
}

TEST_F(DosTest, HostNamesAreShownInCodePage437AndNewNamesReachTheHostAsUtf8) {
  Put(root_ / "caf\u00e9.txt", "cafe");            // é is 82h
  Put(root_ / "brief \u00fc.txt", "brief");        // long: aliased, ü (81h) kept
  Put(root_ / "\u263a\u4e2d.txt", "none");         // no CP437 letters at all
  Put(root_ / std::string("raw\xff.txt"), "raw");  // not UTF-8
  std::vector<std::string> names;
  for (const auto& e : List("*.TXT", 0x30)) names.push_back(e.name);
  std::vector<std::string> expected{"BRIEF\x81~1.TXT", "CAF\x82.TXT", "FILE~1.TXT", "RAW~1.TXT",
                                    "README.TXT"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ReadAll("caf\x82.txt"), "cafe");
  EXPECT_EQ(ReadAll("brief\x81~1.txt"), "brief");

  pc::FileHandle f = dos().Create("\x9Cpound.ltr");  // £
  ASSERT_NE(f, pc::kNoFile);
  dos().Close(f);
  EXPECT_TRUE(fs::exists(root_ / "\u00a3POUND.LTR"));
  EXPECT_EQ(List("*.LTR", 0x30).at(0).name, "\x9CPOUND.LTR");
}

TEST_F(DosTest, SearchFollowsTheAttributeMaskAndOrder) {
  Put(root_ / "Letters" / "b.txt", "b");
  Put(root_ / "Letters" / ".hidden", "h");
  fs::create_directories(root_ / "Letters" / "Locked");
  ::chmod((root_ / "Letters" / "Locked").c_str(), 0555);
  auto entries = List("C:\\LETTERS\\*.*", 0x30);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& e : entries) got.emplace_back(e.name, e.attribute);
  std::vector<std::pair<std::string, int>> expected{{".", 0x10},        {"..", 0x10},
                                                    {"B.TXT", 0x20},    {"LOCKED", 0x11},
                                                    {"MINE.LTR", 0x20}, {"OLD", 0x10}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(List("C:\\LETTERS\\*.*", 0x00).size(), 2u);  // files only
  EXPECT_EQ(List("C:\\LETTERS\\*.*", 0x32).size(), 7u);  // and the hidden one
  EXPECT_EQ(List("C:\\LETTERS\\*.LTR", 0x30).size(), 1u);
  EXPECT_TRUE(List("C:\\*.*", 0x30).front().name != ".");  // the root has no . and ..
  pc::FindData found;
  EXPECT_EQ(dos().FindFirst("C:\\NOWHERE\\*.*", 0x30, found), 3);
  EXPECT_EQ(dos().FindFirst("C:\\*.XYZ", 0x30, found), pc::kDosNoMoreFiles);
  ::chmod((root_ / "Letters" / "Locked").c_str(), 0755);
}

TEST_F(DosTest, FilesReadWriteSeekAndReachTheHostAtOnce) {
  pc::FileHandle f = dos().Create("LETTER.LTR");
  ASSERT_NE(f, pc::kNoFile);
  const uint8_t keys[] = {0x1E, 'a', 0x01, 27};
  EXPECT_EQ(dos().Write(f, keys, 2), 2);
  // Visible to the host before the file is closed.
  std::ifstream host(root_ / "LETTER.LTR", std::ios::binary);
  std::string seen((std::istreambuf_iterator<char>(host)), {});
  EXPECT_EQ(seen, std::string("\x1E"
                              "a"));
  EXPECT_EQ(dos().Write(f, keys + 2, 2), 2);
  EXPECT_EQ(dos().FileSize(f), 4);
  EXPECT_TRUE(dos().AtEnd(f));
  EXPECT_TRUE(dos().Seek(f, 2));
  EXPECT_FALSE(dos().AtEnd(f));
  uint8_t back[4] = {};
  EXPECT_EQ(dos().Read(f, back, 4), 2);
  EXPECT_EQ(back[0], 0x01);
  EXPECT_TRUE(dos().AtEnd(f));
  dos().Close(f);
  EXPECT_EQ(dos().Read(f, back, 1), -1);
  EXPECT_TRUE(dos().AtEnd(f));  // a handle that is not open is at its end
  EXPECT_EQ(dos().FileSize(f), -1);
  EXPECT_EQ(dos().Open("LETTERS", pc::OpenMode::kRead), pc::kNoFile);
  EXPECT_EQ(dos().Open("MISSING.TXT", pc::OpenMode::kReadWrite), pc::kNoFile);

  // Writing nothing ends the file where the file position stands.
  f = dos().Open("LETTER.LTR", pc::OpenMode::kReadWrite);
  ASSERT_TRUE(dos().Seek(f, 1));
  EXPECT_EQ(dos().Write(f, keys, 0), 0);
  EXPECT_EQ(dos().FileSize(f), 1);
  dos().Close(f);
  f = dos().Open("LETTER.LTR", pc::OpenMode::kRead);
  EXPECT_EQ(dos().Write(f, keys, 0), -1);
  EXPECT_EQ(dos().FileSize(f), 1);
  dos().Close(f);
}

// Whoever runs the program, root included: a read-only file and every file the program ships
// are opened for writing by no path, under any name, alias or link, and keep their bytes.
TEST_F(DosTest, ReadOnlyAndShippedFilesAreOpenedForWritingByNoPath) {
  Put(root_ / "Datafile.qbx", "data");
  Put(root_ / "Datamod.QBX", "song");
  fs::create_directories(root_ / "MUSIC" / "MORE");
  Put(root_ / "MUSIC" / "MORNING.MOD", "morning");
  Put(root_ / "MUSIC" / "MORE" / "a long song.mod", "deep");
  Put(root_ / "Letters" / "locked.ltr", "locked");
  ::chmod((root_ / "Letters" / "locked.ltr").c_str(), 0444);
  fs::create_symlink(root_ / "Datamod.QBX", root_ / "Letters" / "song.ltr");
  fs::create_hard_link(root_ / "MUSIC" / "MORNING.MOD", root_ / "Letters" / "morning.ltr");
  const std::vector<std::pair<const char*, const char*>> cases{
      {"Datafile.qbx", "data"},           {"C:\\DATAMOD.QBX", "song"},
      {"MUSIC\\MORNING.MOD", "morning"},  {"MUSIC\\MORE\\ALONGS~1.MOD", "deep"},
      {"LETTERS\\LOCKED.LTR", "locked"},  {"LETTERS\\SONG.LTR", "song"},
      {"LETTERS\\MORNING.LTR", "morning"}};
  for (const auto& [path, bytes] : cases) {
    EXPECT_EQ(dos().Open(path, pc::OpenMode::kWrite), pc::kNoFile) << path;
    EXPECT_EQ(dos().Open(path, pc::OpenMode::kReadWrite), pc::kNoFile) << path;
    EXPECT_EQ(dos().Create(path), pc::kNoFile) << path;
    pc::FileHandle file = 0;
    EXPECT_EQ(dos().CreateNew(path, file), pc::kDosFileExists) << path;
    EXPECT_EQ(ReadAll(path), bytes) << path;  // reading is as ever
  }
  // The read-only attribute is what the browser shows; a file beside the shipped ones is free.
  EXPECT_EQ(List("LETTERS\\LOCKED.LTR", 0x30).at(0).attribute, 0x21);
  Put(root_ / "Letters" / "free.ltr", "free");
  const pc::FileHandle free = dos().Open("LETTERS\\FREE.LTR", pc::OpenMode::kReadWrite);
  EXPECT_NE(free, pc::kNoFile);
  dos().Close(free);
  ::chmod((root_ / "Letters" / "locked.ltr").c_str(), 0644);
}

TEST_F(DosTest, MemoryBlocksHaveRealAddressesAndDoNotOverlap) {
  pc::DosBlock a = dos().Allocate(8000);
  pc::DosBlock b = dos().Allocate(8000);
  ASSERT_NE(a.segment, 0);
  ASSERT_NE(b.segment, 0);
  EXPECT_EQ(a.data, memory_.data() + a.segment * 16);
  EXPECT_GE(b.segment * 16, a.segment * 16 + 8000);
  dos().Free(a);
  pc::DosBlock c = dos().Allocate(100);
  EXPECT_EQ(c.segment, a.segment);  // first fit reuses the freed block
  EXPECT_EQ(dos().Allocate(700 * 1024).segment, 0);
  EXPECT_EQ(dos().Allocate(0).segment, 0);
}

std::vector<int> exitOrder;
pc::ExitProc savedExit = nullptr;
void FirstHandler() {
  exitOrder.push_back(1);
}
void SecondHandler() {
  exitOrder.push_back(2);
  // Puts the older handler back so it runs after this one.
  extern Dos* chainDos;
  chainDos->setExitProc(savedExit);
}
Dos* chainDos = nullptr;

TEST_F(DosTest, ExitChainRunsTheLastInstalledFirst) {
  chainDos = &dos();
  dos().setExitProc(FirstHandler);
  savedExit = dos().exitProc();
  dos().setExitProc(SecondHandler);
  dos().RunExitChain();
  EXPECT_EQ(exitOrder, (std::vector<int>{2, 1}));
  EXPECT_EQ(dos().exitProc(), nullptr);
}

TEST_F(DosTest, EnvironmentHasTheMachinesDefaultsAndTheOptions) {
  EXPECT_EQ(dos().GetEnv("ULTRASND"), "240,3,3,5,5");
  EXPECT_FALSE(dos().GetEnv("comspec").empty());
  dos_.reset();
  config_.env = {{"COMSPEC", "/bin/true"}, {"ultrasnd", "260,1,1,5,5"}};
  EXPECT_EQ(dos().GetEnv("COMSPEC"), "/bin/true");
  EXPECT_EQ(dos().GetEnv("ULTRASND"), "260,1,1,5,5");
  EXPECT_EQ(dos().GetEnv("NO_SUCH_VARIABLE_HERE"), "");
  dos_.reset();
  config_.env.clear();
  config_.gusModel = GusModel::kNone;
  EXPECT_EQ(dos().GetEnv("ULTRASND"), "");
}

TEST_F(DosTest, ExecRunsAProgramWithItsArgumentsAndWaits) {
  fs::path script = root_ / "write.sh";
  Put(script, "#!/bin/sh\necho \"$#:$1\" > ran.txt\nexit 7\n");
  ::chmod(script.c_str(), 0755);
  EXPECT_EQ(dos().Exec(script.string(), " "), 7);
  EXPECT_EQ(ReadAll("RAN.TXT"), "0:\n");
  EXPECT_EQ(dos().Exec("C:\\WRITE.SH", " one; rm -rf x"), 7);
  EXPECT_EQ(ReadAll("RAN.TXT"), "4:one;\n");  // no shell sees the command line
  EXPECT_EQ(dos().Exec("/no/such/program", " "), -1);
  EXPECT_EQ(dos().Exec("README.TXT", " "), -1);  // not executable
}

}  // namespace
}  // namespace platform
