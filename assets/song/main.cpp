// qbx-song: builds Quillbox's song module from its text source.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "assets/song/mod_writer.h"
#include "assets/song/song_parser.h"
#include "command_line/command_line.h"

namespace {

// What --help tells after the command and its options: the module, the exit codes and the
// source format.
constexpr const char* kAbout =
    "OUT is a 4-channel \"M.K.\" or 8-channel \"8CHN\" module. Its samples are synthesised from "
    "the source's\n"
    "instrument lines; the same source always gives the same bytes. On any mistake in SRC the\n"
    "tool names the line, writes nothing and exits with status 1; a wrong command line exits\n"
    "with status 2.\n"
    "\n"
    "Source format (one statement a line, # starts a comment):\n"
    "  title \"TEXT\"                          up to 20 characters\n"
    "  channels N                            4 (when left out) or 8, before the patterns\n"
    "  instrument N \"NAME\" KIND KEY=VALUE...  N 1-31, NAME up to 22 characters\n"
    "      KIND tone:  amp cycle loop chord harmonics chorus vibrato attack decay sustain\n"
    "                  damping length volume (loop=0 plays once and fades out over length;\n"
    "                  damping: the upper harmonics of a tone played once die away sooner)\n"
    "      KIND chip:  amp cycle loop wave=pulse|triangle|saw duty chord arpeggio attack\n"
    "                  decay sustain length volume (arpeggio: root cycles per chord voice)\n"
    "      KIND kick:  amp from to decay length volume\n"
    "      KIND noise: amp lowpass highpass hold attack decay length seed volume\n"
    "      KIND silence: a short silent loop, to bring a channel into the mix quietly\n"
    "      times in seconds at the C-2 playback rate; cycle = bytes per cycle of the root\n"
    "  pattern N                             N 0-63; the rows below belong to it\n"
    "  RR | C-2 01 F08 | --- .. ... | ...    row 0-63, a cell a channel: note, sample, effect\n"
    "  order P P P ...                       the patterns in playing order\n"
    "Effects: 1xx 2xx 9xx Bxx Cxx(<=40h) D00 ECx F01-F0F F20-FFF; a note needs its sample.";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes next to the target and renames, so a failed run never leaves half a module behind.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds a song module for Quillbox from its text source.", "qbx-song"};
  command_line::SetStyle(app);
  app.footer(kAbout);
  app.require_subcommand(1);
  std::string source, out;
  CLI::App* build =
      app.add_subcommand("build", "read the song source SRC and write the module OUT");
  build->add_option("SRC", source, "the song source")->required();
  build->add_option("OUT", out, "the module to write")->required();
  // "qbx-song help" as well as --help.
  if (argc == 2 && std::string_view(argv[1]) == "help") {
    std::cout << command_line::HelpText(app);
    return 0;
  }
  if (const auto code = command_line::Parse(app, argc, argv, 2)) return *code;
  try {
    const auto song = qbx::song::ParseSong(ReadText(source));
    WriteFile(out, qbx::song::BuildModule(song));
  } catch (const std::exception& error) {
    std::cerr << "qbx-song: " << source << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
