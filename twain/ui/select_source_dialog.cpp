/*
 * Shows a modal Qt list of the sources' product names. It reports whether the user chose a source,
 * cancelled, or could not be asked at all.
 */
#include "twain/ui/select_source_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "platform/message_pump.h"
#include "twain/protocol/identity.h"

TSelectOutcome RunSelectSourceDialog(const std::vector<TSourceEntry>& sources, size_t& index, void* parentWindow) {
  // Widgets need a full QApplication and its own thread; otherwise no dialog is shown and index is
  // left untouched.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
      QThread::currentThread() != QCoreApplication::instance()->thread())
    return TSelectOutcome::Unavailable;
  QWidget* parent = nullptr;
  // The handle's Toolkit widget becomes the parent only when Magic matches; otherwise the dialog
  // has no parent.
  if (auto* window = static_cast<TWindowHandle>(parentWindow); window != nullptr && window->Magic == kWindowMagic)
    parent = static_cast<QWidget*>(window->Toolkit);

  QDialog dialog(parent);
  dialog.setObjectName("SelectSourceDialog");
  dialog.setWindowTitle("Select Source");
  auto* list = new QListWidget(&dialog);
  list->setObjectName("SourceList");
  for (const TSourceEntry& s : sources) list->addItem(QString::fromUtf8(TwainText(s.Identity.ProductName).c_str()));
  // An out-of-range index leaves no row current, so OK starts disabled.
  if (index < sources.size()) list->setCurrentRow(static_cast<int>(index));
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("OkButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("CancelButton");
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // OK is enabled only while some row is current.
  QObject::connect(list, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });
  ok->setEnabled(list->currentRow() >= 0);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Sources:", &dialog));
  layout->addWidget(list);
  layout->addLayout(buttons);
  dialog.resize(360, 260);

  // A double-click also accepts. index is written only when the outcome is Chosen.
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return TSelectOutcome::Cancelled;
  index = static_cast<size_t>(list->currentRow());
  return TSelectOutcome::Chosen;
}
