#include "app/folder_browse.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "io/format_registry.h"

QStringList ReadablePictureExtensions() {
  QStringList out;
  for (int i = 0; i < FormatCount(); ++i) {
    const TIEFormatEntry* e = FormatEntryAt(i);
    if (e == nullptr || e->Reader == nullptr) continue;
    for (const QString& ext : QString::fromStdString(e->ExtensionList).split(';', Qt::SkipEmptyParts)) {
      const QString lower = ext.trimmed().toLower();
      if (!lower.isEmpty() && !out.contains(lower)) out << lower;
    }
  }
  return out;
}

bool IsReadablePictureName(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  return !ext.isEmpty() && ReadablePictureExtensions().contains(ext);
}

namespace {

// One run of digits or of other characters, from i; i moves past it.
QStringView Run(const QString& s, qsizetype& i) {
  const qsizetype start = i;
  const bool digits = s[i].isDigit();
  while (i < s.size() && s[i].isDigit() == digits) ++i;
  return QStringView(s).mid(start, i - start);
}

// Digit runs by value: leading zeros dropped, then the longer number is the larger.
int CompareNumbers(QStringView a, QStringView b) {
  while (a.size() > 1 && a.front() == '0') a = a.mid(1);
  while (b.size() > 1 && b.front() == '0') b = b.mid(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool NaturalLess(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitsA = a[i].isDigit(), digitsB = b[j].isDigit();
    const QStringView ra = Run(a, i), rb = Run(b, j);
    int c = 0;
    if (digitsA && digitsB)
      c = CompareNumbers(ra, rb);
    else
      c = ra.compare(rb, Qt::CaseInsensitive);
    if (c != 0) return c < 0;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();  // the shorter name first
  // Names equal but for case or leading zeros still get one fixed order.
  return a < b;
}

QStringList PicturesInFolder(const QString& folder) {
  const QStringList exts = ReadablePictureExtensions();
  QStringList names;
  const QDir dir(folder);
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden))
    if (exts.contains(fi.suffix().toLower())) names << fi.fileName();
  std::sort(names.begin(), names.end(), NaturalLess);
  QStringList paths;
  paths.reserve(names.size());
  for (const QString& n : names) paths << dir.absoluteFilePath(n);
  return paths;
}
