/*
 * Paints the ribbon and pane icons with QPainter instead of loading images. Each picture is a
 * lambda handed to draw, which prepares an antialiased transparent pixmap and scales a fixed 32 by
 * 32 coordinate space onto it, so every drawing is written once in those units. ForCommand picks
 * the drawing by command id and returns 16- or 32-pixel icons. Its cases share small helpers
 * (sheets, lenses, arcs with heads, stars, gears, bars, measures, info marks), and alignLike
 * reuses two of its own cases under a mirroring transform.
 */
#include "shell/RibbonIcons.h"

#include "shell/CommandIds.h"
#include "shell/DialogPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace RibbonIcons {

namespace {

// A file-scope palette shared by the drawings. Any other shade is built inline where it is needed.
const QColor kBlue(40, 96, 170);
const QColor kDarkBlue(20, 50, 110);
const QColor kGreen(40, 140, 60);
const QColor kRed(190, 40, 40);
const QColor kYellow(240, 200, 80);
const QColor kGrey(110, 110, 110);
const QColor kPaper(252, 252, 248);

// Draws on a 32 x 32 canvas, scaled to the size asked for.
QIcon draw(int size, const std::function<void(QPainter&)>& paint)
{
    QPixmap pm(size, size);
    // A new QPixmap's pixels are undefined, so the pixmap is cleared first, and everything outside
    // the drawn shapes stays see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // At 16 pixels the factor is 0.5, so a pen of 2.4 units strokes 1.2 pixels and the point (32,
    // 32) lands on the pixmap's far corner.
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    return QIcon(pm);
}

// Outlines a sheet filling r with its top-right corner clipped 6 units each way. For r = (6, 3,
// 20, 26) the path runs (6,3), (20,3), (26,9), (26,29), (6,29).
void page(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 6, r.top());
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kGrey, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Draws a lens centred at (13, 13) with a handle running toward the bottom-right. The sign "-"
// adds a bar, "+" adds a bar and an upright, and an empty sign leaves the lens bare.
void magnifier(QPainter& p, const QString& sign)
{
    p.setPen(QPen(kDarkBlue, 2.4));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(QColor(120, 80, 40), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(kDarkBlue, 2.4));
    if (!sign.isEmpty()) {
        p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
        if (sign == QLatin1String("+"))
            p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    }
}

// Strokes an arc of r from start over span degrees (positive is counter-clockwise) and caps its
// far end with a filled head that points along the direction of travel.
void arrowArc(QPainter& p, QRectF r, int start, int span, const QColor& c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // QPainter takes arc angles in sixteenths of a degree.
    p.drawArc(r, start * 16, span * 16);
    const double a = (start + span) * M_PI / 180.0;
    // Screen y grows downward, hence the minus on the sine. For Undo, r = (6, 7, 20, 20) and a =
    // 200 degrees give the end (16 - 9.4, 17 + 3.4) = (6.6, 20.4).
    const QPointF end(r.center().x() + r.width() / 2 * std::cos(a), r.center().y() - r.height() / 2 * std::sin(a));
    const double dir = span > 0 ? 1 : -1;
    // This is the derivative of (cos a, -sin a), the travel direction of a counter-clockwise arc;
    // dir flips it for a negative span such as Rotate's -280.
    const QPointF tangent(-std::sin(a) * dir, -std::cos(a) * dir);
    const QPointF normal(std::cos(a), -std::sin(a));
    QPolygonF head;
    // The tip lies 5 units ahead of the end; the base lies 1 unit behind it and is 8 units wide, 4
    // along the normal to either side.
    head << end + tangent * 5 << end + normal * 4 - tangent * 1 << end - normal * 4 - tangent * 1;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
}

void star(QPainter& p, QPointF c, double r, const QColor& colour)
{
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, straight up on screen, and steps by 36 degrees. Even vertices lie
        // on r and odd ones on 0.45 r, which gives five points.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        s << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.setPen(QPen(QColor(160, 110, 20), 1));
    p.setBrush(colour);
    p.drawPolygon(s);
}

void gear(QPainter& p, QPointF c, double r, const QColor& colour)
{
    QPainterPath path;
    // Sixteen vertices 22.5 degrees apart alternate between r and 0.78 r, forming a zigzag with
    // eight pointed teeth.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double rr = i % 2 ? r * 0.78 : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    // A QPainterPath fills by the odd-even rule by default, so this circle inside the closed
    // outline is left as a hole.
    path.addEllipse(c, r * 0.35, r * 0.35);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPath(path);
}

// Kind 0 to 3 picks the right, left, top or bottom edge: a red line with two bars of unequal
// length set against it. Any other kind only sets the pen and brush.
void alignBars(QPainter& p, int kind)
{
    p.setPen(QPen(kRed, 1.6));
    p.setBrush(QColor(120, 150, 200));
    switch (kind) {
    case 0: // right
        // Both bars end at x = 26 (9 + 17 and 15 + 11), one unit short of the edge line.
        p.drawLine(QPointF(27, 3), QPointF(27, 29));
        p.setPen(QPen(kDarkBlue, 1));
        p.drawRect(QRectF(9, 6, 17, 7));
        p.drawRect(QRectF(15, 18, 11, 7));
        break;
    case 1: // left
        p.drawLine(QPointF(5, 3), QPointF(5, 29));
        p.setPen(QPen(kDarkBlue, 1));
        p.drawRect(QRectF(6, 6, 17, 7));
        p.drawRect(QRectF(6, 18, 11, 7));
        break;
    case 2: // top
        p.drawLine(QPointF(3, 5), QPointF(29, 5));
        p.setPen(QPen(kDarkBlue, 1));
        p.drawRect(QRectF(6, 6, 7, 17));
        p.drawRect(QRectF(18, 6, 7, 11));
        break;
    case 3: // bottom
        p.drawLine(QPointF(3, 27), QPointF(29, 27));
        p.setPen(QPen(kDarkBlue, 1));
        p.drawRect(QRectF(6, 9, 7, 17));
        p.drawRect(QRectF(18, 15, 7, 11));
        break;
    default:
        break;
    }
}

// The round blue "i" of information about c, of radius r.
void infoMark(QPainter& p, QPointF c, double r)
{
    p.setPen(QPen(kDarkBlue, 1));
    p.setBrush(kBlue);
    p.drawEllipse(c, r, r);
    // The stroke width follows r: at r = 13 it is about 3.5 units, so the stem and the dot grow
    // with the mark.
    p.setPen(QPen(Qt::white, r * 0.27, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(0, -r * 0.15), c + QPointF(0, r * 0.54));
    // With a wide round-capped pen, a single point paints as a round dot.
    p.drawPoint(c + QPointF(0, -r * 0.54));
}

// A double arrow from a to b (a measure: the same width or height).
void measure(QPainter& p, QPointF a, QPointF b)
{
    p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    // d is the unit vector from a to b, and n is d turned by 90 degrees.
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y(), d.x());
    // Each end gets two strokes running 4 units inward along the line and 3 to either side. The
    // end at b uses -d, so both heads open away from the middle.
    for (const auto& [tip, dir] : {std::pair{a, d}, std::pair{b, -d}}) {
        p.drawLine(tip, tip + dir * 4 + n * 3);
        p.drawLine(tip, tip + dir * 4 - n * 3);
    }
}

// The pictures of the align commands that make texts alike: the reference
// text's measure, centre line, angle or arc passed on to the targets.
void alignLike(QPainter& p, int id)
{
    using namespace ids;
    const QPen box(kDarkBlue, 1);
    const QColor fill(120, 150, 200);
    p.setBrush(fill);
    switch (id) {
    case ID_EDIT_BTN_ALIGNWIDTH:
        p.setPen(box);
        p.drawRect(QRectF(5, 4, 22, 7));
        p.drawRect(QRectF(5, 14, 22, 7));
        measure(p, QPointF(5, 26), QPointF(27, 26));
        break;
    case ID_EDIT_BTN_ALIGNHEIGHT:
    case ID_EDIT_BTN_ALIGNCENTERY:
        // The pictures of Width and Center X turned about the diagonal.
        p.setTransform(QTransform(0, 1, 1, 0, 0, 0), true);
        // Recurses one level only, into cases that do not recurse themselves.
        alignLike(p, id == ID_EDIT_BTN_ALIGNHEIGHT ? ID_EDIT_BTN_ALIGNWIDTH : ID_EDIT_BTN_ALIGNCENTERX);
        break;
    case ID_EDIT_BTN_ALIGNCENTERX:
        p.setPen(QPen(kRed, 1.6, Qt::DashLine));
        p.drawLine(QPointF(16, 2), QPointF(16, 30));
        p.setPen(box);
        p.drawRect(QRectF(6, 6, 20, 7));
        p.drawRect(QRectF(10, 18, 12, 7));
        break;
    case ID_EDIT_BTN_ALIGNANGLE:
        p.setPen(QPen(kRed, 1.6));
        p.drawLine(QPointF(3, 27), QPointF(29, 27));
        p.setPen(box);
        // The saved state limits the translate and rotate to the tilted bar; the arc below is
        // drawn on the plain canvas.
        p.save();
        p.translate(6, 25);
        p.rotate(-35);
        p.drawRect(QRectF(0, -7, 22, 7));
        p.restore();
        p.setPen(QPen(kRed, 1.4));
        p.setBrush(Qt::NoBrush);
        // The rectangle is centred at (6, 27) on the base line, and the 0 to 35 degree arc matches
        // the bar's tilt, since rotate(-35) turns the bar counter-clockwise on screen.
        p.drawArc(QRectF(-8, 13, 28, 28), 0, 35 * 16);
        break;
    case ID_EDIT_BTN_ALIGNRADIE:
        p.setPen(QPen(kRed, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(4, 6, 24, 24), 20 * 16, 140 * 16);
        // A radius from the centre (16, 18) to (26, 12), about 11.7 units long at some 31 degrees,
        // which lies inside the arc's 20 to 160 degree span.
        p.drawLine(QPointF(16, 18), QPointF(26, 12));
        p.setPen(box);
        p.setBrush(fill);
        p.drawEllipse(QPointF(16, 18), 2, 2);
        break;
    default:
        break;
    }
}

} // namespace

QIcon ForCommand(int id, bool large)
{
    const int size = large ? 32 : 16;
    using namespace ids;
    switch (id) {
    case ID_FILE_NEW:
        return draw(size, [](QPainter& p) { page(p, QRectF(6, 3, 20, 26)); });
    case ID_FILE_OPEN:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(QColor(170, 120, 30), 1.2));
            p.setBrush(kYellow);
            p.drawRect(QRectF(3, 8, 24, 18));
            p.setBrush(QColor(250, 220, 120));
            QPolygonF flap;
            flap << QPointF(3, 26) << QPointF(8, 13) << QPointF(30, 13) << QPointF(27, 26);
            p.drawPolygon(flap);
        });
    case ID_FILE_SAVE:
    // Save and Save As share one picture, as do the two print commands below.
    case ID_FILE_SAVE_AS:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kDarkBlue, 1.2));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 4, 14, 9));
            p.setBrush(QColor(200, 210, 230));
            p.drawRect(QRectF(8, 18, 16, 10));
        });
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        return draw(size, [](QPainter& p) {
            page(p, QRectF(9, 3, 14, 12));
            p.setPen(QPen(kGrey, 1.2));
            p.setBrush(QColor(190, 190, 195));
            p.drawRoundedRect(QRectF(3, 13, 26, 11), 2, 2);
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 21, 14, 8));
        });
    case ID_EDIT_PASTE:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(QColor(120, 80, 40), 1.2));
            p.setBrush(QColor(200, 150, 90));
            p.drawRoundedRect(QRectF(4, 5, 20, 24), 2, 2);
            p.setBrush(kGrey);
            p.drawRect(QRectF(10, 3, 8, 5));
            page(p, QRectF(13, 12, 16, 18));
        });
    case ID_EDIT_CUT:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kGrey, 2));
            p.drawLine(QPointF(10, 4), QPointF(20, 22));
            p.drawLine(QPointF(22, 4), QPointF(12, 22));
            p.setPen(QPen(kRed, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(10, 25), 4, 4);
            p.drawEllipse(QPointF(22, 25), 4, 4);
        });
    case ID_EDIT_COPY:
        return draw(size, [](QPainter& p) {
            page(p, QRectF(4, 3, 16, 20));
            page(p, QRectF(12, 9, 16, 20));
        });
    case ID_EDIT_BTN_DELETE:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kRed, 4.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(24, 24));
            p.drawLine(QPointF(24, 8), QPointF(8, 24));
        });
    case ID_VIEW_BTN_ZOOMFIT:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kDarkBlue, 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(4, 4, 24, 24));
            p.setPen(QPen(kBlue, 2.5));
            p.drawLine(QPointF(9, 9), QPointF(14, 14));
            p.drawLine(QPointF(23, 23), QPointF(18, 18));
            p.drawLine(QPointF(9, 9), QPointF(9, 14));
            p.drawLine(QPointF(9, 9), QPointF(14, 9));
            p.drawLine(QPointF(23, 23), QPointF(23, 18));
            p.drawLine(QPointF(23, 23), QPointF(18, 23));
        });
    case ID_VIEW_BTN_ZOOMOUT:
        return draw(size, [](QPainter& p) { magnifier(p, QStringLiteral("-")); });
    case ID_VIEW_BTN_ZOOMIN:
        return draw(size, [](QPainter& p) { magnifier(p, QStringLiteral("+")); });
    case ID_EDIT_BTN_UNDO:
        return draw(size, [](QPainter& p) { arrowArc(p, QRectF(6, 7, 20, 20), 0, 200, kBlue); });
    case ID_EDIT_BTN_ROTATE:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kDarkBlue, 1.2));
            p.setBrush(QColor(200, 215, 240));
            p.drawRect(QRectF(11, 11, 10, 10));
            arrowArc(p, QRectF(4, 4, 24, 24), 120, -280, kGreen);
        });
    case ID_EDIT_BTN_SETORIGIN:
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kRed, 2));
            p.drawLine(QPointF(16, 3), QPointF(16, 29));
            p.drawLine(QPointF(3, 16), QPointF(29, 16));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(16, 16), 6, 6);
        });
    case ID_NC_CREATENC:
        return draw(size, [](QPainter& p) {
            page(p, QRectF(4, 3, 20, 26));
            p.setPen(QPen(kDarkBlue, 1));
            QFont f;
            // The pixel size is given in canvas units, so at 16 pixels the label is drawn at half
            // that height.
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(5, 6, 18, 10), Qt::AlignCenter, QStringLiteral("G01"));
            gear(p, QPointF(23, 22), 7.5, QColor(230, 150, 40));
        });
    case ID_SETTINGS_BTN:
        return draw(size, [](QPainter& p) { gear(p, QPointF(16, 16), 13, QColor(150, 160, 175)); });
    case ID_ADD_BTN_SPEEDTXT:
        return draw(size, [](QPainter& p) { star(p, QPointF(16, 17), 13, kYellow); });
    case ID_ADD_BTN_CREATE_SPEEDTXT:
        return draw(size, [](QPainter& p) {
            star(p, QPointF(14, 17), 12, kYellow);
            p.setPen(QPen(kGreen, 3.5));
            p.drawLine(QPointF(25, 3), QPointF(25, 13));
            p.drawLine(QPointF(20, 8), QPointF(30, 8));
        });
    case ID_VIEW_BTN_RITBKGRND:
        return draw(size, [](QPainter& p) {
            page(p, QRectF(4, 3, 24, 26));
            p.setPen(QPen(QColor(238, 128, 128), 1.5));
            p.drawLine(QPointF(8, 24), QPointF(24, 8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(15, 18), 6, 6);
        });
    case ID_VIEW_BTN_RITBKGRNDORIGIN:
        return draw(size, [](QPainter& p) {
            page(p, QRectF(4, 3, 24, 26));
            p.setPen(QPen(kRed, 2));
            p.drawLine(QPointF(9, 22), QPointF(23, 22));
            p.drawLine(QPointF(9, 22), QPointF(9, 8));
        });
    case ID_EXPORT_BTN_SAVERIT:
    case ID_EXPORT_BTN_SAVEDXF:
        // Captures id by value, so one drawing serves both commands and takes its colour and label
        // from the id.
        return draw(size, [id](QPainter& p) {
            page(p, QRectF(4, 3, 22, 26));
            p.setPen(QPen(id == ID_EXPORT_BTN_SAVEDXF ? kGreen : kRed, 1));
            QFont f;
            f.setPixelSize(8);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(4, 14, 22, 10), Qt::AlignCenter,
                       id == ID_EXPORT_BTN_SAVEDXF ? QStringLiteral("DXF") : QStringLiteral("RIT"));
        });
    case ID_EDIT_BTN_ALIGNRIGHT:
        return draw(size, [](QPainter& p) { alignBars(p, 0); });
    case ID_EDIT_BTN_ALIGNLEFT:
        return draw(size, [](QPainter& p) { alignBars(p, 1); });
    case ID_EDIT_BTN_ALIGNTOP:
        return draw(size, [](QPainter& p) { alignBars(p, 2); });
    case ID_EDIT_BTN_ALIGNBOTTON:
        return draw(size, [](QPainter& p) { alignBars(p, 3); });
    case ID_EDIT_BTN_ALIGNWIDTH:
    case ID_EDIT_BTN_ALIGNHEIGHT:
    case ID_EDIT_BTN_ALIGNCENTERX:
    case ID_EDIT_BTN_ALIGNCENTERY:
    case ID_EDIT_BTN_ALIGNANGLE:
    case ID_EDIT_BTN_ALIGNRADIE:
        return draw(size, [id](QPainter& p) { alignLike(p, id); });
    case ID_EDIT_BTN_ALIGNINFO: // the reference text, marked, and how to choose it
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kDarkBlue, 1));
            p.setBrush(QColor(120, 150, 200));
            p.drawRect(QRectF(3, 12, 16, 8));
            p.setPen(QPen(kRed, 1.4, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1, 10, 20, 12));
            infoMark(p, QPointF(24, 9), 7);
        });
    case ID_EDIT_BTN_SCALE: // a text grown from its corner
        return draw(size, [](QPainter& p) {
            p.setPen(QPen(kGrey, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3, 3, 26, 26));
            p.setPen(QPen(kDarkBlue, 1));
            p.setBrush(QColor(120, 150, 200));
            p.drawRect(QRectF(3, 17, 12, 12));
            measure(p, QPointF(17, 15), QPointF(28, 4));
        });
    case ID_APP_ABOUT:
        return draw(size, [](QPainter& p) { infoMark(p, QPointF(16, 16), 13); });
    // Ids without a picture give a null QIcon.
    default:
        return {};
    }
}

// Always draws on a 48-pixel pixmap, so the canvas scale is 1.5. Kinds 1 and 2 set the letters at
// 0 and -90 degrees, kind 3 places them on an arc, and any other kind, 4 included, uses 30
// degrees.
QIcon NewText(int kind)
{
    return draw(48, [kind](QPainter& p) {
        // A card that the letters keep clear of, as the new text lies.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 252));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 3, 3);
        const QColor ink(0, 0, 128);
        dialogs::Sketch s;
        switch (kind) {
        case 1: s.Letters(QStringLiteral("ABC"), QPointF(0, 0), 0, 8, ink); break;
        case 2: s.Letters(QStringLiteral("ABC"), QPointF(0, 0), -90, 8, ink); break;
        case 3: // over the top of a circle, each letter standing on it
            for (int i = 0; i < 3; ++i) {
                // Letter i sits at 140, 90 or 40 degrees on a circle of radius 11 about the
                // origin. The y is negated, so the arc bulges upward.
                const double deg = 140 - i * 50, rad = deg * M_PI / 180;
                QPainterPath letter = dialogs::Sketch::Outline(QStringLiteral("ABC").mid(i, 1), 8);
                // QTransform applies the rotate before the translate, so each letter turns about
                // its own origin and then moves onto the circle. 90 - deg tilts the first letter
                // by -50 degrees, leaves the middle one upright and tilts the last by +50; for i =
                // 0 the letter lands at (-8.4, -7.1).
                s.Add(QTransform().translate(11 * std::cos(rad), -11 * std::sin(rad)).rotate(90 - deg).map(letter),
                      Qt::NoPen, ink);
            }
            break;
        default: s.Letters(QStringLiteral("ABC"), QPointF(0, 0), 30, 8, ink); break;
        }
        s.Draw(p, QRectF(1, 1, 30, 30), 4);
    });
}

// A fixed 16-pixel tick drawn as one polyline, with a round join at the bend of the thick pen.
QIcon Apply()
{
    return draw(16, [](QPainter& p) {
        p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF tick;
        tick << QPointF(6, 17) << QPointF(13, 25) << QPointF(26, 8);
        p.drawPolyline(tick);
    });
}

// A fixed 16-pixel cross: the same strokes as Delete with a thinner 4-unit pen.
QIcon Cancel()
{
    return draw(16, [](QPainter& p) {
        p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    });
}

// A fixed 32-pixel rounded square crossed by two white strokes, one along the top and one down the
// middle.
QIcon AppIcon()
{
    return draw(32, [](QPainter& p) {
        p.setPen(QPen(kDarkBlue, 1));
        p.setBrush(QColor(60, 110, 180));
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 9), QPointF(24, 9));
        p.drawLine(QPointF(16, 9), QPointF(16, 25));
    });
}

} // namespace RibbonIcons
