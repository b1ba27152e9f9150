#pragma once
// A PDF file written object by object, straight to a device: nothing of an
// object is kept once it is written but its offset, so that memory does not
// grow with the size of the document. Callers give the objects' text.

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace bilingual {

class PdfFileWriter {
 public:
  // Writes the header. Throws std::runtime_error when the device refuses data
  // (here and in every member below).
  PdfFileWriter(QIODevice* device, const std::string& version);

  // Object numbers 1..count are set aside for numbers the caller maps itself.
  void setAside(int count);
  // A new object number.
  int reserve();

  // One whole object: "<dict or value>" and, for a stream, its data.
  void writeObject(int number, std::string_view value);
  void writeStream(int number, std::string_view dictionaryWithoutLength, std::string_view data);

  // The cross-reference table and the trailer; info may be 0.
  void finish(int root, int info);

 private:
  void put(std::string_view text);
  void begin(int number);

  QIODevice* device_;
  qint64 position_ = 0;
  int highest_ = 0;
  std::vector<qint64> offsets_;  // by object number; 0 while not written
};

}  // namespace bilingual
