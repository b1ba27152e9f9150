// The extension test on arbitrary paths (any UTF-16 units). Checks the
// result's shape and compares it with the rule read literally: the part from
// the last dot, when no '\\', '/' or ':' comes after that dot, with a to z
// upper-cased and nothing else changed.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "text/text.h"

namespace {

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/' || c == u':'; }

QString ReferenceExtension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot < 0) return {};
  for (qsizetype i = dot + 1; i < path.size(); ++i) {
    if (IsSeparator(path.at(i))) return {};
  }
  QString ext = path.mid(dot);
  for (QChar& c : ext) {
    if (c >= u'a' && c <= u'z') c = QChar(char16_t(c.unicode() - 32));
  }
  return ext;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::Utf16Units(data, size);
  const QString ext = text::ExtensionOf(path);

  FUZZ_CHECK(ext.isEmpty() || ext.startsWith(u'.'));
  FUZZ_CHECK(!ext.contains(u'/') && !ext.contains(u'\\') && !ext.contains(u':'));
  // Only one dot: the last one of the path.
  FUZZ_CHECK(ext.count(u'.') <= 1);
  for (QChar c : ext) FUZZ_CHECK(!(c >= u'a' && c <= u'z'));
  FUZZ_CHECK(ext.size() <= path.size());
  // Same length as the tail it came from; only a to z differ.
  if (!ext.isEmpty()) {
    const QString tail = path.right(ext.size());
    for (qsizetype i = 0; i < ext.size(); ++i) {
      const QChar a = tail.at(i);
      const QChar b = ext.at(i);
      FUZZ_CHECK(a == b || (a >= u'a' && a <= u'z' && b.unicode() == a.unicode() - 32));
    }
  }
  FUZZ_CHECK(ext == ReferenceExtension(path));
  FUZZ_CHECK(text::HasPdfExtension(path) == (ext == QLatin1String(".PDF")));
  return 0;
}
