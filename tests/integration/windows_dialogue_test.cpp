// The Windows question of the whole program, answered as a user would: each way out ends the
// program with exit code 0 right after its lines, and keys other than y and n change nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/integration/program_run.h"

namespace {

const std::string kWindowsLines =
    "Oops... Sorry dude(tte), I have detected Windows in memory...\n"
    "The program is gonna run really slow you know ! Do you really want to continue ? (y/n)\n";
const std::string kSecondQuestion =
    "\nBut, like.., Quillbox may crash and you may loose precious data.\n"
    "And Windows may not be able to cope and stuff.\n"
    "Are you absolutely, positively, super-really sure of it? (y/n)\n";
const std::string kNaaah = "\nNaaaah!!! Windows sux! Reboot in wonderfull dos !\n";

struct AnswerCase {
  const char* name;
  const char* script;
  std::string lines;  // what follows the card's line, up to the end
};
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowsDialogueRun : public IntegrationRun,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(WindowsDialogueRun, EndsWithCodeZeroAfterItsLines) {
  const AnswerCase& c = GetParam();
  const ProgramRun result = Run(c.script, {"--windows-al", "3"}, 600);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const size_t start = result.output.find("Oops...");
  ASSERT_NE(start, std::string::npos) << result.output;
  EXPECT_EQ(result.output.substr(start), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WindowsDialogueRun,
    ::testing::Values(
        AnswerCase{"No", "wait 3\nkey X\nkey Enter\nkey Space\nkey N\nwait 5\n", kWindowsLines},
        AnswerCase{"YesNo", "wait 3\nkey Y\nwait 2\nkey Q\nkey Esc\nkey N\nwait 5\n",
                   kWindowsLines + kSecondQuestion},
        AnswerCase{"YesYes", "wait 3\nkey Y\nwait 2\nkey Enter\nkey shift+Y\nwait 5\n",
                   kWindowsLines + kSecondQuestion + kNaaah}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
