/*
 * Turns a sequence of object texts into a PDF in one pass over the device. Bytes go out through
 * put(), which also moves position_, so begin() can note where an object starts and finish() can
 * list those places. Numbers are reserved before their objects are written, which lets an object
 * refer to one that comes later. finish() has to be the last call.
 */
#include "bilingual/pdf_file_writer.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QUuid>

#include <cstdio>
#include <stdexcept>

namespace bilingual {

PdfFileWriter::PdfFileWriter(QIODevice* device, const std::string& version) : device_(device) {
  // The binary comment tells transfer programs that the file is not text.
  put("%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n");
}

void PdfFileWriter::setAside(int count) {
  highest_ = std::max(highest_, count);
  if (offsets_.size() < size_t(highest_) + 1) offsets_.resize(size_t(highest_) + 1, 0);
}

int PdfFileWriter::reserve() {
  setAside(highest_ + 1);
  return highest_;
}

void PdfFileWriter::put(std::string_view text) {
  if (device_->write(text.data(), qint64(text.size())) != qint64(text.size()))
    throw std::runtime_error(device_->errorString().toStdString());
  position_ += qint64(text.size());
}

void PdfFileWriter::begin(int number) {
  if (number <= 0 || number > highest_) throw std::logic_error("object number not reserved");
  // The header has already moved position_ past zero, so an offset of 0 can stand for "not
  // written".
  if (offsets_[size_t(number)] != 0) throw std::logic_error("object written twice");
  offsets_[size_t(number)] = position_;
  put(std::to_string(number) + " 0 obj\n");
}

void PdfFileWriter::writeObject(int number, std::string_view value) {
  begin(number);
  put(value);
  put("\nendobj\n");
}

void PdfFileWriter::writeStream(int number, std::string_view dictionaryWithoutLength,
                                std::string_view data) {
  begin(number);
  // The dictionary ends with ">>": the length goes in before it.
  std::string_view open = dictionaryWithoutLength;
  if (open.size() >= 2 && open.substr(open.size() - 2) == ">>") open.remove_suffix(2);
  put(open);
  put("/Length " + std::to_string(data.size()) + ">>\nstream\n");
  put(data);
  put("\nendstream\nendobj\n");
}

void PdfFileWriter::finish(int root, int info) {
  // Taken before the table goes out: put() moves position_, and startxref must name the table's
  // first byte.
  const qint64 table = position_;
  std::string xref = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f\r\n";
  char entry[24];
  for (size_t i = 1; i < offsets_.size(); ++i) {
    // An entry takes exactly 20 bytes with its line end (10 + 1 + 5 + 1 + 1 + 2). A number
    // reserved but not written becomes a free entry.
    if (offsets_[i] > 0) std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(offsets_[i]));
    else std::snprintf(entry, sizeof entry, "0000000000 00000 f\r\n");
    xref += entry;
    if (xref.size() > (1 << 16)) {
      put(xref);
      xref.clear();
    }
  }
  const QByteArray id = QCryptographicHash::hash(QUuid::createUuid().toRfc4122(), QCryptographicHash::Md5).toHex();
  xref += "trailer\n<</Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(root) + " 0 R";
  if (info > 0) xref += " /Info " + std::to_string(info) + " 0 R";
  xref += " /ID [<" + id.toStdString() + "> <" + id.toStdString() + ">]>>\nstartxref\n" +
          std::to_string(table) + "\n%%EOF\n";
  put(xref);
}

}  // namespace bilingual
