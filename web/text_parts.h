#pragma once
// Cutting a long text into parts a translation server accepts: each at most
// `limit` UTF-16 units, cut after a sentence end where there is one, else at
// a blank, else (one endless sentence) anywhere but inside a surrogate pair.

#include <QList>
#include <QString>

namespace web {

struct TextPart {
  QString text;       // what is sent
  QString separator;  // the blanks after it, put back between the translations
};

QList<TextPart> SplitIntoParts(const QString& text, qsizetype limit);

}  // namespace web
