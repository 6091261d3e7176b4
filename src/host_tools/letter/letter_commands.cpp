// The commands of quillbox-letter: the checks before any work, the replay with the watcher each
// output needs, and the outputs put in place.
#include "host_tools/letter/letter_commands.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_tools/letter/film_file.h"
#include "host_tools/letter/gif_animation.h"
#include "host_tools/letter/letter_info.h"
#include "host_tools/letter/letter_picture.h"
#include "host_tools/letter/letter_replay.h"
#include "host_tools/letter/letter_web_page.h"
#include "host_tools/letter/page_text.h"
#include "host_tools/letter/replay_drive.h"
#include "host_tools/letter/replay_film.h"
#include "host_tools/letter/replay_gif.h"
#include "platform/audio/wav_writer.h"
#include "platform/dos/write_protection.h"
#include "platform/hosts/output_file.h"
#include "platform/support/frame_renderer.h"
#include "screen/regions.h"

namespace host_tools {

namespace fs = std::filesystem;
using platform::OutputFile;
using platform::SamePath;

int Say(int code, const std::string& text) {
  std::fprintf(stderr, "quillbox-letter: %s\n", text.c_str());
  return code;
}

namespace {

// The DOS layer sizes files in 32 signed bits.
constexpr uintmax_t kLargestLetter = 0x7FFFFFFF;
// The replay's pace and the WAV of its music: 44,100 frames a second of 16-bit stereo.
constexpr double kReplayFramesPerSecond = 70.086;
constexpr double kReplayAudioBytesPerSecond = 44100.0 * 4;

// The page as the replay leaves it, or as it stands at a moment of it.
class PictureAt : public ReplayWatcher {
 public:
  PictureAt(bool noStars, std::optional<double> at) : noStars_(noStars), at_(at) {}
  void OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t frames) override {
    if (index == (at_ ? FrameAt(*at_, frames) : frames)) TakePicture(view, noStars_, picture);
  }
  Picture picture;

 private:
  bool noStars_;
  std::optional<double> at_;
};

// The page's characters as the replay leaves it, drawn in the code font.
class LastPage : public ReplayWatcher {
 public:
  void OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t frames) override {
    if (index != frames) return;
    page = ReadPage(view.video, screen::SavedCell);
    colours = platform::MonitorColours(*view.dac);
  }
  PageCells page;
  std::array<uint32_t, 256> colours{};
};

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The letter (or the song) as an input: a plain file that can be read.
bool Readable(const std::string& path, std::string& why) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    why = fs::exists(path, error) ? "it is not a plain file" : "there is no such file";
    return false;
  }
  if (!std::ifstream(path, std::ios::binary)) {
    why = "it cannot be opened";
    return false;
  }
  return true;
}

ReplaySound SoundOf(MusicPlayer player) {
  return player == MusicPlayer::kUltraSound ? ReplaySound::kUltraSound : ReplaySound::kSoundBlaster;
}

// The film and its music from one run.
int ExportFilm(const LetterOptions& o, ReplayPlan& plan, const OutputFile& out) {
  std::error_code error;
  const uint64_t frames = ReplayFrames(fs::file_size(o.letter, error));
  FilmFile film;
  std::string why;
  if (!film.Open(out.temporary(), FilmFormatOf(o.out), o.scale, why))
    return Say(kFailed, "cannot write " + out.path() + ": " + why);
  ReplayFilm replay(film, frames, o.speed, o.hold, o.noStars);
  plan.sound = SoundOf(o.player);
  plan.song = o.song;
  plan.framesAfter = replay.FramesAfterReplay();
  plan.onAudio = [&replay](const int16_t* sound, size_t count) { replay.OnSound(sound, count); };
  if (const int code = RunReplay(plan, replay); code != 0) return code;
  if (!replay.Finish()) return Say(kFailed, "cannot write " + out.path() + ": " + replay.failure());
  if (!film.Close(why)) return Say(kFailed, "cannot write " + out.path() + ": " + why);
  return kWritten;
}

// The font the letter is replayed in (the program's default unless one was chosen), from the
// data file; the code font when there is none to read.
std::vector<uint8_t> LetterFont(const LetterOptions& o) {
  constexpr size_t kFontBytes = 4096;
  constexpr int kDefaultFont = 4;
  const auto datafile = FindProgramFile(kDataFileName);
  const auto bytes = datafile ? ReadWholeFile(*datafile) : std::nullopt;
  const size_t at = static_cast<size_t>(o.font.value_or(kDefaultFont)) * kFontBytes;
  if (!bytes || bytes->size() < at + kFontBytes) return CodeFont();
  return std::vector<uint8_t>(bytes->begin() + at, bytes->begin() + at + kFontBytes);
}

int TooLarge(uint64_t bytes) {
  return Say(kFailed, "the page would take " + std::to_string(bytes / 1024) +
                          " KB or more, past the 2 MB a page may: the letter does not pack small "
                          "enough (is it a letter?)");
}

// The web page: the poster and the text from two replays here, the rest packed in for the
// browser's own replay.
int WriteWebPage(const LetterOptions& o, ReplayPlan plan, const std::string& out) {
  std::string why;
  const auto build = FindWebPageBuild(why);
  if (!build) return Say(kFailed, why);
  WebPageParts parts;
  parts.title = o.title.empty() ? fs::path(o.letter).filename().string() : o.title;
  parts.player = o.player == MusicPlayer::kUltraSound ? "gus" : "sb";
  parts.font = o.font;
  const auto letter = ReadWholeFile(o.letter);
  const auto datafile = FindProgramFile(kDataFileName);
  const auto song = o.song.empty() ? FindProgramFile(kSongName) : std::optional<fs::path>(o.song);
  if (!letter) return Say(kFailed, "cannot read " + o.letter);
  if (!datafile) return Say(kFailed, std::string("no ") + kDataFileName + " to put in the page");
  if (!song) return Say(kFailed, std::string("no ") + kSongName + " (give one with --song)");
  parts.letter = *letter;
  parts.frames = ReplayFrames(letter->size());
  parts.datafile = ReadWholeFile(*datafile).value_or(std::vector<uint8_t>{});
  parts.song = ReadWholeFile(*song).value_or(std::vector<uint8_t>{});
  if (parts.datafile.empty() || parts.song.empty())
    return Say(kFailed, "cannot read the data file or the song");
  // What the letter packs to is known before the replays; the poster and the text add at most
  // a few hundred kilobytes.
  constexpr uint64_t kPosterAndText = 384 * 1024;
  const uint64_t packed = MakeWebPage(*build, parts, why).size();
  if (packed == 0) return Say(kFailed, why);
  if (packed + kPosterAndText > kLargestWebPage) return TooLarge(packed + kPosterAndText);

  PictureAt poster(false, std::nullopt);
  if (const int code = RunReplay(plan, poster); code != 0) return code;
  // The poster goes through a file of its own beside the output, as every PNG of the tool.
  const std::string posterPath = out + ".poster.png";
  const bool posterWritten = WritePicturePng(posterPath, poster.picture, 1);
  parts.posterPng = ReadWholeFile(posterPath).value_or(std::vector<uint8_t>{});
  std::error_code ignored;
  fs::remove(posterPath, ignored);
  if (!posterWritten || parts.posterPng.empty()) return Say(kFailed, "cannot write " + out);
  plan.codeFont = true;
  LastPage text;
  if (const int code = RunReplay(plan, text); code != 0) return code;
  parts.text = PageText(text.page);

  const std::string page = MakeWebPage(*build, parts, why);
  if (page.empty()) return Say(kFailed, why);
  if (page.size() > kLargestWebPage) return TooLarge(page.size());
  if (!WriteText(out, page)) return Say(kFailed, "cannot write " + out);
  return kWritten;
}

}  // namespace

int RunInfo(const LetterOptions& o) {
  std::string why;
  if (!Readable(o.letter, why)) return Say(kFailed, "cannot read " + o.letter + ": " + why);
  const auto letter = ReadWholeFile(o.letter);
  if (!letter) return Say(kFailed, "cannot read " + o.letter);
  std::fputs(FormatLetterInfo(ReadLetterInfo(*letter)).c_str(), stdout);
  return kWritten;
}

int RunExport(const LetterOptions& o) {
  const StopRequests stopRequests;
  std::vector<std::unique_ptr<OutputFile>> outputs;
  outputs.push_back(std::make_unique<OutputFile>(o.out));
  OutputFile* html = nullptr;
  OutputFile* audio = nullptr;
  if (!o.html.empty()) html = outputs.emplace_back(std::make_unique<OutputFile>(o.html)).get();
  if (!o.audio.empty()) audio = outputs.emplace_back(std::make_unique<OutputFile>(o.audio)).get();
  OutputFile& out = *outputs.front();

  // Every output is refused before any work.
  const platform::WriteProtection shipped = ProgramFilesProtection();
  std::string why;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const std::string& path = outputs[i]->path();
    if (!outputs[i]->Check(why)) return Say(kRefused, "cannot write " + path + ": " + why);
    if (shipped.Refuses(fs::path(path)))
      return Say(kRefused, path + " would overwrite a file of the program");
    if (SamePath(path, o.letter)) return Say(kRefused, path + " would overwrite the letter");
    if (!o.song.empty() && SamePath(path, o.song))
      return Say(kRefused, path + " would overwrite the song");
    for (size_t j = 0; j < i; ++j)
      if (SamePath(path, outputs[j]->path())) return Say(kRefused, path + " is named twice");
  }
  if (!Readable(o.letter, why)) return Say(kFailed, "cannot read " + o.letter + ": " + why);
  std::error_code error;
  const uintmax_t letterBytes = fs::file_size(o.letter, error);
  if (letterBytes > kLargestLetter)
    return Say(kFailed, o.letter + " is too large for a file of the PC");
  if (audio && static_cast<double>(ReplayFrames(letterBytes)) / kReplayFramesPerSecond *
                       kReplayAudioBytesPerSecond >
                   static_cast<double>(platform::WavWriter::kMaxDataBytes))
    return Say(kRefused, audio->path() +
                             ": the replay's music would pass the 4 GB a WAV file "
                             "can hold");
  if (!o.song.empty() && !Readable(o.song, why))
    return Say(kFailed, "cannot read " + o.song + ": " + why);
  for (auto& output : outputs)
    if (!output->Begin(why)) return Say(kRefused, "cannot write " + output->path() + ": " + why);

  ReplayPlan plan;
  plan.letter = o.letter;
  plan.font = o.font;
  if (audio) {
    plan.sound = SoundOf(o.player);
    plan.song = o.song;
    plan.audioOut = audio->temporary();
    plan.audioOutName = audio->path();
  }

  switch (o.command) {
    case LetterCommand::kPng: {
      PictureAt last(o.noStars, o.at);
      if (const int code = RunReplay(plan, last); code != 0) return code;
      if (!WritePicturePng(out.temporary(), last.picture, o.scale))
        return Say(kFailed, "cannot write " + out.path());
      break;
    }
    case LetterCommand::kText: {
      plan.codeFont = true;
      LastPage last;
      if (const int code = RunReplay(plan, last); code != 0) return code;
      if (!WriteText(out.temporary(), PageText(last.page)))
        return Say(kFailed, "cannot write " + out.path());
      if (html && !WriteText(html->temporary(),
                             PageHtml(last.page, last.colours,
                                      fs::path(o.letter).filename().string(), LetterFont(o))))
        return Say(kFailed, "cannot write " + html->path());
      break;
    }
    case LetterCommand::kGif: {
      GifAnimation gif;
      if (!gif.Open(out.temporary(), o.scale, o.loops))
        return Say(kFailed, "cannot write " + out.path());
      ReplayGif replay(gif, o.speed, o.hold, o.noStars);
      if (const int code = RunReplay(plan, replay); code != 0) return code;
      if (!gif.Close() || !replay.ok()) return Say(kFailed, "cannot write " + out.path());
      break;
    }
    case LetterCommand::kVideo:
      if (const int code = ExportFilm(o, plan, out); code != kWritten) return code;
      break;
    case LetterCommand::kHtml:
      if (const int code = WriteWebPage(o, plan, out.temporary()); code != kWritten) return code;
      break;
    case LetterCommand::kInfo:
      break;
  }
  if (StopRequests::requested()) return kStopped;
  for (auto& output : outputs)
    if (!output->Commit(why)) return Say(kFailed, "cannot write " + output->path() + ": " + why);
  return kWritten;
}

}  // namespace host_tools
