#pragma once
// A qpdf output pipeline into a QIODevice (the export's QSaveFile), so that
// QPDFWriter writes through Qt's temporary-file-and-rename saving.

#include <qpdf/Pipeline.hh>

class QIODevice;

namespace bilingual {

class DevicePipeline : public Pipeline {
 public:
  explicit DevicePipeline(QIODevice* device);
  // Throws std::runtime_error when the device refuses the data.
  void write(unsigned char const* data, size_t length) override;
  void finish() override {}

 private:
  QIODevice* device_;
};

}  // namespace bilingual
