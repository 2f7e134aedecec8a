// qorshot OUT.png [DELAY_MS]: saves a picture of the whole screen (used by the demo under Xvfb).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: qorshot OUT.png [DELAY_MS]\n", stderr);
        return 64;
    }
    if (argc > 2)
        QThread::msleep(static_cast<unsigned long>(std::atol(argv[2])));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "qorshot: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
