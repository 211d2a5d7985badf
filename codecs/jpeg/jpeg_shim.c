/*
 * Wraps libjpeg's decompress and compress calls so that each runs under its own setjmp target. A
 * fatal error goes through zx_error_exit, which sets the caller's aborting flag and jumps back,
 * and the call answers its failure value. Reading pulls 64 KiB blocks through io->read and, once
 * the data ends, supplies a fake end of image while recording where that happened for the
 * truncation test. Writing buffers output the same way for io->write.
 */
#include "codecs/jpeg/jpeg_shim.h"

#include <stdlib.h>
#include <string.h>

#include <jerror.h>

#if JPEG_LIB_VERSION != 62
#error "the JPEG adapter is written for the libjpeg version 62 interface"
#endif

static const char kCorrupted[] = "Jpeg corrupted file";

/* ---- error manager */

static void zx_error_exit(j_common_ptr cinfo) {
  /* libjpeg needs error_exit never to return; the jump lands in whichever entry point set
     err->jump last. */
  ZxJpegError* err = (ZxJpegError*)cinfo->err;
  if (!err->quiet) err->io->fail(err->io->ctx, kCorrupted);
  longjmp(err->jump, 1);
}

static void zx_emit_message(j_common_ptr cinfo, int msg_level) {
  ZxJpegError* err = (ZxJpegError*)cinfo->err;
  /* Level -1 is a warning and trace levels are dropped; the standard handler counted warnings, so
     this one must count them too. */
  if (msg_level == -1) {
    err->pub.num_warnings++;
    err->warning_code = err->pub.msg_code;
    /* Entropy-coded data that stops at the end of image, real or supplied by the source, is
     * an image cut short: what follows would be filler. */
    if (err->pub.msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor &&
        ((j_decompress_ptr)cinfo)->unread_marker == JPEG_EOI)
      err->hit_end_early = 1;
  }
}

static void zx_output_message(j_common_ptr cinfo) { (void)cinfo; }

static void zx_format_message(j_common_ptr cinfo, char* buffer) {
  (void)cinfo;
  if (buffer != NULL) buffer[0] = '\0';
}

static void zx_reset_error_mgr(j_common_ptr cinfo) { (void)cinfo; }

static void zx_init_error(ZxJpegError* err, const ZxJpegIO* io) {
  /* Starts from the standard manager for its counters and message tables, then replaces every
     routine that could print or exit. */
  jpeg_std_error(&err->pub);
  err->pub.error_exit = zx_error_exit;
  err->pub.emit_message = zx_emit_message;
  err->pub.output_message = zx_output_message;
  err->pub.format_message = zx_format_message;
  err->pub.reset_error_mgr = zx_reset_error_mgr;
  err->io = io;
  err->warning_code = 0;
  err->quiet = 0;
  err->hit_end_early = 0;
  /* Every scan of a multi-scan file passes over the whole image: a small file with
   * thousands of scans would keep the decoder busy for minutes. */
  err->max_scans = 500;
}

/* ---- source manager */

static void zx_init_source(j_decompress_ptr cinfo) {
  ZxJpegSource* src = (ZxJpegSource*)cinfo->src;
  /* The first fill clears this, so only a stream with no bytes at all is reported as empty. */
  src->start_of_file = 1;
}

static boolean zx_fill_input_buffer(j_decompress_ptr cinfo) {
  ZxJpegSource* src = (ZxJpegSource*)cinfo->src;
  size_t n = src->io->read(src->io->ctx, src->buffer, ZX_JPEG_BUFFER_BYTES);
  if (n == 0) {
    /* TRUE is still returned; libjpeg then meets the fake end of image where it wants a start of
       image and raises its own fatal error. */
    if (src->start_of_file) src->io->fail(src->io->ctx, "empty JPEG stream");
    if (!src->eof_inserted) {
      /* Only the first time, so later warnings can be told apart from earlier ones. */
      src->eof_inserted = 1;
      src->warnings_at_eof = cinfo->err->num_warnings;
    }
    /* A fake end of image lets libjpeg finish what it has. */
    src->buffer[0] = (JOCTET)0xFF;
    src->buffer[1] = (JOCTET)JPEG_EOI;
    /* Each later call supplies the same two bytes again, so libjpeg can ask as often as it needs. */
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->start_of_file = 0;
  /* Never suspends, so libjpeg's calls run to completion or jump. */
  return TRUE;
}

static void zx_skip_input_data(j_decompress_ptr cinfo, long num_bytes) {
  ZxJpegSource* src = (ZxJpegSource*)cinfo->src;
  if (num_bytes <= 0) return;
  /* Whole buffers are discarded by refilling until the rest fits in the one at hand; counts of
     zero or less are ignored. */
  while (num_bytes > (long)src->pub.bytes_in_buffer) {
    num_bytes -= (long)src->pub.bytes_in_buffer;
    zx_fill_input_buffer(cinfo);
  }
  src->pub.next_input_byte += (size_t)num_bytes;
  src->pub.bytes_in_buffer -= (size_t)num_bytes;
}

static void zx_term_source(j_decompress_ptr cinfo) { (void)cinfo; }

static void zx_scan_limit(j_common_ptr cinfo) {
  /* Installed only on the decoder; past max_scans the fatal error leaves like any other libjpeg
     failure. */
  if (!cinfo->is_decompressor) return;
  j_decompress_ptr d = (j_decompress_ptr)cinfo;
  ZxJpegError* err = (ZxJpegError*)cinfo->err;
  if (d->input_scan_number > err->max_scans) ERREXIT(cinfo, JERR_NOT_COMPILED);
}

/* ---- decoder */

static int zx_decoder_init(ZxJpegDecoder* d, const ZxJpegIO* io);

ZxJpegDecoder* zx_jpeg_decoder_create(const ZxJpegIO* io) {
  /* Zeroing starts eof_inserted and warnings_at_eof at 0. */
  ZxJpegDecoder* d = (ZxJpegDecoder*)calloc(1, sizeof(ZxJpegDecoder));
  if (d == NULL) {
    io->fail(io->ctx, "out of memory");
    return NULL;
  }
  d->src.buffer = (JOCTET*)malloc(ZX_JPEG_BUFFER_BYTES);
  if (d->src.buffer == NULL) {
    free(d);
    io->fail(io->ctx, "out of memory");
    return NULL;
  }
  zx_init_error(&d->err, io);
  /* err must be in place before jpeg_CreateDecompress, which may already report errors through it. */
  d->cinfo.err = &d->err.pub;
  if (!zx_decoder_init(d, io)) {
    zx_jpeg_decoder_destroy(d);
    return NULL;
  }
  return d;
}

static int zx_decoder_init(ZxJpegDecoder* d, const ZxJpegIO* io) {
  /* The target lives in this frame, which stays on the stack for the whole libjpeg call below. */
  if (setjmp(d->err.jump)) return 0;
  jpeg_CreateDecompress(&d->cinfo, JPEG_LIB_VERSION, sizeof(struct jpeg_decompress_struct));
  /* The managers are attached only now because jpeg_CreateDecompress clears the struct apart from
     err and client_data. */
  d->src.io = io;
  d->src.pub.init_source = zx_init_source;
  d->src.pub.fill_input_buffer = zx_fill_input_buffer;
  d->src.pub.skip_input_data = zx_skip_input_data;
  d->src.pub.resync_to_restart = jpeg_resync_to_restart;
  d->src.pub.term_source = zx_term_source;
  d->cinfo.src = &d->src.pub;
  d->progress.progress_monitor = zx_scan_limit;
  d->cinfo.progress = &d->progress;
  /* Markers must be requested before the header is read; 0xFFFF keeps each marker up to that
     length. */
  jpeg_save_markers(&d->cinfo, JPEG_COM, 0xFFFF);
  for (int i = 0; i < 16; ++i) jpeg_save_markers(&d->cinfo, JPEG_APP0 + i, 0xFFFF);
  return 1;
}

/* Also right for a half-created object: the record was zeroed, and libjpeg frees only what
 * its memory manager holds. */
void zx_jpeg_decoder_destroy(ZxJpegDecoder* d) {
  if (d == NULL) return;
  jpeg_destroy_decompress(&d->cinfo);
  free(d->src.buffer);
  free(d);
}

int zx_jpeg_read_header(ZxJpegDecoder* d) {
  if (setjmp(d->err.jump)) return 0;
  /* TRUE makes a tables-only stream a fatal error, so 1 means an image header was read. */
  return jpeg_read_header(&d->cinfo, TRUE) == JPEG_HEADER_OK;
}

int zx_jpeg_calc_output_dimensions(ZxJpegDecoder* d) {
  if (setjmp(d->err.jump)) return 0;
  jpeg_calc_output_dimensions(&d->cinfo);
  return 1;
}

int zx_jpeg_start_decompress(ZxJpegDecoder* d) {
  if (setjmp(d->err.jump)) return 0;
  return jpeg_start_decompress(&d->cinfo) ? 1 : 0;
}

int zx_jpeg_read_scanline(ZxJpegDecoder* d, unsigned char* row) {
  /* -1 tells a libjpeg failure apart from 0, which jpeg_read_scanlines gives once all output rows
     were read. */
  if (setjmp(d->err.jump)) return -1;
  JSAMPROW rows[1];
  rows[0] = row;
  return jpeg_read_scanlines(&d->cinfo, rows, 1) == 1 ? 1 : 0;
}

void zx_jpeg_finish_decompress(ZxJpegDecoder* d) {
  /* Set before the call and left set, so errors met past the last row, when the rows are already
     complete, neither set the aborting flag nor are reported. */
  d->err.quiet = 1;
  if (setjmp(d->err.jump)) return;
  jpeg_finish_decompress(&d->cinfo);
}

int zx_jpeg_decoder_truncated(const ZxJpegDecoder* d) {
  /* Example: the data runs out with 3 warnings counted, so warnings_at_eof is 3; a fourth warning
     from the cut-off scan makes this 1, while earlier warnings alone do not. */
  return d->err.hit_end_early || (d->src.eof_inserted && d->err.pub.num_warnings > d->src.warnings_at_eof);
}

/* ---- destination manager */

static void zx_init_destination(j_compress_ptr cinfo) {
  ZxJpegDestination* dest = (ZxJpegDestination*)cinfo->dest;
  /* Reused if already present; a failed allocation exits through the error manager. */
  if (dest->buffer == NULL) dest->buffer = (JOCTET*)malloc(ZX_JPEG_BUFFER_BYTES);
  if (dest->buffer == NULL) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = ZX_JPEG_BUFFER_BYTES;
}

static boolean zx_empty_output_buffer(j_compress_ptr cinfo) {
  ZxJpegDestination* dest = (ZxJpegDestination*)cinfo->dest;
  /* libjpeg expects the whole buffer written whatever free_in_buffer says; a short write only sets
     the flag and compression goes on. */
  if (dest->io->write(dest->io->ctx, dest->buffer, ZX_JPEG_BUFFER_BYTES) != ZX_JPEG_BUFFER_BYTES)
    dest->io->fail(dest->io->ctx, "short write");
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = ZX_JPEG_BUFFER_BYTES;
  return TRUE;
}

static void zx_term_destination(j_compress_ptr cinfo) {
  ZxJpegDestination* dest = (ZxJpegDestination*)cinfo->dest;
  /* Only the filled part remains; with 60000 bytes free, 5536 bytes are written. */
  size_t n = ZX_JPEG_BUFFER_BYTES - dest->pub.free_in_buffer;
  if (n > 0 && dest->io->write(dest->io->ctx, dest->buffer, n) != n) dest->io->fail(dest->io->ctx, "short write");
}

/* ---- encoder */

static int zx_encoder_init(ZxJpegEncoder* e, const ZxJpegIO* io);

ZxJpegEncoder* zx_jpeg_encoder_create(const ZxJpegIO* io) {
  /* The output buffer is made later, by zx_init_destination when compression starts, so destroy
     may find it null. */
  ZxJpegEncoder* e = (ZxJpegEncoder*)calloc(1, sizeof(ZxJpegEncoder));
  if (e == NULL) {
    io->fail(io->ctx, "out of memory");
    return NULL;
  }
  zx_init_error(&e->err, io);
  e->cinfo.err = &e->err.pub;
  if (!zx_encoder_init(e, io)) {
    zx_jpeg_encoder_destroy(e);
    return NULL;
  }
  return e;
}

static int zx_encoder_init(ZxJpegEncoder* e, const ZxJpegIO* io) {
  if (setjmp(e->err.jump)) return 0;
  jpeg_CreateCompress(&e->cinfo, JPEG_LIB_VERSION, sizeof(struct jpeg_compress_struct));
  e->dest.io = io;
  e->dest.pub.init_destination = zx_init_destination;
  e->dest.pub.empty_output_buffer = zx_empty_output_buffer;
  e->dest.pub.term_destination = zx_term_destination;
  e->cinfo.dest = &e->dest.pub;
  return 1;
}

void zx_jpeg_encoder_destroy(ZxJpegEncoder* e) {
  if (e == NULL) return;
  jpeg_destroy_compress(&e->cinfo);
  free(e->dest.buffer);
  free(e);
}

int zx_jpeg_set_defaults(ZxJpegEncoder* e) {
  if (setjmp(e->err.jump)) return 0;
  jpeg_set_defaults(&e->cinfo);
  return 1;
}

int zx_jpeg_set_colorspace(ZxJpegEncoder* e, J_COLOR_SPACE space) {
  if (setjmp(e->err.jump)) return 0;
  jpeg_set_colorspace(&e->cinfo, space);
  return 1;
}

int zx_jpeg_set_quality(ZxJpegEncoder* e, int quality, int force_baseline) {
  if (setjmp(e->err.jump)) return 0;
  /* Forcing baseline keeps quantization values within 1..255, as 8-bit tables need. */
  jpeg_set_quality(&e->cinfo, quality, force_baseline ? TRUE : FALSE);
  return 1;
}

int zx_jpeg_simple_progression(ZxJpegEncoder* e) {
  if (setjmp(e->err.jump)) return 0;
  jpeg_simple_progression(&e->cinfo);
  return 1;
}

int zx_jpeg_start_compress(ZxJpegEncoder* e) {
  if (setjmp(e->err.jump)) return 0;
  /* TRUE writes all tables; markers may only be written after this call and before the first row. */
  jpeg_start_compress(&e->cinfo, TRUE);
  return 1;
}

int zx_jpeg_write_marker(ZxJpegEncoder* e, int code, const unsigned char* data, unsigned int length) {
  if (setjmp(e->err.jump)) return 0;
  jpeg_write_marker(&e->cinfo, code, data, length);
  return 1;
}

int zx_jpeg_write_scanline(ZxJpegEncoder* e, unsigned char* row) {
  if (setjmp(e->err.jump)) return 0;
  JSAMPROW rows[1];
  rows[0] = row;
  return jpeg_write_scanlines(&e->cinfo, rows, 1) == 1;
}

int zx_jpeg_finish_compress(ZxJpegEncoder* e) {
  if (setjmp(e->err.jump)) return 0;
  jpeg_finish_compress(&e->cinfo);
  return 1;
}
