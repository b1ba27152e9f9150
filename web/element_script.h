#pragma once
// The one script behind every element operation on a translator's page
// (find, write, click, read, read-if-changed), for the page driver and the
// whole-document pages alike. Text reaches the script only as a JSON
// literal: nothing of a document can change what the script does.

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace web {

// An element by its id, or by CSS selectors tried in order.
struct ElementTarget {
  QStringList selectors;
  bool byId = false;
};
inline ElementTarget ById(const QString& id) { return {{id}, true}; }
inline ElementTarget BySelectors(const QStringList& selectors) { return {selectors, false}; }

// The script for `operation` on `target`. `put` ("auto", "value", "text")
// says how a write is put; `maxUnits` >= 0: a longer read text stays on the
// page and only its length comes back. The script answers an object:
// found, matched (the selector's index), and for reads value, unchanged or
// tooLong.
QString ElementScript(const QString& operation, const ElementTarget& target, const QString& text = {},
                      const QString& put = {}, qsizetype maxUnits = -1);

// "The page has no such element" in Chinese, naming the selectors.
QString MissingElementMessage(const ElementTarget& target);

// The values as a JSON array literal: no character of them can end the
// string or a line, and unpaired surrogates survive.
QString ScriptLiteral(const QJsonArray& values);
QString ScriptArrayLiteral(const QStringList& values);

}  // namespace web
