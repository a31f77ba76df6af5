// The avivideo device: AVI movies decoded with FFmpeg (Cinepak, Microsoft
// Video 1 and RLE, Indeo, uncompressed frames; PCM and ADPCM sound).
//
// Everything runs on the window thread. The pictures are decoded one at a
// time from PollMedia when the clock reaches them, a bounded amount of work
// per call, so the window's messages keep flowing while a movie plays; the
// sound is decoded when the movie opens and plays as one sound buffer of the
// mixer, started with the first picture. Pictures are converted to true
// colour and drawn into the device's own video window, which the display
// composes over the 8-bit picture.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Media.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/media/MediaDevices.h"

namespace platform {
namespace {

bool FindWindowIn(Window* w, uintptr_t handle, Window** out) {
  if (reinterpret_cast<uintptr_t>(w) == handle) {
    *out = w;
    return true;
  }
  for (Window* c : w->Children())
    if (FindWindowIn(c, handle, out)) return true;
  return false;
}

// Safe form: a window handle in a command names a live window or nothing.
// Only windows that exist answer to a handle: the number is compared with
// the live windows, never turned into a pointer on its own.
Window* WindowFromHandle(const std::string& word) {
  uintptr_t handle = 0;
  const auto r = std::from_chars(word.data(), word.data() + word.size(), handle);
  if (r.ec != std::errc() || r.ptr != word.data() + word.size() || handle == 0) return nullptr;
  Window* found = nullptr;
  if (Window* root = RootWindow()) FindWindowIn(root, handle, &found);
  return found;
}

}  // namespace

std::string MciWindowHandle(const Window* window) {
  return std::to_string(reinterpret_cast<uintptr_t>(window));
}

namespace media {
namespace {

// What a movie of this kind may be; files that claim more are refused as
// damaged rather than decoded into a flood of memory or time.
constexpr int kMaxSide = 4096;
constexpr double kMinFrameRate = 0.2;
constexpr double kMaxFrameRate = 240.0;
constexpr int64_t kMaxFrames = 2'000'000;
constexpr int64_t kMaxDurationMs = int64_t(6) * 3600 * 1000;
constexpr size_t kMaxSoundBytes = size_t(96) << 20;  // ten minutes of CD-quality sound
// Work per update: pictures decoded to catch up with the clock, packets read
// while looking for the next picture.
constexpr int kMaxFramesPerUpdate = 64;
constexpr int kMaxPacketsPerFrame = 256;

// The video window: its canvas holds the picture last shown.
class VideoWindow : public Window {
 protected:
  void OnPaint(Canvas&, const Rect&) override {}
};

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResampleCloser {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

// Safe form: a movie is read as a local AVI file only, whatever its contents claim.
// The file is read with the AVI demuxer and the file protocol only: a file
// named .avi that holds a playlist or a list of other files must not make
// the decoder open them.
FormatPtr OpenAvi(const std::string& path) {
  const AVInputFormat* avi = av_find_input_format("avi");
  if (!avi) return nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  const int r = avformat_open_input(&raw, path.c_str(), avi, &options);
  av_dict_free(&options);
  if (r < 0) return nullptr;
  FormatPtr format(raw);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
  return format;
}

CodecPtr OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  if (avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return nullptr;
  context->thread_count = 1;  // on the window thread, in step with the clock
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// The movie's sound as 16-bit PCM (one or two channels at the file's rate).
struct MovieSound {
  WaveFormat format;
  std::vector<uint8_t> data;
};

// Decodes the whole sound stream of the file; empty when there is none or it
// cannot be decoded (the movie then plays silent).
MovieSound DecodeSound(const std::string& path) {
  MovieSound sound;
  FormatPtr format = OpenAvi(path);
  if (!format) return sound;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return sound;
  CodecPtr codec = OpenDecoder(format->streams[index]);
  if (!codec) return sound;
  const int rate = codec->sample_rate;
  const int channels = std::min(codec->ch_layout.nb_channels, 2);
  if (rate < static_cast<int>(kFrequencyMin) || rate > static_cast<int>(kFrequencyMax) ||
      channels <= 0) {
    Log("movie: " + path + ": the sound's format is not playable");
    return sound;
  }
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, channels);
  SwrContext* rawSwr = nullptr;
  if (swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout,
                          codec->sample_fmt, rate, 0, nullptr) < 0 ||
      swr_init(rawSwr) < 0) {
    swr_free(&rawSwr);
    return sound;
  }
  std::unique_ptr<SwrContext, ResampleCloser> swr(rawSwr);
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!packet || !frame) return sound;
  const size_t bytesPerFrame = 2 * static_cast<size_t>(channels);
  bool full = false;
  auto take = [&](const AVFrame* f) {
    const int room = swr_get_out_samples(swr.get(), f ? f->nb_samples : 0);
    if (room <= 0 || full) return;
    const size_t old = sound.data.size();
    if (old + room * bytesPerFrame > kMaxSoundBytes) {
      full = true;
      Log("movie: " + path + ": the sound is cut at " + std::to_string(kMaxSoundBytes >> 20) +
          " MB");
      return;
    }
    sound.data.resize(old + room * bytesPerFrame);
    uint8_t* out = sound.data.data() + old;
    const int got = swr_convert(swr.get(), &out, room,
                                f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                f ? f->nb_samples : 0);
    sound.data.resize(old + static_cast<size_t>(std::max(got, 0)) * bytesPerFrame);
  };
  auto drain = [&] {
    while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      take(frame.get());
      av_frame_unref(frame.get());
    }
  };
  while (!full && av_read_frame(format.get(), packet.get()) >= 0) {
    // A damaged packet is skipped; the rest of the sound still plays.
    if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) == 0)
      drain();
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(codec.get(), nullptr);
  drain();
  take(nullptr);
  sound.format.formatTag = kWaveFormatPcm;
  sound.format.channels = static_cast<uint16_t>(channels);
  sound.format.samplesPerSec = static_cast<uint32_t>(rate);
  sound.format.bitsPerSample = 16;
  sound.format.blockAlign = static_cast<uint16_t>(bytesPerFrame);
  sound.format.avgBytesPerSec = static_cast<uint32_t>(rate * bytesPerFrame);
  return sound;
}

std::vector<int> ParseInts(const std::vector<std::string>& words, size_t from) {
  std::vector<int> values;
  for (size_t i = from; i < words.size(); ++i) {
    int v = 0;
    const auto r = std::from_chars(words[i].data(), words[i].data() + words[i].size(), v);
    if (r.ec != std::errc() || r.ptr != words[i].data() + words[i].size()) return {};
    values.push_back(v);
  }
  return values;
}

class VideoDevice : public MediaDevice {
 public:
  ~VideoDevice() override {
    Stop();
    window_.Destroy();
    sws_freeContext(scale_);
  }

  uint32_t Open(const std::string& path, const std::vector<std::string>& words) {
    if (!FileExists(path)) return MCIERR_FILE_NOT_FOUND;
    path_ = path;
    Window* parent = nullptr;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      std::string k = words[i];
      for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (k == "parent") {
        parent = WindowFromHandle(words[i + 1]);
        if (!parent) return MCIERR_OUTOFRANGE;
      }
    }
    if (const uint32_t e = OpenVideoStream(); e != 0) return e;
    sound_ = DecodeSound(path);
    if (!sound_.data.empty() && sound_.format.avgBytesPerSec > 0)
      soundMs_ = static_cast<int64_t>(sound_.data.size()) * 1000 / sound_.format.avgBytesPerSec;

    // Without a parent the pictures go nowhere (the sound still plays).
    if (parent &&
        !window_.Create(parent, Rect::FromSize(0, 0, width_, height_), WS_CHILD | WS_VISIBLE))
      return MCIERR_CANNOT_LOAD_DRIVER;
    if (window_.IsCreated()) {
      window_.GetCanvas().Fill(window_.GetCanvas().Bounds(), RgbPixel({0, 0, 0}));
      window_.CanvasChanged();
    }
    return 0;
  }

  uint32_t Play(const PlayRange&) override {
    if (playing_) return 0;
    if (finished_ && !Rewind()) return MCIERR_HARDWARE;
    playing_ = true;
    finished_ = false;
    // The movie's clock and its sound start together.
    started_ = true;
    start_ = Ticks();
    if (!sound_.data.empty() && AudioAvailable()) {
      std::string why;
      buffer_ = SoundBuffer::Create(sound_.format, sound_.data.data(), sound_.data.size(), &why);
      if (buffer_) {
        buffer_->Play(false);
      } else {
        Log("movie: " + path_ + ": no sound (" + why + ")");
      }
    }
    return 0;
  }

  uint32_t Stop() override {
    playing_ = false;
    buffer_.reset();
    return 0;
  }

  uint32_t Status(const std::string& item, std::string* answer) override {
    std::string value;
    if (item == "mode") {
      value = playing_ ? "playing" : "stopped";
    } else if (item == "ready") {
      value = "true";
    } else if (item == "length") {
      value = std::to_string(LengthMs());
    } else if (item == "position") {
      value = std::to_string(started_ ? static_cast<int64_t>(Ticks() - start_) : 0);
    } else if (item == "frame rate") {
      value = std::to_string(static_cast<int>(std::lround(frameRate_ * 1000)));
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    if (answer) *answer = value;
    return 0;
  }

  uint32_t Set(const std::vector<std::string>& words) override {
    if (words.size() >= 2 && words[0] == "time" && words[1] == "format") return 0;
    if (!words.empty() && (words[0] == "audio" || words[0] == "video")) return 0;
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }

  uint32_t Other(const std::string& verb, const std::vector<std::string>& words,
                 std::string* answer) override {
    if (verb == "where") {
      Rect r;
      if (words.size() == 1 && words[0] == "source") {
        r = {0, 0, width_, height_};
      } else if (words.size() == 1 && (words[0] == "destination" || words[0] == "window")) {
        r = window_.IsCreated() ? window_.WindowRect() : Rect{0, 0, width_, height_};
      } else {
        return MCIERR_UNRECOGNIZED_KEYWORD;
      }
      if (answer)
        *answer = std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                  std::to_string(r.Width()) + " " + std::to_string(r.Height());
      return 0;
    }
    if (verb == "put") {
      // put M destination at x y width height (window is the same here: the
      // picture always fills the video window)
      if (words.size() != 6 || (words[0] != "destination" && words[0] != "window") ||
          words[1] != "at")
        return MCIERR_UNRECOGNIZED_KEYWORD;
      const std::vector<int> v = ParseInts(words, 2);
      if (v.size() != 4) return MCIERR_BAD_INTEGER;
      if (v[2] <= 0 || v[3] <= 0 || v[2] > kMaxSide || v[3] > kMaxSide) return MCIERR_OUTOFRANGE;
      if (window_.IsCreated()) {
        window_.Move(Rect::FromSize(v[0], v[1], v[2], v[3]));
        window_.GetCanvas().Fill(window_.GetCanvas().Bounds(), RgbPixel({0, 0, 0}));
        if (shown_ && shown_->data[0]) Draw(shown_.get());
        window_.CanvasChanged();
      }
      return 0;
    }
    if (verb == "window") {
      if (words.size() >= 2 && words[0] == "state") {
        // Every showing state shows the window; only hide hides it.
        if (window_.IsCreated()) window_.Show(words[1] != "hide" && words[1] != "minimize");
        return 0;
      }
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    if (verb == "break") {
      if (words.size() == 2 && words[0] == "on") {
        const std::vector<int> v = ParseInts(words, 1);
        if (v.size() != 1 || v[0] <= 0 || v[0] > 255) return MCIERR_BAD_INTEGER;
        breakKey_ = v[0];
        return 0;
      }
      if (words.size() == 1 && words[0] == "off") {
        breakKey_ = 0;
        return 0;
      }
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    if (verb == "realize" || verb == "update" || verb == "setaudio" || verb == "setvideo") return 0;
    return MCIERR_UNRECOGNIZED_COMMAND;
  }

  void Update() override {
    if (!playing_) return;
    if (breakKey_ != 0 && IsKeyDown(breakKey_)) {
      Stop();
      finished_ = true;
      aborted_.store(true);
      return;
    }
    const int64_t now = static_cast<int64_t>(Ticks() - start_);
    bool changed = false;
    for (int n = 0; n < kMaxFramesPerUpdate && !videoDone_; ++n) {
      if (!havePending_) {
        const Next next = DecodeNext();
        if (next == Next::Later) break;
        if (next == Next::End) {
          videoDone_ = true;
          break;
        }
        havePending_ = true;
      }
      const int64_t at = FrameTimeMs(pending_.get(), pendingIndex_);
      if (at > now) break;
      std::swap(shown_, pending_);
      av_frame_unref(pending_.get());
      havePending_ = false;
      shownAt_ = at;
      ++framesShown_;
      changed = true;
    }
    if (changed && window_.IsCreated()) {
      Draw(shown_.get());
      window_.CanvasChanged();
    }
    if (videoDone_ && now >= LengthMs()) {
      Stop();
      finished_ = true;
      ended_.store(true);
    }
  }

 private:
  enum class Next { Frame, Later, End };

  uint32_t Refuse(const std::string& why) {
    Log("movie: " + path_ + " cannot be played: " + why);
    return MCIERR_INVALID_FILE;
  }

  uint32_t OpenVideoStream() {
    format_ = OpenAvi(path_);
    if (!format_) return Refuse("not an AVI file");
    stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) return Refuse("no video stream");
    const AVStream* st = format_->streams[stream_];
    width_ = st->codecpar->width;
    height_ = st->codecpar->height;
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide)
      return Refuse("a picture size of " + std::to_string(width_) + "x" + std::to_string(height_));
    AVRational rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return Refuse("no frame rate");
    frameRate_ = av_q2d(rate);
    if (!std::isfinite(frameRate_) || frameRate_ < kMinFrameRate || frameRate_ > kMaxFrameRate)
      return Refuse("a frame rate of " + std::to_string(frameRate_));
    frameMs_ = 1000.0 / frameRate_;
    if (st->nb_frames < 0 || st->nb_frames > kMaxFrames ||
        (st->nb_frames > 0 &&
         static_cast<double>(st->nb_frames) * frameMs_ > static_cast<double>(kMaxDurationMs)))
      return Refuse(std::to_string(st->nb_frames) + " frames");
    timeBase_ = st->time_base;
    if (timeBase_.num <= 0 || timeBase_.den <= 0) timeBase_ = av_inv_q(rate);
    firstPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    codec_ = OpenDecoder(st);
    if (!codec_)
      return Refuse(std::string("no decoder for its video (") +
                    avcodec_get_name(st->codecpar->codec_id) + ")");
    packet_.reset(av_packet_alloc());
    pending_.reset(av_frame_alloc());
    shown_.reset(av_frame_alloc());
    if (!packet_ || !pending_ || !shown_) return MCIERR_CANNOT_LOAD_DRIVER;
    return 0;
  }

  bool Rewind() {
    codec_.reset();
    format_.reset();
    flushing_ = false;
    videoDone_ = false;
    havePending_ = false;
    framesDecoded_ = 0;
    if (OpenVideoStream() != 0) return false;
    return true;
  }

  // The next picture of the stream into pending_.
  Next DecodeNext() {
    for (int packets = 0; packets < kMaxPacketsPerFrame; ++packets) {
      const int r = avcodec_receive_frame(codec_.get(), pending_.get());
      if (r == 0) {
        const int64_t pts = pending_->best_effort_timestamp;
        pending_->pts = pts != AV_NOPTS_VALUE ? pts : AV_NOPTS_VALUE;
        pendingIndex_ = framesDecoded_++;
        return Next::Frame;
      }
      if (r != AVERROR(EAGAIN) || flushing_) return Next::End;
      if (av_read_frame(format_.get(), packet_.get()) < 0) {
        avcodec_send_packet(codec_.get(), nullptr);
        flushing_ = true;
        continue;
      }
      // A damaged packet is skipped; later pictures may still decode.
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_.get(), packet_.get());
      av_packet_unref(packet_.get());
    }
    return Next::Later;
  }

  // When a picture is due: by its time stamp, or by its place in the stream.
  int64_t FrameTimeMs(const AVFrame* f, int64_t index) const {
    if (f->pts != AV_NOPTS_VALUE && f->pts >= firstPts_) {
      const double ms = static_cast<double>(f->pts - firstPts_) * av_q2d(timeBase_) * 1000.0;
      if (std::isfinite(ms) && ms < static_cast<double>(kMaxDurationMs))
        return static_cast<int64_t>(ms);
    }
    return static_cast<int64_t>(static_cast<double>(index) * frameMs_);
  }

  // The movie is over once its last picture has had its time and its sound
  // has played out.
  int64_t LengthMs() const {
    int64_t video = 0;
    if (videoDone_) {
      video = framesShown_ > 0 ? shownAt_ + static_cast<int64_t>(frameMs_) : 0;
    } else if (format_ && stream_ >= 0 && format_->streams[stream_]->nb_frames > 0) {
      video = static_cast<int64_t>(static_cast<double>(format_->streams[stream_]->nb_frames) *
                                   frameMs_);
    }
    return std::max(video, soundMs_);
  }

  // The picture, stretched to the video window, as true colour.
  void Draw(const AVFrame* f) {
    Canvas& canvas = window_.GetCanvas();
    const int dw = canvas.Width(), dh = canvas.Height();
    if (dw <= 0 || dh <= 0 || f->width <= 0 || f->height <= 0 || f->width > kMaxSide ||
        f->height > kMaxSide)
      return;
    if (f->format == AV_PIX_FMT_PAL8 && f->data[1]) {
      DrawIndexed(f, canvas);
      return;
    }
    scale_ =
        sws_getCachedContext(scale_, f->width, f->height, static_cast<AVPixelFormat>(f->format), dw,
                             dh, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale_) return;
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(canvas.Row(0)), nullptr, nullptr, nullptr};
    const int dstStride[4] = {dw * 4, 0, 0, 0};
    if (sws_scale(scale_, f->data, f->linesize, 0, f->height, dst, dstStride) <= 0) return;
    // Canvas pixels are 0xFFrrggbb: BGRA in memory with the alpha forced on.
    for (int y = 0; y < dh; ++y) {
      CanvasPixel* row = canvas.Row(y);
      for (int x = 0; x < dw; ++x) row[x] |= 0xFF000000u;
    }
  }

  // 8-bit pictures go through their palette pixel by pixel (nearest
  // neighbour when stretched), exactly as their colours are.
  static void DrawIndexed(const AVFrame* f, Canvas& canvas) {
    const auto* palette = reinterpret_cast<const uint32_t*>(f->data[1]);
    const int dw = canvas.Width(), dh = canvas.Height();
    std::vector<int> columns(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
      columns[static_cast<size_t>(x)] = static_cast<int>(int64_t(x) * f->width / dw);
    for (int y = 0; y < dh; ++y) {
      const uint8_t* src =
          f->data[0] + static_cast<ptrdiff_t>(int64_t(y) * f->height / dh) * f->linesize[0];
      CanvasPixel* row = canvas.Row(y);
      for (int x = 0; x < dw; ++x)
        row[x] = 0xFF000000u | (palette[src[columns[static_cast<size_t>(x)]]] & 0xFFFFFFu);
    }
  }

  std::string path_;
  VideoWindow window_;
  FormatPtr format_;
  CodecPtr codec_;
  PacketPtr packet_;
  FramePtr pending_, shown_;
  SwsContext* scale_ = nullptr;
  int stream_ = -1;
  int width_ = 0, height_ = 0;
  double frameRate_ = 0, frameMs_ = 0;
  AVRational timeBase_{1, 1};
  int64_t firstPts_ = 0;
  int64_t framesDecoded_ = 0;
  int64_t pendingIndex_ = 0;  // the place of the pending picture in the stream
  int64_t framesShown_ = 0;
  int64_t shownAt_ = 0;
  bool havePending_ = false;
  bool flushing_ = false;
  bool videoDone_ = false;

  MovieSound sound_;
  int64_t soundMs_ = 0;
  std::unique_ptr<SoundBuffer> buffer_;

  bool playing_ = false;
  bool started_ = false;
  bool finished_ = false;
  uint32_t start_ = 0;
  int breakKey_ = 0;
};

}  // namespace

std::unique_ptr<MediaDevice> OpenVideo(const std::string& path,
                                       const std::vector<std::string>& openWords, uint32_t* error) {
  av_log_set_level(AV_LOG_QUIET);
  auto device = std::make_unique<VideoDevice>();
  const uint32_t e = device->Open(path, openWords);
  if (e != 0) {
    if (error) *error = e;
    return nullptr;
  }
  return device;
}

}  // namespace media
}  // namespace platform
