// The yardstick of the launcher's preview: a bare Qt program that builds one window of the same
// size offscreen, paints it and saves it as a PNG, as `qorlauncher --preview` does.
//   bare_window OUT.png WIDTH HEIGHT
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 60, 90));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("青云志 演示登录器"));
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: bare_window OUT.png WIDTH HEIGHT\n", stderr);
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Window window;
    window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    const QImage picture = window.grab().toImage();
    return picture.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
