// Delay from a result appearing on translator 1's page to the same text in
// the result editor, over several submissions whose result delays fall at
// different points of the collector's one-second period.
// Target: under 1.1 s for every run.

#include <QApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "fixture.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
  webtest::Fixture f;
  if (!f.start()) {
    std::fprintf(stderr, "fake services: %s\n", qPrintable(f.services.error()));
    return 1;
  }
  const QString expected = QStringLiteral("你好 世界");
  QList<qint64> delays;
  for (int run = 0; run < runs; ++run) {
    f.rebuild();
    const int pageDelay = 200 + run * 137 % 1000;  // spread over the tick period
    f.services.control(1, QUrlQuery{{QStringLiteral("delay"), QString::number(pageDelay)}});
    qint64 arrivedAt = 0;
    QObject::connect(f.host->result.document(), &QTextDocument::contentsChanged, [&] {
      if (arrivedAt == 0 && f.host->resultText() == expected)
        arrivedAt = QDateTime::currentMSecsSinceEpoch();
    });
    f.host->setPaneText(QStringLiteral("hello world"));
    f.translation->N12Click();
    QTest::qWaitFor([&] { return arrivedAt != 0; }, 10000);
    const auto shown = f.services.events(1, QStringLiteral("shown"));
    if (arrivedAt == 0 || shown.isEmpty()) {
      std::printf("run %d: result did not arrive\n", run + 1);
      return 2;
    }
    // Both clocks are the machine's wall clock in ms since the epoch.
    const qint64 delay = arrivedAt - qint64(shown.last().value(QStringLiteral("at")).toDouble());
    delays.append(delay);
    std::printf("run %2d: page delay %4d ms, page -> editor %4lld ms\n", run + 1, pageDelay, delay);
  }
  const qint64 worst = *std::max_element(delays.begin(), delays.end());
  qint64 sum = 0;
  for (qint64 d : delays) sum += d;
  std::printf("runs %d, mean %lld ms, worst %lld ms (target < 1100 ms)\n", runs,
              sum / runs, worst);
  return worst < 1100 ? 0 : 2;
}
