/*
 * Decodes one JPEG strip or tile through the libjpeg shim, which pulls the page's tables and the
 * strip data as one stream through Read. Begin joins the parts, reads the header, picks colour
 * spaces and checks sizes. Row then hands out one decoded row per call, trimmed to the strip
 * width.
 */
#include "codecs/tiff/tiff_jpeg.h"

#include <algorithm>
#include <cstring>

#include "codecs/jpeg/jpeg_shim.h"

namespace {

size_t ReadThunk(void* ctx, unsigned char* buf, size_t n) { return static_cast<TTiffJpegStrip*>(ctx)->Read(buf, n); }
size_t NoWrite(void*, const unsigned char*, size_t) { return 0; }
void FailThunk(void* ctx, const char* why) { static_cast<TTiffJpegStrip*>(ctx)->Fail(why); }

bool StartsWith(const uint8_t* p, int64_t n, uint8_t a, uint8_t b) { return n >= 2 && p[0] == a && p[1] == b; }

}  // namespace

TTiffJpegStrip::~TTiffJpegStrip() { zx_jpeg_decoder_destroy(dec_); }

size_t TTiffJpegStrip::Read(unsigned char* buf, size_t n) {
  size_t done = 0;
  // Serves the parts in order and moves on when one is used up; once both are used, it returns
  // fewer bytes than asked, down to 0.
  while (done < n && part_ < 2) {
    const int64_t left = sizes_[part_] - at_;
    if (left <= 0) {
      ++part_;
      at_ = 0;
      continue;
    }
    const size_t take = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(n - done)));
    std::memcpy(buf + done, parts_[part_] + at_, take);
    at_ += static_cast<int64_t>(take);
    done += take;
  }
  return done;
}

bool TTiffJpegStrip::Begin(const std::vector<uint8_t>& tables, const uint8_t* data, int64_t size, int photometric,
                           int samples, int64_t width, int64_t rows) {
  // Drops the decoder of a previous strip, so one object can decode many strips.
  zx_jpeg_decoder_destroy(dec_);
  dec_ = nullptr;
  part_ = 0;
  at_ = 0;
  width_ = width;
  samples_ = samples;
  // Tables SOI ... EOI and data SOI ... joined by dropping the tables' EOI and the data's SOI.
  const int64_t t = static_cast<int64_t>(tables.size());
  if (t >= 4 && StartsWith(tables.data(), t, 0xFF, 0xD8) && StartsWith(data, size, 0xFF, 0xD8)) {
    parts_[0] = tables.data();
    // For example, 100 bytes of tables ending FF D9 give a 98-byte first part, and the data follow
    // from their third byte. If either buffer lacks a leading SOI, the data stand alone.
    sizes_[0] = StartsWith(tables.data() + t - 2, 2, 0xFF, 0xD9) ? t - 2 : t;
    parts_[1] = data + 2;
    sizes_[1] = size - 2;
  } else {
    parts_[0] = data;
    sizes_[0] = size;
    parts_[1] = nullptr;
    sizes_[1] = 0;
  }
  io_ = ZxJpegIO{this, ReadThunk, NoWrite, FailThunk};
  dec_ = zx_jpeg_decoder_create(&io_);
  if (dec_ == nullptr || !zx_jpeg_read_header(dec_)) return false;
  jpeg_decompress_struct& c = dec_->cinfo;
  if (c.num_components != samples) return false;
  if (samples == 3) {
    // Declaring the data YCbCr makes libjpeg convert them to RGB; other three-sample data pass
    // through as RGB.
    c.jpeg_color_space = photometric == 6 ? JCS_YCbCr : JCS_RGB;
    c.out_color_space = JCS_RGB;
  } else if (samples == 4) {
    c.jpeg_color_space = JCS_CMYK;
    c.out_color_space = JCS_CMYK;
  } else if (samples == 1) {
    c.out_color_space = JCS_GRAYSCALE;
  } else {
    return false;
  }
  if (!zx_jpeg_start_decompress(dec_)) return false;
  // The JPEG image may exceed the strip. Only its first width x rows are used, so wide_ holds a
  // whole decoded row for Row to trim.
  if (static_cast<int64_t>(c.output_width) < width || static_cast<int64_t>(c.output_height) < rows ||
      c.output_components != samples)
    return false;
  wide_.resize(static_cast<size_t>(c.output_width) * static_cast<size_t>(samples));
  return true;
}

bool TTiffJpegStrip::Row(uint8_t* out) {
  if (dec_ == nullptr) return false;
  if (zx_jpeg_read_scanline(dec_, wide_.data()) != 1) return false;
  std::memcpy(out, wide_.data(), static_cast<size_t>(width_ * samples_));
  // A copied row still fails when the decoder reports that the data ended early.
  return !zx_jpeg_decoder_truncated(dec_);
}
