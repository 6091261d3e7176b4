// The film's container: its streams, its head and its end.
#include "host_tools/letter/film_file.h"

#include <cctype>

namespace host_tools {

namespace {

// Gives "what: libav's words for the code" as the reason; false.
bool Failed(std::string& why, const std::string& what, int code) {
  why = what + ": " + AvError(code);
  return false;
}

}  // namespace

FilmFormat FilmFormatOf(const std::string& path) {
  std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".mp4" ? FilmFormat::kMp4 : FilmFormat::kWebm;
}

FilmFile::~FilmFile() {
  if (!file_) return;
  if (file_->pb) avio_closep(&file_->pb);
  avformat_free_context(file_);
}

bool FilmFile::Open(const std::string& path, FilmFormat format, int scale, std::string& why) {
  av_log_set_level(AV_LOG_ERROR);
  const char* container = format == FilmFormat::kMp4 ? "mp4" : "webm";
  int code = avformat_alloc_output_context2(&file_, nullptr, container, path.c_str());
  if (code < 0) return Failed(why, std::string("cannot make a ") + container + " file", code);
  if (!pictures_.Open(file_, format, scale, why) || !sound_.Open(file_, format, why)) return false;
  code = avio_open(&file_->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) return Failed(why, "cannot open the file", code);
  // Packets wait until both streams have reached their time, however far one runs ahead (the
  // held last picture comes before its music).
  file_->max_interleave_delta = 0;
  AVDictionary* options = nullptr;
  if (format == FilmFormat::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
  code = avformat_write_header(file_, &options);
  av_dict_free(&options);
  if (code < 0) return Failed(why, "cannot write the file's head", code);
  headWritten_ = true;
  return true;
}

bool FilmFile::AddPicture(const Picture& picture, std::string& why) {
  // A file that can no longer be written ends the film here, not at its end.
  if (file_->pb->error < 0) return Failed(why, "cannot write the file", file_->pb->error);
  return pictures_.Add(picture, why);
}

bool FilmFile::Close(std::string& why) {
  if (!headWritten_) {
    why = "the file was not opened";
    return false;
  }
  if (!pictures_.Finish(why) || !sound_.Finish(why)) return false;
  int code = av_write_trailer(file_);
  if (code < 0) return Failed(why, "cannot write the file's end", code);
  if (file_->pb->error < 0) return Failed(why, "cannot write the file", file_->pb->error);
  code = avio_closep(&file_->pb);
  if (code < 0) return Failed(why, "cannot write the file", code);
  return true;
}

}  // namespace host_tools
