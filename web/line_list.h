#pragma once
// A list of lines and its text form, as the translator-2 document submission
// handles them: the text form joins the lines with CR LF and ends the last one
// with CR LF; assigning text splits it at CR LF, a lone CR or a lone LF.

#include <QString>
#include <QStringList>

namespace web {

QString LinesToText(const QStringList& lines);
QStringList TextToLines(const QString& text);

}  // namespace web
