// skinart DIR: draws the pictures of the demo skin (demo/skin) into DIR. Run it again after
// changing the drawing; the PNG files are kept in the repository.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Every text goes through font() with this one family; where it is not installed, Qt substitutes
// another and the pictures come out different.
const QString kFont = QStringLiteral("WenQuanYi Micro Hei");

// The window: 960 x 600 with a soft shadow around a rounded panel.
constexpr int kWidth = 960;
constexpr int kHeight = 600;
constexpr int kMargin = 10;
// The panel is the window inset by kMargin on every side, 940 x 580 at (10, 10); the transparent
// border around it holds the shadow drawn by background().
const QRectF kPanel(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin);
// Window coordinates: banner and server panel share x 26 and width 580, ending at 606, and the
// card starts at 620, leaving a 14 px gap.
const QRectF kBanner(26, 66, 580, 300);
const QRectF kServers(26, 378, 580, 148);
const QRectF kCard(620, 66, 314, 460);
const QColor kGold(0xE8, 0xB0, 0x4A);
const QColor kServerPanel(0x0F, 0x1A, 0x33);

// A State's order is its index into kSuffix and into the per-state arrays in outlineButton,
// softButton and linkButton, and saveStates builds states from 0 up, so a new state must be added
// to each in the same place.
enum class State { Normal, Hot, Down, Disabled };
constexpr const char* kSuffix[] = {"", "-hot", "-down", "-disabled"};

// Premultiplied ARGB cleared to transparent, so whatever is not painted stays see-through in the
// saved PNG.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// No hinting, so glyph outlines are not snapped to the pixel grid and keep their shape at every
// size.
QFont font(int pixels, bool bold = false) {
    QFont f(kFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Reports its own failure on stderr and returns false, which lets main chain saves with && and
// stop at the first one that fails.
bool save(const QImage& image, const QString& dir, const QString& name) {
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    if (image.save(path, "PNG", 0))
        return true;
    std::fprintf(stderr, "skinart: cannot write %s\n", qPrintable(path));
    return false;
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A mountain ridge across the banner: sharp peaks around `base`, the same on every run.
QPainterPath ridge(const QRectF& area, qreal base, qreal amplitude, int peaks, quint32 seed) {
    // A linear congruential step on `seed`; the upper 24 of its 32 bits divided by 2^24 give a
    // value in [0, 1), the same sequence for the same seed on every run.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    QPainterPath path;
    // The outline starts and ends 2 px left, right and below the area, so the fill reaches every
    // edge; drawBanner's clip trims the overshoot.
    path.moveTo(area.left() - 2, area.bottom() + 2);
    // The widened width is cut into peaks*2 steps, giving peaks*2+1 points that alternate valley
    // (even i) and peak (odd i); 7 peaks over 584 px give a step of about 41.7.
    const qreal step = (area.width() + 4) / (peaks * 2);
    for (int i = 0; i <= peaks * 2; ++i) {
        const bool peak = i % 2 == 1;
        // Each point moves sideways by up to 30% of a step either way, so the peaks are not evenly
        // spaced.
        const qreal x = area.left() - 2 + i * step + (next() - 0.5) * step * 0.6;
        // Peaks rise 55% to 100% of the amplitude above the base line, valleys at most 25%, both
        // measured upwards from area.top() + base.
        const qreal y = area.top() + base -
                        (peak ? amplitude * (0.55 + 0.45 * next()) : amplitude * 0.25 * next());
        path.lineTo(x, y);
    }
    path.lineTo(area.right() + 2, area.bottom() + 2);
    path.closeSubpath();
    return path;
}

// Three ellipses, given as offsets from `at` and scaled together, make one puff; with no pen only
// the brush alpha sets how strong it is.
void drawCloud(QPainter& p, QPointF at, qreal scale, int alpha) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, alpha));
    const QRectF parts[] = {{-40, -6, 80, 22}, {-24, -18, 40, 30}, {0, -14, 36, 26}};
    for (const QRectF& part : parts)
        p.drawEllipse(QRectF(at.x() + part.x() * scale, at.y() + part.y() * scale,
                             part.width() * scale, part.height() * scale));
}

// Everything up to restore() is clipped to the rounded frame, so fills over the whole kBanner
// rectangle and overshooting ridges keep the round corners; the rim is drawn after restore so it
// is not clipped.
void drawBanner(QPainter& p) {
    const QPainterPath frame = rounded(kBanner, 12);
    p.save();
    p.setClipPath(frame);
    QLinearGradient sky(kBanner.topLeft(), kBanner.bottomLeft());
    sky.setColorAt(0.0, QColor(0x14, 0x24, 0x55));
    sky.setColorAt(0.45, QColor(0x3B, 0x5C, 0xA6));
    sky.setColorAt(0.75, QColor(0xE9, 0xA8, 0x6A));
    sky.setColorAt(1.0, QColor(0xD9, 0x7A, 0x48));
    p.fillRect(kBanner, sky);

    // The sun with its glow.
    const QPointF sun(kBanner.left() + 440, kBanner.top() + 150);
    // The glow fades to fully transparent at radius 150 and is filled over the whole banner, so it
    // blends into the sky rather than showing an edge.
    QRadialGradient glow(sun, 150);
    glow.setColorAt(0, QColor(255, 230, 170, 170));
    glow.setColorAt(0.35, QColor(255, 200, 120, 60));
    glow.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(kBanner, glow);
    QRadialGradient disc(sun, 38);
    disc.setColorAt(0, QColor(0xFF, 0xF6, 0xD8));
    disc.setColorAt(1, QColor(0xFF, 0xD2, 0x80));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(sun, 38, 38);

    // Stars high up.
    p.setBrush(QColor(255, 255, 255, 150));
    // Offsets from the banner's top-left corner, all in its upper part, above the ridges.
    const QPointF stars[] = {{60, 22},  {140, 40}, {230, 18}, {300, 52}, {380, 26},
                             {520, 36}, {560, 70}, {470, 60}, {90, 70},  {340, 80}};
    for (const QPointF& star : stars)
        p.drawEllipse(kBanner.topLeft() + star, 1.1, 1.1);

    drawCloud(p, kBanner.topLeft() + QPointF(300, 52), 0.9, 34);
    drawCloud(p, kBanner.topLeft() + QPointF(520, 96), 1.3, 30);
    drawCloud(p, kBanner.topLeft() + QPointF(400, 112), 0.7, 26);

    // Ridges from far to near, lit from above, with mist between them.
    struct Layer {
        qreal base;
        qreal amplitude;
        int peaks;
        QColor top;
        QColor bottom;
    };
    const Layer layers[] = {
        {185, 70, 7, QColor(0x9A, 0x8F, 0xC4), QColor(0x6E, 0x6F, 0xA8)},
        {215, 64, 6, QColor(0x5E, 0x64, 0x9C), QColor(0x3C, 0x47, 0x7E)},
        {245, 52, 8, QColor(0x33, 0x3E, 0x70), QColor(0x22, 0x2C, 0x55)},
        {278, 40, 9, QColor(0x1A, 0x25, 0x48), QColor(0x10, 0x18, 0x33)},
    };
    // Seeds 7, 108, 209 and 310 give each layer its own ridge, unchanged between runs.
    quint32 seed = 7;
    int index = 0;
    for (const Layer& layer : layers) {
        const QPainterPath shape = ridge(kBanner, layer.base, layer.amplitude, layer.peaks, seed);
        seed += 101;
        // The shade runs from the highest point a peak can reach (base minus amplitude) to 30 px
        // below the base line.
        QLinearGradient shade(0, kBanner.top() + layer.base - layer.amplitude, 0,
                              kBanner.top() + layer.base + 30);
        shade.setColorAt(0, layer.top);
        shade.setColorAt(1, layer.bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(shape);
        // Mist follows only the first three layers; index is already incremented when the alpha is
        // computed, giving 40, 28 and 16 from far to near.
        if (index++ < 3) {
            const qreal y = kBanner.top() + layer.base + 8;
            QLinearGradient mist(0, y - 22, 0, y + 22);
            mist.setColorAt(0, QColor(255, 255, 255, 0));
            mist.setColorAt(0.5, QColor(255, 226, 206, 52 - index * 12));
            mist.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillRect(QRectF(kBanner.left(), y - 22, kBanner.width(), 44), mist);
        }
    }

    // Birds.
    p.setPen(QPen(QColor(20, 24, 40, 170), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Each bird is two quadratic curves meeting at its point, like a flat V.
    for (const QPointF& bird : {QPointF(300, 120), QPointF(318, 130), QPointF(290, 136)}) {
        const QPointF at = kBanner.topLeft() + bird;
        QPainterPath wings;
        wings.moveTo(at + QPointF(-6, -2));
        wings.quadTo(at + QPointF(-3, -4), at);
        wings.quadTo(at + QPointF(3, -4), at + QPointF(6, -2));
        p.drawPath(wings);
    }

    // Shade at the left and the bottom so that the title reads.
    QLinearGradient left(kBanner.topLeft(), kBanner.topLeft() + QPointF(320, 0));
    left.setColorAt(0, QColor(8, 14, 34, 170));
    left.setColorAt(1, QColor(8, 14, 34, 0));
    p.fillRect(kBanner, left);
    QLinearGradient bottom(0, kBanner.bottom() - 70, 0, kBanner.bottom());
    bottom.setColorAt(0, QColor(8, 14, 34, 0));
    bottom.setColorAt(1, QColor(8, 14, 34, 190));
    p.fillRect(kBanner, bottom);

    // Title, line and news ribbon.
    const QPointF titleAt = kBanner.topLeft() + QPointF(34, 104);
    QPainterPath title;
    title.addText(titleAt, font(58, true), QStringLiteral("青云志"));
    // A soft glow: wide faint strokes under the letters.
    p.setBrush(Qt::NoBrush);
    // Six strokes from 12 px down to 2 px wide, each with alpha 14; they overlap most near the
    // letters, so the glow is strongest there and fades outwards.
    for (int blur = 6; blur >= 1; --blur) {
        p.setPen(
            QPen(QColor(255, 190, 90, 14), blur * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(title);
    }
    p.setPen(Qt::NoPen);
    // The gradient spans from 52 px above the baseline to 6 px below, covering the 58 px letters
    // from top to bottom.
    QLinearGradient gold(0, titleAt.y() - 52, 0, titleAt.y() + 6);
    gold.setColorAt(0, QColor(0xFF, 0xF4, 0xD2));
    gold.setColorAt(0.55, QColor(0xF5, 0xCB, 0x74));
    gold.setColorAt(1, QColor(0xD8, 0x92, 0x30));
    p.setBrush(gold);
    p.drawPath(title);

    p.setFont(font(17));
    p.setPen(QColor(0xE9, 0xEE, 0xFA));
    p.drawText(kBanner.topLeft() + QPointF(38, 140), QStringLiteral("踏碎凌霄  ·  问道青云"));

    const QRectF ribbon(kBanner.left() + 36, kBanner.top() + 160, 236, 28);
    p.setPen(QPen(QColor(0xF5, 0xCB, 0x74, 200), 1));
    p.setBrush(QColor(0xE8, 0xB0, 0x4A, 60));
    p.drawRoundedRect(ribbon, 14, 14);
    p.setFont(font(13));
    p.setPen(QColor(0xFF, 0xEC, 0xC4));
    p.drawText(ribbon, Qt::AlignCenter, QStringLiteral("全新资料片「天穹之境」今日开启"));

    // Pager dots of the banner.
    qreal x = kBanner.center().x() - 30;
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? kGold : QColor(255, 255, 255, 90));
        const qreal width = i == 0 ? 18 : 6;
        p.drawRoundedRect(QRectF(x, kBanner.bottom() - 16, width, 4), 2, 2);
        x += width + 8;
    }
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the 1 px line falls on pixel centres and stays sharp.
    p.drawPath(rounded(kBanner.adjusted(0.5, 0.5, -0.5, -0.5), 12));
}

// Paints in order: shadow, panel body, then under the panel clip the header, banner, server panel,
// card and footer, and finally the rim, which is drawn after restore so its outer half is not cut.
QImage background() {
    QImage image = canvas(kWidth, kHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Shadow: rounded rings fading outwards.
    p.setPen(Qt::NoPen);
    // Ten rings, alpha 9 each, from i = 10 inwards; inner rings sit under more of the others, so
    // the shadow darkens towards the panel, and bottom grows by i while top shrinks by i - 4 (i =
    // 10 gives -6 at top and +10 at bottom), so it falls lower than the panel.
    for (int i = kMargin; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 9));
        p.drawPath(rounded(kPanel.adjusted(-i + 2, -i + 4, i - 2, i), 16 + i));
    }

    const QPainterPath panel = rounded(kPanel, 16);
    QLinearGradient body(0, kPanel.top(), 0, kPanel.bottom());
    body.setColorAt(0, QColor(0x16, 0x24, 0x46));
    body.setColorAt(1, QColor(0x09, 0x10, 0x24));
    p.fillPath(panel, body);
    // With the clip, square fills such as the header and footer bands keep the panel's round
    // corners.
    p.save();
    p.setClipPath(panel);

    // Header band and its line; the logo mark.
    p.fillRect(QRectF(kPanel.left(), kPanel.top(), kPanel.width(), 46), QColor(5, 10, 24, 150));
    p.fillRect(QRectF(kPanel.left(), kPanel.top() + 46, kPanel.width(), 1),
               QColor(255, 255, 255, 20));
    QPainterPath mark;
    // The header band covers y 10 to 56, so y 33 is its middle; the diamond reaches 11 px each
    // way.
    const QPointF c(36, 33);
    mark.moveTo(c + QPointF(0, -11));
    mark.lineTo(c + QPointF(11, 0));
    mark.lineTo(c + QPointF(0, 11));
    mark.lineTo(c + QPointF(-11, 0));
    mark.closeSubpath();
    QLinearGradient markFill(c - QPointF(0, 11), c + QPointF(0, 11));
    markFill.setColorAt(0, QColor(0xFF, 0xE2, 0x9A));
    markFill.setColorAt(1, QColor(0xD8, 0x8E, 0x2A));
    p.setBrush(markFill);
    p.drawPath(mark);
    p.setBrush(QColor(0x16, 0x24, 0x46));
    p.drawEllipse(c, 3.6, 3.6);

    // drawBanner's setClipPath replaces this clip until its own restore, and the banner lies
    // inside the panel.
    drawBanner(p);

    // Server panel.
    p.setPen(QPen(QColor(255, 255, 255, 24), 1));
    p.setBrush(kServerPanel);
    p.drawRoundedRect(kServers.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillRect(QRectF(kServers.left() + 14, kServers.top() + 31, kServers.width() - 28, 1),
               QColor(255, 255, 255, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawRoundedRect(QRectF(kServers.left() + 14, kServers.top() + 10, 3, 14), 1.5, 1.5);

    // Login card.
    QLinearGradient card(0, kCard.top(), 0, kCard.bottom());
    card.setColorAt(0, QColor(0x18, 0x26, 0x4A));
    card.setColorAt(1, QColor(0x0F, 0x19, 0x33));
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.setBrush(card);
    p.drawRoundedRect(kCard.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawRoundedRect(QRectF(kCard.left() + 24, kCard.top() + 18, 3, 18), 1.5, 1.5);
    // Two divider lines across the card at 298 and 392 below its top, each inset 24 px from both
    // sides.
    for (const qreal y : {kCard.top() + 298, kCard.top() + 392})
        p.fillRect(QRectF(kCard.left() + 24, y, kCard.width() - 48, 1), QColor(255, 255, 255, 20));

    // Footer band of the progress bars.
    p.fillRect(QRectF(kPanel.left(), 534, kPanel.width(), kPanel.bottom() - 534),
               QColor(4, 8, 20, 120));
    p.fillRect(QRectF(kPanel.left(), 534, kPanel.width(), 1), QColor(255, 255, 255, 18));
    p.restore();

    // Rim of the panel.
    p.setPen(QPen(QColor(130, 165, 235, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(kPanel.adjusted(0.5, 0.5, -0.5, -0.5), 16));
    return image;
}

// Big gold call to action.
QImage startButton(State state) {
    // 266 px wide, the same width the register button gets in main.
    const QSize size(266, 56);
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px border lies on pixel centres and stays inside the image.
    const QRectF face(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient fill(0, 0, 0, size.height());
    QColor text(0x3A, 0x1E, 0x02);
    switch (state) {
    case State::Normal:
        fill.setColorAt(0, QColor(0xFF, 0xD0, 0x72));
        fill.setColorAt(1, QColor(0xEE, 0x93, 0x28));
        break;
    case State::Hot:
        fill.setColorAt(0, QColor(0xFF, 0xDE, 0x93));
        fill.setColorAt(1, QColor(0xF6, 0xA4, 0x3C));
        break;
    case State::Down:
        fill.setColorAt(0, QColor(0xE4, 0xA2, 0x48));
        fill.setColorAt(1, QColor(0xCC, 0x78, 0x18));
        break;
    case State::Disabled:
        fill.setColorAt(0, QColor(0x6E, 0x62, 0x4A));
        fill.setColorAt(1, QColor(0x52, 0x48, 0x38));
        text = QColor(0xC9, 0xBC, 0xA0);
        break;
    }
    p.setPen(
        QPen(state == State::Disabled ? QColor(255, 236, 200, 40) : QColor(0x9A, 0x55, 0x0C), 1));
    p.setBrush(fill);
    p.drawRoundedRect(face, 10, 10);
    // The shine covers the top half only, fainter for Down and absent for Disabled.
    if (state != State::Disabled) {
        QLinearGradient shine(0, 0, 0, size.height() / 2.0);
        shine.setColorAt(0, QColor(255, 255, 255, state == State::Down ? 30 : 90));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawRoundedRect(face.adjusted(2, 2, -2, -size.height() / 2.0), 8, 8);
    }
    p.setFont(font(24, true));
    p.setPen(text);
    QRectF label = face;
    // Down moves the label 1 px lower so the button looks pressed.
    if (state == State::Down)
        label.translate(0, 1);
    p.drawText(label, Qt::AlignCenter, QStringLiteral("开 始 游 戏"));
    return image;
}

// Gold outline button.
QImage outlineButton(QSize size, const QString& text, State state) {
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 0.5, size.width() - 1, size.height() - 1);
    // Fill alpha per state in State order: Normal 10, Hot 44, Down 80, Disabled 6.
    const int fillAlpha[] = {10, 44, 80, 6};
    const QColor line = state == State::Disabled ? QColor(0x5B, 0x66, 0x80) : kGold;
    p.setPen(QPen(line, 1));
    p.setBrush(QColor(0xE8, 0xB0, 0x4A, fillAlpha[int(state)]));
    p.drawRoundedRect(face, 8, 8);
    p.setFont(font(14, true));
    p.setPen(state == State::Disabled ? line
             : state == State::Hot    ? QColor(0xFF, 0xE4, 0xA8)
                                      : kGold);
    p.drawText(face, Qt::AlignCenter, text);
    return image;
}

// A quiet button on the card.
QImage softButton(QSize size, const QString& text, State state) {
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 0.5, size.width() - 1, size.height() - 1);
    // Down uses the same faint fill as Disabled, only its lighter border and text tell them apart.
    const int fill[] = {16, 34, 8, 8};
    p.setPen(QPen(QColor(255, 255, 255, state == State::Hot ? 90 : 44), 1));
    p.setBrush(QColor(255, 255, 255, fill[int(state)]));
    p.drawRoundedRect(face, 7, 7);
    p.setFont(font(13));
    p.setPen(state == State::Disabled ? QColor(0x6A, 0x74, 0x8E)
             : state == State::Hot    ? QColor(Qt::white)
                                      : QColor(0xD5, 0xDE, 0xF0));
    p.drawText(face, Qt::AlignCenter, text);
    return image;
}

// Text link: quiet, white with a gold line under the mouse.
QImage linkButton(QSize size, const QString& text, int pixels, State state, bool bar) {
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Text colour per state in State order; Down is the gold one.
    const QColor colors[] = {QColor(0xB4, 0xC3, 0xE3), QColor(Qt::white), kGold,
                             QColor(0x5B, 0x66, 0x80)};
    p.setFont(font(pixels));
    p.setPen(colors[int(state)]);
    // With a bar, the text area leaves the bottom 3 px free for the line.
    p.drawText(QRectF(0, 0, size.width(), size.height() - (bar ? 3 : 0)), Qt::AlignCenter, text);
    // The line is 60% of the text's width, centred, 2 px tall and 3 px above the bottom edge, and
    // only Hot and Down show it.
    if (bar && (state == State::Hot || state == State::Down)) {
        const qreal width = p.fontMetrics().horizontalAdvance(text) * 0.6;
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawRoundedRect(QRectF((size.width() - width) / 2, size.height() - 3, width, 2), 1, 1);
    }
    return image;
}

enum class Icon { Close, Minimize, Settings };

// 28 x 28 picture; the hot one adds a disc behind the icon, red for Close and faint white
// otherwise, and brightens the strokes from alpha 190 to 255.
QImage cornerButton(Icon icon, bool hot) {
    QImage image = canvas(28, 28);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (hot) {
        p.setPen(Qt::NoPen);
        p.setBrush(icon == Icon::Close ? QColor(0xE0, 0x48, 0x48) : QColor(255, 255, 255, 36));
        p.drawEllipse(QRectF(1, 1, 26, 26));
    }
    p.setPen(QPen(QColor(255, 255, 255, hot ? 255 : 190), 1.8, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::Close:
        p.drawLine(QPointF(9.5, 9.5), QPointF(18.5, 18.5));
        p.drawLine(QPointF(18.5, 9.5), QPointF(9.5, 18.5));
        break;
    case Icon::Minimize:
        p.drawLine(QPointF(8.5, 14), QPointF(19.5, 14));
        break;
    case Icon::Settings: {
        const QPointF c(14, 14);
        QPainterPath gear;
        for (int i = 0; i < 8; ++i) {
            // Eight spokes 45 degrees apart, from radius 6.5 to 9, stand out from the ring of
            // radius 6 as gear teeth.
            const double a = i * M_PI / 4;
            gear.moveTo(c + QPointF(std::cos(a) * 6.5, std::sin(a) * 6.5));
            gear.lineTo(c + QPointF(std::cos(a) * 9, std::sin(a) * 9));
        }
        p.drawPath(gear);
        p.drawEllipse(c, 6, 6);
        p.drawEllipse(c, 2.2, 2.2);
        break;
    }
    }
    return image;
}

// The arrow of the drop-downs.
QImage dropArrow() {
    // The chevron spans x 5 to 13 and y 12 to 16, centred on 9 and 14, the middle of the 18 x 28
    // picture.
    QImage image = canvas(18, 28);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB4, 0xC3, 0xE3), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevron;
    chevron.moveTo(5, 12);
    chevron.lineTo(9, 16);
    chevron.lineTo(13, 12);
    p.drawPath(chevron);
    return image;
}

// Draws states 0 to states - 1 and saves each under name plus its suffix, stopping at the first
// failed save; a count of 3 leaves out Disabled.
bool saveStates(const QString& dir, const QString& name, int states,
                const std::function<QImage(State)>& draw) {
    for (int s = 0; s < states; ++s)
        if (!save(draw(State(s)), dir, name + QLatin1StringView(kSuffix[s])))
            return false;
    return true;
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
    // Set before QGuiApplication is made, so drawing needs no display; it overrides any platform
    // already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    struct Named {
        const char* name;
        QString text;
    };
    // Each save runs only while every earlier one succeeded, so the first failure stops the rest
    // and the exit code is 1.
    bool ok = save(background(), dir, "background") && save(dropArrow(), dir, "arrow") &&
              saveStates(dir, "start", 4, startButton) &&
              saveStates(dir, "register", 4, [](State s) {
                  return outlineButton({266, 36}, QStringLiteral("注册新账号"), s);
              });
    for (const Named& link : {Named{"change", QStringLiteral("修改密码")},
                              Named{"recover", QStringLiteral("找回密码")}})
        ok = ok && saveStates(dir, link.name, 4, [&link](State s) {
                 return linkButton({64, 20}, link.text, 12, s, false);
             });
    for (const Named& nav :
         {Named{"home", QStringLiteral("官方网站")}, Named{"pay", QStringLiteral("充值中心")},
          Named{"contact", QStringLiteral("联系客服")}, Named{"forum", QStringLiteral("游戏论坛")}})
        ok = ok && saveStates(dir, nav.name, 3, [&nav](State s) {
                 return linkButton({80, 34}, nav.text, 14, s, true);
             });
    for (const Named& soft : {Named{"repair", QStringLiteral("修复客户端")},
                              Named{"phone", QStringLiteral("手机注册")}})
        ok = ok && saveStates(dir, soft.name, 4, [&soft](State s) {
                 return softButton({128, 32}, soft.text, s);
             });
    // Corner buttons have two pictures only: the plain one and one with the -hot suffix.
    for (const auto& [name, icon] :
         {std::pair{"close", Icon::Close}, std::pair{"minimize", Icon::Minimize},
          std::pair{"settings", Icon::Settings}}) {
        ok =
            ok && save(cornerButton(icon, false), dir, QLatin1StringView(name)) &&
            save(cornerButton(icon, true), dir, QString::fromLatin1(name) + QStringLiteral("-hot"));
    }
    return ok ? 0 : 1;
}
