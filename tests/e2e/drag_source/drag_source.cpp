// A file manager's part in a drag and drop: a small window that drags the files named on its
// command line (as a list of file addresses, over X11's XDND protocol) once the pointer moves over
// it with the first button held. It prints "ready <window id>" once shown and "ended <action>"
// (Qt's drop action, 0 for none) when the drag is over, then ends.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

class DragSource : public QWidget {
  public:
    explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {}

  protected:
    void showEvent(QShowEvent*) override {
        std::printf("ready %llu\n", static_cast<unsigned long long>(winId()));
        std::fflush(stdout);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || dragging_) return;
        dragging_ = true;
        auto* files = new QMimeData;
        files->setUrls(files_);
        // File managers offer the addresses as text too, which a web page reads as a link.
        QStringList addresses;
        for (const auto& file : files_) addresses.append(file.toString());
        files->setText(addresses.join(QLatin1Char('\n')));
        auto* drag = new QDrag(this);
        drag->setMimeData(files);
        const auto action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        std::printf("ended %d\n", static_cast<int>(action));
        std::fflush(stdout);
        QApplication::quit();
    }

  private:
    QList<QUrl> files_;
    bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (const auto& argument : QApplication::arguments().mid(1)) {
        files.append(QUrl::fromLocalFile(argument));
    }
    DragSource source(std::move(files));
    source.setWindowTitle(QStringLiteral("drag-source"));
    source.setGeometry(0, 0, 200, 200);
    source.show();
    return application.exec();
}
