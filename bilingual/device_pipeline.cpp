/*
 * Passes each block from qpdf straight to the device and turns a short or failed write into an
 * exception with the device's error text.
 */
#include "bilingual/device_pipeline.h"

#include <QIODevice>

#include <stdexcept>

namespace bilingual {

DevicePipeline::DevicePipeline(QIODevice* device) : Pipeline("bilingual output", nullptr), device_(device) {}

void DevicePipeline::write(unsigned char const* data, size_t length) {
  if (device_->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
    throw std::runtime_error(device_->errorString().toStdString());
}

}  // namespace bilingual
