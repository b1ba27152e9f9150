/*
 * Reads the user's JSON file of translation services and lays it over the definitions the caller
 * passes in. ApplyUserFile checks the file's kind and size, parses it and hands the top object to
 * Reader, which walks it field by field and writes into that same list. A field that does not fit
 * is thrown as FieldProblem and caught in ApplyUserFile, which turns it, like the earlier
 * failures, into one Chinese message with a place and a cause. The server section comes back as a
 * value of its own, since the list has no entry for it.
 */
#include "web/user_definitions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtGlobal>

#include "web/css_selector.h"

namespace web {
namespace {

// A result that takes longer than this to settle is no translation page's.
constexpr int kMaxSettleMs = 600000;

// A problem at a field: thrown inside the reader, caught once.
struct FieldProblem {
  // Dotted path from the top of the file, with an index for an array item, such as
  // translators.translator1.input.selectors[0].
  QString field;
  // What is wrong there, in Chinese, without a final full stop: Problem adds it.
  QString cause;
};

// Gives the cause as a phrase that fits into the sentence built by Problem. The default keeps a
// parser code not listed here from yielding an empty cause.
QString JsonErrorCause(QJsonParseError::ParseError error) {
  switch (error) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("对象没有结束（缺少“}”）");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("缺少冒号");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("数组没有结束（缺少“]”）");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("缺少逗号");
    case QJsonParseError::IllegalValue: return QStringLiteral("不合法的值");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("数字后文件意外结束");
    case QJsonParseError::IllegalNumber: return QStringLiteral("不合法的数字");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("不合法的转义序列");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("不是合法的 UTF-8 文本");
    case QJsonParseError::UnterminatedString: return QStringLiteral("字符串没有结束（缺少引号）");
    case QJsonParseError::MissingObject: return QStringLiteral("最外层应当是一个对象（{ … }）");
    case QJsonParseError::DeepNesting: return QStringLiteral("嵌套过深");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("文件过大");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("结尾有多余的内容");
    default: return QStringLiteral("不是有效的 JSON");
  }
}

// Walks the parsed file and checks each value before its type is relied on. Fields absent from the
// file keep what the definition already holds, so a user can override a single selector. Reading
// stops at the first problem, so one message is shown even when several fields are wrong.
class Reader {
 public:
  explicit Reader(QList<TranslatorDefinition>& definitions) : definitions_(definitions) {}

  // Returns no value when the file has no server section, which is not an error. Translators are
  // read first, so a problem in one of them is reported before any in the server section.
  std::optional<ServerSettings> read(const QJsonObject& top) {
    onlyFields(top, {}, {QStringLiteral("translators"), QStringLiteral("server")});
    if (top.contains(QStringLiteral("translators"))) {
      const QJsonObject translators = object(top, {}, QStringLiteral("translators"));
      for (auto it = translators.begin(); it != translators.end(); ++it) {
        const QString field = QStringLiteral("translators.") + it.key();
        TranslatorDefinition* d = byKey(it.key());
        // The file can change the translators in the list but not add one: an unfamiliar key is
        // refused, not ignored.
        if (!d) throw FieldProblem{field, QStringLiteral("没有这个翻译服务（可用 translator1、translator2、translator3）")};
        if (!it.value().isObject()) throw FieldProblem{field, QStringLiteral("应当是对象")};
        translator(it.value().toObject(), field, *d);
      }
    }
    if (!top.contains(QStringLiteral("server"))) return std::nullopt;
    return server(object(top, {}, QStringLiteral("server")), QStringLiteral("server"));
  }

 private:
  // The pointer leads into the list itself, so writing through it changes the caller's definition.
  // It stays valid only while the list is not resized or copied and detached.
  TranslatorDefinition* byKey(const QString& key) {
    for (TranslatorDefinition& d : definitions_)
      if (d.key == key) return &d;
    return nullptr;
  }

  // At the top level there is no prefix: an empty place and "server" give "server", while "server"
  // and "url" give "server.url".
  static QString join(const QString& at, const QString& key) { return at.isEmpty() ? key : at + u'.' + key; }

  // Refuses a misspelt field rather than passing over it, since the user would otherwise see a
  // setting with no effect. A field added to the reader must also be added to the list given here,
  // or it is reported as unknown.
  static void onlyFields(const QJsonObject& o, const QString& at, const QStringList& known) {
    for (auto it = o.begin(); it != o.end(); ++it)
      if (!known.contains(it.key()))
        throw FieldProblem{join(at, it.key()), QStringLiteral("未知字段（可用：%1）").arg(known.join(QStringLiteral("、")))};
  }

  // A missing key yields an undefined value, which fails the type test like a wrong type does.
  // Optional fields are therefore tested with contains before this or one of its sister methods is
  // called.
  static QJsonObject object(const QJsonObject& o, const QString& at, const QString& key) {
    if (!o.value(key).isObject()) throw FieldProblem{join(at, key), QStringLiteral("应当是对象")};
    return o.value(key).toObject();
  }
  static QString string(const QJsonObject& o, const QString& at, const QString& key) {
    if (!o.value(key).isString()) throw FieldProblem{join(at, key), QStringLiteral("应当是字符串")};
    return o.value(key).toString();
  }
  // JSON numbers arrive as doubles, so 2.5 is caught by the round trip: it becomes 2, which
  // differs. The upper bound of 1e9 is below the largest 32-bit int, so callers can narrow the
  // result to int without overflow.
  static qint64 whole(const QJsonObject& o, const QString& at, const QString& key, qint64 least) {
    const QJsonValue v = o.value(key);
    const double n = v.toDouble(-1);
    if (!v.isDouble() || n != double(qint64(n)) || n < double(least) || n > 1e9)
      throw FieldProblem{join(at, key), QStringLiteral("应当是不小于 %1 的整数").arg(least)};
    return qint64(n);
  }
  static bool boolean(const QJsonObject& o, const QString& at, const QString& key) {
    if (!o.value(key).isBool()) throw FieldProblem{join(at, key), QStringLiteral("应当是 true 或 false")};
    return o.value(key).toBool();
  }
  // Accepts an absolute http or https address with a host; blanks around it are dropped. The whole
  // URL is returned: the server keeps its path, while a translator's root takes only scheme, host
  // and port from it.
  static QUrl address(const QJsonObject& o, const QString& at, const QString& key) {
    const QString text = string(o, at, key);
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
      throw FieldProblem{join(at, key), QStringLiteral("应当是以 http:// 或 https:// 开头的网址")};
    return url;
  }
  // Compares with WaitName so that reading and reporting share one spelling. The match is
  // case-sensitive, and a new Wait value has to be added to this loop as well as to WaitName.
  static Wait wait(const QJsonObject& o, const QString& at, const QString& key) {
    const QString name = string(o, at, key);
    for (Wait w : {Wait::None, Wait::Page, Wait::Busy})
      if (WaitName(w) == name) return w;
    throw FieldProblem{join(at, key), QStringLiteral("应当是 \"none\"、\"page\" 或 \"busy\"")};
  }
  // An empty array passes here. Whether a role may be without selectors is decided at the end of
  // translator, once the role's lists have been merged.
  static QStringList selectors(const QJsonObject& o, const QString& at, const QString& key) {
    const QString field = join(at, key);
    if (!o.value(key).isArray()) throw FieldProblem{field, QStringLiteral("应当是选择器的数组")};
    QStringList list;
    const QJsonArray array = o.value(key).toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
      const QString place = QStringLiteral("%1[%2]").arg(field).arg(i);
      if (!array[i].isString()) throw FieldProblem{place, QStringLiteral("应当是字符串")};
      const QString problem = CssSelectorProblem(array[i].toString());
      // Checked while reading, so that a selector with bad syntax is reported with its index
      // instead of failing later on a page. Both values go into one arg call, which keeps a
      // percent sign in the selector from being taken for a placeholder.
      if (!problem.isEmpty())
        throw FieldProblem{place, QStringLiteral("选择器“%1”无法解析：%2").arg(array[i].toString(), problem)};
      list.append(array[i].toString());
    }
    return list;
  }

  // "selectors" replaces the role's list; "addSelectors" are tried before it.
  static void role(const QJsonObject& o, const QString& at, Role& r, bool waits, PutText* put,
                   int* settleMs = nullptr) {
    // The allowed fields follow from the arguments. For the result role waits is false, so a
    // waitBefore there is refused as unknown, and the reads further down need not test waits
    // again.
    QStringList known{QStringLiteral("selectors"), QStringLiteral("addSelectors")};
    if (waits) known << QStringLiteral("waitBefore") << QStringLiteral("waitAfter");
    if (put) known << QStringLiteral("put");
    if (settleMs) known << QStringLiteral("settleMs");
    onlyFields(o, at, known);
    if (o.contains(QStringLiteral("selectors"))) r.selectors = selectors(o, at, QStringLiteral("selectors"));
    // Put in front because the first matching selector wins. With #inputText in place, adding #a
    // gives #a, #inputText. When both fields are given, selectors has already replaced the old
    // list by now.
    if (o.contains(QStringLiteral("addSelectors")))
      r.selectors = selectors(o, at, QStringLiteral("addSelectors")) + r.selectors;
    if (o.contains(QStringLiteral("waitBefore"))) r.waitBefore = wait(o, at, QStringLiteral("waitBefore"));
    if (o.contains(QStringLiteral("waitAfter"))) r.waitAfter = wait(o, at, QStringLiteral("waitAfter"));
    if (settleMs && o.contains(QStringLiteral("settleMs"))) {
      *settleMs = int(whole(o, at, QStringLiteral("settleMs"), 0));
      // Checked apart from whole, whose own ceiling is far higher. 600000 ms, ten minutes, is
      // still accepted and 600001 is not.
      if (*settleMs > kMaxSettleMs)
        throw FieldProblem{join(at, QStringLiteral("settleMs")), QStringLiteral("应当在 0 到 %1 之间").arg(kMaxSettleMs)};
    }
    if (put && o.contains(QStringLiteral("put"))) {
      const QString name = string(o, at, QStringLiteral("put"));
      bool known = false;
      // The comma sets the mode and the flag together; the flag is needed because *put already
      // holds a valid mode when no name matches.
      for (PutText p : {PutText::Auto, PutText::Value, PutText::Text})
        if (PutTextName(p) == name) *put = p, known = true;
      if (!known) throw FieldProblem{join(at, QStringLiteral("put")), QStringLiteral("应当是 \"auto\"、\"value\" 或 \"text\"")};
    }
  }

  // Lays one translator's object over its definition. Rules that concern a single field are tested
  // where it is read; those that tie fields together are tested on the merged definition, since
  // the file may give only one of them.
  static void translator(const QJsonObject& o, const QString& at, TranslatorDefinition& d) {
    onlyFields(o, at,
               {QStringLiteral("root"), QStringLiteral("path"), QStringLiteral("fragments"), QStringLiteral("input"),
                QStringLiteral("translate"), QStringLiteral("result"), QStringLiteral("compare"),
                QStringLiteral("limit"), QStringLiteral("kept"), QStringLiteral("hosts"), QStringLiteral("inFlight")});
    if (o.contains(QStringLiteral("root"))) {
      const QUrl url = address(o, at, QStringLiteral("root"));
      // Rebuilt from scheme, host and port, so a path, query or user name in the given root is
      // dropped; the path has its own field. A port that is not given is -1, which leaves it
      // unset.
      d.root = QUrl();
      d.root.setScheme(url.scheme().toLower());
      d.root.setHost(url.host());
      d.root.setPort(url.port());
    }
    if (o.contains(QStringLiteral("path"))) {
      d.path = string(o, at, QStringLiteral("path"));
      if (!d.path.startsWith(u'/')) throw FieldProblem{join(at, QStringLiteral("path")), QStringLiteral("应当以“/”开头")};
    }
    // Each direction is replaced on its own. Giving only en-zh leaves the zh-en fragment as it
    // was.
    if (o.contains(QStringLiteral("fragments"))) {
      const QString f = join(at, QStringLiteral("fragments"));
      const QJsonObject fragments = object(o, at, QStringLiteral("fragments"));
      onlyFields(fragments, f, {QStringLiteral("en-zh"), QStringLiteral("zh-en")});
      if (fragments.contains(QStringLiteral("en-zh")))
        d.fragmentEnglishToChinese = string(fragments, f, QStringLiteral("en-zh"));
      if (fragments.contains(QStringLiteral("zh-en")))
        d.fragmentChineseToEnglish = string(fragments, f, QStringLiteral("zh-en"));
    }
    // Skips a role the file does not name and hands the rest to role with its full place for
    // messages. The null pointers mark fields the role does not have.
    const auto roleAt = [&](const char* name, Role& r, bool waits, PutText* put, int* settleMs = nullptr) {
      const QString key = QLatin1String(name);
      if (o.contains(key)) role(object(o, at, key), join(at, key), r, waits, put, settleMs);
    };
    roleAt("input", d.input, true, &d.put);
    roleAt("translate", d.translate, true, nullptr);
    // The settle time is written inside the result object in the file but belongs to the
    // definition, hence the extra pointer.
    roleAt("result", d.result, false, nullptr, &d.settleMs);
    roleAt("compare", d.compare, true, nullptr);
    if (o.contains(QStringLiteral("limit"))) d.limit = whole(o, at, QStringLiteral("limit"), 0);
    if (o.contains(QStringLiteral("kept"))) d.kept = whole(o, at, QStringLiteral("kept"), 1);
    // Tests the merged values. For translator 1 a file with only limit 10000 is refused, because
    // the built-in kept of 18000 exceeds it; for translator 2 a limit alone is refused because
    // kept is still 0. A limit of 0 means no cut, so kept does not matter then.
    if (d.limit > 0 && (d.kept <= 0 || d.kept > d.limit))
      throw FieldProblem{join(at, QStringLiteral("kept")), QStringLiteral("应当在 1 到 limit（%1）之间").arg(d.limit)};
    if (o.contains(QStringLiteral("inFlight"))) {
      d.inFlight = int(whole(o, at, QStringLiteral("inFlight"), 1));
      // Each is a page of its own in the browser, and a service soon refuses
      // one visitor who asks that much at once.
      if (d.inFlight > kMostPagesInFlight)
        throw FieldProblem{join(at, QStringLiteral("inFlight")), QStringLiteral("应当是 1 到 %1 的整数").arg(kMostPagesInFlight)};
    }
    if (o.contains(QStringLiteral("hosts"))) {
      const QString field = join(at, QStringLiteral("hosts"));
      if (!o.value(QStringLiteral("hosts")).isArray()) throw FieldProblem{field, QStringLiteral("应当是主机名的数组")};
      // The list is replaced, not extended, so an empty array removes the hosts that were there.
      d.hosts.clear();
      const QJsonArray hosts = o.value(QStringLiteral("hosts")).toArray();
      for (qsizetype i = 0; i < hosts.size(); ++i) {
        // QUrl does the checking: in strict mode it leaves the host empty for a name it cannot
        // accept. What is stored is its normalized form, so upper-case letters become lower-case.
        QUrl probe;
        probe.setHost(hosts[i].toString(), QUrl::StrictMode);
        if (!hosts[i].isString() || probe.host().isEmpty())
          throw FieldProblem{QStringLiteral("%1[%2]").arg(field).arg(i), QStringLiteral("应当是主机名")};
        d.hosts.append(probe.host());
      }
    }
    // Comes last because a role may have lost its selectors through an empty array. The compare
    // role is left out: without selectors it means there is no side-by-side view.
    if (d.input.selectors.isEmpty() || d.translate.selectors.isEmpty() || d.result.selectors.isEmpty())
      throw FieldProblem{at, QStringLiteral("input、translate 和 result 都至少要有一个选择器")};
  }

  // Only url is required. The other fields keep the defaults of ServerSettings when absent, and as
  // this starts from a fresh object, nothing carries over from elsewhere.
  static ServerSettings server(const QJsonObject& o, const QString& at) {
    onlyFields(o, at,
               {QStringLiteral("url"), QStringLiteral("apiKey"), QStringLiteral("partLimit"),
                QStringLiteral("useForDrops"), QStringLiteral("english"), QStringLiteral("chinese"),
                QStringLiteral("inFlight")});
    ServerSettings s;
    if (!o.contains(QStringLiteral("url"))) throw FieldProblem{join(at, QStringLiteral("url")), QStringLiteral("缺少服务器地址")};
    s.url = address(o, at, QStringLiteral("url"));
    if (o.contains(QStringLiteral("apiKey"))) s.apiKey = string(o, at, QStringLiteral("apiKey"));
    // At least 100, so a tiny value cannot break a text into a flood of requests.
    if (o.contains(QStringLiteral("partLimit"))) s.partLimit = int(whole(o, at, QStringLiteral("partLimit"), 100));
    if (o.contains(QStringLiteral("useForDrops"))) s.useForDrops = boolean(o, at, QStringLiteral("useForDrops"));
    if (o.contains(QStringLiteral("english"))) s.english = string(o, at, QStringLiteral("english"));
    if (o.contains(QStringLiteral("chinese"))) s.chinese = string(o, at, QStringLiteral("chinese"));
    if (o.contains(QStringLiteral("inFlight"))) {
      s.inFlight = int(whole(o, at, QStringLiteral("inFlight"), 1));
      // More requests at once than a server takes only earn refusals.
      if (s.inFlight > kMostServerInFlight)
        throw FieldProblem{join(at, QStringLiteral("inFlight")), QStringLiteral("应当是 1 到 %1 的整数").arg(kMostServerInFlight)};
    }
    return s;
  }

  // The caller's list, not a copy: each accepted field takes effect in it at once.
  QList<TranslatorDefinition>& definitions_;
};

// The place is the file as a whole, a line and column, or a field. The three values go into one
// arg call, so a percent sign in the path is not taken for a placeholder.
QString Problem(const QString& path, const QString& place, const QString& cause) {
  return QStringLiteral("翻译服务定义文件“%1”有误：%2：%3。本次使用内置的翻译服务定义，该文件未被改动。")
      .arg(QDir::toNativeSeparators(path), place, cause);
}

QString TooLargeCause() {
  return QStringLiteral("超过 %1 MB，不像是翻译服务定义文件，不予读取").arg(kUserFileMaxBytes / (1024 * 1024));
}

}  // namespace

// Outside Windows the generic configuration folder is used, to which Qt adds no application name;
// the folder in the literal supplies it on both branches.
QString UserDefinitionsPath() {
#ifdef Q_OS_WIN
  const QString base = qEnvironmentVariable("APPDATA");
#else
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
  return QDir(base).filePath(QStringLiteral("Quorvel/translators.json"));
}

// Has three outcomes: no file, with found false and no problem; a file that cannot be used, with
// found true and problem filled; and a file that was applied, with found true and problem empty. A
// missing file is normal and gives no message.
UserFileResult ApplyUserFile(const QString& path, QList<TranslatorDefinition>& definitions) {
  UserFileResult result;
  const QFileInfo info(path);
  if (!info.exists()) return result;
  result.found = true;
  // A device or a pipe in its place would be read without end (or block the
  // start); a real definition file is a few kilobytes.
  if (!info.isFile()) {
    result.problem = Problem(path, QStringLiteral("文件"), QStringLiteral("不是普通文件，不予读取"));
    return result;
  }
  if (info.size() > kUserFileMaxBytes) {
    result.problem = Problem(path, QStringLiteral("文件"), TooLargeCause());
    return result;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.problem = Problem(path, QStringLiteral("文件"), QStringLiteral("无法读取（%1）").arg(file.errorString()));
    return result;
  }
  // Bounded again: the file may have grown since it was looked at.
  const QByteArray bytes = file.read(kUserFileMaxBytes + 1);
  // One byte more than allowed was asked for, so a file of exactly the maximum size passes and a
  // longer one shows itself without being read whole.
  if (bytes.size() > kUserFileMaxBytes) {
    result.problem = Problem(path, QStringLiteral("文件"), TooLargeCause());
    return result;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) {
    const QByteArray before = bytes.left(error.offset);
    const int line = int(before.count('\n')) + 1;
    // Decoded before counting, so a Chinese character of three bytes moves the column by one, not
    // three.
    const int column = int(QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size()) + 1;
    result.problem = Problem(path, QStringLiteral("第 %1 行第 %2 列").arg(line).arg(column),
                             QStringLiteral("不是有效的 JSON，%1").arg(JsonErrorCause(error.error)));
    return result;
  }
  // Well-formed JSON can still be an array at the top. The parser reports no error for that, so
  // the matching cause is chosen by hand.
  if (!document.isObject()) {
    result.problem = Problem(path, QStringLiteral("第 1 行"), JsonErrorCause(QJsonParseError::MissingObject));
    return result;
  }
  try {
    // The server settings are assigned only if the whole read succeeds; a throw skips the
    // assignment even when the translators were read without a problem.
    result.server = Reader(definitions).read(document.object());
  } catch (const FieldProblem& p) {
    result.problem = Problem(path, QStringLiteral("字段 %1").arg(p.field), p.cause);
  }
  return result;
}

}  // namespace web
