/*
 * Writes PDF files by hand, each built as a list of object bodies whose place in the list fixes
 * the object number. WritePdf turns such a list into a file with a matching cross-reference table,
 * and the writers end there directly or through WriteOnePage, except WriteObjectStreamBomb, which
 * needs a cross-reference stream and lays out its own file. Large contents come from Deflate,
 * which compresses chunks as they are produced, or from DeflatedWithZeros, which repeats one
 * compressed block. References between objects are plain numbers in the text, so adding or moving
 * an object means renumbering them.
 */
#include "hostile_pdfs.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <functional>
#include <zlib.h>

namespace testsupport {

namespace {

// Objects numbered from 1; object 1 is the catalogue.
bool WritePdf(const QString& path, const QList<QByteArray>& objects) {
  QByteArray pdf("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so that it points at the object's own number. The two
    // header lines take 15 bytes, so object 1 starts at offset 15.
    offsets.append(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The count is one more than the number of objects because entry 0, the head of the free list,
  // belongs to the table too.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // Readers find an entry by its position, so each must be exactly 20 bytes: offset 15 becomes
  // 0000000015, followed by ten more bytes up to and including the newline.
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

// Deflates what `produce` writes, chunk by chunk, so that gigabytes of
// content never sit in memory at once.
QByteArray Deflate(qint64 chunks, const std::function<QByteArray(qint64)>& produce) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  QByteArray out;
  char buffer[1 << 16];
  // One round more than there are chunks: the last passes no input and Z_FINISH, which makes zlib
  // write out what it still holds and the checksum.
  for (qint64 i = 0; i <= chunks; ++i) {
    QByteArray in = i < chunks ? produce(i) : QByteArray();
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    const int flush = i < chunks ? Z_NO_FLUSH : Z_FINISH;
    // A full buffer may mean that more output is waiting, so deflate is called again until it
    // leaves room. By then it has taken the whole chunk, and `in` may go.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

QByteArray Stream(const QByteArray& deflated) {
  // The length is that of the compressed bytes, so a caller that alters them has to do so before
  // this call.
  return "<< /Length " + QByteArray::number(deflated.size()) + " /Filter /FlateDecode >>\nstream\n" +
         deflated + "\nendstream";
}

// Catalogue, pages, one page with this content, a font.
bool WriteOnePage(const QString& path, const QByteArray& contentStream) {
  // The content lands as object 4 and the font as object 5, known to the page as /F1, the name the
  // content has to use.
  return WritePdf(path, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                         "/Resources << /Font << /F1 5 0 R >> >> >>",
                         contentStream,
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

}  // namespace

bool WritePageTreeBomb(const QString& path, int fanOut, int levels) {
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  // The root claims fanOut^levels pages and each level below it a fanOut-th of that: with 10 and
  // 6, object 2 says 1000000 and object 7 says 10. `fanOut` must not be 0, and the power has to
  // fit in 64 bits.
  qint64 count = 1;
  for (int i = 0; i < levels; ++i) count *= fanOut;
  for (int level = 0; level < levels; ++level, count /= fanOut) {
    // The node of this level is object level + 2, so its child is the object appended next.
    // Repeating that one reference is what multiplies the pages without adding objects.
    const QByteArray child = QByteArray::number(level + 3) + " 0 R ";
    objects.append("<< /Type /Pages /Kids [" + child.repeated(fanOut) + "] /Count " +
                   QByteArray::number(count) + " >>");
  }
  const QByteArray page = QByteArray::number(levels + 2);
  objects.append("<< /Type /Page /Parent " + page + " 0 R /MediaBox [0 0 200 200] /Contents " +
                 QByteArray::number(levels + 4) + " 0 R /Resources << /Font << /F1 " +
                 QByteArray::number(levels + 5) + " 0 R >> >> >>");
  const QByteArray content = "BT /F1 12 Tf 20 100 Td (Every page) Tj ET";
  objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                 "\nendstream");
  objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return WritePdf(path, objects);
}

bool WriteCompressionBomb(const QString& path, int megabytes) {
  // One chunk is one megabyte, so the number of chunks is simply `megabytes`.
  const QByteArray spaces(1 << 20, ' ');
  return WriteOnePage(path, Stream(Deflate(megabytes, [&](qint64) { return spaces; })));
}

bool WriteHugeArrayPage(const QString& path, int megabytes) {
  // Two bytes repeated 2^19 times make one megabyte of array elements per chunk.
  const QByteArray zeros = QByteArray("0 ").repeated(1 << 19);
  // The two extra chunks open and close the array: with `megabytes` 3, chunk 0 opens it, 1 to 3
  // are zeros and 4 closes it.
  return WriteOnePage(path, Stream(Deflate(qint64(megabytes) + 2, [&](qint64 i) {
                        if (i == 0) return QByteArray("BT /F1 12 Tf 72 700 Td [");
                        if (i == megabytes + 1) return QByteArray("] TJ ET");
                        return zeros;
                      })));
}

namespace {

QByteArray TextOperations(int operations) {
  const int perChunk = 10000;
  const QByteArray chunk = QByteArray("0 0 Td (x) Tj ").repeated(perChunk);
  // Rounds up to whole chunks, so the page may hold more operations than asked for: 10001 gives 2
  // chunks, which is 20000 operations.
  const qint64 chunks = (operations + perChunk - 1) / perChunk;
  // Chunk 0 begins the text object and sets the font, the last chunk ends it, and the repeated
  // operations lie between them.
  return Stream(Deflate(chunks + 2, [&](qint64 i) {
    if (i == 0) return QByteArray("BT /F1 1 Tf ");
    if (i == chunks + 1) return QByteArray("ET");
    return chunk;
  }));
}

}  // namespace

bool WriteTextOperationsBomb(const QString& path, int operations) {
  return WriteOnePage(path, TextOperations(operations));
}

bool WriteSlowPageDocument(const QString& path, int quickPages, int operations) {
  // 1 catalogue, 2 pages, 3 font, then a page and its content for each page.
  const int pages = quickPages + 1;
  QByteArray kids;
  // Pages take the even numbers from 4 and their contents the odd ones from 5. With two quick
  // pages, the pages are 4, 6 and 8 and the slow content is object 9. The loop below must append
  // in this same order.
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(4 + 2 * i) + " 0 R ";
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  for (int i = 0; i < pages; ++i) {
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                   QByteArray::number(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    if (i < quickPages) {
      const QByteArray line = "BT /F1 12 Tf 72 700 Td (Quick page " + QByteArray::number(i + 1) + ") Tj ET";
      objects.append("<< /Length " + QByteArray::number(line.size()) + " >>\nstream\n" + line + "\nendstream");
    } else {
      objects.append(TextOperations(operations));
    }
  }
  return WritePdf(path, objects);
}

bool WriteCompressedContentsPage(const QString& path, const QByteArrayList& contents, StreamDamage damage) {
  QByteArray references;
  // The empty third entry keeps number 3 for the page, whose list of contents is not known until
  // the streams have been added.
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  for (const QByteArray& content : contents) {
    // A single chunk holds the whole content, so each entry of `contents` becomes a complete zlib
    // stream of its own.
    QByteArray deflated = Deflate(1, [&](qint64) { return content; });
    // zlib ends a stream with its Adler-32 checksum.
    if (damage == StreamDamage::WrongChecksum) deflated[deflated.size() - 1] = char(deflated.back() ^ 0x5A);
    // Cuts before Stream measures the data, so /Length agrees with the shortened bytes and the
    // damage lies in the compressed data alone: 100 bytes become 60.
    if (damage == StreamDamage::CutShort) deflated.truncate(deflated.size() * 6 / 10);
    // The stream is appended just after this, so its number is the present size plus one; the
    // first is object 5.
    references += QByteArray::number(objects.size() + 1) + " 0 R ";
    objects.append(Stream(deflated));
  }
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [" + references +
               "] /Resources << /Font << /F1 4 0 R >> >> >>";
  return WritePdf(path, objects);
}

bool WriteSharedContentsDocument(const QString& path, int pages, int megabytes) {
  // A save and a restore of the graphics state: work for the reader, nothing drawn.
  const QByteArray operations = QByteArray("q Q ").repeated(1 << 14);
  // A block of operations is 4 x 2^14 = 65536 bytes, which makes 16 chunks per megabyte. Widening
  // to 64 bits before the shift keeps 2048 megabytes and more from overflowing an int.
  const qint64 chunks = (qint64(megabytes) << 20) / operations.size();
  // The extra chunk is the line of text, which comes first so that it is drawn before the long run
  // of operations.
  const QByteArray content = Stream(Deflate(chunks + 1, [&](qint64 i) {
    return i == 0 ? QByteArray("BT /F1 12 Tf 72 700 Td (Shared page) Tj ET\n") : operations;
  }));
  // 1 catalogue, 2 pages, 3 font, 4 the shared content, then the pages.
  QByteArray kids;
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(5 + i) + " 0 R ";
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", content};
  // Every page names object 4 as its contents, so more pages add only a small dictionary each to
  // the file.
  for (int i = 0; i < pages; ++i)
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                   "/Resources << /Font << /F1 3 0 R >> >> >>");
  return WritePdf(path, objects);
}

bool WriteOversizedScanDocument(const QString& path, int inches) {
  // A grey 64 x 64 image of stripes, stretched over the whole large page.
  QByteArray pixels;
  // Stripes are 8 pixels wide and start with the light one: x from 0 to 7 gives 0xF0, 8 to 15
  // gives 0x20. At one byte a pixel this makes the 4096 bytes that the image dictionary describes.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pixels += char((x / 8) % 2 ? 0x20 : 0xF0);
  // PDF measures pages in points, 72 to the inch, so 100 inches give a side of 7200.
  const QByteArray side = QByteArray::number(inches * 72);
  // An image is drawn into the unit square, so scaling by `side` both ways makes it cover the page
  // exactly.
  const QByteArray draw = side + " 0 0 " + side + " 0 0 cm /Im1 Do";
  const auto textPage = [](const QByteArray& words) {
    return "BT /F1 12 Tf 72 700 Td (" + words + ") Tj ET";
  };
  const auto plain = [](const QByteArray& content) {
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
  };
  // 1 catalogue, 2 pages, 3 font, 4-5 first page, 6-8 large page and image, 9-10 last page.
  return WritePdf(path, {"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [4 0 R 6 0 R 9 0 R] /Count 3 >>",
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
                         "/Resources << /Font << /F1 3 0 R >> >> >>",
                         plain(textPage("Before the large page")),
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + side + " " + side +
                             "] /Contents 7 0 R /Resources << /XObject << /Im1 8 0 R >> >> >>",
                         plain(draw),
                         "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8 /Length " +
                             QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 10 0 R "
                         "/Resources << /Font << /F1 3 0 R >> >> >>",
                         plain(textPage("After the large page"))});
}

}  // namespace testsupport

namespace testsupport {

namespace {

// A zlib stream of `prefix` followed by `megabytes` MB of zero bytes, made
// from one deflated megabyte repeated: after a full flush the compressor
// starts afresh, so every megabyte of zeros deflates to the same bytes.
QByteArray DeflatedWithZeros(const QByteArray& prefix, int megabytes) {
  z_stream z{};
  // Negative window bits select raw deflate, without zlib's header and checksum. Both are added by
  // hand below, since the checksum has to cover the repeated blocks, which this compressor does
  // not see.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  const QByteArray zeros(1 << 20, '\0');
  const auto deflated = [&z](QByteArray in, int flush) {
    QByteArray out;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
    return out;
  };
  // The full flush ends the prefix on a byte boundary and forgets it, so the block after it can be
  // copied without pointing back into other data.
  QByteArray body = deflated(prefix, Z_FULL_FLUSH);
  const QByteArray block = deflated(zeros, Z_FULL_FLUSH);
  // Compresses a second megabyte to check that it gives the same bytes, as the copying relies on
  // that. With fewer than two megabytes nothing is repeated and the check is skipped.
  const bool repeats = megabytes < 2 || deflated(zeros, Z_FULL_FLUSH) == block;
  // With no input left, this yields just the closing block that marks the end of the deflate data.
  const QByteArray end = deflated({}, Z_FINISH);
  deflateEnd(&z);
  if (!repeats) return {};
  // The 6 bytes are the two of the zlib header and the four of the checksum.
  body.reserve(body.size() + block.size() * megabytes + end.size() + 6);
  for (int i = 0; i < megabytes; ++i) body += block;
  body += end;
  const uLong zerosSum = adler32(1, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
  uLong sum = adler32(1, reinterpret_cast<const Bytef*>(prefix.constData()), uInt(prefix.size()));
  // Combining checksums needs only the two sums and the length of the second part, so the
  // gigabytes they stand for are never produced or read.
  for (int i = 0; i < megabytes; ++i) sum = adler32_combine(sum, zerosSum, z_off_t(zeros.size()));
  QByteArray stream("\x78\xDA", 2);
  stream += body;
  // zlib stores its checksum with the highest byte first.
  for (int shift = 24; shift >= 0; shift -= 8) stream += char((sum >> shift) & 0xFF);
  return stream;
}

// `dictionaryEntries` may be empty, for plain data. Filters named there must match how `data` was
// already encoded, as nothing is compressed here.
QByteArray StreamObject(const QByteArray& dictionaryEntries, const QByteArray& data) {
  return "<< " + dictionaryEntries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

}  // namespace

bool WriteZeroContentBomb(const QString& path, int megabytes, bool withPredictor) {
  QByteArray text = "BT /F1 12 Tf 72 700 Td (Zero bomb) Tj ET\n";
  // With the predictor each row of 1000 bytes starts with its filter type:
  // 0, none; the zeros that follow are such rows.
  if (withPredictor) text = '\0' + text.leftJustified(999, ' ');
  // A megabyte is not a whole number of 1000-byte rows, but that does no harm: after the first row
  // every byte is zero, so a row starts with filter type 0 wherever it falls.
  const QByteArray deflated = DeflatedWithZeros(text, megabytes);
  if (deflated.isEmpty()) return false;
  // 999 columns plus the filter byte make up the 1000-byte row, so this number and the padding of
  // `text` must change together.
  const QByteArray predictor =
      withPredictor ? " /DecodeParms << /Predictor 12 /Colors 1 /BitsPerComponent 8 /Columns 999 >>" : "";
  return WriteOnePage(path, StreamObject("/Filter /FlateDecode" + predictor, deflated));
}

bool WriteFormXObjectBomb(const QString& path, int levels, int quickPages) {
  // 1 catalogue, 2 pages, 3 the page, 4 its content, 5 the font, then the
  // forms from 6 on, each drawing the next twice, the last filling a square;
  // then each quick page and its content.
  const int firstQuickPage = 6 + levels + 1;
  QByteArray kids;
  // Quick pages come first in the page order although their objects come last in the file; the
  // page with the forms, object 3, closes the list. With 40 levels the forms are objects 6 to 46
  // and the first quick page is 47.
  for (int i = 0; i < quickPages; ++i) kids += QByteArray::number(firstQuickPage + 2 * i) + " 0 R ";
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [" + kids + "3 0 R] /Count " +
                                QByteArray::number(quickPages + 1) + " >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                            "/Resources << /Font << /F1 5 0 R >> /XObject << /X 6 0 R >> >> >>",
                            StreamObject({}, "BT /F1 12 Tf 72 700 Td (Forms) Tj ET /X Do"),
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  const QByteArray form = "/Type /XObject /Subtype /Form /BBox [0 0 612 792]";
  for (int level = 0; level < levels; ++level) {
    // The form being added gets the number size + 1, so the next is size + 2: the first form is
    // object 6 and draws 7. Each form has its own resources, so the same name /X leads one level
    // deeper every time.
    const QByteArray next = QByteArray::number(objects.size() + 2);
    objects.append(StreamObject(form + " /Resources << /XObject << /X " + next + " 0 R >> >>", "/X Do /X Do"));
  }
  // The last form draws no other, which ends the chain. With no levels it is object 6 itself, the
  // one the page draws.
  objects.append(StreamObject(form, "0 0 1 rg 100 100 50 50 re f"));
  for (int i = 0; i < quickPages; ++i) {
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                   QByteArray::number(firstQuickPage + 2 * i + 1) + " 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    objects.append(StreamObject({}, "BT /F1 12 Tf 72 700 Td (Quick page " + QByteArray::number(i + 1) + ") Tj ET"));
  }
  return WritePdf(path, objects);
}

bool WriteObjectStreamBomb(const QString& path, int megabytes) {
  // Objects 1-4 as usual, 5 the font inside object stream 6, 7 the
  // cross-reference stream that says so (the font has no other address).
  const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  // The object stream's index: object 5 begins 0 bytes after /First. /First is the length of this
  // header, so the two stay in step.
  const QByteArray header = "5 0 ";
  const QByteArray deflated = DeflatedWithZeros(header + font + '\n', megabytes);
  if (deflated.isEmpty()) return false;
  const QList<QByteArray> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      StreamObject({}, "BT /F1 12 Tf 72 700 Td (Object stream) Tj ET"),
      StreamObject("/Type /ObjStm /N 1 /First " + QByteArray::number(header.size()) + " /Filter /FlateDecode",
                   deflated)};
  QByteArray pdf("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  QList<qsizetype> offsets;
  // The number is passed in because the file skips 5, which exists only inside the object stream.
  const auto add = [&pdf, &offsets](int number, const QByteArray& object) {
    offsets.append(pdf.size());
    pdf += QByteArray::number(number) + " 0 obj\n" + object + "\nendobj\n";
  };
  for (int i = 0; i < 4; ++i) add(i + 1, objects[i]);
  add(6, objects[4]);
  // Taken after object 6 is written, so this is where object 7 will start. The table needs it for
  // its own entry, and startxref points to it.
  const qsizetype xref = pdf.size();
  // Entries of 1 + 4 + 2 bytes: type, offset or stream number, generation or index.
  const auto entry = [](int type, quint32 field, quint16 second) {
    QByteArray bytes(1, char(type));
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char((field >> shift) & 0xFF);
    return bytes + char(second >> 8) + char(second & 0xFF);
  };
  // Entry 0 is the free one. The entries carry no numbers, so they have to follow in object order
  // from 0 to 7.
  QByteArray table = entry(0, 0, 0xFFFF);
  for (int i = 0; i < 4; ++i) table += entry(1, quint32(offsets[i]), 0);
  // Object 5 is of type 2: it lies in stream 6 at index 0. Objects 6 and 7 are ordinary ones with
  // byte offsets; offsets[4] belongs to 6 because 5 never had one.
  table += entry(2, 6, 0) + entry(1, quint32(offsets[4]), 0) + entry(1, quint32(xref), 0);
  // This dictionary also does the work of a trailer, which is why it names the root. Its /W widths
  // must match the bytes that `entry` writes: 8 entries of 7 bytes make 56.
  pdf += "7 0 obj\n" + StreamObject("/Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R", table) + "\nendobj\n";
  pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

}  // namespace testsupport
