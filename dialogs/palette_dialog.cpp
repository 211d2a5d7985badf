// DUvezoZuPaletteDialog: the palette grid and its mouse handling.
#include "dialogs/palette_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
// Cells are 16 pixels square and 32 to a row, so the grid is 512 pixels wide and 256 entries fill
// 8 rows.
constexpr int kCell = 16, kColumns = 32;
}  // namespace

DUvezoZuPaletteDialog::DUvezoZuPaletteDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("DUvezoZuPaletteDialog");
  setFixedSize(539, 199);
  // With mouse tracking on, move events arrive without a button held, so hovering alone chooses a
  // cell.
  setMouseTracking(true);
  cancel_ = new QPushButton("&Cancel", this);
  cancel_->setObjectName("Button1");
  cancel_->setGeometry(8, 144, 75, 25);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void DUvezoZuPaletteDialog::SetPalette(const TIERGB* entries, int count) {
  entries_.clear();
  // At most 256 entries are kept; a null pointer or a count of zero or less leaves the palette
  // empty. Any earlier choice is dropped.
  if (entries != nullptr && count > 0) entries_.assign(entries, entries + std::min(count, 256));
  chosen_ = -1;
  update();
}

TIERGB DUvezoZuPaletteDialog::ChosenColor() const {
  // With nothing chosen, or a choice past the entries, a default TIERGB is returned.
  return chosen_ >= 0 && chosen_ < Count() ? entries_[static_cast<size_t>(chosen_)] : TIERGB{};
}

int DUvezoZuPaletteDialog::CellAt(const QPoint& p) const {
  if (p.x() < 0 || p.y() < 0 || p.x() >= kColumns * kCell) return -1;
  // Row and column come from integer division: the point (40, 20) is row 1 and column 2, so entry
  // 1 * 32 + 2 = 34. Rows below the last entry give an index of Count() or more, hence -1.
  const int i = p.y() / kCell * kColumns + p.x() / kCell;
  return i < Count() ? i : -1;
}

bool DUvezoZuPaletteDialog::Execute() {
  // Centred on the screen, nothing chosen when it opens.
  chosen_ = -1;
  return exec() == QDialog::Accepted;
}

void DUvezoZuPaletteDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < Count(); ++i) {
    const TIERGB& c = entries_[static_cast<size_t>(i)];
    // Each cell is inset by one pixel on every side, leaving 14 by 14 filled; the chosen cell gets
    // a black border, the others white.
    const QRect cell(i % kColumns * kCell + 1, i / kColumns * kCell + 1, kCell - 2, kCell - 2);
    p.fillRect(cell, QColor(c.r, c.g, c.b));
    p.setPen(i == chosen_ ? Qt::black : Qt::white);
    p.drawRect(cell.adjusted(0, 0, -1, -1));
  }
}

void DUvezoZuPaletteDialog::mouseMoveEvent(QMouseEvent* e) {
  const int i = CellAt(e->position().toPoint());
  // Moving off every cell keeps the last choice, and repaints happen only when the choice changes.
  if (i >= 0 && i != chosen_) {
    chosen_ = i;
    update();
  }
}

void DUvezoZuPaletteDialog::mouseReleaseEvent(QMouseEvent*) {
  // A click before any cell was chosen would take no colour at all.
  if (chosen_ >= 0) accept();
}
