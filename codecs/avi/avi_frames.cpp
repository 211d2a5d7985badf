/*
 * Opens a video with libavformat, picks its best video stream and decodes it packet by packet,
 * handing each frame to a callback as a TIEBitmap. The begin callback first sees the announced
 * frame count, delay, size and depth and may decline. Frames then pass through IEAviFrameToBitmap,
 * which reuses one scaler and one bitmap across the stream. Size limits are checked on the stream
 * parameters and again on each decoded frame. The deleter structs put each FFmpeg object under a
 * unique_ptr, so the early returns release what was opened.
 */
#include "codecs/avi/avi_frames.h"

#include <climits>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "codecs/avi/avi_convert.h"
#include "image/ie_bitmap.h"

namespace {

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Largest side a frame may have; beyond it the stores refuse anyway.
constexpr int kMaxSide = 32767;

// A depth the header states is kept; otherwise it comes from the pixel format. A stream reporting
// 0 bits with PAL8 gives 8, and an unrecognised format counts as 24.
int BitCountOf(const AVCodecParameters& par) {
  switch (par.bits_per_coded_sample) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32: return par.bits_per_coded_sample;
    default: break;
  }
  const auto fmt = static_cast<AVPixelFormat>(par.format);
  if (fmt == AV_PIX_FMT_MONOBLACK || fmt == AV_PIX_FMT_MONOWHITE) return 1;
  if (fmt == AV_PIX_FMT_PAL8) return 8;
  return 24;
}

// Whether a frame of w x h fits the image stores: sides bounded, bytes under the limit.
bool FrameFits(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  // Rows of a 24-bit bitmap padded to 4 bytes: width 3 gives (72+31)/32*4 = 12, width 6000 gives
  // 18000. The 64-bit arithmetic keeps 32767 x 32767 from overflowing.
  const uint64_t rowLen = ((static_cast<uint64_t>(w) * 24 + 31) / 32) * 4;
  return rowLen * static_cast<uint64_t>(h) <= IEMaxImageBytes();
}

int DelayOf(const AVStream& st) {
  // Rate over scale: the frame rate, or else the time base the demuxer made of them.
  if (st.avg_frame_rate.num > 0 && st.avg_frame_rate.den > 0)
    return static_cast<int>(1000LL * st.avg_frame_rate.den / st.avg_frame_rate.num);
  // A time base of 1/25 likewise gives 40.
  if (st.time_base.num > 0 && st.time_base.den > 0) return static_cast<int>(1000LL * st.time_base.num / st.time_base.den);
  return 0;
}

}  // namespace

bool IEReadAviFrames(const std::string& fileName, const TIEAviBeginFunc& begin, const TIEAviFrameFunc& frame,
                     std::string& reason, int fitWidth, int fitHeight) {
  // The library reports through its results and logs nothing; FFmpeg would talk on stderr.
  static const bool quiet = [] {
    // The static initialiser runs once per process, so the global log level is set on the first
    // call only.
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, fileName.c_str(), nullptr, nullptr) < 0) {
    reason = "the file cannot be opened as a video";
    return false;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
  if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
    reason = "the stream information cannot be read";
    return false;
  }
  const AVCodec* codec = nullptr;
  // av_find_best_stream also chooses the decoder for that stream.
  const int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (si < 0 || codec == nullptr) {
    reason = "no video stream with a decoder";
    return false;
  }
  const AVStream& st = *fmt->streams[si];
  const AVCodecParameters& par = *st.codecpar;
  // Checked before the decoder opens, so an oversized stream is refused without decoding anything.
  if (!FrameFits(par.width, par.height)) {
    reason = "frame size beyond the image limits";
    return false;
  }
  std::unique_ptr<AVCodecContext, CodecFreer> dec(avcodec_alloc_context3(codec));
  if (!dec || avcodec_parameters_to_context(dec.get(), &par) < 0 || avcodec_open2(dec.get(), codec, nullptr) < 0) {
    reason = "the decoder cannot be opened";
    return false;
  }
  TIEAviStreamInfo info;
  // A count that is missing or beyond an int becomes 0, which turns off the end-of-stream check
  // below.
  info.frames = st.nb_frames > 0 && st.nb_frames <= INT32_MAX ? static_cast<int>(st.nb_frames) : 0;
  info.delayMs = DelayOf(st);
  info.width = par.width;
  info.height = par.height;
  info.bitCount = BitCountOf(par);
  // Declining in begin is not an error: nothing is read and the call succeeds.
  if (!begin(info)) return true;

  std::unique_ptr<AVPacket, PacketFreer> pkt(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> pic(av_frame_alloc());
  if (!pkt || !pic) {
    reason = "out of memory";
    return false;
  }
  SwsContext* swsRaw = nullptr;
  // One bitmap serves every frame and is refilled each time, so anything a callback keeps from it
  // has to be copied before it returns.
  TIEBitmap bitmap;
  bitmap.SetStorage(ibsMemory);
  int delivered = 0;
  bool stop = false;
  // Drains every frame the decoder has ready; false on a decoding failure.
  auto drain = [&]() -> bool {
    for (;;) {
      // A decoder may hold frames back or release several per packet, so frames are received until
      // it asks for more input.
      const int r = avcodec_receive_frame(dec.get(), pic.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        reason = "a frame cannot be decoded";
        return false;
      }
      // Checked again per frame, since decoded frames need not keep the stream's announced size.
      if (!FrameFits(pic->width, pic->height)) {
        reason = "frame size beyond the image limits";
        return false;
      }
      if (!IEAviFrameToBitmap(*pic, info.bitCount, bitmap, &swsRaw, fitWidth, fitHeight)) {
        reason = "a frame cannot be converted";
        return false;
      }
      // The FFmpeg frame is released before the callback; the bitmap already holds its pixels.
      av_frame_unref(pic.get());
      // The index counts delivered frames from 0; a false answer ends reading without an error.
      if (!frame(delivered++, bitmap)) {
        stop = true;
        return true;
      }
    }
  };
  bool ok = true;
  for (;;) {
    const int r = av_read_frame(fmt.get(), pkt.get());
    if (r == AVERROR_EOF) break;
    if (r < 0) {
      reason = "the stream cannot be read";
      ok = false;
      break;
    }
    // Packets of other streams are released without being decoded.
    if (pkt->stream_index == si) {
      const int s = avcodec_send_packet(dec.get(), pkt.get());
      // EAGAIN from the decoder is not counted as a failure.
      if (s < 0 && s != AVERROR(EAGAIN)) {
        reason = "a frame cannot be decoded";
        ok = false;
      }
    }
    av_packet_unref(pkt.get());
    if (ok) ok = drain();
    if (!ok || stop) break;
  }
  if (ok && !stop) {
    // A null packet puts the decoder into draining mode, so this last drain collects the frames it
    // still holds, up to AVERROR_EOF.
    avcodec_send_packet(dec.get(), nullptr);
    ok = drain();
  }
  // The scaler kept across frames is freed here on every outcome.
  std::unique_ptr<SwsContext, ScalerFreer> scaler(swsRaw);
  // Only a read that ran to the end with a known count is checked; a stop by the callback or an
  // earlier failure skips it.
  if (ok && !stop && info.frames > 0 && delivered < info.frames) {
    reason = "the stream ends before its last frame";
    ok = false;
  }
  return ok;
}
