// One stream of a film (film_file.h): an encoder of Debian's libavcodec whose packets go, in the
// stream's time, to the muxer that interleaves them into the file.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace host_tools {

class EncodedStream {
 public:
  EncodedStream() = default;
  ~EncodedStream();
  EncodedStream(const EncodedStream&) = delete;
  EncodedStream& operator=(const EncodedStream&) = delete;

  // The encoder by name with a new stream in file; set up the returned context, then Start.
  AVCodecContext* Create(AVFormatContext* file, const char* encoder, std::string& why);
  // Opens the encoder with its private options and tells the stream what it holds.
  bool Start(AVDictionary** options, std::string& why);
  // Encodes the frame (null: the end) and writes every packet it gives; false with the reason.
  bool Send(const AVFrame* frame, std::string& why);

  AVCodecContext* codec() const { return codec_; }

 private:
  AVFormatContext* file_ = nullptr;
  AVStream* stream_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
};

// libav's error code as words.
std::string AvError(int code);

}  // namespace host_tools
