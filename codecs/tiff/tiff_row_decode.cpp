#include "codecs/tiff/tiff_row_decode.h"

#include <algorithm>
#include <cstring>

#include "codecs/tiff/tiff_info.h"
#include "codecs/tiff/tiff_packbits.h"

void TTiffRowState::Begin(const uint8_t* data, int64_t size, int64_t width) {
  Data = data;
  Size = size;
  Cursor = 0;
  Fax = TFaxInput{data, size, 0};
  Ref.assign(static_cast<size_t>((width + 7) / 8) + 1, 0xFF);
  Lzw = nullptr;
}

void TTiffRowState::End(const TIFFImageInfo& info) {
  if (Lzw != nullptr && info.LzwDecompress != nullptr) info.LzwDecompress(nullptr, 0, 0, &Lzw);
  Lzw = nullptr;
}

int64_t TiffRowBytes(int64_t width, int samples, int bits) {
  return (width * samples * bits + 7) / 8;
}

void UndoPredictor(uint8_t* row, int64_t width, int samples, int bits, bool intel) {
  if (bits == 8 && (samples == 1 || samples == 3 || samples == 4)) {
    for (int64_t i = samples; i < width * samples; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - samples]);
  } else if (bits == 16 && samples == 3) {
    auto get = [&](int64_t i) {
      return intel ? static_cast<uint16_t>(row[2 * i] | row[2 * i + 1] << 8)
                   : static_cast<uint16_t>(row[2 * i] << 8 | row[2 * i + 1]);
    };
    for (int64_t i = 3; i < width * 3; ++i) {
      const uint16_t v = static_cast<uint16_t>(get(i) + get(i - 3));
      row[2 * i] = static_cast<uint8_t>(intel ? v : v >> 8);
      row[2 * i + 1] = static_cast<uint8_t>(intel ? v >> 8 : v);
    }
  }
}

namespace {

// Small samples to one byte each, in place from the back so the packed bytes are read first.
void Unpack(std::vector<uint8_t>& row, int64_t rowBytes, int64_t count, int bits, bool grey) {
  if (bits == 4) {
    row.resize(std::max<size_t>(row.size(), static_cast<size_t>(2 * rowBytes)));
    for (int64_t i = rowBytes - 1; i >= 0; --i) {
      const uint8_t v = row[static_cast<size_t>(i)];
      row[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(v >> 4);
      row[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(v & 15);
    }
    if (grey)
      for (int64_t i = 0; i < 2 * rowBytes; ++i) row[static_cast<size_t>(i)] = static_cast<uint8_t>(row[static_cast<size_t>(i)] * 16);
    return;
  }
  const std::vector<uint8_t> packed(row.begin(), row.begin() + rowBytes);
  row.resize(std::max<size_t>(row.size(), static_cast<size_t>(count)));
  const uint32_t maxv = (1u << bits) - 1;
  for (int64_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    for (int b = 0; b < bits; ++b) {
      const int64_t bit = i * bits + b;
      v = (v << 1) | ((packed[static_cast<size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1u);
    }
    row[static_cast<size_t>(i)] = static_cast<uint8_t>(v & maxv);
  }
}

}  // namespace

const uint8_t* DecodeTIFFRow(TTiffRowState& st, int64_t rowBytes, int64_t width, int samples,
                             const TIFFImageInfo& info) {
  const int c = info.Compression;
  if (c >= 2 && c <= 4) {
    const size_t bytes = static_cast<size_t>((width + 7) / 8);
    st.Row.resize(std::max(st.Row.size(), bytes + 1));
    uint8_t* row = st.Row.data();
    bool ok;
    if (c == 2) {
      st.Fax.BitPos = (st.Fax.BitPos + 7) & ~int64_t{7};
      ok = FaxDecode1DRow(st.Fax, row, width);
      st.Fax.BitPos = (st.Fax.BitPos + 7) & ~int64_t{7};
    } else if (c == 3 && (info.T4Options & 1) == 0) {
      ok = FaxDecode1DRow(st.Fax, row, width);
    } else {
      ok = FaxDecode2DRow(st.Fax, row, st.Ref.data(), width, c == 3);
      std::memcpy(st.Ref.data(), row, bytes);
    }
    return ok ? row : nullptr;
  }
  st.Row.resize(std::max<size_t>(st.Row.size(), static_cast<size_t>(rowBytes)));
  const uint8_t* src = nullptr;
  if (c == 1) {
    if (st.Cursor > st.Size || rowBytes > st.Size - st.Cursor) return nullptr;
    src = st.Data + st.Cursor;
    st.Cursor += rowBytes;
  } else if (c == 32773) {
    if (!PackBitsDecodeRow(st.Data, st.Size, st.Cursor, st.Row.data(), rowBytes)) return nullptr;
    src = st.Row.data();
  } else if (c == 5) {
    if (info.LzwDecompress == nullptr) return nullptr;
    src = info.LzwDecompress(st.Data, st.Size, static_cast<int>(rowBytes), &st.Lzw);
    if (src == nullptr) return nullptr;
  } else {
    return nullptr;
  }
  const int bits = info.BitsPerSample;
  const bool grey = info.Photometric == 0 || info.Photometric == 1;
  const bool unpack = bits == 4 || (bits >= 2 && bits <= 7) || (bits == 1 && info.Photometric == 3);
  const bool predict = c == 5 && info.Predictor == 2;
  if (!unpack && !predict) return src;  // used in place
  if (src != st.Row.data()) std::memcpy(st.Row.data(), src, static_cast<size_t>(rowBytes));
  if (predict) UndoPredictor(st.Row.data(), width, samples, bits, info.Intel);
  if (unpack) Unpack(st.Row, rowBytes, width * samples, bits, grey);
  return st.Row.data();
}
