// Drives the open dialog the way a user does while Execute runs its modal loop, and writes
// small pictures for the tests. Shared by the dialog and application tests.
#pragma once
#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/file_chooser.h"
#include "dialogs/open_dialog.h"
#include "io/image_io.h"
#include "tests/common/codecs_once.h"

// Runs act on the shown dialog from inside its modal loop; whatever act leaves open is
// cancelled so a failed expectation cannot hang the test.
inline void WhileShown(TOpenDovavOdDialog& d, std::function<void(TIEFileChooser&, QDialog&)> act) {
  QTimer::singleShot(0, [&d, act] {
    QDialog* window = d.Handle();
    if (window == nullptr || d.Chooser() == nullptr) return;
    act(*d.Chooser(), *window);
    if (d.Handle() != nullptr && d.Handle()->isVisible()) d.Handle()->reject();
  });
}

inline void WriteLE(std::ofstream& f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up BMP of w by h: a horizontal ramp of red over a blue constant. With
// keepRows < h only that many rows of pixel data are written (a truncated file).
inline void WriteBmp24(const std::string& path, int w, int h, int keepRows = -1) {
  const uint32_t rowLen = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowLen * static_cast<uint32_t>(h);
  std::ofstream f(path, std::ios::binary);
  f.put('B');
  f.put('M');
  WriteLE(f, 54 + dataSize, 4);
  WriteLE(f, 0, 4);
  WriteLE(f, 54, 4);
  WriteLE(f, 40, 4);
  WriteLE(f, static_cast<uint32_t>(w), 4);
  WriteLE(f, static_cast<uint32_t>(h), 4);
  WriteLE(f, 1, 2);
  WriteLE(f, 24, 2);
  WriteLE(f, 0, 4);
  WriteLE(f, dataSize, 4);
  WriteLE(f, 2835, 4);
  WriteLE(f, 2835, 4);
  WriteLE(f, 0, 4);
  WriteLE(f, 0, 4);
  const int rows = keepRows < 0 ? h : keepRows;
  std::vector<char> row(rowLen, 0);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < w; ++x) {
      row[static_cast<size_t>(3 * x)] = static_cast<char>(200);
      row[static_cast<size_t>(3 * x + 1)] = static_cast<char>(y * 255 / (h > 1 ? h - 1 : 1));
      row[static_cast<size_t>(3 * x + 2)] = static_cast<char>(x * 255 / (w > 1 ? w - 1 : 1));
    }
    f.write(row.data(), static_cast<std::streamsize>(rowLen));
  }
}
