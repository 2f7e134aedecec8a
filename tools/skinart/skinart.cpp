// skinart DIR: draws the pictures of the demo skin (demo/skin) into DIR. Run it again after
// changing the drawing; the PNG files are kept in the repository.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstring>

namespace {

const QString kFont = QStringLiteral("WenQuanYi Micro Hei");

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool save(const QImage& image, const QString& dir, const char* name) {
    const QString path = dir + u'/' + QLatin1StringView(name);
    if (image.save(path, "PNG", 0))
        return true;
    std::fprintf(stderr, "skinart: cannot write %s\n", qPrintable(path));
    return false;
}

// The window: a rounded dark panel with a mountain banner, a header band and two panels.
QImage background() {
    QImage image = canvas(800, 500);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, 799, 499), 14, 14);
    QLinearGradient body(0, 0, 0, 500);
    body.setColorAt(0, QColor(0x1D, 0x2B, 0x4C));
    body.setColorAt(1, QColor(0x0B, 0x12, 0x24));
    p.fillPath(frame, body);
    p.setClipPath(frame);
    p.fillRect(QRect(0, 0, 800, 40), QColor(0x0A, 0x10, 0x20, 220));

    // Banner: sky, sun and three mountain ridges.
    const QRect banner(20, 56, 450, 270);
    QPainterPath bannerPath;
    bannerPath.addRoundedRect(banner, 8, 8);
    QLinearGradient sky(0, banner.top(), 0, banner.bottom());
    sky.setColorAt(0, QColor(0x3A, 0x6E, 0xB5));
    sky.setColorAt(1, QColor(0xF2, 0xB8, 0x6B));
    p.fillPath(bannerPath, sky);
    p.save();
    p.setClipPath(bannerPath);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE8, 0xA8));
    p.drawEllipse(QPoint(360, 150), 34, 34);
    const QColor ridges[] = {QColor(0x5B, 0x6E, 0x9A), QColor(0x35, 0x47, 0x72),
                             QColor(0x1B, 0x27, 0x45)};
    for (int r = 0; r < 3; ++r) {
        QPainterPath ridge;
        const int base = 200 + r * 40;
        ridge.moveTo(banner.left(), banner.bottom() + 1);
        for (int x = 0; x <= 450; x += 45)
            ridge.lineTo(banner.left() + x, base - ((x / 45 + r) % 3) * (30 - r * 6) - 10);
        ridge.lineTo(banner.right() + 1, banner.bottom() + 1);
        p.setBrush(ridges[r]);
        p.drawPath(ridge);
    }
    p.restore();

    // Panels: account on the right, server list below the banner.
    p.setPen(QPen(QColor(0x5C, 0x7C, 0xB8, 160), 1));
    p.setBrush(QColor(0x10, 0x1A, 0x33, 200));
    p.drawRoundedRect(QRectF(490.5, 56.5, 289, 400), 8, 8);
    p.drawRoundedRect(QRectF(20.5, 338.5, 449, 118), 8, 8);
    // Edit fields.
    p.setBrush(QColor(0xF4, 0xF6, 0xFA));
    p.setPen(QPen(QColor(0x7F, 0x9D, 0xB9), 1));
    p.drawRoundedRect(QRectF(509.5, 119.5, 251, 31), 4, 4);
    p.drawRoundedRect(QRectF(509.5, 189.5, 251, 31), 4, 4);
    return image;
}

QImage button(QSize size, QColor top, QColor bottom, const QString& text, int pixelSize) {
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    QFont font(kFont);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// A window-corner button: a cross or a bar on a round face.
QImage cornerButton(bool close, bool hot) {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? (close ? QColor(0xD9, 0x3A, 0x3A) : QColor(0x3C, 0x5A, 0x94))
                   : QColor(255, 255, 255, 40));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    } else {
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    const char* const usage = "usage: skinart DIR\n"
                              "Draws the demo skin's pictures into DIR.\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "skinart: %s\n%s", argc < 2 ? "DIR is missing" : "one DIR only",
                     usage);
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QSize start(200, 56);
    const QString play = QStringLiteral("开始游戏");
    const QSize link(80, 24);
    const bool ok =
        save(background(), dir, "background.png") &&
        save(button(start, QColor(0xF5, 0xA6, 0x23), QColor(0xD9, 0x6A, 0x0B), play, 22), dir,
             "start.png") &&
        save(button(start, QColor(0xFF, 0xC1, 0x4D), QColor(0xEE, 0x85, 0x1C), play, 22), dir,
             "start-hot.png") &&
        save(button(start, QColor(0xC9, 0x6A, 0x0B), QColor(0xA8, 0x4E, 0x05), play, 22), dir,
             "start-down.png") &&
        save(button(start, QColor(0x8A, 0x8F, 0x99), QColor(0x5E, 0x63, 0x6C), play, 22), dir,
             "start-disabled.png") &&
        save(button(link, QColor(0x3C, 0x5A, 0x94), QColor(0x2A, 0x40, 0x6E),
                    QStringLiteral("注册账号"), 12),
             dir, "register.png") &&
        save(button(link, QColor(0x3C, 0x5A, 0x94), QColor(0x2A, 0x40, 0x6E),
                    QStringLiteral("找回密码"), 12),
             dir, "recover.png") &&
        save(cornerButton(true, false), dir, "close.png") &&
        save(cornerButton(true, true), dir, "close-hot.png") &&
        save(cornerButton(false, false), dir, "minimize.png") &&
        save(cornerButton(false, true), dir, "minimize-hot.png");
    return ok ? 0 : 1;
}
