// The sound's encoder, its resampler and the queue that cuts the sound into encoder frames.
#include "host_tools/letter/film_sound.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace host_tools {

namespace {
// Turns 44,100 Hz interleaved 16-bit stereo into encoder frames. Resample converts each piece to
// the encoder's rate and sample format and appends it to the waiting_ queue; EncodeWhole cuts that
// queue into frames of the codec's size, stamps them and sends them. Open must succeed before Add,
// and Finish comes last: it empties the resampler, then the queue, then the encoder.
constexpr int kOpusHz = 48000;
constexpr int64_t kOpusBitRate = 128000, kAacBitRate = 160000;
}  // namespace

// swr_free and av_frame_free accept a pointer to null, so an Open that stopped half-way is
// released here too.
FilmSound::~FilmSound() {
  swr_free(&resampler_);
  if (waiting_) av_audio_fifo_free(waiting_);
  av_frame_free(&frame_);
}

bool FilmSound::Open(AVFormatContext* file, FilmFormat format, std::string& why) {
  const bool opus = format == FilmFormat::kWebm;
  AVCodecContext* codec = stream_.Create(file, opus ? "libopus" : "aac", why);
  if (!codec) return false;
  codec->sample_rate = opus ? kOpusHz : kFilmSoundHz;
  codec->sample_fmt = opus ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
  codec->bit_rate = opus ? kOpusBitRate : kAacBitRate;
  codec->time_base = {1, codec->sample_rate};
  av_channel_layout_default(&codec->ch_layout, 2);
  // frame_size and initial_padding are read below this call because an encoder sets them when it
  // is opened.
  if (!stream_.Start(nullptr, why)) return false;
  // A WebM reader takes the encoder's delay (Opus's pre-skip, its codec delay) off every block's
  // time: the first block stands at 0, so that the first sample played stands there too. An MP4
  // keeps AAC's delay in its edit list instead.
  if (opus) next_ = codec->initial_padding;

  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  int code =
      swr_alloc_set_opts2(&resampler_, &codec->ch_layout, codec->sample_fmt, codec->sample_rate,
                          &stereo, AV_SAMPLE_FMT_S16, kFilmSoundHz, 0, nullptr);
  if (code >= 0) code = swr_init(resampler_);
  if (code < 0) {
    why = "cannot set up the resampler: " + AvError(code);
    return false;
  }
  // One encoder frame is just the starting room: av_audio_fifo_write grows the queue when more
  // comes.
  waiting_ = av_audio_fifo_alloc(codec->sample_fmt, 2, codec->frame_size);
  frame_ = av_frame_alloc();
  if (!waiting_ || !frame_) {
    why = "out of memory";
    return false;
  }
  frame_->format = codec->sample_fmt;
  frame_->sample_rate = codec->sample_rate;
  frame_->nb_samples = codec->frame_size;
  av_channel_layout_copy(&frame_->ch_layout, &codec->ch_layout);
  code = av_frame_get_buffer(frame_, 0);
  if (code < 0) why = AvError(code);
  return code >= 0;
}

bool FilmSound::Resample(const int16_t* frames, size_t count, std::string& why) {
  // count frames in (none: what the resampler still holds) give at most this many out.
  const int most = swr_get_out_samples(resampler_, static_cast<int>(count));
  if (most <= 0) return true;
  uint8_t** out = nullptr;
  int code =
      av_samples_alloc_array_and_samples(&out, nullptr, 2, most, stream_.codec()->sample_fmt, 0);
  if (code < 0) {
    why = AvError(code);
    return false;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(frames);
  code = swr_convert(resampler_, out, most, frames ? &in : nullptr, static_cast<int>(count));
  if (code > 0 && av_audio_fifo_write(waiting_, reinterpret_cast<void**>(out), code) < code)
    code = AVERROR(ENOMEM);
  // The samples of both channels lie in one block at out[0], planar or not, and the pointer array
  // is a second allocation.
  av_freep(&out[0]);
  av_freep(&out);
  if (code < 0) why = "cannot resample the sound: " + AvError(code);
  return code >= 0;
}

// With a frame size of 1,024 and 2,500 samples queued, two frames go out and 452 samples wait;
// when last is set they go too, as a short frame or padded to 1,024.
bool FilmSound::EncodeWhole(bool last, std::string& why) {
  const int size = stream_.codec()->frame_size;
  const bool shortLast =
      (stream_.codec()->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  while (av_audio_fifo_size(waiting_) >= size || (last && av_audio_fifo_size(waiting_) > 0)) {
    // The encoder may still hold a reference to the previous frame's buffer; this gives us one of
    // our own before we overwrite it.
    int code = av_frame_make_writable(frame_);
    if (code < 0) {
      why = AvError(code);
      return false;
    }
    const int take = std::min(size, av_audio_fifo_size(waiting_));
    frame_->nb_samples = take < size && shortLast ? take : size;
    // Silence goes in first, so whatever the read below does not fill is the padding.
    av_samples_set_silence(frame_->data, 0, size, 2, stream_.codec()->sample_fmt);
    if (av_audio_fifo_read(waiting_, reinterpret_cast<void**>(frame_->data), take) < take) {
      why = "cannot read the sound queue";
      return false;
    }
    frame_->pts = next_;
    next_ += frame_->nb_samples;
    if (!stream_.Send(frame_, why)) return false;
  }
  return true;
}

bool FilmSound::Add(const int16_t* frames, size_t count, std::string& why) {
  // A null pointer with count 0 would be taken by Resample as the flush at the end of the sound.
  if (count == 0) return true;
  return Resample(frames, count, why) && EncodeWhole(false, why);
}

bool FilmSound::Finish(std::string& why) {
  return Resample(nullptr, 0, why) && EncodeWhole(true, why) && stream_.Send(nullptr, why);
}

}  // namespace host_tools
