/*
 * Produces small AVI files through libavformat and libavcodec in which each frame is one solid
 * colour that depends on its frame number, so a reader can tell which frame it decoded. CodecOf
 * maps a TTestVideo kind to an encoder and a pixel format. CanWriteTestVideo only asks whether
 * that encoder exists. WriteTestAvi opens the container, configures the encoder, draws each frame,
 * passes it through Encode, and then drains the encoder with a null frame before writing the
 * trailer. The FFmpeg objects it allocates are released at the end whether or not a step failed.
 */
#include "tests/view_thumbs/avi_writer.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Red steps by 40 per frame and wraps modulo 256, green is its complement and blue is fixed. Frame
// 1 gives (40, 215, 100) and frame 7 gives (24, 231, 100). Because 40·256 is a multiple of 256,
// frame i has the same colour as frame i & 255.
TIERGB TestFrameColor(int i) {
  TIERGB c;
  c.r = static_cast<uint8_t>((i * 40) & 255);
  c.g = static_cast<uint8_t>(255 - ((i * 40) & 255));
  c.b = 100;
  return c;
}

namespace {

// Sends one frame, or with a null frame the end-of-stream request, and writes each packet the
// encoder returns after rescaling its timestamps to the stream's time base. EAGAIN (the encoder
// wants more input) and EOF (fully drained) both end the loop without an error.
bool Encode(AVCodecContext* enc, AVFrame* frame, AVFormatContext* fmt, AVStream* st) {
  if (avcodec_send_frame(enc, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(enc, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(fmt, pkt) < 0) ok = false;
  }
  av_packet_free(&pkt);
  return ok;
}

// Starts from raw BGR24 so that kinds which only change the pixel format can leave the codec
// untouched; MJPEG takes the full-range YUV 4:2:0 format.
void CodecOf(TTestVideo kind, AVCodecID& id, AVPixelFormat& pf) {
  id = AV_CODEC_ID_RAWVIDEO;
  pf = AV_PIX_FMT_BGR24;
  switch (kind) {
    case TTestVideo::Mjpeg: id = AV_CODEC_ID_MJPEG, pf = AV_PIX_FMT_YUVJ420P; break;
    case TTestVideo::RawBgr24: break;
    case TTestVideo::RawPal8: pf = AV_PIX_FMT_PAL8; break;
    case TTestVideo::RawRgb555: pf = AV_PIX_FMT_RGB555LE; break;
    case TTestVideo::RawBgra: pf = AV_PIX_FMT_BGRA; break;
    case TTestVideo::Mpeg4: id = AV_CODEC_ID_MPEG4, pf = AV_PIX_FMT_YUV420P; break;
    case TTestVideo::H264: id = AV_CODEC_ID_H264, pf = AV_PIX_FMT_YUV420P; break;
  }
}

}  // namespace

bool CanWriteTestVideo(TTestVideo kind) {
  AVCodecID id;
  AVPixelFormat pf;
  CodecOf(kind, id, pf);
  return avcodec_find_encoder(id) != nullptr;
}

bool WriteTestAvi(const std::string& path, TTestVideo kind, int w, int h, int n, int fps) {
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0) return false;
  AVCodecID id;
  AVPixelFormat pf;
  CodecOf(kind, id, pf);
  const AVCodec* codec = avcodec_find_encoder(id);
  // A missing encoder leaves st and enc null, which makes ok false; the cleanup at the end still
  // runs.
  AVStream* st = codec != nullptr ? avformat_new_stream(fmt, nullptr) : nullptr;
  AVCodecContext* enc = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  bool ok = st != nullptr && enc != nullptr;
  if (ok) {
    enc->width = w;
    enc->height = h;
    enc->pix_fmt = pf;
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    // A GOP of 1 makes every frame a key frame, and with no B-frames the packets stay in
    // presentation order.
    enc->gop_size = 1;
    enc->max_b_frames = 0;
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    st->time_base = enc->time_base;
  }
  ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(fmt, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVFrame* bgr = av_frame_alloc();
  SwsContext* sws = nullptr;
  if (ok) {
    frame->format = pf;
    frame->width = w;
    frame->height = h;
    bgr->format = AV_PIX_FMT_BGR24;
    bgr->width = w;
    bgr->height = h;
    ok = av_frame_get_buffer(frame, 0) >= 0 && av_frame_get_buffer(bgr, 0) >= 0;
    // BGR24 is drawn straight into the encoder frame and PAL8 is filled by index, so only the
    // other formats need a nearest-point converter from the BGR24 scratch frame.
    if (pf != AV_PIX_FMT_BGR24 && pf != AV_PIX_FMT_PAL8)
      sws = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, pf, SWS_POINT, nullptr, nullptr, nullptr);
  }
  for (int i = 0; ok && i < n; ++i) {
    // The encoder may still reference the previous frame's buffers, so they are made writable
    // before being overwritten.
    ok = av_frame_make_writable(frame) >= 0;
    const TIERGB c = TestFrameColor(i);
    // Each frame carries the same 256-entry palette, with entry k holding TestFrameColor(k) as
    // opaque 0xAARRGGBB. Every pixel uses index i & 255, which has the same colour as frame i.
    if (pf == AV_PIX_FMT_PAL8) {
      auto* pal = reinterpret_cast<uint32_t*>(frame->data[1]);
      for (int k = 0; k < 256; ++k) {
        const TIERGB e = TestFrameColor(k);
        pal[k] = 0xFF000000u | (uint32_t(e.r) << 16) | (uint32_t(e.g) << 8) | e.b;
      }
      for (int y = 0; y < h; ++y) std::memset(frame->data[0] + y * frame->linesize[0], i & 255, w);
    } else {
      AVFrame* target = pf == AV_PIX_FMT_BGR24 ? frame : bgr;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = target->data[0] + y * target->linesize[0] + 3 * x;
          p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
      if (sws != nullptr) sws_scale(sws, bgr->data, bgr->linesize, 0, h, frame->data, frame->linesize);
    }
    // With a time base of 1/fps, pts i places frame i at i/fps seconds; at 25 fps, frame 50 sits
    // at 2 s.
    frame->pts = i;
    ok = ok && Encode(enc, frame, fmt, st);
  }
  // The null frame flushes frames the encoder still holds, and only then is the trailer written.
  if (ok) ok = Encode(enc, nullptr, fmt, st) && av_write_trailer(fmt) >= 0;
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_frame_free(&bgr);
  avcodec_free_context(&enc);
  if (fmt->pb != nullptr) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}
