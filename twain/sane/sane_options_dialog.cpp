/*
 * Builds a scrollable Qt form with one editor for each settable, single-valued SANE option,
 * grouped as SANE's group options dictate, plus Scan and Close buttons that only call back into
 * the owner. Every edit is written straight to the device and then followed by Reload. Reload
 * re-reads all options, enables only the active ones and refreshes their values, because one
 * change can switch other options on or off or adjust them. The reloading_ flag keeps these
 * programmatic updates from being written back to the device. The owner's changed callback runs
 * after each accepted edit, and closing the window is left to the close callback.
 */
#include "twain/sane/sane_options_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

TSaneOptionsDialog::TSaneOptionsDialog(TSaneDevice& device, const QString& title, std::function<void()> scan,
                                       std::function<void()> close, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), device_(device), close_(std::move(close)), changed_(std::move(changed)) {
  setObjectName("SaneOptionsDialog");
  setWindowTitle(title);
  auto* content = new QWidget;
  auto* groups = new QVBoxLayout(content);
  QFormLayout* form = nullptr;
  // Starts at 1 because option 0 is the count, not an editable option.
  for (int i = 1; i < device_.OptionCount(); ++i) {
    const SANE_Option_Descriptor* d = device_.Descriptor(i);
    if (d == nullptr) continue;
    // Options that come before the first group still need a form, so an untitled box is opened for
    // them.
    if (d->type == SANE_TYPE_GROUP || form == nullptr) {
      auto* box = new QGroupBox(d->type == SANE_TYPE_GROUP && d->title ? QString::fromUtf8(d->title) : QString());
      form = new QFormLayout(box);
      groups->addWidget(box);
      if (d->type == SANE_TYPE_GROUP) continue;
    }
    // Read-only options and buttons get no editor; inactive options do get one, and Reload
    // disables it.
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || d->type == SANE_TYPE_BUTTON) continue;
    if (QWidget* editor = MakeEditor(i)) {
      editor->setObjectName(QString::fromUtf8(d->name ? d->name : ""));
      editor->setToolTip(QString::fromUtf8(d->desc ? d->desc : ""));
      // Falls back to the SANE name when the option has no title.
      form->addRow(QString::fromUtf8(d->title ? d->title : d->name), editor);
      // Reload walks only these option and widget pairs.
      editors_.emplace_back(i, editor);
    }
  }
  groups->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A minimum width of the content's preferred width, with horizontal scrolling off, keeps editors
  // from being squeezed; the window is then sized 60 pixels wider than that.
  content->setMinimumWidth(content->sizeHint().width());

  auto* scanButton = new QPushButton("Scan");
  scanButton->setObjectName("ScanButton");
  scanButton->setDefault(true);
  scanButton_ = scanButton;
  auto* closeButton = new QPushButton("Close");
  closeButton->setObjectName("CloseButton");
  // scan is moved into the lambda, because the constructor parameter ends with the constructor.
  connect(scanButton, &QPushButton::clicked, this, [scan = std::move(scan)] { scan(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { close_(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(scanButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll);
  layout->addLayout(buttons);
  resize(content->sizeHint().width() + 60, 620);
  // Fills every editor from the device before the dialog is shown; reloading_ keeps the resulting
  // signals from writing values back.
  Reload();
}

QWidget* TSaneOptionsDialog::MakeEditor(int option) {
  const SANE_Option_Descriptor* d = device_.Descriptor(option);
  // Multi-word options other than strings get no editor, because the number accessors only handle
  // the first word.
  if (d->size > static_cast<SANE_Int>(sizeof(SANE_Word)) && d->type != SANE_TYPE_STRING) return nullptr;  // vectors
  switch (d->type) {
    case SANE_TYPE_BOOL: {
      auto* box = new QCheckBox;
      connect(box, &QCheckBox::toggled, this, [this, option](bool on) {
        if (!reloading_ && device_.SetNumber(option, on ? 1 : 0)) Changed();
      });
      return box;
    }
    case SANE_TYPE_STRING: {
      // Only strings with a choice list get an editor, a combo box; free-text strings get none.
      if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return nullptr;
      auto* combo = new QComboBox;
      for (const std::string& s : device_.StringChoices(option)) combo->addItem(QString::fromUtf8(s.c_str()));
      connect(combo, &QComboBox::currentTextChanged, this, [this, option](const QString& text) {
        if (!reloading_ && device_.SetString(option, text.toStdString())) Changed();
      });
      return combo;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
      if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        auto* combo = new QComboBox;
        // Item data keeps the exact double, so the handler sets the listed value rather than
        // re-parsing the label.
        for (double w : device_.WordChoices(option)) combo->addItem(QString::number(w), w);
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, option, combo](int index) {
          if (!reloading_ && index >= 0 && device_.SetNumber(option, combo->itemData(index).toDouble())) Changed();
        });
        return combo;
      }
      // Without a range constraint, Range leaves these wide defaults, and the spin box then
      // accepts almost any value with a step of 1.
      double min = -1e9, max = 1e9, quant = 0;
      device_.Range(option, min, max, quant);
      auto* spin = new QDoubleSpinBox;
      // Fixed options show two decimals and integers show none; SetNumber rounds any fraction for
      // integers.
      spin->setDecimals(d->type == SANE_TYPE_FIXED ? 2 : 0);
      spin->setRange(min, max);
      spin->setSingleStep(quant > 0 ? quant : 1);
      // The value is sent once editing finishes rather than on every keystroke.
      spin->setKeyboardTracking(false);
      connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, option](double v) {
        if (!reloading_ && device_.SetNumber(option, v)) Changed();
      });
      return spin;
    }
    default:
      return nullptr;
  }
}

// Reload runs first, so the dialog already shows the device's state when the owner's callback
// syncs capabilities.
void TSaneOptionsDialog::Changed() {
  Reload();
  if (changed_) changed_();
}

void TSaneOptionsDialog::Reload() {
  reloading_ = true;
  for (auto& [option, editor] : editors_) {
    // Inactive editors are greyed out and keep their last shown value.
    editor->setEnabled(device_.Active(option));
    if (!device_.Active(option)) continue;
    if (auto* box = qobject_cast<QCheckBox*>(editor)) {
      box->setChecked(device_.GetNumber(option).value_or(0) != 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      // String combos are matched by text. Word-list combos fall through, because GetString
      // returns nothing for numeric options, and are matched by value within 1e-6; if nothing
      // matches, the selection stays as it was.
      if (auto text = device_.GetString(option)) {
        combo->setCurrentText(QString::fromUtf8(text->c_str()));
      } else if (auto v = device_.GetNumber(option)) {
        for (int i = 0; i < combo->count(); ++i)
          if (std::fabs(combo->itemData(i).toDouble() - *v) < 1e-6) combo->setCurrentIndex(i);
      }
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
      spin->setValue(device_.GetNumber(option).value_or(0));
    }
  }
  reloading_ = false;
}

// Scan stays disabled while a page is requested; the owner re-enables it when pages are discarded.
void TSaneOptionsDialog::SetScanning(bool scanning) { scanButton_->setEnabled(!scanning); }

void TSaneOptionsDialog::closeEvent(QCloseEvent* event) {
  // Closing the window is the user's "Close": the application decides when the dialog goes.
  event->ignore();
  close_();
}
