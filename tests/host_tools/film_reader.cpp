// Demuxing and decoding a film, and the colours of its pictures back in RGB.
#include "tests/host_tools/film_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

namespace {

// Reads a finished film back so that tests can examine it: its stream properties, the picture
// shown at each requested moment, and its sound as 16-bit stereo at this rate. ReadFilmFile
// demuxes packets, sends each to its stream's decoder and drains the decoded frames at once;
// pictures go to PictureTaker, sound through Resample. At the end the decoders are flushed before
// the resampler and the picture taker, since each passes on what the one before still held.
// TopLevelBoxes and Psnr are independent of this path and look at the container's layout and at
// picture differences.
constexpr int kMusicHz = 44100;

// BT.709 studio-range levels back to RGB, as a player shows them.
Rgb ToRgb(const AVFrame* frame) {
  Rgb picture;
  picture.width = frame->width;
  picture.height = frame->height;
  picture.pixels.resize(static_cast<size_t>(frame->width) * frame->height);
  // In 4:2:0 one chroma sample covers a 2 x 2 block of pixels, so both chroma coordinates are
  // halved. Other formats are read as three full-size planes of 8 bits.
  const bool half = frame->format == AV_PIX_FMT_YUV420P;
  const auto clamp = [](double v) {
    return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  for (int y = 0; y < frame->height; ++y) {
    for (int x = 0; x < frame->width; ++x) {
      const int cx = half ? x / 2 : x, cy = half ? y / 2 : y;
      // Studio range puts black at 16 and white at 235, so 255 / 219 = 1.164383 stretches it to
      // the full range. Rows are found through linesize, as decoders may pad them beyond the
      // width.
      const double l = 1.164383 * (frame->data[0][y * frame->linesize[0] + x] - 16);
      const double cb = frame->data[1][cy * frame->linesize[1] + cx] - 128;
      const double cr = frame->data[2][cy * frame->linesize[2] + cx] - 128;
      picture.pixels[static_cast<size_t>(y) * frame->width + x] =
          clamp(l + 1.792741 * cr) << 16 | clamp(l - 0.213249 * cb - 0.532909 * cr) << 8 |
          clamp(l + 2.112402 * cb);
    }
  }
  return picture;
}

// Owns its codec context, which avcodec_free_context also accepts while it is still null, so a
// decoder that failed to open can be destroyed normally.
struct Decoder {
  AVCodecContext* codec = nullptr;
  int stream = -1;
  ~Decoder() { avcodec_free_context(&codec); }
  bool Open(const AVFormatContext* file, AVMediaType type) {
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(const_cast<AVFormatContext*>(file), type, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return false;
    codec = avcodec_alloc_context3(decoder);
    return codec && avcodec_parameters_to_context(codec, file->streams[stream]->codecpar) >= 0 &&
           avcodec_open2(codec, decoder, nullptr) >= 0;
  }
};

// Follows the decoded pictures: the one standing at each moment is the last one starting at or
// before it.
class PictureTaker {
 public:
  // Keeps references to the moments and the film, so both must outlive the taker. Each moment gets
  // one slot in film.at, and an empty picture marks a slot not yet filled.
  PictureTaker(const std::vector<double>& moments, ReadFilm& film)
      : moments_(moments), film_(film), last_(av_frame_alloc()) {
    film_.at.resize(moments.size());
  }
  ~PictureTaker() { av_frame_free(&last_); }
  void Take(const AVFrame* frame, double start, double length) {
    // How long a picture stands is known when the next one starts, so the previous picture is
    // handed out here before it is replaced. With pictures at 0, 0.04 and 0.08, moment 0.05 is
    // filled from the second one when the third arrives.
    if (started_) TakeUpTo(start);
    // av_frame_ref needs an empty destination; without the unref the old picture's buffers would
    // leak.
    av_frame_unref(last_);
    av_frame_ref(last_, frame);
    started_ = true;
    end_ = start + length;
  }
  void Finish() {
    // No picture follows the last one, so a start far in the future lets it cover all moments
    // left.
    if (started_) TakeUpTo(1e9);
  }
  double end() const { return end_; }

 private:
  // The strict comparison leaves a moment equal to the next start for the picture beginning there.
  // Moments before the first picture get the first one.
  void TakeUpTo(double next) {
    for (size_t i = 0; i < moments_.size(); ++i)
      if (film_.at[i].pixels.empty() && moments_[i] < next) film_.at[i] = ToRgb(last_);
  }
  const std::vector<double>& moments_;
  ReadFilm& film_;
  AVFrame* last_;
  bool started_ = false;
  double end_ = 0;
};

// Appends interleaved stereo to music; a null frame flushes what the resampler still holds. The
// library counts samples per channel, hence the factor of 2 for the buffer and for the part copied
// from it.
bool Resample(SwrContext* swr, const AVFrame* frame, std::vector<int16_t>& music) {
  const int most = swr_get_out_samples(swr, frame ? frame->nb_samples : 0);
  if (most <= 0) return true;
  std::vector<int16_t> out(static_cast<size_t>(most) * 2);
  uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
  const int got = swr_convert(swr, outPlanes, most,
                              frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                              frame ? frame->nb_samples : 0);
  if (got < 0) return false;
  music.insert(music.end(), out.begin(), out.begin() + 2 * got);
  return true;
}

}  // namespace

ReadFilm ReadFilmFile(const std::filesystem::path& file, const std::vector<double>& moments) {
  ReadFilm film;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) {
    film.error = "cannot open";
    return film;
  }
  // Closes the file on every return below. It is declared before the decoders, so they are
  // destroyed first.
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format,
                                                                             avformat_close_input);
  Decoder video, audio;
  if (avformat_find_stream_info(format, nullptr) < 0 || !video.Open(format, AVMEDIA_TYPE_VIDEO) ||
      !audio.Open(format, AVMEDIA_TYPE_AUDIO)) {
    film.error = "no picture and sound streams";
    return film;
  }
  film.seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
  film.pictures.codec = video.codec->codec->name;
  film.pictures.pixelFormat = av_get_pix_fmt_name(video.codec->pix_fmt);
  film.pictures.width = video.codec->width;
  film.pictures.height = video.codec->height;
  film.sound.codec = audio.codec->codec->name;
  film.sound.sampleRate = audio.codec->sample_rate;

  SwrContext* swr = nullptr;
  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kMusicHz, &audio.codec->ch_layout,
                          audio.codec->sample_fmt, audio.codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    film.error = "no resampler";
    swr_free(&swr);
    return film;
  }
  PictureTaker taker(moments, film);
  const AVRational videoBase = format->streams[video.stream]->time_base;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  uint64_t samples = 0;
  bool ok = true;
  // Both decoders share one frame, released after each use. Receiving until the decoder has no
  // more output leaves it ready to accept the next packet.
  const auto drain = [&](Decoder& d) {
    while (avcodec_receive_frame(d.codec, frame) >= 0) {
      if (&d == &video) {
        const double start = static_cast<double>(frame->best_effort_timestamp) * av_q2d(videoBase);
        const double length = static_cast<double>(frame->pkt_duration) * av_q2d(videoBase);
        taker.Take(frame, start, length);
      } else {
        // Counted before resampling, so the sound's length below is worked out at the stream's own
        // rate.
        samples += static_cast<uint64_t>(frame->nb_samples);
        // Resample stands first in the condition so that it still runs after an earlier failure,
        // while ok stays false.
        ok = Resample(swr, frame, film.music) && ok;
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    Decoder* d = packet->stream_index == video.stream   ? &video
                 : packet->stream_index == audio.stream ? &audio
                                                        : nullptr;
    if (d && avcodec_send_packet(d->codec, packet) >= 0) drain(*d);
    av_packet_unref(packet);
  }
  for (Decoder* d : {&video, &audio}) {
    // A null packet makes the decoder release the frames it was holding back, for instance for
    // reordering.
    avcodec_send_packet(d->codec, nullptr);
    drain(*d);
  }
  ok = Resample(swr, nullptr, film.music) && ok;
  taker.Finish();
  film.pictures.seconds = taker.end();
  film.sound.seconds = static_cast<double>(samples) / audio.codec->sample_rate;
  av_frame_free(&frame);
  av_packet_free(&packet);
  swr_free(&swr);
  film.ok = ok;
  if (!ok) film.error = "cannot resample the sound";
  return film;
}

// Walks the boxes of an MP4 file by their headers: a 32-bit big-endian size that includes the
// header, then a four-character type. Contents are skipped, so a 32-byte first box leads straight
// to the header at offset 32.
std::vector<std::string> TopLevelBoxes(const std::filesystem::path& file) {
  std::vector<std::string> boxes;
  std::ifstream in(file, std::ios::binary);
  in.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(in.tellg());
  uint64_t at = 0;
  while (at + 8 <= size) {
    in.seekg(static_cast<std::streamoff>(at));
    unsigned char head[16] = {};
    in.read(reinterpret_cast<char*>(head), 16);
    uint64_t length = static_cast<uint64_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    if (length == 1) {  // the 64-bit size follows the type
      length = 0;
      for (int i = 8; i < 16; ++i) length = length << 8 | head[i];
    }
    boxes.emplace_back(reinterpret_cast<const char*>(head + 4), 4);
    // A size below the 8-byte header can't lead to a next box, and 0, which means up to the end of
    // the file, has none. The type has been listed by then.
    if (length < 8) break;
    at += length;
  }
  return boxes;
}

// Peak signal-to-noise ratio in decibels over all three colour channels. Pictures with different
// pixel counts, or none, give 0, and identical ones give 99 in place of infinity. A difference of
// 1 in every channel makes the mean 1 and the result about 48.1.
double Psnr(const Rgb& a, const Rgb& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0;
  double squares = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {16, 8, 0}) {
      const double d = static_cast<double>((a.pixels[i] >> shift) & 0xFF) -
                       static_cast<double>((b.pixels[i] >> shift) & 0xFF);
      squares += d * d;
    }
  const double mean = squares / (3.0 * static_cast<double>(a.pixels.size()));
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}
