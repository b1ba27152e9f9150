// Building the components and menus of the main window.

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QGuiApplication>
#include <QScreen>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "ui/context_menu.h"
#include "ui/pane_views.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"
#include "web/web.h"

namespace ui {

namespace {

// Builds the main window's widgets and its two context menus in code. buildComponents must run
// first, because buildMenus connects btn2 and attaches the menus to the editors, panel and label
// made there. buildMenus creates pm1 and pm2 from tables and then calls buildWholeDocumentActions,
// which finds its insertion points and the stop entries in those menus by object name. The names
// in the tables are therefore part of the logic: renaming an entry without its lookups breaks
// them.
const QColor kPaper(249, 248, 238);

QFont SongTi(int pixelSize, bool bold = false) {
  QFont font;
  // Families are tried in order: the Song typeface under its Chinese and its English name, then
  // the Noto fonts for systems that have neither.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// Installing the layout on the page makes the content a child of the page, so content created
// without a parent is owned from here on. Returns the page so that the call can be nested.
QWidget* FillingPage(QWidget* content, QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return page;
}

// The action is a child of the menu, which lets findChild reach it by this name from the menu and,
// as the menu is a child of the window, from the window too.
QAction* AddEntry(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  return action;
}

void AddSeparator(QMenu* menu, const char* name) {
  menu->addSeparator()->setObjectName(QLatin1String(name));
}

}  // namespace

void Tfrmmain::buildComponents() {
  setObjectName(QStringLiteral("frmmain"));
  setWindowTitle(QStringLiteral("Quorvel"));
  QFont formFont;
  formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Noto Sans CJK SC")});
  formFont.setPixelSize(11);
  setFont(formFont);
  // Has to come before the centring, which reads the new size through rect(). On a free area of
  // 1920 x 1040 at the origin, the centres (959, 519) and (530, 251) put the window at (429, 268).
  resize(1061, 503);
  // Centred on the screen it opens on.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  setWindowIcon(QIcon(QStringLiteral(":/ui/quorvel.svg")));

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  pnl1 = new QWidget(central);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFixedHeight(33);
  lbl1 = new QLabel(pnl1);
  lbl1->setObjectName(QStringLiteral("lbl1"));
  lbl1->setFont(SongTi(12, true));
  QPalette hintPalette = lbl1->palette();
  hintPalette.setColor(QPalette::WindowText, Qt::red);
  lbl1->setPalette(hintPalette);
  lbl1->setText(QStringLiteral(
      "将PDF或者TXT，RTF文件拖到这里试试  拖动完毕记得执行：右键菜单-获得翻译\r\n\r\n"));
  lbl1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbl1->setGeometry(0, 0, 480, 33);
  column->addWidget(pnl1);

  spl1 = new QSplitter(Qt::Horizontal, central);
  spl1->setObjectName(QStringLiteral("spl1"));
  spl1->setHandleWidth(8);
  spl1->setChildrenCollapsible(false);
  column->addWidget(spl1, 1);

  pgc1 = new QTabWidget(spl1);
  pgc1->setObjectName(QStringLiteral("pgc1"));
  redt1 = new QTextEdit;
  redt1->setObjectName(QStringLiteral("redt1"));
  redt1->setFont(SongTi(13));
  redt1->setAcceptRichText(true);
  redt1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette panePalette = redt1->palette();
  panePalette.setColor(QPalette::Base, kPaper);
  redt1->setPalette(panePalette);
  // TXT documents: the same look, plain text only.
  auto* plainPane = new QPlainTextEdit;
  plainPane->setObjectName(QStringLiteral("redt1Plain"));
  // Font and palette are taken from redt1's settings, so redt1 must be fully styled before this
  // point; a later change to its look would not reach the plain view.
  plainPane->setFont(redt1->font());
  plainPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  plainPane->setPalette(panePalette);
  pane_ = new PaneViews(redt1, plainPane);
  pane_->setObjectName(QStringLiteral("paneViews"));
  ts1 = FillingPage(pane_, new QWidget);
  ts1->setObjectName(QStringLiteral("ts1"));
  ts2 = new QWidget;
  ts2->setObjectName(QStringLiteral("ts2"));
  pgc1->addTab(ts1, QStringLiteral("其他文档"));
  pgc1->addTab(ts2, QStringLiteral("PDF文档"));

  // The browser lies under the result editor: its pages are never seen,
  // yet stay "visible" to the engine so that their timers run at full speed.
  auto* rightArea = new QWidget(spl1);
  rightArea->setObjectName(QStringLiteral("rightArea"));
  auto* stack = new QStackedLayout(rightArea);
  // In the default mode the layout hides all but the current widget, which would make the browser
  // invisible to the engine. StackAll keeps both shown, and the current one lies on top.
  stack->setStackingMode(QStackedLayout::StackAll);
  wb1 = web::CreateHiddenBrowser(rightArea);
  wb1->setObjectName(QStringLiteral("wb1"));
  syndtr1 = new ResultEditor(rightArea);
  syndtr1->setObjectName(QStringLiteral("syndtr1"));
  stack->addWidget(wb1);
  stack->addWidget(syndtr1);
  stack->setCurrentWidget(syndtr1);
  syndtr1->raise();

  spl1->addWidget(pgc1);
  spl1->addWidget(rightArea);
  // Index 1 is rightArea, added second: when the window is widened, the extra width goes to the
  // result editor's side.
  spl1->setStretchFactor(1, 1);
  // The two widths and the 8 pixel handle add up to the initial window width: 609 + 444 + 8 =
  // 1061. A change to the size or the handle width has to be carried over here.
  spl1->setSizes({609, 1061 - 609 - 8});

  btn2 = new QPushButton(central);
  btn2->setObjectName(QStringLiteral("btn2"));
  btn2->setVisible(false);

  setCentralWidget(central);

  // Creating the viewer control can throw; the window is not shown then.
  foxRsdk1 = new viewer::TFoxitReaderSDK(
      viewer::CreateViewerControl(QLatin1String(viewer::kClassId), ts2), this);
  foxRsdk1->setObjectName(QStringLiteral("foxRsdk1"));
  FillingPage(foxRsdk1->widget(), ts2);
  pgc1->setCurrentWidget(ts2);
}

namespace {

// One entry of a context menu; a null handler makes a separator.
struct MenuEntry {
  const char* name;
  const char* caption;
  void (Tfrmmain::*handler)();
  // False creates the entry hidden but named and connected, so that showing it later takes no more
  // than setVisible. The translation server's entries start this way.
  bool visible = true;
};

// Turns the table into a menu in table order. The caption of a separator row is ignored, as the
// null handler alone decides. The window owns the menu, and the actions are connected to the
// window's own slots.
QMenu* BuildMenu(Tfrmmain* window, const char* name, std::initializer_list<MenuEntry> entries) {
  auto* menu = new QMenu(window);
  menu->setObjectName(QLatin1String(name));
  for (const MenuEntry& entry : entries) {
    if (!entry.handler) {
      AddSeparator(menu, entry.name);
      continue;
    }
    QAction* action = AddEntry(menu, entry.name, QString::fromUtf8(entry.caption));
    action->setVisible(entry.visible);
    QObject::connect(action, &QAction::triggered, window, entry.handler);
  }
  return menu;
}

}  // namespace

void Tfrmmain::buildWholeDocumentActions() {
  // Entries shared by both menus, shown after their stop entries.
  const auto shared = [this](const char* name, const QString& caption, void (Tfrmmain::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (handler) connect(action, &QAction::triggered, this, handler);
    // Each call inserts directly before the same anchor, so the entries appear in the order of the
    // calls: after N24 and before the separator N21 here, after N27 and before N14 in pm2. N14 is
    // hidden but must stay in the table as that anchor.
    pm1->insertAction(pm1->findChild<QAction*>(QStringLiteral("N21")), action);
    pm2->insertAction(pm2->findChild<QAction*>(QStringLiteral("N14")), action);
    return action;
  };
  retryFailedAction_ = shared("NRetryFailed", QStringLiteral("重试失败的段落"), &Tfrmmain::retryFailedClick);
  retranslateAction_ = shared("NRetranslate", QStringLiteral("重新翻译"), &Tfrmmain::retranslateClick);
  withSourceAction_ = shared("NWithSource", QStringLiteral("全文翻译附原文"), nullptr);
  // Has no handler: its check mark is simply read when it is needed, as when a kept job is
  // accepted.
  withSourceAction_->setCheckable(true);
  // Nothing has run yet at this point; updateJobEntries sets these entries and the stop entries
  // once jobs change state.
  for (QAction* action : {retryFailedAction_, retranslateAction_}) action->setEnabled(false);
  for (const char* stop : {"N24", "N27"})
    if (QAction* action = findChild<QAction*>(QLatin1String(stop))) action->setEnabled(false);
  // Esc stops too, as it stops a reading; the editors' own Esc handling is
  // filtered for it.
  auto* escape = new QAction(this);
  escape->setObjectName(QStringLiteral("stopWorkInFront"));
  escape->setShortcut(Qt::Key_Escape);
  escape->setShortcutContext(Qt::WindowShortcut);
  connect(escape, &QAction::triggered, this, &Tfrmmain::stopWorkInFront);
  addAction(escape);
}

void Tfrmmain::buildMenus() {
  pm1 = BuildMenu(this, "pm1",
                  {{"N5", "复制", &Tfrmmain::N5Click},
                   {"N4", "粘贴", &Tfrmmain::N4Click},
                   {"N2", "全选", &Tfrmmain::N2Click},
                   {"N3", "清空", &Tfrmmain::N3Click},
                   {"N19", "-", nullptr},
                   {"N18", "自动翻译1 (带原文)", &Tfrmmain::N18Click},
                   {"N17", "自动翻译1 (无原文)", &Tfrmmain::N17Click},
                   {"N1", "翻译2 英文-中文", &Tfrmmain::btn2Click},
                   {"N6", "翻译2 中文-英文", &Tfrmmain::N6Click},
                   {"NServerDocZh", "翻译4 (服务器) 英文-中文", &Tfrmmain::serverDocumentToChineseClick, false},
                   {"NServerDocEn", "翻译4 (服务器) 中文-英文", &Tfrmmain::serverDocumentToEnglishClick, false},
                   {"N22", "全文翻译 (英-中)", &Tfrmmain::wholeEnglishToChineseClick},
                   {"N23", "全文翻译 (中-英)", &Tfrmmain::wholeChineseToEnglishClick},
                   {"N24", "停止全文翻译", &Tfrmmain::stopWholeDocumentClick},
                   {"N21", "-", nullptr},
                   {"NSave", "保存译文…", &Tfrmmain::saveResultClick},
                   {"NExportBilingual", "导出双语PDF…", &Tfrmmain::exportBilingualClick},
                   {"NCheckServices", "检查翻译服务", &Tfrmmain::checkServicesClick}});
  exportBilingualAction_ = pm1->findChild<QAction*>(QStringLiteral("NExportBilingual"));
  exportBilingualAction_->setEnabled(false);
  // Whether the current document has a translation to export is asked when
  // the menu opens: drops and the viewer change the document.
  connect(pm1, &QMenu::aboutToShow, this, [this] { exportBilingualAction_->setEnabled(canExportBilingual()); });
  // Ctrl+S anywhere in the window, as in any editor.
  if (QAction* save = pm1->findChild<QAction*>(QStringLiteral("NSave"))) {
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only through a widget that holds the action, and a closed context menu does
    // not serve for that. Adding the action to the window as well makes Ctrl+S work without
    // opening the menu.
    addAction(save);
  }
  // The button stays hidden and shares its slot with menu entry N1.
  connect(btn2, &QPushButton::clicked, this, &Tfrmmain::btn2Click);

  pm2 = BuildMenu(this, "pm2",
                  {{"N8", "复制", &Tfrmmain::N8Click},
                   {"N9", "粘贴", &Tfrmmain::N9Click},
                   {"N7", "全选", &Tfrmmain::N7Click},
                   {"N20", "清空", &Tfrmmain::N20Click},
                   {"N16", "整理断句", &Tfrmmain::N16Click},
                   {"N15", "-", nullptr},
                   {"N13", "自动翻译1 (带原文)", &Tfrmmain::N13Click},
                   {"N12", "自动翻译1 (无原文)", &Tfrmmain::N12Click},
                   {"N10", "翻译2 英文-中文", &Tfrmmain::N10Click},
                   {"N11", "翻译2 中文-英文", &Tfrmmain::N11Click},
                   {"NServerPaneZh", "翻译4 (服务器) 英文-中文", &Tfrmmain::serverPaneToChineseClick, false},
                   {"NServerPaneEn", "翻译4 (服务器) 中文-英文", &Tfrmmain::serverPaneToEnglishClick, false},
                   {"N25", "全文翻译 (英-中)", &Tfrmmain::wholeEnglishToChineseClick},
                   {"N26", "全文翻译 (中-英)", &Tfrmmain::wholeChineseToEnglishClick},
                   {"N27", "停止全文翻译", &Tfrmmain::stopWholeDocumentClick},
                   {"N14", "翻译3", &Tfrmmain::N14Click, false}});

  // Needs both menus, since it looks up N21 in pm1 and N14 in pm2.
  buildWholeDocumentActions();
  AttachContextMenu(syndtr1, pm1);
  AttachContextMenu(pnl1, pm1);
  // The label covers the left 480 pixels of the panel, so it gets the menu as well as the panel
  // behind it.
  AttachContextMenu(lbl1, pm1);
  AttachContextMenu(redt1, pm2);
  // Either view may be the one shown in the pane, so both carry the same menu.
  AttachContextMenu(pane_->plain(), pm2);
}

}  // namespace ui
