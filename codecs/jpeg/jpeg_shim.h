/* The only code that calls libjpeg. libjpeg reports fatal errors through a longjmp out of
 * its own frames; every entry point here sets the jump target in a C frame of its own and
 * answers 0 when libjpeg bailed out, so no C++ frame is ever skipped. The decoder and
 * encoder records own their libjpeg objects and buffers; the destroy calls free everything
 * on every path. */
#ifndef ZX_CODECS_JPEG_JPEG_SHIM_H
#define ZX_CODECS_JPEG_JPEG_SHIM_H

#include <setjmp.h>
#include <stddef.h>
#include <stdio.h> /* jpeglib.h needs FILE */

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stream access supplied by the caller. None of these may raise or jump. */
typedef struct ZxJpegIO {
  void* ctx;
  /* Up to n bytes into buf; 0 at the end of the data. */
  size_t (*read)(void* ctx, unsigned char* buf, size_t n);
  /* Answers how many of the n bytes the stream took. */
  size_t (*write)(void* ctx, const unsigned char* buf, size_t n);
  /* Sets the caller's aborting flag with a short reason. */
  void (*fail)(void* ctx, const char* why);
} ZxJpegIO;

typedef struct ZxJpegError {
  struct jpeg_error_mgr pub;
  jmp_buf jump;
  const ZxJpegIO* io;
  int warning_code;  /* message code of the last warning */
  int quiet;         /* fatal errors jump without setting the aborting flag */
  int max_scans;     /* multi-scan files with more scans than this are refused */
  int hit_end_early; /* entropy-coded data ran into the end of image */
} ZxJpegError;

typedef struct ZxJpegSource {
  struct jpeg_source_mgr pub;
  const ZxJpegIO* io;
  JOCTET* buffer;
  int start_of_file;
  int eof_inserted;       /* the data ran out and a fake end of image was supplied */
  long warnings_at_eof;   /* warnings counted when that first happened */
} ZxJpegSource;

typedef struct ZxJpegDecoder {
  struct jpeg_decompress_struct cinfo;
  ZxJpegError err;
  ZxJpegSource src;
  struct jpeg_progress_mgr progress;
} ZxJpegDecoder;

typedef struct ZxJpegDestination {
  struct jpeg_destination_mgr pub;
  const ZxJpegIO* io;
  JOCTET* buffer;
} ZxJpegDestination;

typedef struct ZxJpegEncoder {
  struct jpeg_compress_struct cinfo;
  ZxJpegError err;
  ZxJpegDestination dest;
} ZxJpegEncoder;

/* Bytes of the source and destination buffers. */
enum { ZX_JPEG_BUFFER_BYTES = 65536 };

/* A decompressor reading through io, keeping COM and APP0..APP15 (up to 65535 bytes each).
 * Null when it cannot be created (the aborting flag is set then). io must outlive it. */
ZxJpegDecoder* zx_jpeg_decoder_create(const ZxJpegIO* io);
void zx_jpeg_decoder_destroy(ZxJpegDecoder* d);
int zx_jpeg_read_header(ZxJpegDecoder* d);
int zx_jpeg_calc_output_dimensions(ZxJpegDecoder* d);
int zx_jpeg_start_decompress(ZxJpegDecoder* d);
/* 1: a row was stored; 0: no row left; -1: libjpeg failed. */
int zx_jpeg_read_scanline(ZxJpegDecoder* d, unsigned char* row);
/* Errors here are ignored: they neither jump further nor set the aborting flag. */
void zx_jpeg_finish_decompress(ZxJpegDecoder* d);
/* True once the image was cut short: its entropy-coded data ran into an end of image, or
 * libjpeg warned after the source had to supply a fake one. */
int zx_jpeg_decoder_truncated(const ZxJpegDecoder* d);

/* A compressor writing through io; null when it cannot be created (aborting flag set). */
ZxJpegEncoder* zx_jpeg_encoder_create(const ZxJpegIO* io);
void zx_jpeg_encoder_destroy(ZxJpegEncoder* e);
int zx_jpeg_set_defaults(ZxJpegEncoder* e);
int zx_jpeg_set_colorspace(ZxJpegEncoder* e, J_COLOR_SPACE space);
int zx_jpeg_set_quality(ZxJpegEncoder* e, int quality, int force_baseline);
int zx_jpeg_simple_progression(ZxJpegEncoder* e);
int zx_jpeg_start_compress(ZxJpegEncoder* e);
int zx_jpeg_write_marker(ZxJpegEncoder* e, int code, const unsigned char* data, unsigned int length);
int zx_jpeg_write_scanline(ZxJpegEncoder* e, unsigned char* row);
int zx_jpeg_finish_compress(ZxJpegEncoder* e);

#ifdef __cplusplus
}
#endif

#endif
