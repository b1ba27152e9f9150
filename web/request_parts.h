#pragma once
// Cutting a long text into the requests a translation server accepts: each
// at most `limit` UTF-16 units (so at most `limit` characters), cut after a
// sentence end where there is one (a Chinese one needs no blank after it),
// else at a blank, else anywhere but inside a surrogate pair. The blanks at
// each cut are kept aside, to be put back between the translations.

#include <QList>
#include <QString>

namespace web {

struct RequestPart {
  QString text;       // what is sent
  QString separator;  // the blanks after it, put back between the translations
};

QList<RequestPart> SplitIntoRequests(const QString& text, qsizetype limit);

}  // namespace web
