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

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  qbx-datafile build OUT [--font N=FILE ...] [--menu-picture PNG] [--letter-picture PNG]\n"
    "  qbx-datafile preview DATAFILE OUT.png [--scale N]\n"
    "  qbx-datafile extract DATAFILE DIR\n"
    "  qbx-datafile fonts OUT.png [--scale N] FONTFILE ...   (a sheet of any font files)\n"
    "  qbx-datafile rom-font OUT.cpp\n"
    "Fonts: PSF 1/2 (plain or gzip), BDF, TrueType/OpenType. Pictures: PNG, 640 x 100.\n";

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

int Build(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("build needs OUT");
  std::vector<std::pair<int, std::string>> fonts;
  std::string menu, letter;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
    const std::string& value = args[++i];
    if (option == "--font") {
      const size_t eq = value.find('=');
      if (eq == std::string::npos) throw UsageError("--font wants N=FILE");
      fonts.emplace_back(ParseSlot(value.substr(0, eq)), value.substr(eq + 1));
    } else if (option == "--menu-picture") {
      menu = value;
    } else if (option == "--letter-picture") {
      letter = value;
    } else {
      throw UsageError("unknown option " + option);
    }
  }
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
  WriteBytes(args[0], qbx::EncodeDatafile(file));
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

int Preview(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 4) throw UsageError("preview needs DATAFILE OUT.png");
  int scale = 1;
  if (args.size() == 4) {
    if (args[2] != "--scale") throw UsageError("unknown option " + args[2]);
    scale = ParseScale(args[3]);
  }
  qbx::WritePng(args[1], qbx::DrawDatafileSheet(Load(args[0]), scale));
  return 0;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) throw UsageError("extract needs DATAFILE DIR");
  const qbx::Datafile file = Load(args[0]);
  const std::filesystem::path dir = args[1];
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

int Fonts(const std::vector<std::string>& args) {
  if (args.size() < 2) throw UsageError("fonts needs OUT.png FONTFILE ...");
  std::vector<std::pair<std::string, qbx::Font>> fonts;
  int scale = 1;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--scale" && i + 1 < args.size()) {
      scale = ParseScale(args[++i]);
      continue;
    }
    fonts.emplace_back(std::filesystem::path(args[i]).stem().string().substr(0, 9),
                       qbx::ImportFontFile(args[i]));
  }
  if (fonts.empty()) throw UsageError("fonts needs at least one FONTFILE");
  qbx::WritePng(args[0], qbx::DrawFontSheet(fonts, {}, scale));
  return 0;
}

int RomFont(const std::vector<std::string>& args) {
  if (args.size() != 1) throw UsageError("rom-font needs OUT.cpp");
  const std::string text = qbx::RomFontSource(qbx::RomFace());
  WriteBytes(args[0], std::vector<uint8_t>(text.begin(), text.end()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = all[0];
  const std::vector<std::string> args(all.begin() + 1, all.end());
  try {
    if (command == "build") return Build(args);
    if (command == "preview") return Preview(args);
    if (command == "extract") return Extract(args);
    if (command == "fonts") return Fonts(args);
    if (command == "rom-font") return RomFont(args);
    throw UsageError("unknown command " + command);
  } catch (const UsageError& e) {
    std::cerr << "qbx-datafile: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "qbx-datafile: " << e.what() << "\n";
    return 1;
  }
}
