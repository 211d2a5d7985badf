/*
 * Builds an open-dialog panel from plain widgets and keeps the file list in step with the current
 * folder and the selected type. SetFolder and SetFilters both lead to Relist, which lists folders
 * and then the files matching the type's patterns. A list selection writes names into the
 * file-name line, and ChosenPaths reads them back, resolving each against the folder and the
 * default extension. Enter in either line and the Open button end in SetFolder or Confirm. The
 * owner hears of changes only through the On* callbacks, each of which may be left empty.
 */
#include "dialogs/file_chooser.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every places and list item keeps its absolute path under kPathRole; file-list items also record
// under kDirRole whether they are folders, so activation and selection can tell the two apart.
constexpr int kPathRole = Qt::UserRole;
constexpr int kDirRole = Qt::UserRole + 1;

QStringList PatternList(const std::string& patterns) {
  QStringList out;
  // Splits a semicolon list and trims each part: "*.tif; *.tiff;" gives "*.tif" and "*.tiff", and
  // the empty tail is dropped.
  for (const QString& p : QString::fromStdString(patterns).split(';', Qt::SkipEmptyParts)) out << p.trimmed();
  return out;
}

void AddPlace(QListWidget* places, const QString& caption, QStandardPaths::StandardLocation where) {
  const QString path = QStandardPaths::writableLocation(where);
  // A location with no writable path on this system, or one that is not an existing folder, gets
  // no entry.
  if (path.isEmpty() || !QFileInfo(path).isDir()) return;
  auto* item = new QListWidgetItem(QFileIconProvider().icon(QFileIconProvider::Folder), caption, places);
  item->setData(kPathRole, path);
}

}  // namespace

TIEFileChooser::TIEFileChooser(QWidget* parent) : QWidget(parent) {
  setObjectName("FileChooser");
  lookin_ = new QLineEdit(this);
  lookin_->setObjectName("LookInEdit");
  up_ = new QToolButton(this);
  up_->setObjectName("UpButton");
  up_->setText("Up");
  up_->setIcon(QFileIconProvider().icon(QFileIconProvider::Folder));
  up_->setToolTip("Up One Level");
  places_ = new QListWidget(this);
  places_->setObjectName("PlacesBar");
  places_->setFixedWidth(84);
  places_->setViewMode(QListView::IconMode);
  places_->setMovement(QListView::Static);
  places_->setFlow(QListView::TopToBottom);
  places_->setWrapping(false);
  places_->setSpacing(2);
  AddPlace(places_, "Home", QStandardPaths::HomeLocation);
  AddPlace(places_, "Desktop", QStandardPaths::DesktopLocation);
  AddPlace(places_, "Documents", QStandardPaths::DocumentsLocation);
  AddPlace(places_, "Pictures", QStandardPaths::PicturesLocation);
  auto* root = new QListWidgetItem(QFileIconProvider().icon(QFileIconProvider::Drive), "Computer", places_);
  root->setData(kPathRole, QDir::rootPath());
  list_ = new QListWidget(this);
  list_->setObjectName("FileList");
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  // Items keep their own widths so long names show whole; each column is as wide as its
  // widest name.
  list_->setUniformItemSizes(false);
  name_ = new QLineEdit(this);
  name_->setObjectName("FileNameEdit");
  types_ = new QComboBox(this);
  types_->setObjectName("FileTypeCombo");
  readonly_ = new QCheckBox("Open as read-only", this);
  readonly_->setObjectName("ReadOnlyCheck");
  open_ = new QPushButton("Open", this);
  open_->setObjectName("OpenButton");
  open_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelButton");

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Look in:", this));
  top->addWidget(lookin_, 1);
  top->addWidget(up_);
  auto* middle = new QHBoxLayout;
  middle->addWidget(places_);
  middle->addWidget(list_, 1);
  auto* bottom = new QGridLayout;
  bottom->addWidget(new QLabel("File name:", this), 0, 0);
  bottom->addWidget(name_, 0, 1);
  bottom->addWidget(open_, 0, 2);
  bottom->addWidget(new QLabel("Files of type:", this), 1, 0);
  bottom->addWidget(types_, 1, 1);
  bottom->addWidget(cancel_, 1, 2);
  bottom->addWidget(readonly_, 2, 1);
  bottom->setColumnStretch(1, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(top);
  outer->addLayout(middle, 1);
  outer->addLayout(bottom);

  QObject::connect(up_, &QToolButton::clicked, this, [this] {
    QDir d(folder_);
    // cdUp fails at the root, and the folder then stays as it is.
    if (d.cdUp()) SetFolder(d.absolutePath());
  });
  // Enter in "Look in" changes the folder and nothing else.
  lookin_->installEventFilter(this);
  QObject::connect(places_, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem* item) { SetFolder(item->data(kPathRole).toString()); });
  QObject::connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ItemActivated(item); });
  QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  // The name line is filtered too, so Enter there confirms through eventFilter.
  name_->installEventFilter(this);
  QObject::connect(open_, &QPushButton::clicked, this, [this] { Confirm(); });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
    if (OnCancel) OnCancel();
  });
  // listing_ is set while SetFilters refills the combo, so the index changes that causes neither
  // relist nor notify; SetFilters relists once itself.
  QObject::connect(types_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (listing_) return;
    Relist();
    if (OnTypeChange) OnTypeChange();
  });
}

bool TIEFileChooser::eventFilter(QObject* watched, QEvent* event) {
  // Enter is taken here so the dialog's default button does not act on it a second time.
  if ((watched == lookin_ || watched == name_) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // A folder typed with native separators is converted before SetFolder; a path that is not a
      // folder only restores the line.
      if (watched == lookin_)
        SetFolder(QDir::fromNativeSeparators(lookin_->text().trimmed()));
      else
        Confirm();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TIEFileChooser::FocusFileName() { name_->setFocus(Qt::OtherFocusReason); }

void TIEFileChooser::SetConfirmText(const QString& text) { open_->setText(text); }

void TIEFileChooser::SetFilters(const std::vector<std::pair<std::string, std::string>>& pairs, int index) {
  listing_ = true;
  types_->clear();
  patterns_.clear();
  for (const auto& [description, pattern] : pairs) {
    types_->addItem(QString::fromStdString(description));
    patterns_.push_back(pattern);
  }
  // The one-based index is clamped into range and made zero-based: with three pairs, 0 selects the
  // first and 5 the third. With no pairs the combo stays empty.
  if (!pairs.empty()) types_->setCurrentIndex(std::clamp(index, 1, static_cast<int>(pairs.size())) - 1);
  listing_ = false;
  if (!folder_.isEmpty()) Relist();
}

// An empty combo has current index -1, so this answers 0.
int TIEFileChooser::FilterIndex() const { return types_->currentIndex() + 1; }

QString TIEFileChooser::FilterPattern() const {
  const int i = types_->currentIndex();
  // Answers an empty pattern when no type is selected, which Relist treats as all files.
  return i >= 0 && i < static_cast<int>(patterns_.size()) ? QString::fromStdString(patterns_[static_cast<size_t>(i)])
                                                           : QString();
}

void TIEFileChooser::SetFolder(const QString& dir) {
  const QFileInfo info(dir);
  if (!info.isDir()) {
    // A path that is not a folder leaves folder_ and the listing as they were and puts the current
    // folder back into the line.
    lookin_->setText(folder_);
    return;
  }
  folder_ = info.absoluteFilePath();
  lookin_->setText(QDir::toNativeSeparators(folder_));
  Relist();
  if (OnFolderChange) OnFolderChange();
}

void TIEFileChooser::Relist() {
  // Signals are blocked so that clearing and refilling the list do not run SelectionChanged and
  // overwrite the typed name.
  const QSignalBlocker block(list_);
  list_->clear();
  QDir dir(folder_);
  const QDir::Filters hidden = showhidden_ ? QDir::Hidden : QDir::Filters();
  static const QFileIconProvider icons;
  // Folders come first whatever the type, and each group is sorted by name without regard to case.
  for (const QFileInfo& fi :
       dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(icons.icon(QFileIconProvider::Folder), fi.fileName(), list_);
    item->setData(kPathRole, fi.absoluteFilePath());
    item->setData(kDirRole, true);
  }
  QStringList patterns = PatternList(FilterPattern().toStdString());
  if (patterns.isEmpty()) patterns << "*";
  for (const QFileInfo& fi : dir.entryInfoList(patterns, QDir::Files | hidden, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(icons.icon(QFileIconProvider::File), fi.fileName(), list_);
    item->setData(kPathRole, fi.absoluteFilePath());
    item->setData(kDirRole, false);
  }
}

void TIEFileChooser::SetFileNameText(const QString& text) { name_->setText(text); }

QString TIEFileChooser::FileNameText() const { return name_->text(); }

void TIEFileChooser::SetMultiSelect(bool on) {
  list_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TIEFileChooser::SetPlacesBarVisible(bool on) { places_->setVisible(on); }

void TIEFileChooser::SetReadOnlyBox(bool shown, bool checked) {
  readonly_->setVisible(shown);
  readonly_->setChecked(checked);
}

bool TIEFileChooser::ReadOnlyChecked() const { return readonly_->isChecked(); }

QString TIEFileChooser::Resolve(const QString& name) const {
  QString path = QDir::isAbsolutePath(name) ? name : QDir(folder_).filePath(name);
  // Example: in folder /data, "scan" with default extension "tif" becomes /data/scan.tif when
  // /data/scan does not exist; "scan.png" or an existing "scan" is kept.
  if (!QFileInfo::exists(path) && QFileInfo(path).suffix().isEmpty() && !defaultext_.isEmpty())
    path += defaultext_.startsWith('.') ? defaultext_ : "." + defaultext_;
  // cleanPath also folds "." and ".." parts of a typed name into a plain path.
  return QDir::cleanPath(path);
}

QString TIEFileChooser::CurrentPath() const {
  // The selected entry, unless the user has typed something else since.
  const QListWidgetItem* item = list_->currentItem();
  const QString typed = name_->text().trimmed();
  // A leading quote means a multiple selection filled the line, so the current item stands for the
  // choice; a folder entry, or a name changed by typing, falls through to the typed text.
  if (item != nullptr && item->isSelected() && !item->data(kDirRole).toBool() &&
      (typed == item->text() || typed.startsWith('"')))
    return item->data(kPathRole).toString();
  const QStringList chosen = ChosenPaths();
  // Several typed names, or none, give no single path.
  return chosen.size() == 1 ? chosen.front() : QString();
}

QStringList TIEFileChooser::ChosenPaths() const {
  const QString text = name_->text().trimmed();
  QStringList names;
  // Quoted names sit at odd positions after splitting on quotes: "a.tif" "b.tif" splits into an
  // empty part, a.tif, a space, b.tif and an empty part. Text without quotes is one name, spaces
  // included.
  if (text.contains('"')) {
    const QStringList parts = text.split('"');
    for (int i = 1; i < parts.size(); i += 2)
      if (!parts[i].isEmpty()) names << parts[i];
  } else if (!text.isEmpty()) {
    names << text;
  }
  QStringList out;
  for (const QString& n : names) out << Resolve(n);
  return out;
}

void TIEFileChooser::SelectPath(const QString& path) {
  const QFileInfo info(path);
  // Entering another folder relists it, so the search below sees that folder's entries.
  if (info.absolutePath() != folder_) SetFolder(info.absolutePath());
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (item->data(kPathRole).toString() == info.absoluteFilePath()) {
      // Selection signals are not blocked here, so SelectionChanged fills the name line and fires
      // OnSelectionChange.
      list_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
      return;
    }
  }
  // Not listed (hidden by the type): typed by name, as a user could.
  list_->clearSelection();
  name_->setText(info.fileName());
  if (OnSelectionChange) OnSelectionChange();
}

void TIEFileChooser::ItemActivated(QListWidgetItem* item) {
  if (item->data(kDirRole).toBool())
    SetFolder(item->data(kPathRole).toString());
  else
    Confirm();
}

void TIEFileChooser::SelectionChanged() {
  QStringList files;
  for (const QListWidgetItem* item : list_->selectedItems())
    if (!item->data(kDirRole).toBool()) files << item->text();
  if (files.size() == 1)
    name_->setText(files.front());
  else if (files.size() > 1)
    name_->setText("\"" + files.join("\" \"") + "\"");
  if (OnSelectionChange) OnSelectionChange();
}

void TIEFileChooser::Confirm() {
  const QStringList paths = ChosenPaths();
  if (paths.isEmpty()) return;
  // A single name that is a folder is entered instead of chosen, and the line is cleared for the
  // next name.
  if (paths.size() == 1 && QFileInfo(paths.front()).isDir()) {
    name_->clear();
    SetFolder(paths.front());
    return;
  }
  // When files must exist, any chosen path that is not an existing file stops the choice without a
  // message.
  if (filemustexist_)
    for (const QString& p : paths)
      if (!QFileInfo(p).isFile()) return;
  if (OnFileOk) OnFileOk(paths);
}
