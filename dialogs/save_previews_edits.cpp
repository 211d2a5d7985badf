// TfIOPreviews: what each control does to the working parameters, with the linked colour
// and photometric choices of the TIFF sheets.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <algorithm>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include "dialogs/palette_dialog.h"
#include "dialogs/save_previews_colors.h"
#include "dialogs/save_previews_form.h"
#include "dialogs/word_table.h"
#include "io/image_io.h"
#include "io/io_params.h"
#include "view/image_view.h"

namespace {

// A number typed into an edit; anything unreadable gives the fallback.
int EditNumber(const QLineEdit* e, int fallback) {
  // Surrounding spaces are ignored: " 75 " gives 75, while "abc" or an empty edit gives fallback.
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  return ok ? v : fallback;
}

void SetColors(TIOParamsVals& w, const QComboBox* c) {
  // The item data packs bits and samples: 2051 is 8 * 256 + 3, so 8 bits and 3 samples.
  const int data = c->currentData().toInt();
  w.BitsPerSample = ColorChoiceBits(data);
  w.SamplesPerPixel = ColorChoiceSamples(data);
}

void SelectText(QComboBox* c, const char* text) {
  // Signals are blocked so the combo's own handler does not run; a text not found gives index -1
  // and clears the selection.
  const QSignalBlocker block(c);
  c->setCurrentIndex(c->findText(text));
}

// Every compression from ioTiffCCITT1D to ioTiffG4Fax inclusive counts as fax.
bool IsFax(int compression) { return compression >= ioTiffCCITT1D && compression <= ioTiffG4Fax; }

}  // namespace

// Each control is wired to a store lambda that writes one field of *work_, followed by Changed().
// While active_ is false the controls can change without touching the parameters.
void TfIOPreviews::ConnectEdits() {
  TPreviewSheets& s = sheets_;
  TIOParamsVals& w = *work_;
  const auto combo = [this](QComboBox* c, auto store) {
    connect(c, &QComboBox::currentIndexChanged, this, [this, store](int i) {
      // An index of -1 means the combo has no current item and is ignored.
      if (!active_ || i < 0) return;
      store(i);
      Changed();
    });
  };
  const auto spin = [this](QSpinBox* c, auto store) {
    connect(c, &QSpinBox::valueChanged, this, [this, store](int v) {
      if (!active_) return;
      store(v);
      Changed();
    });
  };
  const auto check = [this](QCheckBox* c, auto store) {
    connect(c, &QCheckBox::toggled, this, [this, store](bool v) {
      if (!active_) return;
      store(v);
      Changed();
    });
  };
  const auto text = [this](QLineEdit* c, auto store) {
    connect(c, &QLineEdit::textEdited, this, [this, store](const QString& v) {
      if (!active_) return;
      store(v.toStdString());
      Changed();
    });
  };
  // A numeric edit and its track bar move together.
  const auto numeric = [this](QLineEdit* e, QSlider* t, int fallback, auto store) {
    // The slider is moved under a signal blocker; otherwise its valueChanged would rewrite the
    // edit's text while it is being typed and store the value a second time.
    connect(e, &QLineEdit::textEdited, this, [this, e, t, fallback, store](const QString&) {
      if (!active_) return;
      const int v = EditNumber(e, fallback);
      {
        const QSignalBlocker block(t);
        t->setValue(v);
      }
      store(v);
      Changed();
    });
    connect(t, &QSlider::valueChanged, this, [this, e, store](int v) {
      if (!active_) return;
      // setText does not emit textEdited, so the edit's handler does not run back.
      e->setText(QString::number(v));
      store(v);
      Changed();
    });
  };

  // Both quality edits write JpegQuality; unreadable text counts as 50.
  numeric(s.Edit1, s.TrackBar1, 50, [&w](int v) { w.JpegQuality = v; });
  numeric(s.Edit3, s.TrackBar2, 50, [&w](int v) { w.JpegQuality = v; });
  // The item index is cast straight to the enumeration, so the combo's items must follow its
  // order.
  combo(s.ComboBox1, [&w](int i) { w.JpegDCTMethod = static_cast<TIEJpegDCTMethod>(i); });
  spin(s.Edit2, [&w](int v) { w.JpegSmoothing = v; });
  combo(s.ComboBox2, [&w](int i) { w.JpegColorSpace = static_cast<TIEJpegColorSpace>(i); });
  check(s.CheckBox1, [&w](bool v) { w.JpegOptimalHuffman = v; });
  check(s.CheckBox2, [&w](bool v) { w.JpegProgressive = v; });

  combo(s.ComboBox3, [&w](int i) { w.TiffCompression = static_cast<TIETiffCompression>(i); });
  spin(s.Edit4, [&w](int v) { w.TiffPageIndex = v; });
  // The photometric picks the colours: white-is-zero and black-is-zero keep "B/W" if chosen and
  // otherwise take "256", palette takes "256", the transparency mask leaves them, and the rest
  // take "16M".
  combo(s.ComboBox4, [&w, &s](int i) {
    w.TiffPhotometric = static_cast<TIETiffPhotometric>(i);
    QComboBox* colors = s.ComboBox5;
    if (i == ioTiffWhiteIsZero || i == ioTiffBlackIsZero) {
      if (colors->currentText() != "B/W") SelectText(colors, "256");
    } else if (i == ioTiffPalette) {
      SelectText(colors, "256");
    } else if (i != ioTiffTransparencyMask) {
      SelectText(colors, "16M");
    }
    SetColors(w, colors);
    // "16M" gives 3 samples; CMYK needs 4.
    if (i == ioTiffCMYK) w.SamplesPerPixel = 4;
  });
  // The colours pick the photometric in turn: "B/W" gives black-is-zero, "16" gives palette, and
  // "256" gives palette unless a grey photometric is already set. With RGB chosen, picking "256"
  // switches to palette.
  combo(s.ComboBox5, [&w, &s](int) {
    QComboBox* colors = s.ComboBox5;
    SetColors(w, colors);
    const int p = s.ComboBox4->currentIndex();
    const QString t = colors->currentText();
    int photometric = p;
    if (t == "B/W") photometric = ioTiffBlackIsZero;
    else if (t == "16") photometric = ioTiffPalette;
    else if (t == "256" && p != ioTiffWhiteIsZero && p != ioTiffBlackIsZero) photometric = ioTiffPalette;
    if (photometric != p) {
      // Blocked so the photometric handler does not select colours again.
      const QSignalBlocker block(s.ComboBox4);
      s.ComboBox4->setCurrentIndex(photometric);
    }
    w.TiffPhotometric = static_cast<TIETiffPhotometric>(photometric);
    if (photometric == ioTiffCMYK && w.SamplesPerPixel == 3) w.SamplesPerPixel = 4;
  });
  spin(s.Edit5, [&w](int v) { w.TiffXPosition = v; });
  spin(s.Edit6, [&w](int v) { w.TiffYPosition = v; });
  text(s.Edit7, [&w](std::string v) { w.TiffDocumentName = std::move(v); });
  text(s.Edit8, [&w](std::string v) { w.TiffImageDescription = std::move(v); });
  text(s.Edit9, [&w](std::string v) { w.TiffPageName = std::move(v); });
  spin(s.Edit10, [&w](int v) { w.TiffPageNumber = v; });
  spin(s.Edit11, [&w](int v) { w.TiffPageCount = v; });

  // Simplified TIFF: fax compressions are bilevel only.
  combo(s.ComboBox6, [&w, &s](int i) {
    // Item 6 stands for PackBits; the other items cast straight to the enumeration.
    w.TiffCompression = static_cast<TIETiffCompression>(i == 6 ? ioTiffPackBits : i);
    // A fax compression forces the "2" colour choice.
    if (IsFax(w.TiffCompression)) {
      SelectText(s.ComboBox7, "2");
      SetColors(w, s.ComboBox7);
    }
  });
  combo(s.ComboBox7, [&w, &s](int) {
    SetColors(w, s.ComboBox7);
    // More than one bit with a fax compression sets the compression back to uncompressed, item 0,
    // with its handler blocked.
    if (w.BitsPerSample * w.SamplesPerPixel > 1 && IsFax(w.TiffCompression)) {
      const QSignalBlocker block(s.ComboBox6);
      s.ComboBox6->setCurrentIndex(0);
      w.TiffCompression = ioTiffUncompressed;
    }
  });

  spin(s.Edit12, [&w](int v) { w.GifImageIndex = v; });
  combo(s.ComboBox8, [&w, &s](int) { SetColors(w, s.ComboBox8); });
  combo(s.ComboBox9, [&w, &s](int) { SetColors(w, s.ComboBox9); });
  check(s.CheckBox3, [&w](bool v) { w.GifTransparent = v; });
  check(s.CheckBox4, [&w](bool v) { w.GifInterlaced = v; });
  spin(s.Edit13, [&w](int v) { w.GifDelay = v; });
  spin(s.Edit14, [&w](int v) { w.GifLeft = v; });
  spin(s.Edit15, [&w](int v) { w.GifTop = v; });

  combo(s.ComboBox10, [&w](int i) { w.BmpCompression = static_cast<uint8_t>(i); });
  combo(s.ComboBox11, [&w, &s](int) { SetColors(w, s.ComboBox11); });
  combo(s.ComboBox12, [&w](int i) { w.PcxCompression = static_cast<TIEPcxCompression>(i); });
  combo(s.ComboBox13, [&w, &s](int) { SetColors(w, s.ComboBox13); });

  combo(s.ComboBox14, [&w, &s](int) { SetColors(w, s.ComboBox14); });
  combo(s.ComboBox15, [&w](int i) { w.PngFilter = static_cast<TIEPngFilter>(i); });
  check(s.CheckBox5, [&w](bool v) { w.PngInterlaced = v; });
  combo(s.ComboBox16, [&w](int i) { w.PngCompression = i; });

  combo(s.ComboBox17, [&w, &s](int) { SetColors(w, s.ComboBox17); });
  check(s.CheckBox6, [&w](bool v) { w.TgaCompressed = v; });
  text(s.Edit16, [&w](std::string v) { w.TgaJobName = std::move(v); });
  text(s.Edit17, [&w](std::string v) { w.TgaImageID = std::move(v); });

  // The edit holds thousandths of the rate: 250 gives 0.25, and unreadable text gives 1000, so
  // 1.0.
  numeric(s.Edit18, s.TrackBar3, 1000, [&w](int v) { w.J2kRate = v / 1000.0; });
  combo(s.ComboBox18, [&w, &s](int i) {
    // The item gives both the colours and, by its index, the colour space.
    SetColors(w, s.ComboBox18);
    w.J2kColorSpace = static_cast<TIEJ2kColorSpace>(i);
  });

  // The colour panels open the colour dialog on a click.
  const std::pair<QFrame*, TIERGB*> panels[] = {
      {s.Panel3, &w.GifTransparentColor}, {s.Panel4, &w.GifBackground}, {s.Panel5, &w.PngBackground},
      {s.Panel6, &w.TgaKeyColor}};
  // Each panel keeps the address of its colour field in *work_ as a property, which eventFilter
  // reads back on a click.
  for (const auto& [panel, color] : panels) {
    panel->installEventFilter(this);
    panel->setProperty("zxColorTarget", QVariant::fromValue(static_cast<void*>(color)));
  }
}

void TfIOPreviews::PickColor(QFrame* panel, TIERGB& color) {
  if (!active_) return;
  // A preview reduced to a palette offers its entries; otherwise any colour.
  const TIOParamsVals& preview = Result().ImageIO().Params();
  // The palette dialog is given no more entries than the colour map really holds.
  if (preview.ColorMapCount > 0 && !preview.ColorMap.empty()) {
    DUvezoZuPaletteDialog dlg(this);
    dlg.SetPalette(preview.ColorMap.data(), std::min<int>(preview.ColorMapCount, static_cast<int>(preview.ColorMap.size())));
    if (!dlg.Execute()) return;
    color = dlg.ChosenColor();
  } else {
    QColorDialog dlg(QColor(color.r, color.g, color.b), this);
    dlg.setObjectName("ColorDialog1");
    // Qt's own dialog has Qt children, so findChild can reach its button box.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (auto* cancel = dlg.findChild<QDialogButtonBox*>(); cancel != nullptr && cancel->button(QDialogButtonBox::Cancel))
      cancel->button(QDialogButtonBox::Cancel)->setText("&Cancel");
    if (dlg.exec() != QDialog::Accepted) return;
    const QColor q = dlg.selectedColor();
    color = CreateRGB(static_cast<uint8_t>(q.red()), static_cast<uint8_t>(q.green()), static_cast<uint8_t>(q.blue()));
  }
  // Cancelling either dialog has already returned, leaving the colour and the panel as they were.
  const QColor c(color.r, color.g, color.b);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, c);
  panel->setPalette(pal);
  Changed();
}

bool TfIOPreviews::eventFilter(QObject* watched, QEvent* event) {
  auto* panel = qobject_cast<QFrame*>(watched);
  // A release on any filtered frame is consumed, even one without a colour target; other events go
  // on to QDialog.
  if (panel != nullptr && event->type() == QEvent::MouseButtonRelease) {
    auto* color = static_cast<TIERGB*>(panel->property("zxColorTarget").value<void*>());
    if (color != nullptr) PickColor(panel, *color);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
