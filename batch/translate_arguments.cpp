/*
 * Reads the arguments from left to right and stops at the first one it cannot follow, leaving the
 * reason in `error`. Each option is split at '=', gets its value from there or from the next
 * argument, and is then checked. Whether the inputs exist is not examined. What was read before an
 * error stays filled in, so `error` must be looked at first.
 */
#include "batch/translate_arguments.h"

namespace batch {

namespace {

// Splits "--name=value"; `value` is set only when '=' is there.
QString OptionName(const QString& argument, std::optional<QString>* value) {
  // Splits at the first '=': "--output=a=b.txt" has the value "a=b.txt", and "--output=" has an
  // empty value, which differs from none.
  const qsizetype equals = argument.indexOf(u'=');
  if (equals < 0) return argument;
  *value = argument.mid(equals + 1);
  return argument.left(equals);
}

QString MissingValue(const QString& option) { return QStringLiteral("选项 %1 缺少取值").arg(option); }

}  // namespace

ParsedTranslateArguments ParseTranslateArguments(const QStringList& arguments) {
  ParsedTranslateArguments parsed;
  TranslateArguments& a = parsed.arguments;
  auto fail = [&parsed](const QString& why) {
    parsed.error = why;
    return parsed;
  };
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == u"--") {
      a.inputs += arguments.mid(i + 1);
      break;
    }
    // An empty argument or a lone "-" counts as an input name.
    if (argument.size() < 2 || !argument.startsWith(u'-')) {
      a.inputs.append(argument);
      continue;
    }
    std::optional<QString> value;
    const QString name = OptionName(argument, &value);
    // An option that takes a value must be listed here, because the branches below dereference
    // `value` without checking it.
    const bool takesValue = name == u"--to" || name == u"--service" || name == u"--output" || name == u"-o";
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) return fail(MissingValue(name));
      // The next argument is taken whatever it looks like: in "--output --debug", "--debug"
      // becomes the output name.
      value = arguments[++i];
    } else if (!takesValue && value) {
      return fail(QStringLiteral("选项 %1 不带取值").arg(name));
    }
    if (name == u"--to") {
      if (a.direction) return fail(QStringLiteral("--to 只能给一次"));
      if (*value == u"zh")
        a.direction = core::Direction::EnglishToChinese;
      else if (*value == u"en")
        a.direction = core::Direction::ChineseToEnglish;
      else
        return fail(QStringLiteral("--to 应为 zh 或 en，而不是“%1”").arg(*value));
    } else if (name == u"--service") {
      if (a.service) return fail(QStringLiteral("--service 只能给一次"));
      bool number = false;
      const int service = value->toInt(&number);
      // toInt clears `number` for text that is no integer or does not fit an int.
      if (!number || service < 1 || service > 4)
        return fail(QStringLiteral("--service 应为 1、2、3 或 4，而不是“%1”").arg(*value));
      a.service = service;
    } else if (name == u"--output" || name == u"-o") {
      // A non-empty output means the option was already given; this works because the next line
      // refuses an empty value.
      if (!a.output.isEmpty()) return fail(QStringLiteral("--output 只能给一次"));
      if (value->isEmpty()) return fail(MissingValue(name));
      a.output = *value;
    } else if (name == u"--bilingual-pdf") {
      a.bilingualPdf = true;
    } else if (name == u"--debug") {
      a.debug = true;
    } else {
      return fail(QStringLiteral("未知的选项“%1”（名字以“-”开头的文件请写在“--”之后）").arg(argument));
    }
  }
  if (a.inputs.isEmpty()) return fail(QStringLiteral("没有给出要翻译的文件或文件夹"));
  return parsed;
}

}  // namespace batch
