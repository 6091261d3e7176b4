// quillbox-letter's command line: the command, the letter, the outputs and the options of each
// command, checked for form (not yet for files).
#pragma once

#include <optional>
#include <string>

namespace host_tools {

enum class LetterCommand { kPng, kText, kGif, kVideo, kHtml, kInfo };
enum class MusicPlayer { kSoundBlaster, kUltraSound };

struct LetterOptions {
  LetterCommand command = LetterCommand::kInfo;
  std::string letter;       // host path of the letter
  std::string out;          // OUT.png, OUT.txt, OUT.gif, OUT.webm or OUT.mp4; empty for info
  std::optional<int> font;  // 0-19, the data file's font number
  int scale = 1;            // 1-8
  bool noStars = false;
  std::optional<double> at;  // png: the page this many seconds into the replay
  std::string html;          // text: the HTML page beside the text
  double speed = 1;          // gif and video: the pace times this
  double hold = 3;           // gif and video: seconds the last picture stands
  int loops = 1;             // gif: times the animation plays; 0 for ever
  std::string audio;         // gif: the music of the same run as WAV
  MusicPlayer player = MusicPlayer::kSoundBlaster;
  bool playerGiven = false;
  std::string song;   // gif --audio, video and html: the MOD file; empty for the default song
  std::string title;  // html: the page's title; empty for the letter's file name
};

struct ParsedLetterOptions {
  LetterOptions options;
  bool help = false;
  std::string error;  // empty when the command line is good
  // What to print: the help (stdout) or, after a mistake, what is wrong with the usage (stderr).
  std::string text;
};

ParsedLetterOptions ParseLetterOptions(int argc, char** argv);

// The font number (0-19) of a name in the charset chooser's list, case aside; nothing for any
// other name.
std::optional<int> FontByName(const std::string& name);

}  // namespace host_tools
