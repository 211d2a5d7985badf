// libpng plumbing shared by the reader and the writer: the callbacks that tie libpng to our
// streams, and the one place where libpng's error jump may land.
#pragma once
#include <png.h>

#include <csetjmp>
#include <exception>

class TByteReader;
class TStream;
struct TProgressRec;

// What the callbacks of one read or write work on (libpng's io and error pointer).
struct TPngIO {
  TByteReader* Reader = nullptr;
  // Written unbuffered: libpng hands over whole chunks, and a short write must show at once.
  TStream* Out = nullptr;
  TProgressRec* Progress = nullptr;
  // An exception thrown by the stream, held while libpng is left by its jump and rethrown by
  // the reader or writer afterwards: C++ exceptions must not cross libpng's C frames.
  std::exception_ptr Pending;
};

// Runs fn, which may only call libpng and touch plain data: libpng reports errors by a jump
// back here, so no frame with a destructor may lie between. Answers false after an error.
// Kept out of line so that the jump never lands in a caller's frame with live registers.
template <class Fn>
[[gnu::noinline]] bool PngGuard(png_structp png, Fn&& fn) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  fn();
  return true;
}

// libpng error function: leaves by the jump of the innermost PngGuard.
[[noreturn]] void PngErrorJump(png_structp png, png_const_charp message);
// libpng warning function: warnings change nothing for us.
void PngIgnoreWarning(png_structp png, png_const_charp message);
// Read function: exactly the bytes asked for, else a libpng error (the stream ended early).
void PngReadData(png_structp png, png_bytep data, size_t length);
// Write and flush functions; a stream that takes fewer bytes sets the abort flag.
void PngWriteData(png_structp png, png_bytep data, size_t length);
void PngFlushData(png_structp png);
