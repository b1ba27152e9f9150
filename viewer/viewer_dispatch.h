#pragma once
// The binary contract between Quorvel and the PDF viewer module
// "FoxitReader_AX_Pro.ocx". Both sides are built from this header; the member
// numbers are the control's dispatch ids and stay in this one place.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QWidget;

namespace viewer {

inline constexpr char kClassId[] = "{358327D8-B2C5-402F-B1F5-DD89FAA68B26}";
inline constexpr char kEventInterfaceId[] = "{A3C75D45-ED65-485B-BEDF-68BE18A2D3C7}";
inline constexpr char kModuleFileName[] = "FoxitReader_AX_Pro.ocx";

// Exports of the module.
inline constexpr char kRegisterServerSymbol[] = "DllRegisterServer";
inline constexpr char kCreateControlSymbol[] = "QuorvelCreateViewerControl";

namespace dispid {
inline constexpr int kOpenFile = 15;  // (path, password) -> bool
inline constexpr int kFilePath = 13;  // -> QString, empty while nothing is open
inline constexpr int kPageCount = 2;  // -> int
inline constexpr int kPageText = 54;  // (page index) -> QString, lines end in CR LF
inline constexpr int kMember18 = 18;  // (bool), called before page texts are read
inline constexpr int kMember17 = 17;  // (bool), called right after member 18
// Page texts read apart from the window, so that it never waits on the PDF engine.
inline constexpr int kStartTextReading = 60;  // () -> bool; reads the current document's pages in order
                                              // (member 15 starts it too)
inline constexpr int kPageTextIfRead = 61;    // (page index) -> {"state": "read"|"pending"|"ended",
                                              //  "text": QString, "end": reason,
                                              //  "recognising": bool (the page is being read by OCR),
                                              //  "recognised": bool (a read page's text came from OCR),
                                              //  "unreadable": why OCR could not read the page, or "",
                                              //  "notices": messages for the user, oldest first}
// Why member 15 would fail for a file, as far as that is known without opening
// it (a failed open leaves the control without a document).
inline constexpr int kOpenProblem = 62;  // (path, password) -> QString, empty when the file may open
// The user stopped the reading (Esc); the next member 60 reads anew.
inline constexpr int kStopTextReading = 63;  // () -> bool: a reading was going on
}  // namespace dispid

namespace eventid {
inline constexpr int kOnOpenDocument = 8;  // (file path)
inline constexpr int kOnTextReadingProgress = 9;  // (pages read, page count, reason or "")
}

struct DispatchResult {
  bool ok = false;
  QVariant value;
  QString error;  // why the call failed, when !ok
};

// A control created by the module. It is a QWidget owned by the parent given
// at creation; `widget()` returns it.
class ViewerDispatch {
 public:
  using EventSink = std::function<void(int eventId, const QVariantList& args)>;

  virtual ~ViewerDispatch() = default;
  virtual QWidget* widget() = 0;
  virtual DispatchResult invoke(int dispId, const QVariantList& args) = 0;
  virtual void setEventSink(EventSink sink) = 0;
};

// 0 on success, like an HRESULT.
using RegisterServerFn = long (*)();
// Returns nullptr when the class id is not the module's.
using CreateControlFn = ViewerDispatch* (*)(const char* classId, QWidget* parent);

}  // namespace viewer
