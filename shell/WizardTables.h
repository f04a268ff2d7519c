#pragma once
// The control tables of the new-text wizard's pages and their pictures.

#include "platform/qt/ControlPanel.h"

#include <QColor>
#include <QPixmap>

#include <vector>

class QFrame;

namespace wizard {

// Control ids of a straight-text layout page (horizontal, vertical, angled);
// 0 where the page has no such control.
struct LayoutIds {
    const char* prefix; // "IDC_HORZTXT_"
    const char* titleKey;
    int x, lx, y, ly, w, lw, h, lh;
    int a, la, a2, la2; // angle page only
    int x2, lx2, y2, ly2, bw, lbw, bh, lbh;
    int radioNormal, groupNormal, radioBox, groupBox;
    int check, groupAspect, radioW, radioH;
    int picNormal, bmpNormal, picBox, bmpBox;
    int button;
};

const LayoutIds& HorizIds();
const LayoutIds& VertIds();
const LayoutIds& AngleIds();

const std::vector<platform::ControlSpec>& TxtAndFntPage();
std::vector<platform::ControlSpec> LayoutPage(const LayoutIds& ids);
const std::vector<platform::ControlSpec>& ArcPage();

// Where an arc page's picture puts its text, in the page's angles (degrees
// counter-clockwise from three o'clock): the first letter begins at `from`
// and the letters cover `span` degrees, read clockwise or counter-clockwise.
// Normal text runs from the start angle to the end angle; box text gives each
// of its letters the box angle.
struct ArcLayout {
    double from;
    double span;
    bool clockwise;
};
ArcLayout ArcPictureLayout(bool clockwise, bool box, double startAngle, double endOrBoxAngle, int letters);
// The number of letters of the box-text pictures.
constexpr int kArcBoxLetters = 3;

// The picture of a bitmap resource of the wizard or of a dialog, drawn to
// fill the target size (its own size when none is given) on the paper. The
// pictures of the angle and arc pages are drawn from the page's values: the
// angle page's its angle, the arc page's the start angle and the end or box
// angle; without values they show the values the pages start with.
QPixmap Picture(int bitmap, QSize target = {}, const QColor& paper = Qt::white,
                const std::vector<double>& values = {});
// A picture control of the panel made ready to hold a widget in its layout; null when the
// panel has no such control.
QFrame* PicturePlace(platform::ControlPanel& panel, int id);
// Shows the bitmap in a picture control of the panel (greyed with the control).
void ShowPicture(platform::ControlPanel& panel, int id, int bitmap);
// Draws the picture of a picture control again from the page's values.
void SetPictureValues(platform::ControlPanel& panel, int id, const std::vector<double>& values);

} // namespace wizard
