#pragma once
// Line breaks of extracted page text.

#include <QString>

namespace viewer::module {

// Every line break (CR LF, lone CR, lone LF) becomes CR LF.
QString WithCrLfBreaks(const QString& text);

}  // namespace viewer::module
