/*
 * Builds the JavaScript that finds an element on a page and then reads, clicks or writes it.
 * ElementScript packs its arguments into one JSON array through ScriptLiteral and puts that in
 * place of ARGS. The script evaluates to an object: found is false when no target matches,
 * otherwise matched is the index of the target that did, and a read adds value, unchanged or
 * tooLong. Reads share state across runs in window.quorvelWatches, keyed by the way of searching
 * and the targets.
 */
#include "web/element_script.h"

#include <QJsonDocument>

namespace web {
namespace {

// One script for every element operation. Its arguments arrive as a JSON
// literal in place of ARGS; nothing else of the script depends on them.
const char kElementScript[] = R"JS((function () {
  "use strict";
  // targets: one id, or CSS selectors tried in order (the first that
  // matches wins; one that does not parse matches nothing).
  const [operation, how, targets, text, put, limit] = ARGS;
  let element = null;
  let matched = -1;
  for (let i = 0; i < targets.length && element === null; i += 1) {
    if (how === "id") {
      element = document.getElementById(targets[i]);
    } else {
      try { element = document.querySelector(targets[i]); } catch (e) { element = null; }
    }
    if (element !== null) matched = i;
  }
  if (element === null) return {found: false};
  const field = element.tagName === "TEXTAREA" || element.tagName === "INPUT";
  if (operation === "find") return {found: true, matched: matched};
  if (operation === "read" || operation === "read-if-changed") {
    // Each element read is watched, so that a later read can tell that
    // nothing moved without taking the whole text again. This world's
    // globals are invisible to the page and go with the document.
    const key = how + ":" + JSON.stringify(targets);
    const watches = window.quorvelWatches || (window.quorvelWatches = new Map());
    let watch = watches.get(key);
    if (!watch || watch.element !== element) {
      watch = {element: element, dirty: true, value: null};
      if (!field) {
        new MutationObserver(() => { watch.dirty = true; }).observe(element,
            {childList: true, subtree: true, characterData: true, attributes: true});
      }
      watches.set(key, watch);
    }
    if (operation === "read-if-changed" && !watch.dirty && (!field || element.value === watch.value))
      return {found: true, matched: matched, unchanged: true};
    const value = field ? element.value : element.innerText;
    watch.dirty = false;
    if (field) watch.value = value;
    // A text past the caller's limit stays on the page: only its length goes.
    if (limit >= 0 && value.length > limit) return {found: true, matched: matched, tooLong: value.length};
    return {found: true, matched: matched, value: value};
  }
  if (operation === "click") {
    element.click();
    return {found: true, matched: matched};
  }
  // A text field shows its value; any other element shows its rendered text.
  const asValue = put === "value" || (put !== "text" && field);
  if (asValue) element.value = text; else element.innerText = text;
  element.dispatchEvent(new Event("input", {bubbles: true}));
  return {found: true, matched: matched};
})())JS";

}  // namespace

// An operation other than find, read, read-if-changed or click writes the text and then fires a
// bubbling input event, so that the page's listeners notice. For put, "value" and "text" force one
// property, and anything else lets the element's kind decide. A negative maxUnits lifts the limit
// on reads. A text that is too long still counts as read: the next read-if-changed answers
// unchanged until something moves.
QString ElementScript(const QString& operation, const ElementTarget& target, const QString& text,
                      const QString& put, qsizetype maxUnits) {
  // The order must match the destructuring at the top of the script, which takes its arguments by
  // position.
  const QJsonArray args{operation, target.byId ? QStringLiteral("id") : QStringLiteral("css"),
                        QJsonArray::fromStringList(target.selectors), text, put, double(maxUnits)};
  QString script = QString::fromLatin1(kElementScript);
  // Every ARGS in the script is replaced, so the word must occur there just once. Inserted text is
  // not searched again, so a text containing ARGS stays intact.
  script.replace(QStringLiteral("ARGS"), ScriptLiteral(args));
  return script;
}

QString MissingElementMessage(const ElementTarget& target) {
  // The separator closes one quotation and opens the next, so several selectors read as separately
  // quoted names.
  return QStringLiteral("翻译页面上没有元素“%1”，页面可能已经改版。").arg(target.selectors.join(QStringLiteral("”或“")));
}

QString ScriptArrayLiteral(const QStringList& values) { return ScriptLiteral(QJsonArray::fromStringList(values)); }

QString ScriptLiteral(const QJsonArray& values) {
  // QJsonDocument escapes quotes, backslashes, control characters and lone
  // surrogates. U+2028 and U+2029 it leaves raw; older script engines end a
  // line there, so they are escaped as well (they occur only inside strings).
  QString literal = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
  // Done after toJson(), which would otherwise escape the added backslash; the script engine turns
  // the six characters back into the original one.
  literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
  literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
  return literal;
}

}  // namespace web
