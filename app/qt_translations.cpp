#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace app {

bool InstallQtChineseTranslations(QCoreApplication& application) {
  // "qt_zh_CN" gathers the catalogues of Qt's modules (qtbase and the others).
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // The application owns it and keeps it for its whole life.
  translator->setParent(&application);
  return QCoreApplication::installTranslator(translator.release());
}

}  // namespace app
