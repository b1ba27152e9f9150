/*
 * Sorts the program's arguments into files, its own options, Qt's options and unknown ones, and
 * builds the texts that answer them. ParseCommandLine makes one pass and prints nothing, and the
 * caller acts on the result. Qt's arguments are kept as indexes, so that the caller can hand Qt
 * the original argv pointers.
 */
#include "app/command_line.h"

#include <QDir>

#include "core/translation_memory.h"
#include "web/user_definitions.h"

#ifndef QUORVEL_VERSION
// Has to be a string literal, since VersionText pastes it into QStringLiteral.
#define QUORVEL_VERSION "unknown"
#endif

namespace app {

namespace {

// The options that Qt reads out of the arguments of an application (its
// documented options of QGuiApplication, QApplication and the X11 platform),
// with whether a value follows. Qt takes them with one dash or two.
struct QtOption {
  // Written without dashes, because FindQtOption strips them before it compares.
  const char* name;
  bool takesValue;
};
// An option absent from this table is reported as unknown. A wrong takesValue shifts the parse: if
// "style" were false, "-style fusion" would leave "fusion" to be opened as a file.
constexpr QtOption kQtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},   {"qwindowicon", true},   {"geometry", true},
    {"title", true},       {"icon", true},               {"display", true},       {"name", true},
    {"visual", true},      {"session", true},            {"style", true},         {"stylesheet", true},
    {"qmljsdebugger", true}, {"reverse", false},         {"widgetcount", false},  {"testability", false},
    {"nograb", false},     {"dograb", false},            {"sync", false},
};

// The Qt option `argument` names, if any: its entry, and whether its value
// is given in the same argument ("-style=fusion").
const QtOption* FindQtOption(const QString& argument, bool* valueInline) {
  // This return leaves *valueInline unset, so the caller has to initialise it.
  if (!argument.startsWith(u'-')) return nullptr;
  QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
  // The sign must follow a name. In "-style=fusion" it stands at 5 and the name is cut to "style";
  // in "-=x" it stands at 0, so nothing is cut and no option matches.
  const qsizetype equals = name.indexOf(u'=');
  *valueInline = equals > 0;
  if (*valueInline) name.truncate(equals);
  // A switch without a value matches only when none is attached: "-reverse" is found, but
  // "-reverse=1" is not and ends up as unknown.
  for (const QtOption& option : kQtOptions)
    if (name == QLatin1String(option.name) && (option.takesValue || !*valueInline)) return &option;
  return nullptr;
}

// A lone "-" is too short to be an option and is therefore taken as a file name.
bool IsOption(const QString& argument) { return argument.size() > 1 && argument.startsWith(u'-'); }

}  // namespace

// The first of help, version and service check wins, so "--version --help" shows the version. The
// loop still goes on after that choice, because a later unknown option overrides it.
CommandLine ParseCommandLine(const QStringList& arguments, const std::function<bool(const QString&)>& isFile) {
  CommandLine line;
  // Qt expects the program's name in argv[0], so index 0 is handed over even when no Qt option is
  // given.
  if (!arguments.isEmpty()) line.qtArguments.append(0);
  // "translate" in first place is the batch command; a file of that name
  // opens as "quorvel -- translate" or "quorvel ./translate".
  if (arguments.size() > 1 && arguments[1] == u"translate") {
    // Returning here leaves qtArguments with the program's name alone, so a Qt option after
    // "translate" does not reach Qt.
    line.action = CommandLineAction::Translate;
    line.translateArguments = arguments.mid(2);
    return line;
  }
  CommandLineAction chosen = CommandLineAction::OpenWindow;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--") {
      line.files += arguments.mid(i + 1);
      break;
    }
    bool valueInline = false;
    // The program's own options are compared before isFile is asked, so an existing file called
    // "--help" opens only after "--" or as "./--help".
    if (a == u"--help" || a == u"-h") {
      if (chosen == CommandLineAction::OpenWindow) chosen = CommandLineAction::ShowHelp;
    } else if (a == u"--version" || a == u"-v") {
      if (chosen == CommandLineAction::OpenWindow) chosen = CommandLineAction::ShowVersion;
    } else if (a == u"--check-services") {
      if (chosen == CommandLineAction::OpenWindow) chosen = CommandLineAction::CheckServices;
    } else if (a == u"--debug") {
      line.debug = true;
    } else if (!IsOption(a) || isFile(a)) {
      // This test has to precede the Qt lookup, or an existing file named "-reverse" would be
      // taken as Qt's switch.
      line.files.append(a);
    } else if (const QtOption* option = FindQtOption(a, &valueInline)) {
      line.qtArguments.append(int(i));
      // The value is handed over with its option and skipped: for "-style fusion" at 1 and 2, both
      // indexes are added and the loop goes on at 3. A value missing at the end of the line is
      // left for Qt to deal with.
      if (option->takesValue && !valueInline && i + 1 < arguments.size()) line.qtArguments.append(int(++i));
    } else if (line.unknownOption.isEmpty()) {
      // Later unknown options fail the test above and are dropped, so the message names the first
      // one.
      line.unknownOption = a;
    }
  }
  // An unknown option outranks the chosen action: "--help --foo" gives UnknownOption, not the
  // help.
  line.action = line.unknownOption.isEmpty() ? chosen : CommandLineAction::UnknownOption;
  return line;
}

// Both paths go in through a single arg() call, which replaces %1 and %2 in one pass, so a path
// that itself contains "%2" stays intact.
QString HelpText() {
  return QStringLiteral(
             "用法：quorvel [选项] [文件]\n"
             "      quorvel translate 文件或文件夹… [--to zh|en] [--service 1|2|3|4]\n"
             "                        [--output 文件或文件夹] [--bilingual-pdf]\n"
             "      quorvel --check-services | --help | --version\n"
             "\n"
             "Quorvel 把 PDF、TXT 或 RTF 文档的文字送到翻译网页（在隐藏的浏览器中操作），\n"
             "并把译文显示在结果编辑器中。拖入文件或在查看器中打开 PDF 即开始翻译。\n"
             "\n"
             "  [文件]             启动后按拖入窗口的方式打开这个文件（只打开第一个）\n"
             "  --check-services   不打开窗口，逐个检查翻译服务（每个翻译服务和方向一行：\n"
             "                     能否访问、加载时间、各元素由哪个选择器找到、试译结果和用时）；\n"
             "                     全部正常时退出码为 0，否则为 1\n"
             "  --debug            同时显示网页引擎和 Qt 自己的日志\n"
             "  -h, --help         显示本说明\n"
             "  -v, --version      显示版本\n"
             "  --                 其后的参数都是文件名，即使以“-”开头\n"
             "\n"
             "quorvel translate：不打开窗口，翻译整个文档（可以一次给多个文件或文件夹）\n"
             "  文件或文件夹       文件夹中的 PDF、TXT、RTF 文件逐层全部翻译（本程序写的\n"
             "                     “_译文.txt”和“_双语.pdf”除外）\n"
             "  --to zh|en         译成中文或英文；不写时，以中文为主的文档译成英文，其余译成中文\n"
             "  --service 1|2|3|4  用哪个翻译服务（4 为翻译服务定义文件中的翻译服务器）；不写时\n"
             "                     与“全文翻译”菜单相同：译成中文用翻译1，译成英文用翻译2\n"
             "  --output 路径      译文写到这个文件（只翻译一个文件时）或这个文件夹；不写时\n"
             "                     写在原文件旁，名为“<文件名>_译文.txt”（UTF-8，CR LF 换行）\n"
             "  --bilingual-pdf    PDF 另写一份双语PDF“<文件名>_双语.pdf”（与译文放在一起）\n"
             "  已翻译的段落记在翻译记忆中，不会再次发送：中断（关闭、崩溃、服务失败）后\n"
             "  再次运行同一命令，只翻译缺少的段落。标准错误上显示进度（在终端中为进度条），\n"
             "  标准输出上逐行列出写好的文件。\n"
             "  退出码：0 全部译完；1 有段落没有译成或有文件没能写入；2 参数有误或文件无法读取\n"
             "  （原因用中文写在标准错误上）。\n"
             "\n"
             "Qt 自己的选项（如 -style、-platform、-reverse）交给 Qt；名字以“-”开头的文件，\n"
             "写在“--”之后打开，例如：quorvel -- -notes.txt\n"
             "遇到未知的选项时说明是哪一个，并以退出码 2 结束。\n"
             "\n"
             "翻译服务定义文件：%1\n"
             "翻译记忆：%2\n"
             "环境变量：QUORVEL_TRANSLATOR1_URL、QUORVEL_TRANSLATOR2_URL、QUORVEL_TRANSLATOR3_URL\n"
             "（翻译服务的根地址，优先于定义文件），QUORVEL_PAGE_TIMEOUT_MS（页面等待时限，毫秒），\n"
             "QT_LOGGING_RULES（设置后，命令行模式也显示 Qt 的日志）。\n")
      .arg(web::UserDefinitionsPath(), QDir::toNativeSeparators(core::DefaultMemoryPath()));
}

QString VersionText() {
  return QStringLiteral("Quorvel %1 — 用网页翻译服务翻译文档的桌面工具\n").arg(QStringLiteral(QUORVEL_VERSION));
}

QString UnknownOptionText(const QString& option) {
  return QStringLiteral("quorvel：未知的选项“%1”。用 quorvel --help 查看用法；"
                        "名字以“-”开头的文件请写在“--”之后。\n")
      .arg(option);
}

QString FilesNotOpenedText(const QStringList& notOpened) {
  QStringList names;
  for (const QString& name : notOpened) names.append(QDir::toNativeSeparators(name));
  return QStringLiteral("一次只打开一个文件，以下 %1 个没有打开：%2")
      .arg(notOpened.size())
      .arg(names.join(QStringLiteral("、")));
}

}  // namespace app
