// The whole-document providers by service number: what the factory makes of
// the settings, and what it refuses.
#include <QtTest>

#include "web/whole_document_providers.h"

class ProvidersTest : public QObject {
  Q_OBJECT
 private slots:
  void serverFromTheSettings();
  void noServerConfigured_data();
  void noServerConfigured();
  void unknownServices_data();
  void unknownServices();
};

void ProvidersTest::serverFromTheSettings() {
  web::ServiceSettings settings;
  core::ServerSettings server;
  server.url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
  server.partLimit = 1234;
  server.inFlight = 3;
  settings.server = server;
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

void ProvidersTest::noServerConfigured_data() {
  QTest::addColumn<QString>("fileProblem");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no server in the file") << QString() << QStringLiteral("translators.json");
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
  QVERIFY(owner.children().isEmpty());
}

void ProvidersTest::unknownServices_data() {
  QTest::addColumn<int>("service");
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
