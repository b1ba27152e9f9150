#include "ocr/poppler_page_image.h"

#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "ocr/poppler_pages.h"

namespace ocr {

QImage RenderPage(const PopplerPages& pages, int index, double dpi) {
  const auto page = pages.page(index);
  if (!page) return {};
  // In grey and without smoothing: a scan drawn at its own resolution comes
  // out as its pixels were, and half a second sooner than in colour.
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  if (!image.is_valid()) return {};
  // A copy: the engine's image goes with this function.
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_Grayscale8)
      .copy();
}

QSizeF PageSize(const PopplerPages& pages, int index) {
  const auto page = pages.page(index);
  if (!page) return {};
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  return QSizeF(box.width(), box.height());
}

}  // namespace ocr
