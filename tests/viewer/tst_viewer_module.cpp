// The module's entry points and creation of the control by class id through
// the component registry, with the real module and the fixture modules.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "module_test_support.h"
#include "viewer/viewer.h"

using viewer_test::CallRegisterServer;
using viewer_test::FixtureModulePath;
using viewer_test::FixturePath;
using viewer_test::ModulePath;

namespace {

const QString kViewerClass = QLatin1String(viewer::kClassId);

// Makes a path comparable as text: absolute, with "." and ".." folded, so "/a/b/../m.ocx" becomes
// "/a/m.ocx". Symbolic links are not resolved.
QString Absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

// The tests share one registry entry, that of kViewerClass, and several of them remove or
// overwrite it. Each one sets up the entry it needs or relies on the real module's, which
// cleanup() puts back.
class TestViewerModule : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void registerServerRecordsOwnPath_data();
  void registerServerRecordsOwnPath();
  void createsControlAfterRegistration();
  void createReturnsNullForOtherClass();
  void creationFailures_data();
  void creationFailures();
  void fixturesBehaveAsNamed();

 private:
  void registerRealModule();
  QTemporaryDir work_;
};

// A failure here keeps Qt Test from running any test function, so the registry is not touched
// unless XDG_CONFIG_HOME is set. Nothing is registered yet: the first test registers for itself,
// and later ones find what cleanup() left.
void TestViewerModule::initTestCase() {
  QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"), "the test runner gives each test its own XDG_CONFIG_HOME");
  QVERIFY2(QFileInfo::exists(ModulePath()), qPrintable(ModulePath()));
  QVERIFY(work_.isValid());
}

// Runs after each test function and each data row, failed ones too, so a row that registered a
// broken path does not spoil the next.
void TestViewerModule::cleanup() { registerRealModule(); }

// An empty result means that the entry point could not be called, with the cause in `error`; a
// value other than 0 is the entry point's own report of failure.
void TestViewerModule::registerRealModule() {
  QString error;
  const auto result = CallRegisterServer(ModulePath(), &error);
  QVERIFY2(result.has_value(), qPrintable(error));
  QCOMPARE(*result, 0L);
}

void TestViewerModule::registerServerRecordsOwnPath_data() {
  QTest::addColumn<QString>("folder");
  QTest::newRow("program folder") << QString();
  // A copy registers where it lies, not where it was built.
  QTest::newRow("copy in a folder with spaces and CJK") << QStringLiteral("控件 copy");
}

void TestViewerModule::registerServerRecordsOwnPath() {
  QFETCH(QString, folder);
  QString module = ModulePath();
  if (!folder.isEmpty()) {
    QVERIFY(QDir(work_.path()).mkpath(folder));
    // The copy keeps the module's file name, so only the folder tells the two recorded paths
    // apart.
    module = QDir(work_.filePath(folder)).filePath(QLatin1String(viewer::kModuleFileName));
    QVERIFY(QFile::copy(ModulePath(), module));
  }
  // The entry left by an earlier cleanup() already holds ModulePath(); without removing it, the
  // "program folder" row would pass even if registering wrote nothing.
  QVERIFY(viewer::UnregisterComponent(kViewerClass));
  QString error;
  const auto result = CallRegisterServer(module, &error);
  QVERIFY2(result.has_value(), qPrintable(error));
  QCOMPARE(*result, 0L);
  const QString recorded = viewer::RegisteredModulePath(kViewerClass);
  QVERIFY(QDir::isAbsolutePath(recorded));
  QCOMPARE(recorded, Absolute(module));
}

void TestViewerModule::createsControlAfterRegistration() {
  QWidget parent;
  viewer::ViewerDispatch* control = viewer::CreateViewerControl(kViewerClass, &parent);
  QVERIFY(control);
  // Turns null if the widget is destroyed, where a plain pointer would dangle.
  QPointer<QWidget> widget = control->widget();
  QVERIFY(widget);
  QCOMPARE(widget->parentWidget(), &parent);
  for (const char* name : {"openButton", "previousPageButton", "nextPageButton", "zoomInButton", "zoomOutButton",
                           "fitWidthButton"}) {
    QVERIFY2(widget->findChild<QToolButton*>(QLatin1String(name)), name);
  }
  // A fresh control answers its members: nothing is open yet.
  const viewer::DispatchResult path = control->invoke(viewer::dispid::kFilePath, {});
  QVERIFY2(path.ok, qPrintable(path.error));
  QVERIFY(path.value.toString().isEmpty());
  // The parent owns the control.
  delete widget.data();
  // Deleting a child takes it off its parent's list, so the parent on the stack does not delete it
  // again; an empty list also shows that creation put no second widget beside the control.
  QVERIFY(parent.findChildren<QWidget*>().isEmpty());
}

// Calls the module's create function directly, past the registry. An unknown or null class id
// gives nullptr here; turning that into an exception with a message is left to
// CreateViewerControl, as creationFailures checks.
void TestViewerModule::createReturnsNullForOtherClass() {
  // QLibrary's destructor does not unload the module, so the control's code is still there when
  // `parent` deletes the control.
  QLibrary module(ModulePath());
  QVERIFY2(module.load(), qPrintable(module.errorString()));
  auto create = reinterpret_cast<viewer::CreateControlFn>(module.resolve(viewer::kCreateControlSymbol));
  QVERIFY(create);
  QWidget parent;
  QCOMPARE(create("{00000000-0000-0000-0000-000000000000}", &parent), nullptr);
  QCOMPARE(create(nullptr, &parent), nullptr);
  // Checked before the successful call below, which does add a widget: a refused class must leave
  // nothing under the parent.
  QVERIFY(parent.findChildren<QWidget*>().isEmpty());
  // Class ids compare without regard to case.
  viewer::ViewerDispatch* control = create(kViewerClass.toLower().toLatin1().constData(), &parent);
  QVERIFY(control);
  QCOMPARE(control->widget()->parentWidget(), &parent);
}

// The rows fail at successive steps of creation: no entry, no file at the path, a file that does
// not load, no create function, and a create function that refuses the class.
void TestViewerModule::creationFailures_data() {
  QTest::addColumn<QString>("classId");
  QTest::addColumn<QString>("registeredPath");  // empty: no entry at all
  QTest::addColumn<QString>("reason");

  const QString otherClass = QStringLiteral("{0D0D0D0D-1111-2222-3333-444444444444}");
  QTest::newRow("class not registered") << otherClass << QString() << QStringLiteral("未注册");
  QTest::newRow("viewer class not registered") << kViewerClass << QString() << QStringLiteral("未注册");
  QTest::newRow("module file gone") << kViewerClass << work_.filePath(QStringLiteral("gone/FoxitReader_AX_Pro.ocx"))
                                    << QStringLiteral("找不到");
  QTest::newRow("module is garbage") << kViewerClass << FixturePath(QStringLiteral("garbage.ocx"))
                                     << QStringLiteral("无法加载");
  // The path is written by RegisterComponent, so this module's missing register function plays no
  // part; creation gets as far as looking up the create function.
  QTest::newRow("module without create entry") << kViewerClass << FixtureModulePath(QStringLiteral("no_register_entry"))
                                               << QStringLiteral("缺少入口");
  QTest::newRow("module does not provide the class") << otherClass << ModulePath() << QStringLiteral("不提供类");
}

void TestViewerModule::creationFailures() {
  QFETCH(QString, classId);
  QFETCH(QString, registeredPath);
  QFETCH(QString, reason);
  // Each row sets its own entry first, because cleanup() restores only the viewer class and an
  // entry for the other class outlasts its row.
  if (registeredPath.isEmpty()) {
    QVERIFY(viewer::UnregisterComponent(classId));
  } else {
    QVERIFY(viewer::RegisterComponent(classId, registeredPath));
  }
  QWidget parent;
  QString message;
  try {
    viewer::CreateViewerControl(classId, &parent);
    // Reached only if nothing was thrown; QFAIL records the failure and returns, so the checks on
    // the message are not run with an empty one.
    QFAIL("creation should have failed");
  } catch (const std::runtime_error& e) {
    message = QString::fromUtf8(e.what());
  }
  QVERIFY2(message.startsWith(QStringLiteral("无法创建PDF查看控件：")), qPrintable(message));
  QVERIFY2(message.contains(reason), qPrintable(message));
  QVERIFY2(message.contains(classId), qPrintable(message));
  // With an entry, the message has to name the module path in the platform's separators; without
  // one, the place where the entry was looked for.
  if (!registeredPath.isEmpty()) {
    QVERIFY2(message.contains(QDir::toNativeSeparators(registeredPath)), qPrintable(message));
  } else {
    QVERIFY2(message.contains(viewer::RegistryLocation()), qPrintable(message));
  }
  QVERIFY(parent.findChildren<QWidget*>().isEmpty());
}

// Other parts of the project rely on these stand-ins being what they say.
void TestViewerModule::fixturesBehaveAsNamed() {
  const QString before = viewer::RegisteredModulePath(kViewerClass);
  QString error;
  const auto failing = CallRegisterServer(FixtureModulePath(QStringLiteral("register_fails")), &error);
  QVERIFY2(failing.has_value(), qPrintable(error));
  QCOMPARE(*failing, 1L);
  // A register function that reports failure must also leave the earlier entry as it was.
  QCOMPARE(viewer::RegisteredModulePath(kViewerClass), before);

  QLibrary noEntry(FixtureModulePath(QStringLiteral("no_register_entry")));
  // Loading has to succeed first, or the failed lookup below would say nothing about the missing
  // symbol.
  QVERIFY2(noEntry.load(), qPrintable(noEntry.errorString()));
  QVERIFY(!noEntry.resolve(viewer::kRegisterServerSymbol));

  QLibrary garbage(FixturePath(QStringLiteral("garbage.ocx")));
  // Shows that the file exists, so that the failed load is due to its contents and not to a wrong
  // path.
  QVERIFY(QFileInfo(garbage.fileName()).isFile());
  QVERIFY(!garbage.load());
}

// The controls are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestViewerModule)
#include "tst_viewer_module.moc"
