// An encoder and its stream: opening, and the packets from frame to file.
#include "host_tools/letter/encoded_stream.h"

namespace host_tools {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

EncodedStream::~EncodedStream() {
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

AVCodecContext* EncodedStream::Create(AVFormatContext* file, const char* encoder,
                                      std::string& why) {
  file_ = file;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) {
    why = std::string("this ffmpeg has no ") + encoder + " encoder";
    return nullptr;
  }
  stream_ = avformat_new_stream(file, nullptr);
  codec_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  if (!stream_ || !codec_ || !packet_) {
    why = "out of memory";
    return nullptr;
  }
  // Formats that keep the codec's set-up in their head (MP4, WebM) want it apart from the packets.
  if (file->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  return codec_;
}

bool EncodedStream::Start(AVDictionary** options, std::string& why) {
  int code = avcodec_open2(codec_, codec_->codec, options);
  if (code < 0) {
    why = std::string("cannot start the ") + codec_->codec->name + " encoder: " + AvError(code);
    return false;
  }
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = codec_->framerate;
  code = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (code < 0) {
    why = AvError(code);
    return false;
  }
  return true;
}

bool EncodedStream::Send(const AVFrame* frame, std::string& why) {
  int code = avcodec_send_frame(codec_, frame);
  if (code < 0) {
    why = std::string("the ") + codec_->codec->name + " encoder failed: " + AvError(code);
    return false;
  }
  for (;;) {
    code = avcodec_receive_packet(codec_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) {
      why = std::string("the ") + codec_->codec->name + " encoder failed: " + AvError(code);
      return false;
    }
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    code = av_interleaved_write_frame(file_, packet_);  // takes the packet's data
    if (code < 0) {
      why = AvError(code);
      return false;
    }
  }
}

}  // namespace host_tools
