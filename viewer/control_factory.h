#pragma once
// Creation of the viewer control by class id, through the component registry.

#include <QString>

#include "viewer/viewer_dispatch.h"

class QWidget;

namespace viewer {

// Looks `classId` up in the component registry, loads the module named there
// (it stays loaded for the life of the process) and creates the control with
// the module's "QuorvelCreateViewerControl". The control's widget is owned by
// `parent` (by the caller when `parent` is null).
// Throws ViewerError (a std::runtime_error) when the class is not registered,
// the module file is gone or will not load, lacks the export, or does not
// provide the class; what() says which, in Chinese first.
ViewerDispatch* CreateViewerControl(const QString& classId, QWidget* parent);

}  // namespace viewer
