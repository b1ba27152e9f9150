// The whole-document providers by service number: what the factory makes of
// the settings, and what it refuses.
#include <QtTest>

#include "web/page_provider.h"
#include "web/user_definitions.h"
#include "web/whole_document_providers.h"

namespace {

// Settings as the program reads them, with `json` as the user's file.
web::ServiceSettings SettingsWithUserFile(const QByteArray& json, QString* problem) {
  // The folder and the file in it are deleted when this function returns, so ApplyUserFile has to
  // run in here.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("translators.json"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) return {};
  // Closing flushes what QFile has buffered; without it the file could still look empty when it is
  // opened again by path.
  file.close();
  web::ServiceSettings settings;
  settings.translator1Root = QUrl(QStringLiteral("http://127.0.0.1:1"));
  settings.translator2Root = QUrl(QStringLiteral("http://127.0.0.1:2"));
  settings.translator3Root = QUrl(QStringLiteral("http://127.0.0.1:3"));
  // The built-in definitions go in first because the user's file is then applied on top of them:
  // translator 2 ends up with the file's limit while translator 1 keeps its own.
  settings.definitions =
      web::BuiltInDefinitions(settings.translator1Root, settings.translator2Root, settings.translator3Root);
  const web::UserFileResult result = web::ApplyUserFile(path, settings.definitions);
  *problem = result.problem;
  settings.server = result.server;
  return settings;
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". Each test
// builds its own settings and owner, so none depends on another having run.
class ProvidersTest : public QObject {
  Q_OBJECT
 private slots:
  void serverFromTheSettings();
  void pagesFromTheDefinitions_data();
  void pagesFromTheDefinitions();
  void noServerConfigured_data();
  void noServerConfigured();
  void unknownServices_data();
  void unknownServices();
};

void ProvidersTest::serverFromTheSettings() {
  // The definitions stay at their default here: service 4 is built from the server settings alone.
  web::ServiceSettings settings;
  core::ServerSettings server;
  server.url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
  server.partLimit = 1234;
  server.inFlight = 3;
  settings.server = server;
  // The provider becomes a child of this object and is deleted with it at the end of the test, so
  // the plain pointer needs no delete.
  QObject owner;
  QString error;
  core::Provider* provider = web::MakeWholeDocumentProvider(4, settings, &owner, &error);
  QVERIFY(provider);
  QCOMPARE(provider->parent(), &owner);
  QCOMPARE(provider->key(), QStringLiteral("4"));
  QCOMPARE(provider->limit(), qsizetype(1234));
  QCOMPARE(provider->inFlight(), 3);
  QVERIFY(error.isEmpty());
}

void ProvidersTest::pagesFromTheDefinitions_data() {
  QTest::addColumn<int>("service");
  QTest::addColumn<qsizetype>("limit");
  QTest::addColumn<int>("inFlight");
  // Translator 1's own limit; translator 2's limit and pages from the user's
  // file; translator 3 has no limit and gets the size whole documents have
  // always been sent in.
  QTest::newRow("translator 1") << 1 << qsizetype(20000) << 2;
  // 300 and 3 repeat the numbers in the JSON of the test below; change them together.
  QTest::newRow("translator 2") << 2 << qsizetype(300) << 3;
  QTest::newRow("translator 3") << 3 << web::kPartLimitWithoutDefinitionLimit << 2;
}

void ProvidersTest::pagesFromTheDefinitions() {
  QFETCH(int, service);
  QFETCH(qsizetype, limit);
  QFETCH(int, inFlight);
  QString problem;
  const web::ServiceSettings settings =
      SettingsWithUserFile(R"({"translators": {"translator2": {"limit": 300, "kept": 200, "inFlight": 3}}})", &problem);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QObject owner;
  QString error;
  core::Provider* provider = web::MakeWholeDocumentProvider(service, settings, &owner, &error);
  QVERIFY2(provider, qPrintable(error));
  QCOMPARE(provider->parent(), &owner);
  QCOMPARE(provider->key(), QString::number(service));
  QCOMPARE(provider->limit(), limit);
  QCOMPARE(provider->inFlight(), inFlight);
}

void ProvidersTest::noServerConfigured_data() {
  QTest::addColumn<QString>("fileProblem");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no server in the file") << QString() << QStringLiteral("translators.json");
  // Only a fragment of the file's problem is expected, so the wording around it is free. With no
  // problem recorded, the error has to name the file where a server would be set.
  QTest::newRow("the file could not be used") << QStringLiteral("翻译服务定义文件“x”有误") << QStringLiteral("有误");
}

void ProvidersTest::noServerConfigured() {
  QFETCH(QString, fileProblem);
  QFETCH(QString, expected);
  web::ServiceSettings settings;
  settings.userFileProblem = fileProblem;
  QObject owner;
  QString error;
  QVERIFY(!web::MakeWholeDocumentProvider(4, settings, &owner, &error));
  QVERIFY2(error.contains(expected), qPrintable(error));
  // A refusal must leave nothing behind on the owner, not even a half-made provider.
  QVERIFY(owner.children().isEmpty());
}

void ProvidersTest::unknownServices_data() {
  QTest::addColumn<int>("service");
  // The known services are 1 to 4; these rows lie just outside both ends, plus a negative number.
  QTest::newRow("0") << 0;
  QTest::newRow("5") << 5;
  QTest::newRow("-1") << -1;
}

void ProvidersTest::unknownServices() {
  QFETCH(int, service);
  QObject owner;
  QString error;
  QVERIFY(!web::MakeWholeDocumentProvider(service, web::ServiceSettings{}, &owner, &error));
  QVERIFY2(error.contains(QStringLiteral("没有翻译服务")), qPrintable(error));
  // Without a place for the message it still answers.
  QVERIFY(!web::MakeWholeDocumentProvider(service, web::ServiceSettings{}, &owner, nullptr));
}

QTEST_MAIN(ProvidersTest)
#include "tst_providers.moc"
