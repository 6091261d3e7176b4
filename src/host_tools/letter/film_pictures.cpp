// Setting up the picture encoder, and the screen's colours in video levels.
#include "host_tools/letter/film_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/opt.h>
}

namespace host_tools {

namespace {

// A keyframe every two seconds, so that a player seeks quickly.
constexpr int kKeyframeFrames = 140;

struct VideoLevels {
  uint8_t y, cb, cr;
};

// BT.709 with studio range (16-235, 16-240), which every player reads the same.
VideoLevels LevelsOf(uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const auto level = [](double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return {level(16 + y * 219 / 255), level(128 + (b - y) / 1.8556 * 224 / 255),
          level(128 + (r - y) / 1.5748 * 224 / 255)};
}

// Screen row y of the picture in a plane with scale samples a pixel each way: the first row
// looked up, the others copied from it.
void WidenedRows(const uint8_t* source, const std::array<uint8_t, 256>& level, int scale, int y,
                 uint8_t* plane, int stride) {
  uint8_t* first = plane + static_cast<ptrdiff_t>(y) * scale * stride;
  if (scale == 1) {
    for (int x = 0; x < kPictureWidth; ++x) first[x] = level[source[x]];
  } else if (scale == 2) {
    for (int x = 0; x < kPictureWidth; ++x) first[2 * x] = first[2 * x + 1] = level[source[x]];
  } else {
    for (int x = 0; x < kPictureWidth; ++x) std::memset(first + x * scale, level[source[x]], scale);
  }
  for (int k = 1; k < scale; ++k)
    std::memcpy(first + static_cast<ptrdiff_t>(k) * stride, first,
                static_cast<size_t>(kPictureWidth) * scale);
}

void SetEncoderOptions(FilmFormat format, AVDictionary** options) {
  if (format == FilmFormat::kMp4) {
    // Fast enough for well over real time on one core; the quality keeps the inks' edges.
    av_dict_set(options, "preset", "veryfast", 0);
    av_dict_set(options, "crf", "17", 0);
  } else {
    av_dict_set(options, "deadline", "realtime", 0);
    av_dict_set(options, "cpu-used", "6", 0);
    av_dict_set(options, "crf", "24", 0);
    av_dict_set(options, "b", "0", 0);
    av_dict_set(options, "row-mt", "1", 0);
    av_dict_set(options, "tune-content", "screen", 0);  // a sixth smaller for a still page
  }
}

}  // namespace

FilmPictures::~FilmPictures() {
  av_frame_free(&frame_);
}

bool FilmPictures::Open(AVFormatContext* file, FilmFormat format, int scale, std::string& why) {
  scale_ = scale;
  AVCodecContext* codec =
      stream_.Create(file, format == FilmFormat::kMp4 ? "libx264" : "libvpx-vp9", why);
  if (!codec) return false;
  codec->width = kPictureWidth * scale;
  codec->height = kPictureHeight * scale;
  codec->pix_fmt = scale % 2 == 0 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
  codec->time_base = av_inv_q(kFilmFrameRate);
  codec->framerate = kFilmFrameRate;
  codec->sample_aspect_ratio = {1, 1};
  codec->gop_size = kKeyframeFrames;
  codec->colorspace = AVCOL_SPC_BT709;
  codec->color_primaries = AVCOL_PRI_BT709;
  codec->color_trc = AVCOL_TRC_BT709;
  codec->color_range = AVCOL_RANGE_MPEG;
  codec->thread_count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  AVDictionary* options = nullptr;
  SetEncoderOptions(format, &options);
  const bool started = stream_.Start(&options, why);
  av_dict_free(&options);
  if (!started) return false;
  frame_ = av_frame_alloc();
  if (!frame_) {
    why = "out of memory";
    return false;
  }
  frame_->format = codec->pix_fmt;
  frame_->width = codec->width;
  frame_->height = codec->height;
  frame_->colorspace = codec->colorspace;
  frame_->color_range = codec->color_range;
  const int code = av_frame_get_buffer(frame_, 0);
  if (code < 0) why = AvError(code);
  return code >= 0;
}

void FilmPictures::Convert(const Picture& picture) {
  std::array<uint8_t, 256> luma, blue, red;
  for (size_t i = 0; i < luma.size(); ++i) {
    const VideoLevels l = LevelsOf(picture.colours[i]);
    luma[i] = l.y;
    blue[i] = l.cb;
    red[i] = l.cr;
  }
  // Each plane's samples per screen pixel, across and down: the scale, halved for 4:2:0 chroma.
  const int chromaScale = frame_->format == AV_PIX_FMT_YUV420P ? scale_ / 2 : scale_;
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* source = picture.pixels.data() + static_cast<ptrdiff_t>(y) * kPictureWidth;
    WidenedRows(source, luma, scale_, y, frame_->data[0], frame_->linesize[0]);
    WidenedRows(source, blue, chromaScale, y, frame_->data[1], frame_->linesize[1]);
    WidenedRows(source, red, chromaScale, y, frame_->data[2], frame_->linesize[2]);
  }
}

bool FilmPictures::Add(const Picture& picture, std::string& why) {
  // The encoder may still hold the last frame's buffer.
  const int code = av_frame_make_writable(frame_);
  if (code < 0) {
    why = AvError(code);
    return false;
  }
  Convert(picture);
  frame_->pts = next_++;
  return stream_.Send(frame_, why);
}

bool FilmPictures::Finish(std::string& why) {
  return stream_.Send(nullptr, why);
}

}  // namespace host_tools
