/*
 * Paints the dialogs' explanatory pictures with QPainter: PictureSize gives the pixel size of a
 * picture number, and DrawPicture paints that picture into a size, each number going to one
 * drawing helper in the anonymous namespace. The helpers share four colours and draw in pixels
 * from the top left, many at fixed offsets, so they fit the sizes PictureSize returns. Sketch
 * stands apart: it gathers filled or stroked paths, such as text outlines from Letters, and Draw
 * scales the whole set uniformly into a rectangle.
 */
#include "shell/DialogPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace dialogs {

namespace {

// kInk is the colour of sample text and bars, kMark of red arrows and letters, kMetal of the
// tool's cutter, kStock of the workpiece.
const QColor kInk(0, 0, 128);
const QColor kMark(200, 0, 0);
const QColor kMetal(150, 160, 175);
const QColor kStock(222, 196, 150);

void setFont(QPainter& p, int px, bool bold = true)
{
    QFont f(QStringLiteral("Sans Serif"));
    // A pixel size rather than a point size keeps the text the same size in the picture whatever
    // the screen resolution.
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
}

// A red letter that names a measure.
void letter(QPainter& p, const QPointF& at, const QString& text)
{
    p.save();
    p.setPen(kMark);
    setFont(p, 15);
    // An 18 by 18 box centred on the point, so the letter is centred on at whatever its width.
    p.drawText(QRectF(at.x() - 9, at.y() - 9, 18, 18), Qt::AlignCenter, text);
    p.restore();
}

void arrowHead(QPainter& p, const QPointF& tip, const QPointF& from)
{
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // A zero-length arrow has no direction; returning here also avoids dividing by zero below.
    if (len == 0)
        return;
    // u is the unit direction and n its normal; the head reaches 7 px back and 3.5 px to each
    // side, e.g. tip (10,0) from (0,0) gives (3,3.5) and (3,-3.5).
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head;
    head << tip << tip - u * 7 + n * 3.5 << tip - u * 7 - n * 3.5;
    p.save();
    // The head is filled in the pen's colour so it matches the line; save and restore keep the
    // caller's brush.
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

// A red arrow; a measure (both ends) is drawn thinner.
void arrow(QPainter& p, const QPointF& from, const QPointF& to, bool bothEnds = false)
{
    p.save();
    p.setPen(QPen(kMark, bothEnds ? 1.2 : 2));
    p.drawLine(from, to);
    arrowHead(p, to, from);
    // A measure gets a second head at from, pointing back.
    if (bothEnds)
        arrowHead(p, from, to);
    p.restore();
}

void dimension(QPainter& p, const QPointF& a, const QPointF& b) { arrow(p, a, b, true); }

// The mouse pointer with its tip at the point.
void pointer(QPainter& p, const QPointF& tip)
{
    QPolygonF shape;
    // Offsets in pixels from the tip, the outline going down the left edge and back up; the
    // pointer is 13 wide and 22 high.
    shape << tip << tip + QPointF(0, 18) << tip + QPointF(4, 14) << tip + QPointF(8, 22) << tip + QPointF(11, 21)
          << tip + QPointF(7, 13) << tip + QPointF(13, 13);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(shape);
}

// An end mill standing at x with its tip at y, length long with its holder.
void tool(QPainter& p, double x, double tipY, double radius, double length = 78)
{
    // The cutter is the lower two thirds and the holder, 3.2 radii wide, the upper third; with the
    // default 78 the cutter is 52 px and the holder runs from tipY-78 to tipY-52.
    const double cutter = length * 2 / 3;
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(110, 110, 120));
    p.drawRect(QRectF(x - radius * 1.6, tipY - length, radius * 3.2, length - cutter)); // the holder
    p.setBrush(kMetal);
    p.drawRect(QRectF(x - radius, tipY - cutter, 2 * radius, cutter)); // the shank and cutter
    p.setPen(QPen(QColor(90, 90, 100), 1));
    for (int k = 0; k * 9 + 10 < cutter; ++k) // the flutes
        p.drawLine(QPointF(x - radius, tipY - 8 - k * 9), QPointF(x + radius, tipY - 2 - k * 9));
    p.restore();
}

// The cutting parameters: A the tool diameter, B the rapid height above the
// work, C the depth of the cut.
void cutting(QPainter& p, const QSizeF& size)
{
    // The work's top is 34 px above the bottom; the stock spans from 8 to width-8 and ends 6 px
    // above the bottom.
    const double top = size.height() - 34, x = 86, r = 10;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kStock);
    QPolygonF stock;
    // The notch from x+30 to x+60, 12 px deep, is the groove the tool cuts.
    stock << QPointF(8, top) << QPointF(x + 30, top) << QPointF(x + 30, top + 12) << QPointF(x + 60, top + 12)
          << QPointF(x + 60, top) << QPointF(size.width() - 8, top) << QPointF(size.width() - 8, size.height() - 6)
          << QPointF(8, size.height() - 6);
    p.drawPolygon(stock);
    // The tool raised to the rapid height, its diameter measured across the cutter.
    const double tip = top - 28;
    // Length tip-8 makes the holder start at y 8, so the raised tool fills the picture to its top.
    tool(p, x, tip, r, tip - 8);
    dimension(p, QPointF(x - r, tip - 14), QPointF(x + r, tip - 14));
    letter(p, QPointF(x - r - 12, tip - 14), QStringLiteral("A"));
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    // The dashed line at the tip's height marks where measure B starts.
    p.drawLine(QPointF(x + r, tip), QPointF(x + 34, tip));
    // B runs from the raised tip down to the work's top.
    dimension(p, QPointF(x + 26, tip), QPointF(x + 26, top));
    letter(p, QPointF(x + 40, (tip + top) / 2), QStringLiteral("B"));
    // The groove the tool cuts.
    dimension(p, QPointF(x + 70, top), QPointF(x + 70, top + 12));
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(QPointF(x + 60, top + 12), QPointF(x + 76, top + 12));
    letter(p, QPointF(x + 84, top + 6), QStringLiteral("C"));
}

// The motions: A the feed across the work, B the feed down into it, C the spindle turning.
void motions(QPainter& p, const QSizeF& size)
{
    const double top = size.height() - 34, x = 70, r = 10;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kStock);
    p.drawRect(QRectF(8, top, size.width() - 16, size.height() - 6 - top));
    // The tip sits 6 px into the stock, so the tool stands in the cut.
    tool(p, x, top + 6, r);
    // A runs across, 8 px above the work.
    arrow(p, QPointF(x + r + 8, top - 8), QPointF(x + r + 70, top - 8));
    letter(p, QPointF(x + r + 84, top - 8), QStringLiteral("A"));
    // B runs down beside the tool, ending 6 px above the work.
    arrow(p, QPointF(x - r - 14, top - 48), QPointF(x - r - 14, top - 6));
    letter(p, QPointF(x - r - 28, top - 26), QStringLiteral("B"));
    // The turning spindle: an arc around the holder with its arrow.
    p.save();
    p.setPen(QPen(kMark, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(x - 26, top - 86, 52, 18);
    // Qt arc angles are in sixteenths of a degree counterclockwise from three o'clock: 200° with a
    // span of 140° ends at 340°, the front of the ring.
    p.drawArc(ring, 200 * 16, 140 * 16);
    // -20° is the arc's end (340°); the point lies on the ellipse with half-axes 26 and 9, with
    // the sine subtracted because y grows downward.
    const double a = -20 * M_PI / 180;
    const QPointF end(ring.center().x() + 26 * std::cos(a), ring.center().y() - 9 * std::sin(a));
    arrowHead(p, end, end + QPointF(-6, 3));
    p.restore();
    letter(p, QPointF(x + 40, top - 80), QStringLiteral("C"));
}

// A few texts on the workpiece; marked: 0 none, 1 the reference, 2 the reference and the targets.
void texts(QPainter& p, const QSizeF& size, int marked)
{
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(QRectF(2, 2, size.width() - 4, size.height() - 4));
    const QString words[] = {QStringLiteral("Tarnvik"), QStringLiteral("ABC"), QStringLiteral("123")};
    const QRectF boxes[] = {QRectF(14, 12, 110, 30), QRectF(150, 40, 70, 30), QRectF(196, 82, 70, 30)};
    for (int k = 0; k < 3; ++k) {
        p.setPen(kInk);
        setFont(p, 22);
        p.drawText(boxes[k], Qt::AlignCenter, words[k]);
        // The first word is the reference once marked is 1 or more; the others are targets only at
        // 2, so marked 0 draws no frame.
        const bool reference = k == 0 && marked >= 1;
        const bool target = k > 0 && marked >= 2;
        if (reference || target) {
            // The reference is framed blue and solid, the targets red and dashed, each frame 3 px
            // wider and 2 px higher than its box on every side.
            p.setPen(QPen(reference ? QColor(0, 0, 255) : kMark, 1.5, reference ? Qt::SolidLine : Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(boxes[k].adjusted(-3, -2, 3, 2));
        }
    }
    // The mouse pointer on the text it clicks.
    pointer(p, marked >= 2 ? QPointF(232, 92) : QPointF(80, 30));
}

// The ribbon's align buttons with the pointer on one of them.
void alignButtons(QPainter& p, const QSizeF& size)
{
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(2, 2, size.width() - 4, size.height() - 4));
    for (int k = 0; k < 5; ++k) {
        // Five 44 px buttons at a 54 px step, from x 14 to 274; the pointer at (76,48) lies on the
        // second one, which is drawn highlighted.
        const QRectF b(14 + k * 54, 20, 44, 44);
        p.setPen(QPen(k == 1 ? QColor(0, 90, 200) : Qt::gray, 1));
        p.setBrush(k == 1 ? QColor(200, 225, 255) : Qt::white);
        p.drawRoundedRect(b, 4, 4);
        // Three bars aligned left, centred, right, top or bottom.
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int bar = 0; bar < 3; ++bar) {
            const double len = 14 + bar * 6;
            // Buttons 0, 1 and 2 get horizontal bars aligned left, centred and right; buttons 3
            // and 4 get vertical bars aligned top and bottom, for which x is not used.
            const double x = k == 0 ? b.left() + 6 : k == 1 ? b.center().x() - len / 2 : b.right() - 6 - len;
            if (k < 3)
                p.drawRect(QRectF(x, b.top() + 8 + bar * 10, len, 6));
            else
                p.drawRect(QRectF(b.left() + 8 + bar * 10, k == 3 ? b.top() + 6 : b.bottom() - 6 - len, 6, len));
        }
    }
    pointer(p, QPointF(76, 48));
}

// The Ctrl key.
void ctrlKey(QPainter& p, const QSizeF& size)
{
    const QRectF key(4, 8, size.width() - 8, size.height() - 16);
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(key, 6, 6);
    p.setBrush(Qt::white);
    // The inner face is inset 3 px at the top and 9 px at the bottom, and the label is centred on
    // it.
    p.drawRoundedRect(key.adjusted(5, 3, -5, -9), 4, 4);
    p.setPen(Qt::black);
    setFont(p, 14);
    p.drawText(key.adjusted(5, 3, -5, -9), Qt::AlignCenter, QStringLiteral("Ctrl"));
}

// The mouse whose left button clicks.
void mouse(QPainter& p, const QSizeF& size)
{
    // 32 px wide and centred, with 15 px corners so both ends come out round.
    const QRectF body(size.width() / 2 - 16, 6, 32, size.height() - 12);
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.setBrush(QColor(235, 235, 235));
    p.drawRoundedRect(body, 15, 15);
    QPainterPath left;
    left.moveTo(body.center().x(), body.top());
    left.lineTo(body.center().x(), body.top() + 20);
    left.lineTo(body.left(), body.top() + 20);
    // arcTo first draws a straight line from the current point to the arc's start, then the
    // quarter arc up to the top edge; closeSubpath returns to the top centre.
    left.arcTo(QRectF(body.left(), body.top(), 30, 30), 180, -90);
    left.closeSubpath();
    p.setBrush(QColor(0, 90, 200));
    p.drawPath(left);
    p.drawLine(QPointF(body.center().x(), body.top()), QPointF(body.center().x(), body.top() + 20));
    p.drawLine(QPointF(body.left(), body.top() + 20), QPointF(body.right(), body.top() + 20));
}

// The part as a block with its X, Y and Z sizes and the zero point at its lower left corner.
void part(QPainter& p, const QSizeF& size)
{
    const double w = size.width(), h = size.height();
    // For 112 by 112 the block is 61.6 px wide (dx), recedes 24.64 px right and up (dy) and stands
    // 28 px high (dz).
    const QPointF o(18, h - 26); // the front lower left corner
    const QPointF dx(w * 0.55, 0), dy(w * 0.22, -h * 0.22), dz(0, -h * 0.25);
    p.setPen(QPen(Qt::black, 1));
    QPolygonF top, front, side;
    top << o + dz << o + dz + dx << o + dz + dx + dy << o + dz + dy;
    front << o << o + dx << o + dx + dz << o + dz;
    side << o + dx << o + dx + dy << o + dx + dy + dz << o + dx + dz;
    // The top face is lightened and the side darkened for shading, and the faces are drawn top,
    // front, side.
    p.setBrush(kStock.lighter(110));
    p.drawPolygon(top);
    p.setBrush(kStock);
    p.drawPolygon(front);
    p.setBrush(kStock.darker(115));
    p.drawPolygon(side);
    setFont(p, 12);
    p.setPen(kMark);
    // Each label sits at the middle of its edge: X below the front, Y beside the receding side, Z
    // left of the front.
    p.drawText(QRectF(o.x() + dx.x() / 2 - 8, o.y() + 4, 16, 16), Qt::AlignCenter, QStringLiteral("X"));
    p.drawText(QRectF(o.x() + dx.x() + dy.x() / 2 + 2, o.y() + dy.y() / 2 - 6, 16, 16), Qt::AlignCenter,
               QStringLiteral("Y"));
    p.drawText(QRectF(o.x() - 16, o.y() + dz.y() / 2 - 8, 16, 16), Qt::AlignCenter, QStringLiteral("Z"));
    // The zero point.
    p.setPen(QPen(QColor(0, 0, 255), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(o, 4, 4);
    p.drawLine(o - QPointF(7, 0), o + QPointF(7, 0));
    p.drawLine(o - QPointF(0, 7), o + QPointF(0, 7));
}

// Delete: a red cross.
void deleteCross(QPainter& p, const QSizeF& size)
{
    const double m = 5;
    p.setPen(QPen(kMark, 3, Qt::SolidLine, Qt::RoundCap));
    // Two diagonals 5 px inside the corners; round caps keep their 3 px ends soft.
    p.drawLine(QPointF(m, m), QPointF(size.width() - m, size.height() - m));
    p.drawLine(QPointF(size.width() - m, m), QPointF(m, size.height() - m));
}

// Make NC: a page of program lines going to the tool that runs them.
void ncProgram(QPainter& p, const QSizeF& size)
{
    const double h = size.height();
    // The half-pixel offset puts 1 px lines on pixel centres, so the page's edges stay sharp.
    const QRectF sheet(3.5, 3.5, 12, h - 7);
    const double fold = 4;
    QPolygonF page;
    page << sheet.topLeft() << QPointF(sheet.right() - fold, sheet.top()) << QPointF(sheet.right(), sheet.top() + fold)
         << sheet.bottomRight() << sheet.bottomLeft();
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.setPen(QPen(kInk, 1.5));
    const double lengths[] = {0.55, 0.8, 0.45, 0.7};
    for (int k = 0; k < 4; ++k) {
        // Four lines spread over the sheet's height less 6 px, each a fraction of the width less 5
        // px.
        const double y = sheet.top() + 4 + k * (sheet.height() - 6) / 4;
        p.drawLine(QPointF(sheet.left() + 2.5, y), QPointF(sheet.left() + 2.5 + (sheet.width() - 5) * lengths[k], y));
    }
    // The arrow bridges the 6 px from the page to the tool.
    arrow(p, QPointF(sheet.right() + 2, h / 2), QPointF(sheet.right() + 8, h / 2));
    // The end mill: its holder, the cutter with its flutes.
    const double x = size.width() - 7.5;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(110, 110, 120));
    p.drawRect(QRectF(x - 3.5, 3.5, 7, 5));
    p.setBrush(kMetal);
    p.drawRect(QRectF(x - 2.5, 8.5, 5, h - 12));
    p.setPen(QPen(QColor(90, 90, 100), 1));
    // Flutes every 3.5 px down the cutter, stopping 5 px above the bottom.
    for (double y = 11; y < h - 5; y += 3.5)
        p.drawLine(QPointF(x - 2.5, y + 1.5), QPointF(x + 2.5, y - 1));
}

} // namespace

void Sketch::Add(const QPainterPath& path, const QPen& pen, const QBrush& brush)
{
    // Parts are painted in the order added, so a later part covers an earlier one.
    parts_.push_back({path, pen, brush});
}

QPainterPath Sketch::Outline(const QString& text, double capHeight)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(100);
    f.setBold(true);
    QPainterPath path;
    // The text is laid out at 100 px with its baseline at y 0, so glyphs rise into negative y.
    path.addText(QPointF(0, 0), f, text);
    // Scaled so that a capital stands capHeight high.
    QPainterPath capital;
    capital.addText(QPointF(0, 0), f, QStringLiteral("H"));
    // The capital's height is minus its top; max with 1.0 keeps the scale finite if that height is
    // zero or negative, e.g. a capital 70 high and capHeight 7 give a scale of 0.1.
    const double scale = capHeight / std::max(1.0, -capital.boundingRect().top());
    const QRectF b = path.boundingRect();
    // The last operation named acts first: the text is centred on x 0, then scaled, and the
    // baseline stays at y 0.
    return QTransform().scale(scale, scale).translate(-b.center().x(), 0).map(path);
}

void Sketch::Letters(const QString& text, const QPointF& at, double angleDeg, double capHeight, const QColor& ink)
{
    QPainterPath path = Outline(text, capHeight);
    // After centring the text spans minus half its width to plus half; this shift puts its left
    // end at x 0.
    path.translate(path.boundingRect().width() / 2, 0); // from the start of the baseline
    // The text is rotated about its baseline start, then moved to at; with y downward a positive
    // angle turns clockwise. Letters are filled with ink and have no pen.
    Add(QTransform().translate(at.x(), at.y()).rotate(angleDeg).map(path), Qt::NoPen, ink);
}

void Sketch::Draw(QPainter& p, const QRectF& place, double margin) const
{
    QRectF ink;
    for (const Part& part : parts_) {
        // Stroked parts widen the box by half the pen width plus 0.5 so their strokes fit inside;
        // unstroked parts add nothing.
        const double half = part.pen.style() == Qt::NoPen ? 0.0 : part.pen.widthF() / 2 + 0.5;
        ink = ink.united(part.path.boundingRect().adjusted(-half, -half, half, half));
    }
    // An empty box (no parts, or zero width or height) draws nothing and keeps the scale below
    // from dividing by zero.
    if (ink.isEmpty())
        return;
    const QRectF room = place.adjusted(margin, margin, -margin, -margin);
    // One scale for both axes keeps the sketch's proportions, e.g. ink 200 by 50 in a 100 by 100
    // room gives 0.5.
    const double scale = std::min(room.width() / ink.width(), room.height() / ink.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Read from the last step: the ink's centre moves to the origin, is scaled, then lands on the
    // room's centre.
    p.translate(room.center());
    p.scale(scale, scale);
    p.translate(-ink.center());
    for (const Part& part : parts_) {
        QPen pen = part.pen;
        // Dividing the width by the scale undoes the painter's scaling, so a pen of 2 still draws
        // 2 px.
        pen.setWidthF(pen.widthF() / scale); // lines keep their width in pixels
        p.setPen(part.pen.style() == Qt::NoPen ? QPen(Qt::NoPen) : pen);
        p.setBrush(part.brush);
        p.drawPath(part.path);
    }
    p.restore();
}

QSize PictureSize(int bitmap)
{
    // Unknown numbers give an empty size.
    switch (bitmap) {
    case kCamCutting:
    case kCamMotions: return {220, 132};
    case kAlignReference:
    case kAlignTargets:
    case kAlignOperation: return {300, 120};
    case kAlignCtrlKey:
    case kAlignClick: return {60, 60};
    case kCncPart: return {112, 112};
    case kFavouriteDelete: return {20, 20};
    case kFavouriteCreateNc: return {36, 22};
    default: return {};
    }
}

bool DrawPicture(QPainter& p, int bitmap, const QSizeF& size)
{
    // An unknown number returns false and paints nothing.
    switch (bitmap) {
    case kCamCutting: cutting(p, size); return true;
    case kCamMotions: motions(p, size); return true;
    case kAlignReference: texts(p, size, 1); return true;
    case kAlignTargets: texts(p, size, 2); return true;
    case kAlignOperation: alignButtons(p, size); return true;
    case kAlignCtrlKey: ctrlKey(p, size); return true;
    case kAlignClick: mouse(p, size); return true;
    case kCncPart: part(p, size); return true;
    case kFavouriteDelete: deleteCross(p, size); return true;
    case kFavouriteCreateNc: ncProgram(p, size); return true;
    default: return false;
    }
}

} // namespace dialogs
