/*
 * Turns a failed load's raw reason and the format detected from the file's bytes into a short
 * lower-case phrase for the error message. A mismatch between the expected format and the detected
 * format family wins over the reader's own reason; otherwise the reason is tidied and given the
 * format's name.
 */
#include "app/load_messages.h"

// Any type not listed gives an empty name, which PlainLoadReason treats as an unknown format.
QString FormatShortName(TIEFileType type) {
  switch (type) {
    case ftTIFF: return "TIFF";
    case ftGIF: return "GIF";
    case ftJPEG: return "JPEG";
    case ftPCX: return "PCX";
    case ftBMP: return "BMP";
    case ftICO: return "icon";
    case ftCUR: return "cursor";
    case ftPNG: return "PNG";
    case ftWMF: return "WMF";
    case ftEMF: return "EMF";
    case ftTGA: return "TGA";
    case ftPXM: return "PNM";
    case ftJP2: case ftJ2K: return "JPEG 2000";
    default: return QString();
  }
}

QString PlainLoadReason(const std::string& reason, TIEFileType expected, TIEFileType content) {
  const QString name = FormatShortName(expected);
  // Icons and cursors share a signature; so do the two JPEG 2000 forms.
  const bool sameFamily = (expected == ftICO || expected == ftCUR) ? (content == ftICO || content == ftCUR)
                          : (expected == ftJP2 || expected == ftJ2K) ? (content == ftJP2 || content == ftJ2K)
                                                                       : content == expected;
  // ftUnknown content also differs from a known expected type, so a file whose bytes match no
  // format reads as "not a PNG file".
  if (!name.isEmpty() && !sameFamily) {
    // The article follows the name's first letter: "not an EMF file", "not a TIFF file".
    const QString article = QString("aeiou").contains(name.front().toLower()) ? "an" : "a";
    return QString("not %1 %2 file").arg(article, name);
  }
  // After trimming, the first letter is lowered only when the second is lower case, so "Bad
  // header" becomes "bad header" while "JPEG ..." stays; 12 is the length of "unsupported ", so
  // "unsupported sample layout" becomes "unsupported TIFF sample layout".
  QString r = QString::fromStdString(reason).trimmed();
  if (r.isEmpty() || r == "aborted") return name.isEmpty() ? "the file could not be read" : QString("damaged %1 file").arg(name);
  // "TIFF: palette pages ..." reads as a sentence without the colon.
  if (!name.isEmpty() && r.startsWith(name + ": ")) r.remove(name.size(), 1);
  else if (r.size() > 1 && r[1].isLower()) r[0] = r[0].toLower();
  // "unsupported sample layout" says more with the format in it.
  if (!name.isEmpty() && r.startsWith("unsupported ") && !r.contains(name, Qt::CaseInsensitive))
    r.insert(12, name + ' ');
  return r;
}
