/*
 * Turns a service number into a provider: 4 gives the server one, 1 to 3 a hidden-page one, and
 * failure gives nullptr with a message. Success leaves `error` untouched, so test the pointer, not
 * the text.
 */
#include "web/whole_document_providers.h"

#include "core/server_provider.h"
#include "web/page_provider.h"

namespace web {
namespace {

// `error` may be null; the message is then dropped.
void Tell(QString* error, const QString& message) {
  if (error) *error = message;
}

}  // namespace

core::Provider* MakeWholeDocumentProvider(int service, QObject* parent, QString* error) {
  return MakeWholeDocumentProvider(service, ServiceSettings::FromEnvironment(), parent, error);
}

core::Provider* MakeWholeDocumentProvider(int service, const ServiceSettings& settings, QObject* parent,
                                          QString* error) {
  if (service == 4) {
    if (!settings.server) {
      // A file that could not be used says why; otherwise there is no server in it.
      Tell(error, settings.userFileProblem.isEmpty()
                      ? QStringLiteral("没有配置翻译服务器：请在翻译服务定义文件 translators.json 中填写 server。")
                      : settings.userFileProblem);
      return nullptr;
    }
    return new core::ServerProvider(*settings.server, settings.pageTimeoutMs, parent);
  }
  if (service >= 1 && service <= 3) {
    // Services count from 1 but definitions from 0: service 3 reads definition(2).
    const TranslatorDefinition definition = settings.definition(service - 1);
    return new PageProvider(service, definition, definition.inFlight, settings.pageTimeoutMs,
                            settings.serviceSites(), parent);
  }
  // Reached by 0, negative numbers and 5 upwards.
  Tell(error, QStringLiteral("没有翻译服务 %1（可用 1、2、3、4）。").arg(service));
  return nullptr;
}

}  // namespace web
