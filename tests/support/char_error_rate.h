#pragma once
// How far recognised text is from the text that was on the page.

#include <QString>

namespace test_support {

// Levenshtein distance over Unicode code points (a surrogate pair is one),
// every insertion, deletion and substitution costing 1.
qsizetype EditDistance(const QString& a, const QString& b);

struct CharErrors {
  qsizetype edits = 0;   // edit distance from the reference to the recognised text
  qsizetype length = 0;  // code points of the reference
  // 0 is perfect; an empty recognition of a non-empty reference is 1.
  double rate() const { return length == 0 ? (edits == 0 ? 0.0 : 1.0) : double(edits) / double(length); }
  CharErrors& operator+=(const CharErrors& other) {
    edits += other.edits;
    length += other.length;
    return *this;
  }
};

// Both texts taken without any white space (QChar::isSpace: spaces, tabs,
// line breaks, U+3000), so that line wrapping and paragraph breaks do not count.
CharErrors CountCharErrors(const QString& reference, const QString& recognised);

// Both texts with every run of white space made one space and the ends
// trimmed: a missing or extra space between two words counts, a different
// line wrapping still does not. Only meaningful for text that separates its
// words with spaces.
CharErrors CountCharErrorsWithWordSpaces(const QString& reference, const QString& recognised);

// CountCharErrors(reference, recognised).rate()
double CharErrorRate(const QString& reference, const QString& recognised);

}  // namespace test_support
