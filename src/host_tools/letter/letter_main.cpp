// quillbox-letter: a letter as a picture, as text, as an animated replay, or told in numbers.
#include <cstdio>

#include "host_tools/letter/letter_commands.h"
#include "host_tools/letter/letter_options.h"

using namespace host_tools;

int main(int argc, char** argv) {
  const ParsedLetterOptions parsed = ParseLetterOptions(argc, argv);
  if (parsed.help) {
    std::fputs(parsed.text.c_str(), stdout);
    return kWritten;
  }
  if (!parsed.error.empty()) {
    std::fputs(parsed.text.c_str(), stderr);
    return kRefused;
  }
  if (parsed.options.command == LetterCommand::kInfo) return RunInfo(parsed.options);
  return RunExport(parsed.options);
}
