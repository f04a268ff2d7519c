#pragma once
// The pictures of the dialogs, drawn in code: the CAM-parameter dialog's
// cutting measures and motions (marked A, B, C as the fields beside them),
// the align help's three steps, the Create NC dialog's part and the
// favourites dialog's delete and make-NC buttons.

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QSize>

#include <vector>

class QPainter;
class QSizeF;

namespace dialogs {

// A drawing in units of its own, laid into its place at the largest scale
// that keeps a free margin around all of its ink, so that it fits whatever
// size its control gets.
class Sketch {
public:
    void Add(const QPainterPath& path, const QPen& pen, const QBrush& brush = Qt::NoBrush);
    // Letters as outlines: the baseline starts at the point, the letters stand
    // capHeight high and the line is turned clockwise by the angle (degrees).
    void Letters(const QString& text, const QPointF& at, double angleDeg, double capHeight, const QColor& ink);
    // The letters' outline, centred on x = 0 with the baseline on y = 0.
    static QPainterPath Outline(const QString& text, double capHeight);
    void Draw(QPainter& painter, const QRectF& place, double margin) const;

private:
    struct Part {
        QPainterPath path;
        QPen pen;
        QBrush brush;
    };
    std::vector<Part> parts_;
};

// Bitmap resource numbers.
enum : int {
    kCncPart = 188,
    kCamCutting = 351,
    kCamMotions = 352,
    kAlignReference = 390,
    kAlignTargets = 391,
    kAlignOperation = 392,
    kAlignCtrlKey = 393,
    kAlignClick = 394,
    kFavouriteDelete = 363,
    kFavouriteCreateNc = 364,
};

// The size the picture is drawn at; empty for a bitmap that is not a dialog's.
QSize PictureSize(int bitmap);
// Draws the picture; false for a bitmap that is not a dialog's.
bool DrawPicture(QPainter& painter, int bitmap, const QSizeF& size);

} // namespace dialogs
