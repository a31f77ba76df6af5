// Decoding of CD track files (ogg, flac, wav, mp3) with FFmpeg into stereo
// float at the device rate. The file is opened and probed on the window
// thread; packets are decoded on demand from the audio callback.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/media/MediaDevices.h"

namespace platform::media {
namespace {

// Open builds the chain of demuxer, codec and resampler, and must succeed before the first Read.
// Read serves samples from fifo_ and calls Decode while the queue is too short. Decode feeds one
// packet to the codec, and ReceiveFrames and Convert append the resulting samples to the queue. At
// the end of input, flushing_ and then done_ mark the steps that empty the codec and the
// resampler.
class FfmpegDecoder : public TrackDecoder {
 public:
  // The FFmpeg free functions accept null pointers, so this also cleans up after an Open that
  // failed halfway.
  ~FfmpegDecoder() override {
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool Open(const std::string& path, int rate, std::string* error) {
    rate_ = rate;
    auto fail = [&](const std::string& why) {
      if (error) *error = why;
      return false;
    };
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0)
      return fail("not a media file");
    if (avformat_find_stream_info(format_, nullptr) < 0) return fail("no stream information");
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return fail("no audio stream");
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return fail("out of memory");
    if (avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0)
      return fail("bad codec parameters");
    if (avcodec_open2(codec_, codec, nullptr) < 0) return fail("the codec does not open");
    if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0)
      return fail("no sample format");
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, rate_, &codec_->ch_layout,
                            codec_->sample_fmt, codec_->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr_) < 0)
      return fail("no resampler for this format");
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return fail("out of memory");
    return true;
  }

  int Read(float* out, int frames) override {
    // Counts floats, not frames: 512 stereo frames need 1024 floats.
    const size_t want = 2 * static_cast<size_t>(frames);
    while (fifo_.size() - head_ < want && !done_) Decode();
    // Less than want only once done_ is set. Both sides are even, so a stereo pair is never split.
    const size_t have = std::min(want, fifo_.size() - head_);
    std::memcpy(out, fifo_.data() + head_, have * sizeof(float));
    head_ += have;
    if (head_ == fifo_.size()) {
      fifo_.clear();
      head_ = 0;
    } else if (head_ > 65536) {
      // Erasing moves the unread rest to the front, so it waits until more than 65536 floats are
      // used up instead of happening on every read.
      fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return static_cast<int>(have / 2);
  }

 private:
  void Convert(const AVFrame* f) {
    // An upper bound that counts samples still held in the resampler. With room 1200 and 1152
    // frames delivered, the queue grows by 2400 floats and is cut back to 2304; a failed
    // conversion adds nothing.
    const int room = swr_get_out_samples(swr_, f ? f->nb_samples : 0);
    if (room <= 0) return;
    const size_t old = fifo_.size();
    fifo_.resize(old + 2 * static_cast<size_t>(room));
    uint8_t* dst = reinterpret_cast<uint8_t*>(fifo_.data() + old);
    const int got =
        swr_convert(swr_, &dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                    f ? f->nb_samples : 0);
    fifo_.resize(old + 2 * static_cast<size_t>(std::max(got, 0)));
  }

  void ReceiveFrames() {
    // One packet may give several frames or none, so this runs until the codec has no more to hand
    // out.
    while (avcodec_receive_frame(codec_, frame_) == 0) {
      Convert(frame_);
      av_frame_unref(frame_);
    }
  }

  // Decodes at least one more packet, or finishes the stream.
  void Decode() {
    if (flushing_) {
      ReceiveFrames();
      Convert(nullptr);  // the resampler's tail
      done_ = true;
      return;
    }
    const int r = av_read_frame(format_, packet_);
    if (r < 0) {
      // A null packet puts the codec into draining; the next Decode call collects its last frames.
      // A read error ends the track the same way.
      avcodec_send_packet(codec_, nullptr);
      flushing_ = true;
      return;
    }
    if (packet_->stream_index == stream_) {
      // A damaged packet is skipped; the rest of the track still plays.
      if (avcodec_send_packet(codec_, packet_) == 0) ReceiveFrames();
    }
    // Needed for packets of other streams too, as each one read holds its own reference.
    av_packet_unref(packet_);
  }

  int rate_ = 44100;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  std::vector<float> fifo_;
  // Index in floats of the first unread sample in fifo_.
  size_t head_ = 0;
  bool flushing_ = false;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<TrackDecoder> TrackDecoder::Open(const std::string& path, int rate,
                                                 std::string* error) {
  // This level applies to FFmpeg in the whole process, not just this decoder.
  av_log_set_level(AV_LOG_QUIET);
  auto d = std::make_unique<FfmpegDecoder>();
  if (!d->Open(path, rate, error)) return nullptr;
  return d;
}

}  // namespace platform::media
