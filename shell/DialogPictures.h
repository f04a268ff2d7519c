#pragma once
// The pictures of the dialogs, drawn in code: the CAM-parameter dialog's
// cutting measures and motions (marked A, B, C as the fields beside them),
// the align help's three steps and the Create NC dialog's part.

#include <QSize>

class QPainter;
class QSizeF;

namespace dialogs {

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
};

// The size the picture is drawn at; empty for a bitmap that is not a dialog's.
QSize PictureSize(int bitmap);
// Draws the picture; false for a bitmap that is not a dialog's.
bool DrawPicture(QPainter& painter, int bitmap, const QSizeF& size);

} // namespace dialogs
