/*
 * Keeps a font list whose rows are painted from its own parallel tables, m_names and m_items,
 * rather than from the Qt model, which carries only each row's name and a 0 or 1 for single-line
 * or TrueType. Fill builds the tables, sorts them and moves the recent fonts to the top, and then
 * mirrors them into the combo. While the popup is open, highlight changes go through
 * UpdatePreview, which draws into a floating label and, if the owner set one, into the owner's
 * sample image. Closing or choosing goes through SelectIndex, which keeps the field text, the
 * current index and m_currentFontName in step.
 */
#include "shell/CFontCombo.h"

#include "model/CMMDisplay.h"
#include "model/DocumentServices.h"
#include "model/StdText.h"
#include "platform/TrueTypeFonts.h"
#include "platform/qt/PainterSurface.h"
#include "platform/qt/QtText.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Compares byte by byte after std::tolower, so only ASCII letters fold. A string that is a prefix
// of the other sorts first: "arial" against "Arial Black" gives -1.
int compareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Matches a single-line font's file name against a row name regardless of letter case.
bool equalNoCase(const std::string& a, const std::string& b) { return compareNoCase(a, b) == 0; }

// The free border inside a preview's frame.
constexpr int kSampleMargin = 4;

// Gives the name colour for both the open list's rows and the closed field. Headers, -1 and
// unknown types fall to black; the delegate repaints header text in white.
QColor textColourOf(int type)
{
    switch (type) {
    case CFontCombo::TypeStroke: return QColor(0, 52, 255);
    case CFontCombo::TypeDevice:
    case CFontCombo::TypeVertDevice: return QColor(0, 128, 0);
    case CFontCombo::TypeStrokeArcs: return QColor(23, 114, 187);
    default: return Qt::black;
    }
}

// The pictures of the six kinds, drawn once.
QPixmap makePicture(int type)
{
    // The 16 x 16 size matches the 16-pixel centring and the 24-pixel text indent used by the
    // delegate and by paintEvent.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0, 52, 255);
    switch (type) {
    case CFontCombo::TypeStroke: // a straight stroke with two end points
    case CFontCombo::TypeStrokeArcs: { // a curved stroke with two end points
        p.setPen(QPen(Qt::black, 1.4));
        if (type == CFontCombo::TypeStroke) {
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
        } else {
            QPainterPath path(QPointF(3, 13));
            path.cubicTo(QPointF(2, 4), QPointF(9, 2), QPointF(13, 3));
            p.drawPath(path);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QPointF(3, 13), 2.2, 2.2);
        p.drawEllipse(QPointF(13, 3), 2.2, 2.2);
        break;
    }
    case CFontCombo::TypeTrueType:
    case CFontCombo::TypeVertTrueType: { // two overlapping letters T
        if (type == CFontCombo::TypeVertTrueType) {
            // Rotating 90 degrees about the origin would swing the drawing to negative x. Shifting
            // by 16 first keeps the turned picture inside the pixmap.
            p.translate(16, 0);
            p.rotate(90);
        }
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, 11, 13), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
        p.setPen(blue);
        p.drawText(QRectF(5, 3, 11, 13), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
        break;
    }
    case CFontCombo::TypeDevice:
    case CFontCombo::TypeVertDevice: { // a letter O
        if (type == CFontCombo::TypeVertDevice) {
            p.translate(16, 0);
            p.rotate(90);
        }
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRectF(2, 3, 10, 10));
        p.setPen(QPen(QColor(0, 128, 0), 2));
        // Qt arc angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half of
        // the circle.
        p.drawArc(QRectF(4, 2, 10, 10), 0, 180 * 16);
        break;
    }
    default: break;
    }
    return pm;
}

} // namespace

// Paints the rows of the open list from the combo's own tables.
class FontComboDelegate : public QStyledItemDelegate {
public:
    // The combo is the delegate's QObject parent, so the delegate is deleted with it.
    explicit FontComboDelegate(CFontCombo* combo)
        : QStyledItemDelegate(combo), combo_(combo)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // This is the only place m_ownerDraw becomes true, and Sort does nothing until it is.
        combo_->m_ownerDraw = true;
        const int row = index.row();
        const int type = combo_->GetItemType(row);
        // With vertical fonts switched off, vertical rows get no painting at all.
        if (!combo_->m_showVerticalFonts && (type == CFontCombo::TypeVertTrueType || type == CFontCombo::TypeVertDevice))
            return;
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, Qt::white);
        std::string text;
        combo_->GetItemText(row, text);
        QColor colour = textColourOf(type);
        if (type == CFontCombo::TypeHeader) {
            p->fillRect(r, QColor(128, 128, 128));
            colour = Qt::white;
        }
        p->setPen(colour);
        // Text starts 24 pixels in, which leaves room for the 16-pixel picture drawn at the row's
        // left edge.
        p->drawText(r.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, platform::fromAnsi(text));
        // Only the six font kinds have pictures. Header (100) and unknown (-1) rows show text
        // alone.
        if (type >= 0 && type <= 5)
            p->drawPixmap(r.left(), r.top() + (r.height() - 16) / 2, combo_->Picture(type));
        // XOR with white inverts every pixel of the row, so selection shows as a negative of the
        // row instead of the style's highlight colour.
        if (option.state & QStyle::State_Selected) {
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->fillRect(r, Qt::white);
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Rows are about two text lines high, with 18 as the floor. A font 13 pixels high gives
        // max(18, 26 - 6) = 20.
        s.setHeight(std::max(18, option.fontMetrics.height() * 2 - 6));
        return s;
    }

private:
    CFontCombo* combo_;
};

CFontCombo::CFontCombo(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new FontComboDelegate(this));
    setMaxVisibleItems(16);
    // The label has no parent, so it is a separate top-level tool-tip window and the destructor
    // has to delete it. OnDropDown sets its real geometry.
    m_preview = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_preview->setObjectName(QStringLiteral("FontPreview"));
    m_preview->setGeometry(0, 0, 200, 200);
    m_preview->hide();
    // Each of the types 0 to 5 gets its picture built once here. Picture and the painters only
    // copy from this table.
    for (int type = 0; type < 6; ++type)
        m_pictures[type] = makePicture(type);
    // Moving the highlight in the open list re-renders the preview for that row.
    connect(this, qOverload<int>(&QComboBox::highlighted), this, [this](int row) { OnHighlight(row); });
    // Only a row the user chose (a click or Enter in the open list, a key or
    // the wheel on the closed one) changes the selection and tells the owner.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { OnChoose(); });
}

CFontCombo::~CFontCombo() { delete m_preview; }

// Types outside 0 to 5, headers included, give a null pixmap.
QPixmap CFontCombo::Picture(int type) const
{
    if (type < 0 || type > 5)
        return {};
    return m_pictures[type];
}

// Rebuilds both tables and the combo's rows from scratch. Either list may be null and is then
// skipped.
void CFontCombo::Fill(const TrueTypeList* trueType, const StrokeList* singleLine)
{
    // Kept so that DrawSingleLine can find the font object by name later. The list must outlive
    // the rows built from it.
    m_strokeFonts = singleLine;
    m_items.clear();
    m_names.clear();
    // PutRecentOnTop only appends to m_recentMap, so the map must be emptied before each refill.
    m_recentMap.clear();
    // Stops the combo's own signals while clear() and addItem rebuild the rows.
    const QSignalBlocker block(this);
    clear();
    if (trueType) {
        for (const auto& entry : *trueType) {
            const std::string& name = entry->faceName;
            bool vertical = false;
            // A face name beginning with '@' is a vertical font. With m_showVerticalFonts at 0
            // such faces are left out entirely.
            if (!name.empty() && name[0] == '@') {
                if (m_showVerticalFonts == 0)
                    continue;
                vertical = true;
            }
            int type = -1;
            // When both flag bits are set, the device test runs second and wins. With neither bit
            // the type stays -1, which GetItemType reports as TrueType.
            if (entry->fontType & platform::kTrueTypeFontType)
                type = TypeTrueType;
            if (entry->fontType & platform::kDeviceFontType)
                type = TypeDevice;
            if (vertical && type == TypeTrueType)
                type = TypeVertTrueType;
            else if (vertical && type == TypeDevice)
                type = TypeVertDevice;
            m_names.push_back(name);
            m_items.push_back({name, type});
        }
    }
    if (singleLine) {
        for (const auto& font : *singleLine) {
            // The visible name is the font's FileName(), while the item keeps the full path.
            m_names.push_back(font->FileName());
            m_items.push_back({font->path, font->usesArcs ? TypeStrokeArcs : TypeStroke});
        }
    }
    // Sorting must come first, because PutRecentOnTop records each recent font's row in the sorted
    // order.
    Sort();
    if (!m_recentNames.empty())
        PutRecentOnTop();
    // The control's rows carry the names (for keyboard search) and, as their
    // data, 1 for a TrueType row and 0 for a single-line one.
    for (size_t i = 0; i < m_names.size(); ++i) {
        const int type = m_items[i].type;
        // Stroke rows carry 0 as their data, and every other type carries 1.
        addItem(platform::fromAnsi(m_names[i]), (type == TypeStroke || type == TypeStrokeArcs) ? 0 : 1);
    }
    // A fresh fill has no selection and an empty field until SelectIndex or SelectFont is called.
    QComboBox::setCurrentIndex(-1);
    m_fieldText.clear();
    update();
}

// Bubble sort by case-folded name. Each swap is made in both vectors so that names and items stay
// paired, and equal names keep their order.
void CFontCombo::Sort()
{
    if (!m_ownerDraw)
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < m_names.size(); ++i) {
            if (compareNoCase(m_names[i], m_names[i + 1]) > 0) {
                std::swap(m_names[i], m_names[i + 1]);
                std::swap(m_items[i], m_items[i + 1]);
                swapped = true;
            }
        }
    }
}

// Only stored here. The captions and names take effect at the next Fill.
void CFontCombo::SetRecentFonts(const std::string& startCaption, const std::string& endCaption,
                                const std::vector<std::string>& names)
{
    m_startCaption = startCaption;
    m_endCaption = endCaption;
    // The block has room for five.
    m_recentNames.assign(names.begin(), names.begin() + std::min<size_t>(names.size(), 5));
}

// Builds the layout start header, found recent fonts in m_recentNames order, end header, then the
// sorted list. Both vectors are built by inserting at the front in reverse order.
void CFontCombo::PutRecentOnTop()
{
    struct Found {
        bool found = false;
        std::string name;
        CFontData item;
        int position = 0;
    };
    std::vector<Found> found(m_recentNames.size());
    // A name that appears more than once keeps its last match. Recent names not present in the
    // list are dropped.
    for (size_t i = 0; i < m_names.size(); ++i)
        for (size_t j = 0; j < m_recentNames.size(); ++j)
            if (m_recentNames[j] == m_names[i])
                found[j] = {true, m_names[i], m_items[i], static_cast<int>(i)};

    m_names.insert(m_names.begin(), m_endCaption);
    int n = 0;
    for (size_t j = found.size(); j-- > 0;) {
        if (found[j].found) {
            m_names.insert(m_names.begin(), found[j].name);
            ++n;
        }
    }
    // With no recent font present, only the end caption is put on top, and m_recentMap stays
    // empty.
    if (n == 0) {
        m_items.insert(m_items.begin(), CFontData{m_endCaption, TypeHeader});
        return;
    }
    m_names.insert(m_names.begin(), m_startCaption);
    m_items.insert(m_items.begin(), CFontData{m_endCaption, TypeHeader});
    for (size_t j = found.size(); j-- > 0;)
        if (found[j].found)
            m_items.insert(m_items.begin(), found[j].item);
    m_items.insert(m_items.begin(), CFontData{m_startCaption, TypeHeader});
    // Maps each recent row to where the same font now sits in the sorted part, after the shift of
    // n fonts plus two headers. With two recents and Arial at sorted index 3, the entry is 3 + 2 +
    // 2 = 7, past rows 0 to 3 of the block.
    for (const Found& f : found)
        if (f.found)
            m_recentMap.push_back(f.position + n + 2);
}

// The match is exact and case-sensitive. The first hit wins, so a recent font is found in its
// recent-block row.
int CFontCombo::FindFont(const std::string& name) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Moves forward past header rows. GetItemType returns -1 past the end, which stops the loop.
void CFontCombo::SelectIndex(int row)
{
    // A heading of the recent block is no font: the row after it is.
    while (row >= 0 && GetItemType(row) == TypeHeader)
        ++row;
    if (row < 0) {
        SetFieldText("");
        ClearSample();
        const QSignalBlocker block(this);
        QComboBox::setCurrentIndex(-1);
        return;
    }
    std::string text;
    GetItemText(row, text);
    SetFieldText(text);
    {
        const QSignalBlocker block(this);
        // Signals are blocked, so selecting from code never fires OnChoose or OnHighlight. A row
        // beyond the combo's count selects nothing.
        QComboBox::setCurrentIndex(row < count() ? row : -1);
    }
    m_currentFontName = text;
}

void CFontCombo::SetFieldText(const std::string& text)
{
    m_fieldText = text;
    update();
}

// A row inside the recent block reports its twin in the sorted part. With m_recentMap {7, 12}, row
// 2 gives 12; row 0, the start header, and rows past the block come back unchanged.
int CFontCombo::GetFontSel() const
{
    const int r = currentIndex();
    const int m = static_cast<int>(m_recentMap.size());
    if (m > 0 && r >= 1 && r <= m)
        return m_recentMap[r - 1];
    return r;
}

void CFontCombo::GetItemText(int row, std::string& out) const
{
    if (row < 0)
        return;
    // For a row past the end, out becomes empty.
    out = row < static_cast<int>(m_names.size()) ? m_names[row] : std::string();
}

int CFontCombo::GetItemType(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return -1;
    const int type = m_items[row].type;
    // Any stored type outside 0 to 5 and 100, such as the -1 from Fill, is reported as TrueType.
    if ((type >= 0 && type <= 5) || type == TypeHeader)
        return type;
    return TypeTrueType;
}

// Width follows the sample length at m_charWidth per character, or 33 when that is not positive,
// capped at m_maxPreviewWidth. "AaBbCcDd" gives 8 < 470 / 33 = 14, so 8 * 33 = 264. Three
// characters get 8 extra pixels: 99 + 8 = 107.
int CFontCombo::PreviewWidth() const
{
    const int length = static_cast<int>(m_sampleText.size());
    const int perChar = m_charWidth > 0 ? m_charWidth : 33;
    if (length < m_maxPreviewWidth / perChar)
        return perChar * length + (length < 4 ? 8 : 0);
    return m_maxPreviewWidth;
}

// Paints w x h white with a one-pixel black frame on its outer edge. Every sample draw assumes
// this frame.
void CFontCombo::ClearBox(QImage& image, int w, int h)
{
    QPainter p(&image);
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(0, 0, w - 1, h - 1));
}

void CFontCombo::RefreshSampleWidget()
{
    if (m_sampleWidget)
        m_sampleWidget->update();
}

// Drawing is clipped to the smaller of the image and the configured preview size.
void CFontCombo::ClearSample()
{
    if (!m_sampleArea || m_sampleArea->isNull())
        return;
    ClearBox(*m_sampleArea, std::min(m_maxPreviewWidth, m_sampleArea->width()),
             std::min(m_previewHeight, m_sampleArea->height()));
    RefreshSampleWidget();
}

// Draws the sample text in the row's TrueType face, scaled down to fit inside the frame and
// margin.
void CFontCombo::DrawTrueType(QImage& image, int row, int w, int h)
{
    std::string name;
    GetItemText(row, name);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect box(1, 1, w - 2, h - 2);
    const QString family = platform::fromAnsi(name);
    p.setPen(Qt::black);
    QFont font(family);
    QString text = platform::fromWide(m_sampleTextW);
    const bool known = QFontDatabase::hasFamily(family);
    // A family unknown to the font database is shown as "Error!" in the painter's font and does
    // not become the current name.
    if (!known) {
        font = p.font();
        text = QStringLiteral("Error!");
    }
    font.setWeight(m_bold ? QFont::Bold : QFont::Normal);
    font.setItalic(m_italic != 0);
    // As large as the box allows, the whole sample inside it with a margin:
    // the height names the whole cell, as the font mapper takes a positive height.
    const QRectF room = QRectF(box).adjusted(kSampleMargin, kSampleMargin, -kSampleMargin, -kSampleMargin);
    // Starts at three quarters of the height, so h = 80 gives 60 pixels.
    double size = std::max(4, h * 3 / 4);
    QRectF ink;
    // Up to three passes, each scaling the pixel size by the tighter of the width and height
    // ratios of room to ink. If the text is still too large after the last pass, it is clipped to
    // the box.
    for (int pass = 0; pass < 3; ++pass) {
        font.setPixelSize(std::max(4, static_cast<int>(size)));
        ink = QFontMetricsF(font).tightBoundingRect(text);
        if (ink.isEmpty() || (ink.width() <= room.width() && ink.height() <= room.height()))
            break;
        size = std::floor(size * std::min(room.width() / ink.width(), room.height() / ink.height()));
    }
    p.setFont(font);
    p.setClipRect(box);
    // The ink starts at the left of the room, centred from top to bottom.
    p.drawText(QPointF(room.left() - ink.left(), room.center().y() - ink.center().y()), text);
    if (known)
        m_currentFontName = name;
}

// Returns false, drawing nothing, when there is no stroke list or no font whose file name matches
// the row.
bool CFontCombo::DrawSingleLine(QImage& image, int row, int w, int h)
{
    if (!m_strokeFonts)
        return false;
    std::string name;
    GetItemText(row, name);
    const CTextFont* font = nullptr;
    for (const auto& f : *m_strokeFonts) {
        if (equalNoCase(f->FileName(), name)) {
            font = f.get();
            break;
        }
    }
    if (!font)
        return false;
    // Drawn into the box less its frame and margin, so that no stroke touches the frame.
    const int inset = 1 + kSampleMargin;
    // With w = 264 and h = 80 the inset is 5, giving a 254 x 70 drawing image.
    QImage room(std::max(1, w - 2 * inset), std::max(1, h - 2 * inset), QImage::Format_RGB32);
    room.fill(Qt::white);
    // The text draws through the global theDisplay, so it is saved, pointed at the small image and
    // restored afterwards.
    const CMMDisplay saved = theDisplay;
    theDisplay.width = room.width();
    theDisplay.SetClientSize(room.width(), room.height());
    std::string sample = m_sampleText;
    // The same character cap as PreviewWidth: 470 / 33 = 14 characters.
    const size_t maxChars = static_cast<size_t>(m_maxPreviewWidth / (m_charWidth > 0 ? m_charWidth : 33));
    if (sample.size() > maxChars)
        sample.resize(maxChars);
    StdText text(*font, sample.c_str(), TextObject::LayoutAspectByHeight, nullptr, 0.0);
    text.params.ToolDia = 1.0;
    text.params.CharSpace = 1.5;
    text.angle = 0.0;
    text.frame.SetAngle(0.0);
    text.MoveToSnapped(0.0, 0.0);
    text.SetSize(room.width(), room.height());
    // Fitted to the strokes themselves: glyphs may reach beyond the text's
    // box, and the box's own fit leaves too thin a margin for them.
    text.UpdateRect();
    CDoubleRect ink = text.measuredExtents;
    ink.Normalize();
    // Zooms to the measured stroke extents. When those are empty in both directions, it falls back
    // to the text's own width and height.
    if (ink.right > ink.left || ink.bottom > ink.top)
        theDisplay.ZoomToBox(ink.left, ink.top, ink.right, ink.bottom);
    else
        theDisplay.ZoomToBox(0.0, 0.0, text.W, text.H);
    {
        platform::PainterSurface surface(room);
        text.Draw(&surface);
    }
    QPainter(&image).drawImage(inset, inset, room);
    theDisplay = saved;
    // Updates the arcs flag and the current name. DrawSample puts both back afterwards.
    m_strokeUsesArcs = text.usesArcs != 0;
    m_currentFontName = name;
    return true;
}

// Redraws the owner's sample area for the selected font. It does nothing with no area, no
// selection or a header row.
void CFontCombo::DrawSample()
{
    if (!m_sampleArea || m_sampleArea->isNull())
        return;
    const int r = GetFontSel();
    if (r == -1)
        return;
    const int type = GetItemType(r);
    if (type == TypeHeader)
        return;
    // Frames the area before drawing. ClearBox is not called here, so earlier pixels stay unless
    // the caller cleared them first.
    const int h = std::min(m_previewHeight, m_sampleArea->height());
    {
        QPainter p(m_sampleArea);
        p.setPen(Qt::black);
        p.drawRect(QRect(0, 0, std::min(m_maxPreviewWidth, m_sampleArea->width()) - 1, h - 1));
    }
    // What is drawn keeps the current name and the arcs flag as they were.
    const std::string name = m_currentFontName;
    const bool arcs = m_strokeUsesArcs;
    if (type == TypeStroke || type == TypeStrokeArcs)
        DrawSingleLine(*m_sampleArea, r, PreviewWidth(), h);
    else
        DrawTrueType(*m_sampleArea, r, std::min(m_maxPreviewWidth, m_sampleArea->width()), h);
    m_currentFontName = name;
    m_strokeUsesArcs = arcs;
    RefreshSampleWidget();
}

int CFontCombo::RowUnderPreview() const
{
    // Uses the open list's highlight when there is one, else the current row, and maps recent rows
    // the same way GetFontSel does.
    const int r = m_highlight >= 0 ? m_highlight : currentIndex();
    const int m = static_cast<int>(m_recentMap.size());
    if (m > 0 && r >= 1 && r <= m)
        return m_recentMap[r - 1];
    return r;
}

void CFontCombo::OnDropDown()
{
    // The width is fixed for the whole open period from the current sample text.
    m_previewWidth = PreviewWidth();
    m_lastPreviewed = -1;
    m_highlight = currentIndex();
    const QRect list(mapToGlobal(QPoint(0, 0)), size());
    // Opened to the right the window is half as wide, and the sample is drawn to fit that.
    const int shown = m_previewRight ? m_previewWidth / 2 : m_previewWidth;
    // The preview sits just below the combo's own rectangle, starting at its right edge or ending
    // at its left edge.
    QPoint at(m_previewRight ? list.right() + 1 : list.left() - shown, list.bottom() + 1);
    // A preview that would leave the screen opens on the other side of the list.
    if (const QScreen* where = screen()) {
        const QRect room = where->availableGeometry();
        if (at.x() < room.left())
            at.setX(list.right() + 1);
        else if (at.x() + shown - 1 > room.right())
            at.setX(list.left() - shown);
        if (at.y() + m_previewHeight - 1 > room.bottom())
            at.setY(list.top() - m_previewHeight);
    }
    m_preview->setGeometry(at.x(), at.y(), shown, m_previewHeight);
    // The image is reset to the window's size at each opening, and ClearBox later frames it.
    m_previewImage = QImage(shown, m_previewHeight, QImage::Format_RGB32);
    m_previewImage.fill(Qt::white);
    m_open = true;
    m_preview->setAttribute(Qt::WA_ShowWithoutActivating);
    m_preview->show();
    UpdatePreview();
}

void CFontCombo::OnHighlight(int row)
{
    m_highlight = row;
    UpdatePreview();
}

void CFontCombo::UpdatePreview()
{
    if (!m_open)
        return;
    const int r = RowUnderPreview();
    const bool sample = m_sampleArea && !m_sampleArea->isNull();
    // The sample area is drawn as its own drawing draws it, in its whole box.
    const int sampleW = sample ? std::min(m_maxPreviewWidth, m_sampleArea->width()) : 0;
    const int sampleH = sample ? std::min(m_previewHeight, m_sampleArea->height()) : 0;
    // Both images are cleared only when the previewed row changes, so repeated highlights of the
    // same row keep their drawing.
    if (r != m_lastPreviewed) {
        ClearBox(m_previewImage, m_previewImage.width(), m_previewHeight);
        if (sample)
            ClearBox(*m_sampleArea, sampleW, sampleH);
    }
    if (r == -1 || r == m_lastPreviewed) {
        m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
        return;
    }
    // The row is recorded before drawing. A header row gets a cleared box and is never redrawn
    // until the row changes.
    m_lastPreviewed = r;
    const int type = GetItemType(r);
    if (type != TypeHeader) {
        if (type == TypeStroke || type == TypeStrokeArcs) {
            DrawSingleLine(m_previewImage, r, m_previewImage.width(), m_previewHeight);
            if (sample)
                DrawSingleLine(*m_sampleArea, r, std::min(m_previewWidth, sampleW), sampleH);
        } else {
            DrawTrueType(m_previewImage, r, m_previewImage.width(), m_previewHeight);
            if (sample)
                DrawTrueType(*m_sampleArea, r, sampleW, sampleH);
        }
    }
    m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    RefreshSampleWidget();
}

int CFontCombo::SelectedRow() const
{
    const int r = GetFontSel();
    // A selected header stands for the row after it. Row 0, the start header, gives 1, and the end
    // header at n + 1 gives n + 2, the first sorted font.
    return GetItemType(r) == TypeHeader ? r + 1 : r;
}

void CFontCombo::OnCloseUp()
{
    // The list closes on the row selected before: where the highlight went
    // counts only when it was chosen (OnChoose follows then).
    m_open = false;
    m_highlight = -1;
    m_preview->hide();
    // Reselects the row that was current, as a font row. This puts back the field text and
    // m_currentFontName that the previews changed.
    SelectIndex(SelectedRow());
    // The sample area goes back to the selected font from the previews.
    if (m_sampleArea && GetFontSel() >= 0) {
        ClearSample();
        DrawSample();
    }
    if (m_onCloseUp)
        m_onCloseUp();
}

void CFontCombo::OnChoose()
{
    // Runs after a user choice. Only a font row that is actually selected notifies the owner.
    const int r = SelectedRow();
    SelectIndex(r);
    if (r >= 0 && m_onSelChange)
        m_onSelChange();
}

void CFontCombo::showPopup()
{
    // The preview window is placed and drawn before Qt opens the list.
    OnDropDown();
    QComboBox::showPopup();
}

void CFontCombo::hidePopup()
{
    QComboBox::hidePopup();
    // Without the m_open guard, a second hide would close up again and rerun the owner's handler.
    if (m_open)
        OnCloseUp();
}

void CFontCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The field shows m_fieldText, not the model's current text, and the style's icon is dropped
    // so the picture can be drawn by hand.
    option.currentText = platform::fromAnsi(m_fieldText);
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The picture and colour come from the first row with the field's name. If no row matches,
    // type is -1: no picture, and the text is black.
    const int row = FindFont(m_fieldText);
    const int type = GetItemType(row);
    int textLeft = field.left() + 2;
    if (type >= 0 && type <= 5) {
        p.drawPixmap(field.left() + 2, field.top() + (field.height() - 16) / 2, Picture(type));
        textLeft += 20;
    }
    p.setPen(isEnabled() ? textColourOf(type) : palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(QRect(textLeft, field.top(), field.right() - textLeft, field.height()), Qt::AlignLeft | Qt::AlignVCenter,
               option.currentText);
}
