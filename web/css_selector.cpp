/*
 * Walks a selector list once from left to right, with i_ as the one cursor, and stops at the first
 * mistake. problem() splits the list at commas, complex() at combinators, and compound() reads the
 * simple selectors, with attribute(), pseudo() and string() for the longer forms. A step that
 * fails records its message and position through fail(), and its callers pass the false up without
 * touching error_. ident() and name() are the exception: they fail silently and leave the wording
 * to the caller.
 */
#include "web/css_selector.h"

namespace web {
namespace {

class SelectorParser {
 public:
  explicit SelectorParser(const QString& text) : s_(text) {}

  QString problem() {
    skipSpace();
    if (atEnd()) return QStringLiteral("选择器是空的");
    while (true) {
      if (!complex()) return error_;
      skipSpace();
      if (atEnd()) return {};
      if (peek() != u',') return at(QStringLiteral("多余的字符“%1”").arg(peek()));
      ++i_;
      skipSpace();
      if (atEnd()) return at(QStringLiteral("逗号后缺少选择器"));
    }
  }

 private:
  bool atEnd() const { return i_ >= s_.size(); }
  // Past the end this gives a null QChar, which equals no character the grammar tests for, so
  // callers may compare without asking atEnd() first.
  QChar peek(qsizetype ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : QChar(); }
  static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
  void skipSpace() { while (!atEnd() && isSpace(peek())) ++i_; }
  bool fail(const QString& why) {
    error_ = at(why);
    return false;
  }
  QString at(const QString& why) const { return QStringLiteral("第 %1 个字符处%2").arg(i_ + 1).arg(why); }

  static bool isNameStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x80; }
  static bool isNameChar(QChar c) { return isNameStart(c) || c.isDigit() || c == u'-'; }
  // A backslash at the very end or before a line feed starts no escape.
  bool escapeAhead() const { return peek() == u'\\' && i_ + 1 < s_.size() && peek(1) != u'\n'; }

  // A run of name characters and escapes; false when there is none.
  bool name() {
    const qsizetype start = i_;
    while (!atEnd()) {
      if (escapeAhead()) {
        // Skips the backslash and one unit. Further hex digits pass as name characters: in "\31"
        // the escape takes "\3" and the loop takes "1".
        i_ += 2;
      } else if (isNameChar(peek())) {
        ++i_;
      } else {
        break;
      }
    }
    return i_ > start;
  }
  bool ident() {
    const qsizetype start = i_;
    if (peek() == u'-') {
      ++i_;
      if (peek() == u'-') {
        ++i_;
        // After "--" the rest may be empty; name() is called only to move the cursor over it.
        return name() || true;
      }
    }
    if (!(escapeAhead() || isNameStart(peek()))) {
      // A lone hyphen, as in "-1", is given back, so the caller's message points at it.
      i_ = start;
      return false;
    }
    return name();
  }

  bool complex() {
    if (!compound()) return false;
    while (true) {
      // Remembers whether space was passed: in "a b" the space itself is the combinator, while in
      // "a , b" it is only padding before the comma.
      const qsizetype before = i_;
      skipSpace();
      const QChar c = peek();
      if (c == u'>' || c == u'+' || c == u'~') {
        ++i_;
        skipSpace();
        if (atEnd() || peek() == u',') return fail(QStringLiteral("组合符“%1”后缺少选择器").arg(c));
        if (!compound()) return false;
      } else if (i_ > before && !atEnd() && c != u',') {
        if (!compound()) return false;
      } else {
        // Trailing space is given back; whatever follows, such as a stray ")", is left for
        // problem() to judge.
        i_ = before;
        return true;
      }
    }
  }

  bool compound() {
    // A type name or "*" can only come first, but may be missing when another simple selector
    // follows, as in ".x"; any records that something was read.
    bool any = false;
    if (peek() == u'*') {
      ++i_;
      any = true;
    } else if (ident()) {
      any = true;
    }
    while (!atEnd()) {
      const QChar c = peek();
      if (c == u'#') {
        ++i_;
        // An id selector is an identifier: "#1abc" needs an escape.
        if (!ident()) return fail(QStringLiteral("“#”后缺少标识（标识不能以数字开头）"));
      } else if (c == u'.') {
        ++i_;
        if (!ident()) return fail(QStringLiteral("“.”后缺少类名"));
      } else if (c == u'[') {
        if (!attribute()) return false;
      } else if (c == u':') {
        if (!pseudo()) return false;
      } else {
        break;
      }
      any = true;
    }
    if (!any) {
      if (atEnd()) return fail(QStringLiteral("缺少选择器"));
      return fail(QStringLiteral("不能出现字符“%1”").arg(peek()));
    }
    return true;
  }

  bool string() {
    const QChar quote = peek();
    ++i_;
    while (!atEnd() && peek() != quote) {
      if (peek() == u'\n') return fail(QStringLiteral("字符串中不能换行"));
      // A backslash takes the next unit with it, be it a quote or a line feed. This may carry i_
      // past the end, which atEnd() allows for.
      i_ += peek() == u'\\' ? 2 : 1;
    }
    if (atEnd()) return fail(QStringLiteral("字符串缺少结尾的引号"));
    ++i_;
    return true;
  }

  bool attribute() {
    ++i_;  // [
    skipSpace();
    if (!ident()) return fail(QStringLiteral("“[”后缺少属性名"));
    skipSpace();
    if (peek() == u']') {
      ++i_;
      return true;
    }
    if (peek() == u'=') {
      ++i_;
    } else if (QStringLiteral("~|^$*").contains(peek()) && peek(1) == u'=') {
      i_ += 2;
    } else {
      return fail(QStringLiteral("属性选择器中不能出现“%1”").arg(atEnd() ? QChar(u' ') : peek()));
    }
    skipSpace();
    if (peek() == u'"' || peek() == u'\'') {
      if (!string()) return false;
    } else if (!ident()) {
      return fail(QStringLiteral("属性选择器缺少值"));
    }
    skipSpace();
    // The case flag, as in [type="a" i], stands between the value and the bracket.
    if (peek().toLower() == u'i' || peek().toLower() == u's') {
      ++i_;
      skipSpace();
    }
    if (peek() != u']') return fail(QStringLiteral("属性选择器缺少“]”"));
    ++i_;
    return true;
  }

  bool pseudo() {
    ++i_;  // :
    if (peek() == u':') ++i_;
    if (!ident()) return fail(QStringLiteral("“:”后缺少伪类名"));
    if (peek() != u'(') return true;
    ++i_;
    // Counts open parentheses: in ":not(:is(a))" depth goes 1, 2, 1, 0. Those inside strings or
    // after a backslash do not count, and the content is not parsed as a selector.
    int depth = 1;
    const qsizetype contentStart = i_;
    while (!atEnd() && depth > 0) {
      const QChar c = peek();
      if (c == u'"' || c == u'\'') {
        if (!string()) return false;
        continue;
      }
      if (c == u'\\') {
        i_ += 2;
        continue;
      }
      if (c == u'(') ++depth;
      if (c == u')') --depth;
      ++i_;
    }
    if (depth > 0) return fail(QStringLiteral("括号没有闭合"));
    // i_ is already past the closing parenthesis, hence the 1 taken off; ":not( )" is refused
    // here.
    if (s_.mid(contentStart, i_ - 1 - contentStart).trimmed().isEmpty())
      return fail(QStringLiteral("括号中是空的"));
    return true;
  }

  const QString s_;
  qsizetype i_ = 0;
  QString error_;
};

}  // namespace

QString CssSelectorProblem(const QString& selector) { return SelectorParser(selector).problem(); }

}  // namespace web
