#pragma once
// The input of a bilingual export and its outcome.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace bilingual {

enum class ParagraphKind { Body, Heading, ListItem };

struct Paragraph {
  // Where the source paragraph stands on its page as the page is shown
  // (after any rotation of the page), in PDF points from the top-left corner
  // of the visible page.
  QRectF box;
  QString source;
  // None while the paragraph has no translation (failed or not yet done):
  // it is then shown in grey as its source text, with a mark.
  std::optional<QString> translation;
  ParagraphKind kind = ParagraphKind::Body;
  // The source's text size in points when known; 0 lets the layout choose.
  qreal fontSize = 0;
};

struct BilingualRequest {
  QString sourcePath;
  QString password;  // empty for files that open without a user password
  // One list per page of the source, in reading order. Pages beyond the
  // list have no paragraphs; entries beyond the document's pages are ignored.
  QList<QList<Paragraph>> pages;
  QString outputPath;
};

struct BilingualResult {
  bool ok = false;
  QString error;        // why the export failed, in Chinese; empty when ok
  QStringList notes;    // what the user should know about a written file, in Chinese
  int sourcePages = 0;
  int outputPages = 0;  // sourcePages plus the continuation pages
  int continuationPages = 0;
};

}  // namespace bilingual
