#include "core/secret_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace core {

QString WithoutSecret(QString text, const QString& secret) {
  if (secret.isEmpty()) return text;
  const QString hidden = QStringLiteral("***");
  // As JSON writes it inside a string: the array's brackets and quotes cut off.
  const QString asJson = QString::fromUtf8(QJsonDocument(QJsonArray{secret}).toJson(QJsonDocument::Compact));
  const QStringList spellings{secret, asJson.mid(2, asJson.size() - 4),
                              QString::fromLatin1(QUrl::toPercentEncoding(secret)),
                              QString::fromLatin1(QUrl::toPercentEncoding(secret).replace("%20", "+"))};
  for (const QString& spelling : spellings)
    if (!spelling.isEmpty()) text.replace(spelling, hidden, Qt::CaseInsensitive);
  return text;
}

}  // namespace core
