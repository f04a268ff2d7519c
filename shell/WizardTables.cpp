#include "shell/WizardTables.h"

#include "shell/DialogPictures.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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
        {1090, K::Static, "TrueType font:", 7, 37, 150, 9, "IDC_TXTANDFNT_STATIC_FONT"},
        {1092, K::Static, "Special font:", 165, 37, 150, 9, "IDC_TXTANDFNT_STATIC_FONT2"},
        {1179, K::Check, "Vertical fonts", 7, 66, 150, 10, "IDC_TXTANDFNT_CHECK_VERTFONT"},
        {1192, K::Check, "Bold", 7, 79, 70, 10, "IDC_TXTANDFNT_CHECK_BOLD"},
        {1193, K::Check, "Italic", 80, 79, 77, 10, "IDC_TXTANDFNT_CHECK_ITALIC"},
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
    // Normal text on the left, box text on the right, each with its picture.
    const int groupH = angle ? 128 : 114;
    t.push_back({i.groupNormal, K::Group, "Normal text", 7, 4, 152, groupH, p + "GROUP_MODE1"});
    t.push_back({i.groupBox, K::Group, "Box text", 165, 4, 152, groupH, p + "GROUP_MODE2"});
    t.push_back({i.radioNormal, K::Radio, "", 13, 16, 10, 10, "", true});
    t.push_back({i.picNormal, K::Picture, "", 27, 15, 126, 36, ""});
    int y = 56;
    auto field = [&](int label, int edit, const char* key, const char* text, int left) {
        t.push_back({label, K::Static, text, left + 6, y + 2, 70, 9, p + key});
        t.push_back({edit, K::Edit, "", left + 80, y, 64, 12, ""});
    };
    field(i.lx, i.x, "STATIC_X", "Start X:", 7);
    y += 15;
    field(i.ly, i.y, "STATIC_Y", "Start Y:", 7);
    y += 15;
    field(i.lw, i.w, "STATIC_W", "Width:", 7);
    y += 15;
    field(i.lh, i.h, "STATIC_H", "Height:", 7);
    if (angle) {
        y += 15;
        field(i.la, i.a, "STATIC_A", "Angle:", 7);
    }
    t.push_back({i.radioBox, K::Radio, "", 171, 16, 10, 10, "", true});
    t.push_back({i.picBox, K::Picture, "", 185, 15, 126, 36, ""});
    y = 56;
    field(i.lx2, i.x2, "STATIC_X2", "Start X:", 165);
    y += 15;
    field(i.ly2, i.y2, "STATIC_Y2", "Start Y:", 165);
    y += 15;
    field(i.lbw, i.bw, "STATIC_BOXW", "Box width:", 165);
    y += 15;
    field(i.lbh, i.bh, "STATIC_FNTH", "Font height:", 165);
    if (angle) {
        y += 15;
        field(i.la2, i.a2, "STATIC_A2", "Angle:", 165);
    }
    const int lower = groupH + 8;
    t.push_back({i.groupAspect, K::Group, "Keep aspect", 7, lower, 152, 44, p + "GROUP_ASPECT"});
    t.push_back({i.check, K::Check, "", 13, lower + 12, 10, 10, ""});
    t.push_back({i.radioW, K::Radio, "By width", 29, lower + 12, 124, 10, p + "RADIO_ASPECTW", true});
    t.push_back({i.radioH, K::Radio, "By height", 29, lower + 27, 124, 10, p + "RADIO_ASPECTH"});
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

void drawLetters(QPainter& p, const QString& text, const QPointF& at, double angleDeg, double px)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(static_cast<int>(px));
    f.setBold(true);
    p.save();
    p.translate(at);
    p.rotate(angleDeg);
    p.setFont(f);
    p.drawText(QPointF(0, 0), text);
    p.restore();
}

void drawCells(QPainter& p, QPointF at, double angleDeg, int cells, double cw, double ch)
{
    p.save();
    p.translate(at);
    p.rotate(angleDeg);
    QPen dash(QColor(120, 120, 120), 1, Qt::DashLine);
    for (int c = 0; c < cells; ++c) {
        p.setPen(dash);
        p.drawRect(QRectF(c * cw, -ch, cw, ch));
        p.setPen(QColor(0, 0, 128));
        QFont f(QStringLiteral("Sans Serif"));
        f.setPixelSize(static_cast<int>(ch * 0.8));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(c * cw, -ch, cw, ch), Qt::AlignCenter, QString(QChar('A' + c)));
    }
    p.restore();
}

void drawArcText(QPainter& p, QRectF area, bool clockwise, bool box)
{
    const QPointF c(area.center().x(), area.bottom() - 8);
    const double r = std::min(area.width() / 2 - 6, area.height() - 18);
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
    p.drawEllipse(c, r, r);
    const QString text = QStringLiteral("ABCDE");
    for (int k = 0; k < text.size(); ++k) {
        const double deg = 150 - k * 30; // from the upper left over the top
        const double rad = deg * M_PI / 180.0;
        const QPointF at(c.x() + r * std::cos(rad), c.y() - r * std::sin(rad));
        p.save();
        p.translate(at);
        p.rotate(clockwise ? 90 - deg : 270 - deg);
        if (box) {
            p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
            p.drawRect(QRectF(-8, -16, 16, 16));
        }
        p.setPen(QColor(0, 0, 128));
        QFont f(QStringLiteral("Sans Serif"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(-8, -16, 16, 16), Qt::AlignCenter, QString(text[clockwise ? k : text.size() - 1 - k]));
        p.restore();
    }
    p.setPen(QPen(QColor(200, 0, 0), 1.5));
    const QRectF arcBox(c.x() - r - 10, c.y() - r - 10, 2 * r + 20, 2 * r + 20);
    p.drawArc(arcBox, 40 * 16, 100 * 16);
    const double tipDeg = clockwise ? 40 : 140;
    const double tr = tipDeg * M_PI / 180.0;
    const QPointF tip(c.x() + (r + 10) * std::cos(tr), c.y() - (r + 10) * std::sin(tr));
    p.setBrush(QColor(200, 0, 0));
    const double dir = clockwise ? -1 : 1;
    QPolygonF head;
    head << tip << tip + QPointF(dir * 2 - 4, -6) << tip + QPointF(dir * 7, 3);
    p.drawPolygon(head);
}

} // namespace

QPixmap Picture(int bitmap)
{
    const bool small = bitmap == 371;
    QSize size = small ? QSize(28, 28) : (bitmap == 344 || bitmap == 345 ? QSize(170, 140)
                                        : bitmap == 375 || bitmap == 376 ? QSize(170, 95) : QSize(190, 56));
    if (dialogs::PictureSize(bitmap).isValid())
        size = dialogs::PictureSize(bitmap);
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(0, 0, 128);
    p.setPen(ink);
    switch (bitmap) {
    case 371: { // the character map: a grid of characters
        p.setPen(QColor(90, 90, 90));
        for (int k = 0; k <= 3; ++k) {
            p.drawLine(3 + k * 7, 3, 3 + k * 7, 24);
            p.drawLine(3, 3 + k * 7, 24, 3 + k * 7);
        }
        p.setPen(ink);
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(7);
        p.setFont(f);
        const char* letters = "AbÇ1ßé#Ωz";
        for (int k = 0; k < 9; ++k)
            p.drawText(QRectF(3 + (k % 3) * 7, 3 + (k / 3) * 7, 7, 7), Qt::AlignCenter,
                       QString::fromUtf8(letters).mid(k, 1));
        break;
    }
    case 341: // horizontal text in its stretched frame
        p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        p.drawRect(QRectF(10, 10, 170, 38));
        p.setPen(ink);
        drawLetters(p, QStringLiteral("Text"), QPointF(40, 44), 0, 36);
        break;
    case 342: // vertical text
        p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        p.drawRect(QRectF(70, 4, 48, 48));
        p.setPen(ink);
        drawLetters(p, QStringLiteral("Text"), QPointF(80, 8), 90, 30);
        break;
    case 348: // angled text
        p.setPen(ink);
        drawLetters(p, QStringLiteral("Text"), QPointF(45, 52), -20, 30);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        p.drawLine(QPointF(40, 52), QPointF(170, 52));
        p.drawArc(QRectF(0, 12, 80, 80), 0, 20 * 16);
        break;
    case 372: drawCells(p, QPointF(20, 46), 0, 5, 30, 34); break;
    case 373: drawCells(p, QPointF(80, 4), 90, 3, 17, 34); break;
    case 374: drawCells(p, QPointF(30, 54), -20, 4, 28, 28); break;
    case 344: drawArcText(p, QRectF(QPointF(0, 0), size), true, false); break;
    case 345: drawArcText(p, QRectF(QPointF(0, 0), size), false, false); break;
    case 375: drawArcText(p, QRectF(QPointF(0, 0), size), true, true); break;
    case 376: drawArcText(p, QRectF(QPointF(0, 0), size), false, true); break;
    default: dialogs::DrawPicture(p, bitmap, QSizeF(size)); break;
    }
    return pm;
}

void ShowPicture(platform::ControlPanel& panel, int id, int bitmap)
{
    auto* frame = qobject_cast<QFrame*>(panel.control(id));
    if (!frame)
        return;
    frame->setFrameShape(QFrame::NoFrame);
    auto* label = new QLabel(frame);
    label->setObjectName(QStringLiteral("Picture%1").arg(bitmap));
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Picture(bitmap).scaled(frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The picture stays in the middle of its control when the panel widens.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
}

} // namespace wizard
