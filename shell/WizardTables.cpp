#include "shell/WizardTables.h"

#include "shell/DialogPictures.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace wizard {

using K = platform::ControlKind;

const LayoutIds& HorizIds()
{
    static const LayoutIds ids{"IDC_HORZTXT_", "IDD_WIZPAGE_HorizTxt",
                               1091, 1097, 1092, 1098, 1094, 1099, 1095, 1100,
                               0, 0, 0, 0,
                               1093, 1104, 1101, 1105, 1102, 1130, 1103, 1131,
                               1128, 1133, 1132, 1134,
                               1126, 1156, 1124, 1125,
                               1040, 341, 1129, 372,
                               1096};
    return ids;
}

const LayoutIds& VertIds()
{
    static const LayoutIds ids{"IDC_VERTTXT_", "IDD_WIZPAGE_VertTxt",
                               1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109,
                               0, 0, 0, 0,
                               1004, 1144, 1005, 1145, 1006, 1146, 1007, 1147,
                               1142, 1154, 1143, 1155,
                               1150, 1153, 1148, 1149,
                               1151, 342, 1152, 373,
                               1101};
    return ids;
}

const LayoutIds& AngleIds()
{
    static const LayoutIds ids{"IDC_ANGTXT_", "IDD_WIZPAGE_AngTxt",
                               1004, 1059, 1005, 1060, 1007, 1061, 1006, 1062,
                               1008, 1063, 1159, 1167,
                               1009, 1163, 1010, 1164, 1157, 1165, 1158, 1166,
                               1168, 1173, 1169, 1174,
                               1162, 1170, 1160, 1161,
                               1171, 348, 1172, 374,
                               1058};
    return ids;
}

const std::vector<platform::ControlSpec>& TxtAndFntPage()
{
    static const std::vector<platform::ControlSpec> table{
        {1087, K::Static, "Text:", 7, 7, 200, 9, "IDC_TXTANDFNT_STATIC_TXT"},
        {1088, K::Edit, "", 7, 18, 308, 13, ""},
        // The TrueType list with its switches on the left, the single-line
        // list and the character map on the right: Tab goes down each column.
        {1090, K::Static, "TrueType font:", 7, 37, 150, 9, "IDC_TXTANDFNT_STATIC_FONT"},
        {1089, K::DropList, "", 7, 47, 150, 14, ""},
        {1179, K::Check, "Vertical fonts", 7, 66, 150, 10, "IDC_TXTANDFNT_CHECK_VERTFONT"},
        {1192, K::Check, "Bold", 7, 79, 70, 10, "IDC_TXTANDFNT_CHECK_BOLD"},
        {1193, K::Check, "Italic", 80, 79, 77, 10, "IDC_TXTANDFNT_CHECK_ITALIC"},
        {1092, K::Static, "Special font:", 165, 37, 150, 9, "IDC_TXTANDFNT_STATIC_FONT2"},
        {1091, K::DropList, "", 165, 47, 150, 14, ""},
        {1007, K::Button, "", 165, 66, 26, 24, ""},
        {1101, K::Static, "Preview:", 7, 97, 150, 9, "IDC_TXTANDFNT_STATIC_PREVIEW"},
        {1110, K::Picture, "", 7, 108, 308, 44, ""},
    };
    return table;
}

std::vector<platform::ControlSpec> LayoutPage(const LayoutIds& i)
{
    const std::string p = i.prefix;
    const bool angle = i.a != 0;
    std::vector<platform::ControlSpec> t;
    // Normal text and the aspect that goes with it on the left, box text and
    // the milling parameters on the right, each column in the order it reads
    // (the order Tab goes).
    const int groupH = angle ? 128 : 114;
    const int lower = groupH + 8;
    int y = 56;
    auto field = [&](int label, int edit, const char* key, const char* text, int left) {
        t.push_back({label, K::Static, text, left + 6, y + 2, 70, 9, p + key});
        t.push_back({edit, K::Edit, "", left + 80, y, 64, 12, ""});
        y += 15;
    };
    t.push_back({i.groupNormal, K::Group, "Normal text", 7, 4, 152, groupH, p + "GROUP_MODE1"});
    t.push_back({i.radioNormal, K::Radio, "", 13, 16, 10, 10, "", true});
    t.push_back({i.picNormal, K::Picture, "", 27, 15, 126, 36, ""});
    field(i.lx, i.x, "STATIC_X", "Start X:", 7);
    field(i.ly, i.y, "STATIC_Y", "Start Y:", 7);
    field(i.lw, i.w, "STATIC_W", "Width:", 7);
    field(i.lh, i.h, "STATIC_H", "Height:", 7);
    if (angle)
        field(i.la, i.a, "STATIC_A", "Angle:", 7);
    t.push_back({i.groupAspect, K::Group, "Keep aspect", 7, lower, 152, 44, p + "GROUP_ASPECT"});
    t.push_back({i.check, K::Check, "", 13, lower + 12, 10, 10, ""});
    t.push_back({i.radioW, K::Radio, "By width", 29, lower + 12, 124, 10, p + "RADIO_ASPECTW", true});
    t.push_back({i.radioH, K::Radio, "By height", 29, lower + 27, 124, 10, p + "RADIO_ASPECTH"});
    y = 56;
    t.push_back({i.groupBox, K::Group, "Box text", 165, 4, 152, groupH, p + "GROUP_MODE2"});
    t.push_back({i.radioBox, K::Radio, "", 171, 16, 10, 10, "", true});
    t.push_back({i.picBox, K::Picture, "", 185, 15, 126, 36, ""});
    field(i.lx2, i.x2, "STATIC_X2", "Start X:", 165);
    field(i.ly2, i.y2, "STATIC_Y2", "Start Y:", 165);
    field(i.lbw, i.bw, "STATIC_BOXW", "Box width:", 165);
    field(i.lbh, i.bh, "STATIC_FNTH", "Font height:", 165);
    if (angle)
        field(i.la2, i.a2, "STATIC_A2", "Angle:", 165);
    t.push_back({i.button, K::Button, "Milling parameters...", 165, lower + 6, 152, 16, p + "BUTTON_MILLPARAM"});
    return t;
}

const std::vector<platform::ControlSpec>& ArcPage()
{
    static const std::vector<platform::ControlSpec> table = [] {
        std::vector<platform::ControlSpec> t;
        t.push_back({1041, K::Picture, "", 7, 7, 110, 90, ""});
        t.push_back({1058, K::Picture, "", 7, 7, 110, 90, ""});
        t.push_back({1059, K::Picture, "", 7, 102, 110, 60, ""});
        t.push_back({1060, K::Picture, "", 7, 102, 110, 60, ""});
        int y = 7;
        auto field = [&](int label, int edit, const char* key, const char* text) {
            t.push_back({label, K::Static, text, 125, y + 2, 100, 9, key});
            t.push_back({edit, K::Edit, "", 230, y, 64, 12, ""});
            y += 15;
        };
        field(1044, 1043, "IDC_ARCTXT_STATIC_X", "Centre X:");
        field(1046, 1045, "IDC_ARCTXT_STATIC_Y", "Centre Y:");
        field(1048, 1047, "IDC_ARCTXT_STATIC_R", "Radius:");
        field(1050, 1049, "IDC_ARCTXT_STATIC_H", "Letter height:");
        field(1054, 1053, "IDC_ARCTXT_STATIC_A1", "Start angle:");
        field(1056, 1055, "IDC_ARCTXT_STATIC_A2", "End angle:");
        t.push_back({1175, K::Radio, "", 125, y + 3, 10, 10, "", true});
        t.push_back({-1175, K::Static, "Normal Text", 138, y + 4, 70, 9, ""});
        t.push_back({1176, K::Radio, "", 210, y + 3, 10, 10, ""});
        t.push_back({-1176, K::Static, "Box Text", 223, y + 4, 70, 9, ""});
        y += 18;
        t.push_back({1057, K::Group, "Direction", 125, y, 190, 28, "IDC_ARCTXT_STATIC_DIRECTION"});
        t.push_back({1051, K::Radio, "Clockwise", 131, y + 12, 85, 10, "IDC_ARCTXT_RADIO_CW", true});
        t.push_back({1052, K::Radio, "Counter-clockwise", 218, y + 12, 95, 10, "IDC_ARCTXT_RADIO_CCW"});
        y += 34;
        t.push_back({1042, K::Button, "Milling parameters...", 125, y, 190, 16, "IDC_ARCTXT_BUTTON_MILLPARAM"});
        return t;
    }();
    return table;
}

namespace {

const QColor kInk(0, 0, 128);
const QColor kArrow(200, 0, 0);
const QPen kDash(QColor(120, 120, 120), 1, Qt::DashLine);
constexpr double kPictureMargin = 6;

QPainterPath rectPath(const QRectF& r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

// The angles of the pictures are the pages' angles: degrees counter-clockwise
// on the screen, as the texts made from them turn. The drawing's y axis points
// down, so a turn by the angle is a rotation by its negative.

// Text as the page makes it: the line of letters turned by the angle about
// the start of its baseline, in its dashed frame.
void framedText(dialogs::Sketch& s, const QString& text, double angleDeg)
{
    const QPainterPath letters = dialogs::Sketch::Outline(text, 24);
    const QRectF b = letters.boundingRect();
    const QTransform turn = QTransform().rotate(-angleDeg).translate(-b.left(), 0);
    s.Add(turn.map(rectPath(b.adjusted(-5, -5, 5, 5))), kDash);
    s.Add(turn.map(letters), Qt::NoPen, kInk);
}

// Box text: a dashed cell of fixed width for every letter, along a line
// turned by the angle.
void boxText(dialogs::Sketch& s, int cells, double angleDeg)
{
    const double cw = 22, ch = 26;
    const QTransform turn = QTransform().rotate(-angleDeg);
    for (int c = 0; c < cells; ++c) {
        const QRectF cell(c * cw, -ch, cw, ch);
        s.Add(turn.map(rectPath(cell)), kDash);
        QPainterPath letter = dialogs::Sketch::Outline(QString(QChar('A' + c)), 16);
        letter.translate(cell.center().x(), -5);
        s.Add(turn.map(letter), Qt::NoPen, kInk);
    }
}

// The angle of the text against the horizontal, marked where the baseline
// starts: the baseline and the horizontal led back, and the arc between them.
void angleMark(dialogs::Sketch& s, double angleDeg)
{
    const double a = std::remainder(angleDeg, 360.0); // the smaller way round
    const double r = 34, rad = a * M_PI / 180.0;
    QPainterPath lines;
    lines.moveTo(-1.4 * r * std::cos(rad), 1.4 * r * std::sin(rad));
    lines.lineTo(0, 0);
    lines.lineTo(-1.4 * r, 0);
    s.Add(lines, QPen(kArrow, 1));
    QPainterPath arc;
    const QRectF round(-r, -r, 2 * r, 2 * r);
    arc.arcMoveTo(round, 180 + a);
    arc.arcTo(round, 180 + a, -a);
    s.Add(arc, QPen(kArrow, 1.5));
}

// A point of the circle at the page's angle.
QPointF onCircle(double radius, double deg)
{
    const double rad = deg * M_PI / 180.0;
    return {radius * std::cos(rad), -radius * std::sin(rad)};
}

// Text along an arc where the page's values put it: clockwise the letters
// stand on the circle, counter-clockwise they stand outside it with their
// tops to the centre (the text is turned over to read that way). A line from
// the centre marks the start angle; the arrow inside the circle runs the way
// the text reads.
void arcText(dialogs::Sketch& s, const ArcLayout& at, bool box)
{
    const double radius = 60;
    const int letters = box ? kArcBoxLetters : 5;
    const double dir = at.clockwise ? -1 : 1; // the pages' angles grow counter-clockwise
    const double step = at.span / letters;
    const double cell = std::abs(step) * M_PI / 180.0 * radius; // along the circle
    const double cap = std::clamp(cell * 0.8, 4.0, 14.0);
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), radius, radius);
    s.Add(circle, QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    QPainterPath start;
    start.moveTo(-4, 0), start.lineTo(4, 0), start.moveTo(0, -4), start.lineTo(0, 4); // the centre
    start.moveTo(0, 0), start.lineTo(onCircle(radius, at.from));
    s.Add(start, QPen(kArrow, 1));
    const QString text = QStringLiteral("ABCDE");
    for (int k = 0; k < letters; ++k) {
        const double deg = at.from + dir * step * (k + 0.5); // the middle of the letter
        const QPointF foot = onCircle(at.clockwise ? radius : radius + cap + (box ? 6 : 0), deg);
        const QTransform place = QTransform().translate(foot.x(), foot.y()).rotate(at.clockwise ? 90 - deg : 270 - deg);
        if (box)
            s.Add(place.map(rectPath(QRectF(-cell / 2, -cap - 6, cell, cap + 6))), kDash);
        QPainterPath letter = dialogs::Sketch::Outline(text.mid(k, 1), cap);
        letter.translate(0, box ? -3 : 0);
        s.Add(place.map(letter), Qt::NoPen, kInk);
    }
    const double ar = radius - 10, sweep = dir * std::min(std::abs(at.span), 330.0) * 0.9;
    const QRectF round(-ar, -ar, 2 * ar, 2 * ar);
    QPainterPath arc;
    arc.arcMoveTo(round, at.from);
    arc.arcTo(round, at.from, sweep);
    s.Add(arc, QPen(kArrow, 1.5));
    const double e = (at.from + sweep) * M_PI / 180.0;
    const QPointF tip = onCircle(ar, at.from + sweep);
    const QPointF along(-std::sin(e) * dir, -std::cos(e) * dir), across(std::cos(e), -std::sin(e));
    QPainterPath head;
    head.moveTo(tip + along * 6);
    head.lineTo(tip - along * 2 + across * 4);
    head.lineTo(tip - along * 2 - across * 4);
    head.closeSubpath();
    s.Add(head, Qt::NoPen, kArrow);
}

} // namespace

ArcLayout ArcPictureLayout(bool clockwise, bool box, double startAngle, double endOrBoxAngle, int letters)
{
    if (box)
        return {startAngle, letters * endOrBoxAngle, clockwise};
    // From the start to the end angle the way the text reads; the same angle twice is the full circle.
    double span = std::fmod(clockwise ? startAngle - endOrBoxAngle : endOrBoxAngle - startAngle, 360.0);
    if (span <= 0)
        span += 360.0;
    return {startAngle, span, clockwise};
}

QPixmap Picture(int bitmap, QSize target, const QColor& paper, const std::vector<double>& values)
{
    const bool small = bitmap == 371;
    QSize size = small ? QSize(28, 28) : (bitmap == 344 || bitmap == 345 ? QSize(170, 140)
                                        : bitmap == 375 || bitmap == 376 ? QSize(170, 95) : QSize(190, 56));
    if (dialogs::PictureSize(bitmap).isValid())
        size = dialogs::PictureSize(bitmap);
    if (!target.isValid() || target.isEmpty())
        target = size;
    QPixmap pm(target);
    pm.fill(paper);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(kInk);
    // A picture drawn for its own size is scaled into the middle of the target.
    const double scale = std::min(double(target.width()) / size.width(), double(target.height()) / size.height());
    auto drawn = [&] {
        p.translate((target.width() - size.width() * scale) / 2, (target.height() - size.height() * scale) / 2);
        p.scale(scale, scale);
    };
    // The vertical page makes text that reads from the bottom up, the angle
    // page text turned by its angle, the arc page text from its start angle.
    auto value = [&values](size_t k, double otherwise) { return k < values.size() ? values[k] : otherwise; };
    const double angle = value(0, 20);
    dialogs::Sketch s;
    switch (bitmap) {
    case 371: { // the character map: a grid of characters
        drawn();
        p.translate(0.5, 0.5); // lines on whole pixels
        p.setPen(QColor(90, 90, 90));
        for (int k = 0; k <= 3; ++k) {
            p.drawLine(3 + k * 7, 3, 3 + k * 7, 24);
            p.drawLine(3, 3 + k * 7, 24, 3 + k * 7);
        }
        p.setPen(kInk);
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(7);
        p.setFont(f);
        const char* letters = "AbÇ1ßé#Ωz";
        for (int k = 0; k < 9; ++k)
            p.drawText(QRectF(3 + (k % 3) * 7, 3 + (k / 3) * 7, 7, 7), Qt::AlignCenter,
                       QString::fromUtf8(letters).mid(k, 1));
        return pm;
    }
    case 341: framedText(s, QStringLiteral("Text"), 0); break;
    case 342: framedText(s, QStringLiteral("Text"), 90); break;
    case 348:
        framedText(s, QStringLiteral("Text"), angle);
        angleMark(s, angle);
        break;
    case 372: boxText(s, 5, 0); break;
    case 373: boxText(s, 3, 90); break;
    case 374:
        boxText(s, 4, angle);
        angleMark(s, angle);
        break;
    case 344:
    case 345:
    case 375:
    case 376: {
        const bool box = bitmap == 375 || bitmap == 376;
        const bool clockwise = bitmap == 344 || bitmap == 375;
        const double second = value(1, box ? 20 : 45);
        arcText(s, ArcPictureLayout(clockwise, box, value(0, 145), second, box ? kArcBoxLetters : 5), box);
        break;
    }
    default:
        drawn();
        dialogs::DrawPicture(p, bitmap, QSizeF(size));
        return pm;
    }
    s.Draw(p, QRectF(QPointF(0, 0), QSizeF(target)), kPictureMargin);
    return pm;
}

namespace {

// A picture that fills its control at whatever size the control gets.
class PictureLabel : public QLabel {
public:
    PictureLabel(int bitmap, QWidget* parent)
        : QLabel(parent), bitmap_(bitmap)
    {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(1, 1);
    }
    void SetValues(const std::vector<double>& values)
    {
        if (values == values_)
            return;
        values_ = values;
        setPixmap(Picture(bitmap_, size(), Qt::white, values_));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        setPixmap(Picture(bitmap_, size(), Qt::white, values_));
        QLabel::resizeEvent(event);
    }

private:
    int bitmap_;
    std::vector<double> values_;
};

} // namespace

QFrame* PicturePlace(platform::ControlPanel& panel, int id)
{
    auto* frame = qobject_cast<QFrame*>(panel.control(id));
    if (!frame)
        return nullptr;
    frame->setFrameShape(QFrame::NoFrame);
    // What it shows stays in the middle of the control when the panel widens.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

void ShowPicture(platform::ControlPanel& panel, int id, int bitmap)
{
    QFrame* place = PicturePlace(panel, id);
    if (!place)
        return;
    auto* label = new PictureLabel(bitmap, place);
    label->setObjectName(QStringLiteral("Picture%1").arg(bitmap));
    place->layout()->addWidget(label);
}

void SetPictureValues(platform::ControlPanel& panel, int id, const std::vector<double>& values)
{
    if (QWidget* place = panel.control(id))
        if (auto* label = place->findChild<PictureLabel*>())
            label->SetValues(values);
}

} // namespace wizard
