/*
 * Produces the PDF files the viewer tests open, by two routes. Text and scanned pages are painted
 * through Qt's PDF writer, with the plain text form converted to the mixed form first. The
 * encrypted file is instead assembled as bytes: the owner entry, file key, user entry and content
 * key are derived in that order, since later values hash or encrypt with earlier ones, and the
 * finished objects are then joined with a cross-reference table of their byte offsets. Failures
 * come back as false.
 */
#include "test_pdf.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

namespace viewer_test {
namespace {

// Applies the RC4 stream cipher, which is its own inverse, so the same call encrypts and decrypts.
// The key must not be empty, because the key index is taken modulo its size. The result is as long
// as the data, so stream lengths do not change.
QByteArray Rc4(const QByteArray& key, const QByteArray& data) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key.at(i % key.size()))) & 0xFF;
    std::swap(s[i], s[j]);
  }
  QByteArray out(data.size(), Qt::Uninitialized);
  // The permutation keeps changing as bytes are produced, so the output must be made in order from
  // the first byte. The masks wrap both indexes within 0 to 255.
  for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out[n] = static_cast<char>(data.at(n) ^ s[(s[i] + s[j]) & 0xFF]);
  }
  return out;
}

QByteArray Md5(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

// A password padded or cut to 32 bytes with the handler's fixed padding.
QByteArray Padded(const QByteArray& password) {
  static const unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                             0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                             0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
  const QByteArray padding(reinterpret_cast<const char*>(kPadding), 32);
  // The 7-byte "user pw" is followed by the first 25 padding bytes; an empty password becomes the
  // padding alone, and anything past 32 bytes is dropped.
  return (password.left(32) + padding).left(32);
}

// Puts the lowest byte first: LittleEndian(4, 3) gives 04 00 00.
QByteArray LittleEndian(quint32 value, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

}  // namespace

bool WriteEncryptedPdf(const QString& path, const QByteArray& text, const QByteArray& userPassword,
                       const QByteArray& ownerPassword) {
  // This value is hashed into the file key and also printed as /P, and a reader rebuilds the key
  // from the printed one, so both must agree. Hashed as unsigned it is FC FF FF FF.
  const qint32 permissions = -4;
  const QByteArray fileId = Md5(path.toUtf8());
  // The owner entry is the user password encrypted under a key made from the owner password. A
  // reader given the owner password decrypts it to get the user password back, and so the file
  // key.
  const QByteArray owner = Rc4(Md5(Padded(ownerPassword)).left(5), Padded(userPassword));
  // The order of the hashed parts is fixed by the format; another order gives a key no reader
  // would derive. The first 5 bytes are the 40 bits of the key.
  const QByteArray fileKey =
      Md5(Padded(userPassword) + owner + LittleEndian(quint32(permissions), 4) + fileId).left(5);
  const QByteArray user = Rc4(fileKey, Padded(QByteArray()));
  // The text is placed in a PDF string as it stands, so it must hold no backslashes or unbalanced
  // parentheses.
  const QByteArray content = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
  // The key depends on the object the data sits in: number 4 in three bytes and generation 0 in
  // two. Moving the content stream to another object number means changing the 4 here. Five key
  // bytes plus these five give the 10 bytes used.
  const QByteArray contentKey = Md5(fileKey + LittleEndian(4, 3) + LittleEndian(0, 2)).left(10);
  const QByteArray encrypted = Rc4(contentKey, content);

  // Position decides the object number, the first entry being object 1. The references inside the
  // entries and in the trailer rely on this order.
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
      " /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + QByteArray::number(encrypted.size()) + " >>\nstream\n" + encrypted + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Filter /Standard /V 1 /R 2 /O <" + owner.toHex() + "> /U <" + user.toHex() + "> /P " +
          QByteArray::number(permissions) + " >>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the byte position where its "N 0 obj" begins.
    offsets.append(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The table also counts the free entry 0, so six objects give a size of 7.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // Readers seek by fixed 20-byte entries: ten offset digits, the generation, the flag and a
  // two-character line end. Hence the zero padding and the space before the newline.
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Encrypt 6 0 R /ID [<" +
         fileId.toHex() + "> <" + fileId.toHex() + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return WriteBytes(path, pdf);
}

bool WritePdf(const QString& path, const QList<QStringList>& pages) {
  QList<MixedPage> mixed;
  for (const QStringList& lines : pages) mixed.append({lines, {}});
  return WriteMixedPdf(path, mixed);
}

bool WriteMixedPdf(const QString& path, const QList<MixedPage>& pages) {
  QPdfWriter writer(path);
  writer.setResolution(300);
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(14);
  painter.setFont(font);
  for (qsizetype page = 0; page < pages.size(); ++page) {
    // Starting the painter already gives the first page, so a new one is requested from the second
    // entry on.
    if (page > 0 && !writer.newPage()) return false;
    if (!pages.at(page).scan.isNull()) {
      painter.drawImage(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(300).size()), pages.at(page).scan);
      continue;
    }
    // At 300 dots per inch the first line sits one inch down and the next ones half an inch apart:
    // 300, 450, 600. Lines are not carried over to a new page, so a long list runs off the bottom.
    int y = 300;
    for (const QString& line : pages.at(page).lines) {
      painter.drawText(200, y, line);
      y += 150;
    }
  }
  return painter.end();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Earlier content of the file is discarded, and a partial write counts as failure.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace viewer_test
