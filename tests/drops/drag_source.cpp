// A small window that starts a drag when pressed and moved, as a file manager
// does: the file as a URL (and its path as text), or plain text. Prints the
// action the target chose ("result: copy|move|ignore") and ends.
//
//   drag_source --file PATH [--propose move]
//   drag_source --text TEXT

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  DragSource(QMimeData* (*makeMime)(const QStringList&), QStringList args, Qt::DropAction proposed)
      : makeMime_(makeMime), args_(std::move(args)), proposed_(proposed) {
    setWindowTitle(QStringLiteral("drag-source"));
    setStyleSheet(QStringLiteral("background: orange"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (started_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    started_ = true;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeMime_(args_));
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, proposed_);
    const char* name = result == Qt::CopyAction ? "copy" : result == Qt::MoveAction ? "move" : "ignore";
    std::printf("result: %s\n", name);
    std::fflush(stdout);
    QApplication::quit();
  }

 private:
  QMimeData* (*makeMime_)(const QStringList&);
  QStringList args_;
  Qt::DropAction proposed_;
  QPoint pressedAt_;
  bool started_ = false;
};

QMimeData* FileMime(const QStringList& args) {
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(args.value(0))});
  mime->setText(args.value(0));
  return mime;
}

QMimeData* TextMime(const QStringList& args) {
  auto* mime = new QMimeData;
  mime->setText(args.value(0));
  return mime;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool text = args.value(1) == u"--text";
  const Qt::DropAction proposed = args.contains(QStringLiteral("move")) ? Qt::MoveAction : Qt::CopyAction;
  DragSource source(text ? TextMime : FileMime, {args.value(2)}, proposed);
  source.setGeometry(0, 0, 100, 90);
  source.show();
  return app.exec();
}
