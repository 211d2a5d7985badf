// GIF image data coders with the shapes of the GIF LZW plug-in slots.
#pragma once
#include <cstdint>

class TStream;

// Reads the code-size byte and the sub-blocks up to the terminator (or the stream's end).
// Codes fill at most width * height indices in display order; a code the table does not hold,
// an end code or the end of the data stops the frame, and indices not reached keep their
// values. Answers how many indices were stored. Code sizes 9..11 are invalid but written by
// some encoders: they decode as other readers do, literals keeping their low 8 bits; 0 and
// 12 and above decode nothing. The stream is left after the image data.
int64_t GifLzwDecompress(TStream& stream, int height, int width, uint8_t* indices, bool interlaced);
// Writes the code-size byte (bitsPerPixel, at least 2), the sub-blocks and the terminator.
// Indices above the code size's range are masked to it.
void GifLzwCompress(TStream& stream, int height, int width, int bitsPerPixel, const uint8_t* indices,
                    bool interlaced);
