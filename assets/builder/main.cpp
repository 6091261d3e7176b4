// qbx-datafile: builds, previews and takes apart Quillbox's resource data file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "assets/builder/datafile.h"
#include "assets/builder/default_content.h"
#include "assets/builder/rom_font_source.h"
#include "assets/builder/sheet.h"
#include "command_line/command_line.h"

namespace {

// What --help tells after the commands.
constexpr const char* kAbout =
    "Fonts: PSF 1/2 (plain or gzip), BDF, TrueType/OpenType. Pictures: PNG, 640 x 100.\n"
    "Exit codes: 0 done, 1 a file that cannot be read or written, 2 a wrong command line.";

// A value the command line cannot use: exit code 2, as for the command line's own mistakes.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

int ParseSlot(const std::string& text) {
  if (text.empty() || text.size() > 2 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("--font wants N=FILE with N from 0 to 19, not \"" + text + "\"");
  }
  const int slot = std::stoi(text);
  if (slot >= qbx::kFontSlots) throw UsageError("font slot " + text + " is not 0-19");
  return slot;
}

struct BuildArgs {
  std::string out;
  std::vector<std::string> fonts;  // N=FILE each
  std::string menu, letter;
};

int Build(const BuildArgs& args) {
  std::vector<std::pair<int, std::string>> fonts;
  for (const std::string& value : args.fonts) {
    const size_t eq = value.find('=');
    if (eq == std::string::npos) throw UsageError("--font wants N=FILE");
    fonts.emplace_back(ParseSlot(value.substr(0, eq)), value.substr(eq + 1));
  }
  const std::string& menu = args.menu;
  const std::string& letter = args.letter;
  qbx::Datafile file;
  std::vector<bool> given(qbx::kFontSlots, false);
  for (const auto& [slot, path] : fonts) {
    file.fonts[static_cast<size_t>(slot)] = qbx::ImportFontFile(path);
    given[static_cast<size_t>(slot)] = true;
  }
  for (int slot = 0; slot < qbx::kFontSlots; ++slot) {
    if (!given[static_cast<size_t>(slot)])
      file.fonts[static_cast<size_t>(slot)] = qbx::DefaultFont(slot);
  }
  file.menu = menu.empty() ? qbx::DefaultMenuPicture() : qbx::QuantisePicture(qbx::ReadPng(menu));
  file.letter =
      letter.empty() ? qbx::DefaultLetterPicture() : qbx::QuantisePicture(qbx::ReadPng(letter));
  WriteBytes(args.out, qbx::EncodeDatafile(file));
  return 0;
}

qbx::Datafile Load(const std::string& path) {
  const std::vector<uint8_t> bytes = qbx::ReadFileBytes(path);
  if (bytes.size() < qbx::kDatafileBytes) {
    std::cerr << "qbx-datafile: warning: " << path << " has " << bytes.size() << " bytes, "
              << qbx::kDatafileBytes << " expected; the rest reads as zero\n";
  }
  return qbx::DecodeDatafile(bytes);
}

int ParseScale(const std::string& text);

int Preview(const std::string& datafile, const std::string& out, const std::string& scale) {
  qbx::WritePng(out, qbx::DrawDatafileSheet(Load(datafile), scale.empty() ? 1 : ParseScale(scale)));
  return 0;
}

int Extract(const std::string& datafile, const std::filesystem::path& dir) {
  const qbx::Datafile file = Load(datafile);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < qbx::kFontSlots; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%s.psf", i, qbx::kFontNames[static_cast<size_t>(i)]);
    WriteBytes(dir / name, qbx::EncodePsf2(file.fonts[static_cast<size_t>(i)]));
  }
  qbx::WritePng(dir / "menu.png", qbx::RenderPicture(file.menu));
  qbx::WritePng(dir / "letter.png", qbx::RenderPicture(file.letter));
  return 0;
}

int ParseScale(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '4') throw UsageError("--scale wants 1-4");
  return text[0] - '0';
}

int Fonts(const std::string& out, const std::vector<std::string>& files, const std::string& scale) {
  std::vector<std::pair<std::string, qbx::Font>> fonts;
  for (const std::string& file : files)
    fonts.emplace_back(std::filesystem::path(file).stem().string().substr(0, 9),
                       qbx::ImportFontFile(file));
  qbx::WritePng(out, qbx::DrawFontSheet(fonts, {}, scale.empty() ? 1 : ParseScale(scale)));
  return 0;
}

int RomFont(const std::string& out) {
  const std::string text = qbx::RomFontSource(qbx::RomFace());
  WriteBytes(out, std::vector<uint8_t>(text.begin(), text.end()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds, previews and takes apart Quillbox's resource data file.", "qbx-datafile"};
  command_line::SetStyle(app);
  app.footer(kAbout);
  app.require_subcommand(1);

  BuildArgs build;
  CLI::App* buildCommand =
      app.add_subcommand("build", "make a data file; what is not given is the default");
  buildCommand->add_option("OUT", build.out, "the data file to write")->required();
  buildCommand->add_option("--font", build.fonts, "font slot N (0-19) from FILE (repeatable)")
      ->type_name("N=FILE")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  buildCommand->add_option("--menu-picture", build.menu, "the menu's picture")->type_name("PNG");
  buildCommand->add_option("--letter-picture", build.letter, "the letter screen's picture")
      ->type_name("PNG");

  std::string datafile, out, scale;
  CLI::App* preview =
      app.add_subcommand("preview", "draw a data file's fonts and pictures on one sheet");
  preview->add_option("DATAFILE", datafile, "the data file")->required();
  preview->add_option("OUT.png", out, "the sheet to write")->required();
  preview->add_option("--scale", scale, "1-4 (default 1)")->type_name("N");

  std::string dir;
  CLI::App* extract = app.add_subcommand("extract", "write a data file's fonts and pictures out");
  extract->add_option("DATAFILE", datafile, "the data file")->required();
  extract->add_option("DIR", dir, "the folder to write them to")->required();

  std::vector<std::string> fontFiles;
  CLI::App* fonts = app.add_subcommand("fonts", "a sheet of any font files");
  fonts->add_option("OUT.png", out, "the sheet to write")->required();
  fonts->add_option("FONTFILE", fontFiles, "the fonts")->required();
  fonts->add_option("--scale", scale, "1-4 (default 1)")->type_name("N");

  CLI::App* romFont = app.add_subcommand("rom-font", "write the emulated PC's ROM font as C++");
  romFont->add_option("OUT.cpp", out, "the source file to write")->required();

  if (const auto code = command_line::Parse(app, argc, argv, 2)) return *code;
  try {
    if (*buildCommand) return Build(build);
    if (*preview) return Preview(datafile, out, scale);
    if (*extract) return Extract(datafile, dir);
    if (*fonts) return Fonts(out, fontFiles, scale);
    return RomFont(out);
  } catch (const UsageError& e) {
    std::cerr << command_line::MistakeText(app, e.what());
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "qbx-datafile: " << e.what() << "\n";
    return 1;
  }
}
