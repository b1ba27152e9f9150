#pragma once
// What viewer/ offers the programs: the PDF viewer control, created by class
// id through the per-user component registry, and its typed wrapper; and the
// registration of the module that lies in the program folder.
//
//   viewer::RegisterViewerControl(viewer::OcxPath());
//   auto* control = viewer::CreateViewerControl(viewer::kClassId, parent);  // throws ViewerError
//   auto* foxRsdk1 = new viewer::TFoxitReaderSDK(control, parent);
//   layout->addWidget(foxRsdk1->widget());
//
// The module itself ("FoxitReader_AX_Pro.ocx", built from viewer/module) and
// its binary contract are described in viewer_dispatch.h; the registry in
// component_registry.h. The module views; the page texts it hands out come
// from the reader process (reading/reading.h), scanned pages from OCR (ocr/).

#include "viewer/component_registry.h"
#include "viewer/control_factory.h"
#include "viewer/foxit_reader_sdk.h"
#include "viewer/module_registration.h"
#include "viewer/viewer_dispatch.h"
#include "viewer/viewer_error.h"
