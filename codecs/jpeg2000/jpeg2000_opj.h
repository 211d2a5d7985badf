// OpenJPEG objects owned by RAII handles, its stream callbacks bound to a TStream, and its
// message callbacks routed to a failure flag (never to stderr, never across C++ frames).
#pragma once
#include <openjpeg.h>

#include <cstdint>
#include <memory>

class TStream;

struct TOpjCodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TOpjStreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TOpjImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using TOpjCodec = std::unique_ptr<opj_codec_t, TOpjCodecDeleter>;
using TOpjStream = std::unique_ptr<opj_stream_t, TOpjStreamDeleter>;
using TOpjImage = std::unique_ptr<opj_image_t, TOpjImageDeleter>;

// Where a stream's callbacks read or write: the caller's stream from the position it had when
// bound (OpenJPEG offsets count from there) up to End for reading.
struct TOpjStreamBinding {
  TStream* Stream = nullptr;
  int64_t Start = 0;
  int64_t End = 0;  // reading only
  bool Failed = false;  // a callback met an exception or a short write
};

// A reading stream over binding's window; the binding must outlive the stream.
TOpjStream OpjReadStream(TOpjStreamBinding& binding);
// A writing stream from binding's Start; the binding must outlive the stream.
TOpjStream OpjWriteStream(TOpjStreamBinding& binding);

// Collects OpenJPEG's verdict: errors set Failed, warnings and information are dropped.
struct TOpjMessages {
  bool Failed = false;
};
// Routes the codec's messages to messages, which must outlive the codec.
void OpjRouteMessages(opj_codec_t* codec, TOpjMessages& messages);
