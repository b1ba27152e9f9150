/*
 * Rewrites the destinations in ToUnicode maps and leaves their source codes alone. A page's fonts
 * lead to their map streams; each map is decoded, walked line by line with the current section
 * remembered, and stored again only if some text changed. The set of visited streams is shared
 * between pages, so a map used by several fonts or pages is handled once.
 */
#include "bilingual/text_map_repair.h"

#include "text/text.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QList>
#include <QRegularExpression>

#include <set>

namespace bilingual {
namespace {

// A destination <XXXX> (UTF-16BE) with its radicals unified.
QByteArray UnifiedHex(const QByteArray& hex) {
  // Each UTF-16 unit takes four digits, so a string of another length is returned as it came.
  if (hex.size() % 4 != 0) return hex;
  QString units;
  for (int i = 0; i < hex.size(); i += 4) units.append(QChar(ushort(hex.mid(i, 4).toUInt(nullptr, 16))));
  const QString unified = text::UnifyCjkRadicals(units);
  // Returning the original digits keeps their letter case, so a map without radicals stays byte
  // for byte the same and is not written back.
  if (unified == units) return hex;
  QByteArray out;
  for (const QChar c : unified) out.append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper());
  return out;
}

// Latin-1 maps each byte to one character and back, so bytes outside the hex strings survive the
// trip through QString.
QByteArray ReplaceHexStrings(const QByteArray& part) {
  static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
  const QString text = QString::fromLatin1(part);
  QString out;
  qsizetype last = 0;
  for (auto it = hex.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += QLatin1Char('<') + QString::fromLatin1(UnifiedHex(m.captured(1).toLatin1())) + QLatin1Char('>');
    last = m.capturedEnd();
  }
  out += text.mid(last);
  return out.toLatin1();
}

// Splits a line into its first n hex strings (sources) and the rest
// (destinations); only the rest is rewritten.
QByteArray RewriteDestinations(const QByteArray& line, int sourceStrings) {
  // After each turn, at stands just past a source's closing bracket. For "<0005> <2F42>" with one
  // source, the cut falls after "<0005>" and only "<2F42>" is rewritten.
  qsizetype at = 0;
  for (int i = 0; i < sourceStrings; ++i) {
    at = line.indexOf('>', line.indexOf('<', at));
    if (at < 0) return line;
    ++at;
  }
  return line.left(at) + ReplaceHexStrings(line.mid(at));
}

}  // namespace

QByteArray UnifyRadicalsInTextMap(const QByteArray& cmap) {
  QList<QByteArray> lines = cmap.split('\n');
  enum class Section { None, Char, Range } section = Section::None;
  for (QByteArray& line : lines) {
    // Only the trimmed copy is compared with keywords; the line itself keeps its spaces and any
    // carriage return.
    const QByteArray trimmed = line.trimmed();
    if (trimmed.endsWith("beginbfchar")) section = Section::Char;
    else if (trimmed.endsWith("beginbfrange")) section = Section::Range;
    else if (trimmed == "endbfchar" || trimmed == "endbfrange") section = Section::None;
    else if (section == Section::Char) line = RewriteDestinations(line, 1);
    // A range with one destination counts up from it; only a range of one
    // code or an array of destinations can be rewritten safely.
    else if (section == Section::Range && (line.contains('[') || line.count('<') == 3)) {
      // With "<0005> <0007> <2F42>", codes 6 and 7 mean 2F43 and 2F44; a new start would shift
      // them too. With "<0005> <0005> <2F42>" nothing follows the start, so it may change.
      const QList<QByteArray> parts = trimmed.split(' ');
      if (line.contains('[') || (parts.size() >= 2 && parts[0] == parts[1]))
        line = RewriteDestinations(line, 2);
    }
  }
  return lines.join('\n');
}

void RepairTextMapsOfPage(QPDFObjectHandle page, std::set<QPDFObjGen>* seen) {
  QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
  if (!fonts.isDictionary()) return;
  for (const std::string& key : fonts.getKeys()) {
    QPDFObjectHandle map = fonts.getKey(key).getKey("/ToUnicode");
    if (!map.isStream() || !seen->insert(map.getObjGen()).second) continue;
    const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
    const QByteArray before(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
    const QByteArray after = UnifyRadicalsInTextMap(before);
    if (after == before) continue;
    // The new bytes are plain, so the old filter and its parameters must go, or a reader would try
    // to decompress them.
    map.replaceStreamData(after.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
}

void RepairTextMaps(QPDF& document) {
  std::set<QPDFObjGen> seen;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages())
    RepairTextMapsOfPage(page.getObjectHandle(), &seen);
}

}  // namespace bilingual
