// "Make a letter": the name prompt, then every key recorded into the new letter file.
#include <string>

#include "effects/star_field.h"
#include "letters/letter_screen.h"
#include "letters/letters.h"
#include "platform/pc.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace letters {

namespace {

constexpr uint8_t kPromptColour = 209;
constexpr uint8_t kNameRow = 21;
constexpr uint8_t kNameColumnBase = 34;  // position p of the name stands at column p + 34
constexpr int kNameLength = 12;
constexpr uint8_t kMessageColumn = 20;
constexpr uint8_t kMessageRow = 23;
constexpr std::string_view kPrompt = "Please give a valid filename (max 8.3) : ";
constexpr std::string_view kCannotCreate = "Cannot create that file!";
constexpr std::string_view kAlreadyExists = "That file already exists!";

void EraseMessage(std::string_view message) {
  for (size_t k = 0; k < message.size(); ++k)
    screen::DrawGlyph(static_cast<uint8_t>(kMessageColumn + k), kMessageRow, ' ', 0);
}

// Asks for a name until a new letter file of that name is created; returns its handle, or
// kNoFile when the user leaves with Esc. A name that is taken is never emptied: continuing a
// letter is the appender's job. The typed name stays for correction after a refusal.
pc::FileHandle PromptAndCreate() {
  screen::ClearBelowHeader();
  screen::DrawText(20, 20, kPrompt, kPromptColour);
  std::string name(kNameLength, ' ');
  int p = 1;
  std::string_view message;  // the refusal on row 23, until the next key
  for (;;) {
    uint8_t scan = 0;
    uint8_t character = 0;
    effects::NextFrameKey(scan, character);
    if (!message.empty() && (scan != 0 || character != 0)) {
      EraseMessage(message);
      message = {};
    }
    if (character == 27) return pc::kNoFile;
    if (character == 8) {
      if (p > 1) {
        --p;
        name[p - 1] = ' ';
        screen::DrawGlyph(static_cast<uint8_t>(p + kNameColumnBase), kNameRow, ' ', kPromptColour);
      }
    } else if (character >= 33 && character <= 126 && p <= kNameLength) {
      name[p - 1] = static_cast<char>(character);
      screen::DrawGlyph(static_cast<uint8_t>(p + kNameColumnBase), kNameRow, character,
                        kPromptColour);
      ++p;
    }
    if (character == 13) {
      const std::string fileName = name.substr(0, p - 1);
      pc::FileHandle file = pc::kNoFile;
      const int error = fileName.empty() ? pc::kDosPathNotFound : pc::DosCreateNew(fileName, file);
      if (error == 0) return file;
      message = error == pc::kDosFileExists ? kAlreadyExists : kCannotCreate;
      screen::DrawText(kMessageColumn, kMessageRow, message, kPromptColour);
    }
  }
}

}  // namespace

void ComposeLetter() {
  const pc::FileHandle file = PromptAndCreate();
  if (file == pc::kNoFile) return;
  ShowLetterScreen(effects::StarHue::kMagenta, false, 36, "+ Write +");
  RecordLetter(file);
  pc::DosClose(file);
}

}  // namespace letters
