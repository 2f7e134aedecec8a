// qorshot OUT.png [DELAY_MS]: saves a picture of the whole screen (used by the demo under Xvfb).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* const usage = "usage: qorshot OUT.png [DELAY_MS]\n"
                              "Saves a picture of the whole screen after DELAY_MS milliseconds.\n";
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Only OUT.png and an optional delay are accepted; any other count prints the reason and the
    // usage to stderr and exits with 64.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "qorshot: %s\n%s",
                     argc < 2 ? "OUT.png is missing" : "too many arguments", usage);
        return 64;
    }
    QGuiApplication application(argc, argv);
    // atol reads text that is not a number as 0, which means no wait.
    if (argc > 2)
        QThread::msleep(static_cast<unsigned long>(std::atol(argv[2])));
    QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen and a failed save both exit with 1.
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "qorshot: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
