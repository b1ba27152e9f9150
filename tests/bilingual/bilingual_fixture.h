#pragma once
// A small document written for the bilingual tests: pages of mixed sizes with
// known paragraphs (QPdfWriter), then, through qpdf, a link to another page,
// a link to an address and an outline, which QPdfWriter cannot write.

#include "bilingual/bilingual_request.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace bilingual::testing {

// Writes the document; returns the paragraphs of each page with their boxes
// (the last page has none) and no translations, or an empty list on failure.
QList<QList<Paragraph>> WriteFixture(const QString& path);

// "T<page>P<index>", the word that starts the translation of a paragraph.
QString Token(int page, int index);
// The translation the tests give a paragraph: its token, then Chinese text.
QString TranslationOf(int page, int index);

// Every paragraph translated, or only those `keep` accepts.
QList<QList<Paragraph>> Translated(QList<QList<Paragraph>> pages,
                                   bool (*keep)(int page, int index) = nullptr);

// Changes a written file through qpdf: /Rotate on a page, or encryption.
bool RotatePage(const QString& path, int pageIndex, int degrees);
bool Encrypt(const QString& in, const QString& out, const QString& userPassword);
// The document's pages repeated until it has `pageCount` pages (qpdf).
bool Repeat(const QString& path, int pageCount);
// Adds a last outline entry that opens page pageIndex at pdfPoint (/XYZ, in
// the page's own PDF coordinates).
bool AddPointOutlineEntry(const QString& path, int pageIndex, QPointF pdfPoint);

}  // namespace bilingual::testing
