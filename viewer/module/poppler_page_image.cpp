/*
 * Draws a page into an image that owns its pixels and reads a page's crop box size, both through a
 * page object fetched for that one call.
 */
#include "poppler_page_image.h"

#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "poppler_pages.h"

namespace viewer::module {

QImage RenderPage(const PopplerPages& pages, int index, double dpi) {
  const auto page = pages.page(index);
  if (!page) return {};
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  // The QImage below only wraps the engine's pixels, with the engine's own row length, so a failed
  // rendering has to leave here as a null image.
  if (!image.is_valid()) return {};
  // A copy: the engine's image goes with this function.
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_ARGB32)
      .convertToFormat(QImage::Format_RGB32);
}

QSizeF PageSize(const PopplerPages& pages, int index) {
  const auto page = pages.page(index);
  if (!page) return {};
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  return QSizeF(box.width(), box.height());
}

}  // namespace viewer::module
