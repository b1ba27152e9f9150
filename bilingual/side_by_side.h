#pragma once
// The qpdf side of the export, written page by page. Each page of the source
// keeps its object number in the output, so that links, the outline, named
// destinations and other annotations keep pointing at it: its content becomes
// a form XObject drawn unchanged on the left half, the page grows to twice its
// width and its translation page is drawn on the right half. The output is
// written object by object while the pages are read, and the documents are
// opened afresh every few thousand objects, so memory does not grow with the
// page count.

#include <QByteArray>
#include <QSizeF>

#include <qpdf/QPDFObjGen.hh>

#include <array>
#include <map>
#include <string>
#include <vector>

class QIODevice;

namespace bilingual {

using PageMatrix = std::array<double, 6>;  // a b c d e f, as in a PDF "cm"

struct SourceScan {
  std::vector<QPDFObjGen> pages;
  std::vector<QSizeF> shownSizes;  // each page as shown, after its rotation
  // The matrix that makes a rotated page upright, by its object number.
  std::map<int, PageMatrix> rotations;
  int highestObject = 0;
  std::string version;
  bool encrypted = false;
  bool repaired = false;  // qpdf mended damage while reading
};

// Reads the page tree of the source. Throws QPDFExc when qpdf refuses it.
SourceScan ScanSource(const QByteArray& path, const QByteArray& password);

struct SideBySideInput {
  QByteArray sourcePath;
  QByteArray password;
  const SourceScan* scan = nullptr;
  QByteArray translationPath;  // one or more translation pages per source page
  std::vector<int> translationPagesPerSource;
};

// Writes the whole output to device; the first translation page of a source
// page goes beside it, the others become continuation pages after it (with an
// empty left half). Returns the number of continuation pages. Throws QPDFExc
// for a source qpdf cannot read, std::runtime_error when device refuses data.
// `repaired` is set when qpdf mended damage on the way.
int WriteSideBySide(const SideBySideInput& input, QIODevice* device, bool* repaired);

}  // namespace bilingual
