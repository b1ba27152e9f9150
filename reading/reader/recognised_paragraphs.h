#pragma once
// A recognised page's paragraphs: the recognition helper gives their boxes in
// reading order, and its text holds them in the same order, one empty line
// between two. Paired, they become the spans the reader hands on beside any
// page's text.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

#include "reading/page_paragraph.h"

namespace reading {

// The boxes of a "x y width height" line each; nothing when a line is not
// four numbers that could stand on a page.
std::optional<QList<QRectF>> ParagraphBoxes(const QByteArray& lines);

// The text's paragraphs (runs of non-empty lines; each span ends before its
// last line's break) with the boxes, in order. None when the counts differ:
// a box on the wrong paragraph is worse than none.
PageParagraphs RecognisedParagraphs(int page, const QString& text, const QList<QRectF>& boxes);

}  // namespace reading
