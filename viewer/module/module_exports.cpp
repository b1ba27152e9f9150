// The two entry points of "FoxitReader_AX_Pro.ocx".

#include <QWidget>

#include "reading/own_module_path.h"
#include "pdf_viewer_control.h"
#include "viewer/component_registry.h"
#include "viewer/viewer_dispatch.h"

#ifdef Q_OS_WIN
#define QUORVEL_EXPORT extern "C" __declspec(dllexport)
#else
#define QUORVEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Records this module as the provider of the viewer's class id. 0 on success.
QUORVEL_EXPORT long DllRegisterServer() {
  try {
    const QString path = reading::OwnModulePath();
    if (path.isEmpty()) return 1;
    return viewer::RegisterComponent(QString::fromLatin1(viewer::kClassId), path) ? 0 : 2;
  } catch (...) {
    return 3;
  }
}

// Creates the control for the viewer's class id, owned by `parent`; null for
// any other class id.
QUORVEL_EXPORT viewer::ViewerDispatch* QuorvelCreateViewerControl(const char* classId, QWidget* parent) {
  // Class ids compare without regard to case, as COM's do.
  if (!classId || QString::fromUtf8(classId).compare(QLatin1String(viewer::kClassId), Qt::CaseInsensitive) != 0) {
    return nullptr;
  }
  try {
    return new viewer::module::PdfViewerControl(parent);
  } catch (...) {
    return nullptr;
  }
}
