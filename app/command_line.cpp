#include "app/command_line.h"

#include "web/user_definitions.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "unknown"
#endif

namespace app {

CommandLineAction ActionOf(const QStringList& arguments) {
  // Options end at "--"; anything else (a file, an unknown option) opens the window.
  for (qsizetype i = 1; i < arguments.size() && arguments[i] != u"--"; ++i) {
    const QString& a = arguments[i];
    if (a == u"--help" || a == u"-h") return CommandLineAction::ShowHelp;
    if (a == u"--version" || a == u"-v") return CommandLineAction::ShowVersion;
    if (a == u"--check-services") return CommandLineAction::CheckServices;
  }
  return CommandLineAction::OpenWindow;
}

QString HelpText() {
  return QStringLiteral(
             "用法：quorvel [文件]\n"
             "      quorvel --check-services | --help | --version\n"
             "\n"
             "Quorvel 把 PDF、TXT 或 RTF 文档的文字送到翻译网页（在隐藏的浏览器中操作），\n"
             "并把译文显示在结果编辑器中。拖入文件或在查看器中打开 PDF 即开始翻译。\n"
             "\n"
             "  [文件]             启动后按拖入窗口的方式打开这个文件\n"
             "  --check-services   不打开窗口，逐个检查翻译服务（每个翻译服务和方向一行：\n"
             "                     能否访问、加载时间、各元素由哪个选择器找到、试译结果和用时）；\n"
             "                     全部正常时退出码为 0，否则为 1\n"
             "  -h, --help         显示本说明\n"
             "  -v, --version      显示版本\n"
             "\n"
             "翻译服务定义文件：%1\n"
             "环境变量：QUORVEL_TRANSLATOR1_URL、QUORVEL_TRANSLATOR2_URL、QUORVEL_TRANSLATOR3_URL\n"
             "（翻译服务的根地址，优先于定义文件），QUORVEL_PAGE_TIMEOUT_MS（页面等待时限，毫秒）。\n")
      .arg(web::UserDefinitionsPath());
}

QString VersionText() {
  return QStringLiteral("Quorvel %1 — 用网页翻译服务翻译文档的桌面工具\n").arg(QStringLiteral(QUORVEL_VERSION));
}

}  // namespace app
