#include "document/CTarnvik4View.h"

#include "document/AppProfile.h"
#include "document/CTarnvik4Doc.h"
#include "document/DocumentFrame.h"
#include "document/FavoritesStore.h"
#include "model/CMMDisplay.h"
#include "model/TextMaterial.h"
#include "model/TextObject.h"
#include "platform/CNumber.h"
#include "platform/TextCodec.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cmath>

double ParseGridStep(const std::wstring& text, double defaultValue)
{
    const std::string narrow = platform::wideToUtf8(text);
    size_t consumed = 0;
    const double value = platform::cParseDouble(narrow, &consumed);
    // A step that is no number, or not above 0, would leave the grid without
    // lines or spin it forever; the default stays.
    if (consumed == 0 || !std::isfinite(value) || value <= 0.0)
        return defaultValue;
    return value;
}

CTarnvik4View::CTarnvik4View()
{
    m_gridShown = AppProfile::GetInt(L"Version 4.0", L"ShowGrid", 1);
    theDisplay.snap = AppProfile::GetInt(L"Version 4.0", L"UseGrid", 1);
    theDisplay.gridX = ParseGridStep(AppProfile::GetString(L"Version 4.0", L"GridX", L"10"), 10.0);
    theDisplay.gridY = ParseGridStep(AppProfile::GetString(L"Version 4.0", L"GridY", L"10"), 10.0);
    // Bounded as the favourites dialog reads it, so that a damaged count
    // never enables an empty list.
    m_favouritesCount = GetFavoriteCount();
}

CTarnvik4View::~CTarnvik4View() = default;

void CTarnvik4View::Invalidate()
{
    if (m_frame)
        m_frame->InvalidateView();
}

void CTarnvik4View::OnDraw(platform::DrawSurface& dc, bool printing, const platform::Rect* area)
{
    // On the screen only what can reach the client area (or the area asked for) is drawn.
    const platform::Rect one = area ? *area
                                    : platform::Rect{0, 0, static_cast<int32_t>(theDisplay.clientWidth),
                                                     static_cast<int32_t>(theDisplay.clientHeight)};
    drawPicture(dc, printing, printing ? std::span<const platform::Rect>{} : std::span(&one, 1), {});
}

void CTarnvik4View::DrawAreas(platform::DrawSurface& dc, std::span<const platform::Rect> areas,
                              const std::function<void(const platform::Rect&)>& clipTo)
{
    drawPicture(dc, false, areas, clipTo);
}

void CTarnvik4View::drawPicture(platform::DrawSurface& dc, bool printing, std::span<const platform::Rect> areas,
                                const std::function<void(const platform::Rect&)>& clipTo)
{
    const double keptWidth = theDisplay.clientWidth;
    const double keptHeight = theDisplay.clientHeight;
    const double keptVisibleWidth = theDisplay.width;
    // A page shows all that the view shows: the view's visible width fills the
    // page's width, unless the page is wider in proportion than the view; then
    // the visible height fills the page's height (so the top is not lost) and
    // the page shows more at the right.
    const bool fitHeight = printing && keptWidth > 0 && keptHeight > 0 && theDisplay.height > 0
                           && m_printPageWidth * keptHeight > m_printPageHeight * keptWidth;
    if (fitHeight) {
        theDisplay.clientWidth = m_printPageWidth;
        theDisplay.clientHeight = m_printPageHeight;
        theDisplay.scale = theDisplay.clientHeight / theDisplay.height;
        theDisplay.width = theDisplay.clientWidth / theDisplay.scale;
    } else if (printing) {
        theDisplay.clientWidth = m_printPageWidth;
        theDisplay.clientHeight = m_printPageHeight;
        if (theDisplay.clientWidth != 0 && theDisplay.width != 0)
            theDisplay.scale = theDisplay.clientWidth / theDisplay.width;
        if (theDisplay.scale != 0)
            theDisplay.height = theDisplay.clientHeight / theDisplay.scale;
    }
    // A selection frame keeps its place in device pixels: a printed page places the frames anew
    // at the page's scale, and the screen's frames come back after it.
    auto placeFrames = [this] {
        if (!m_document)
            return;
        for (auto& object : m_document->Objects()) {
            if (object->selected)
                object->Relayout();
        }
    };
    if (printing)
        placeFrames();
    auto restore = [&] {
        if (!printing)
            return;
        if (fitHeight)
            theDisplay.width = keptVisibleWidth;
        theDisplay.SetClientSize(static_cast<int32_t>(keptWidth), static_cast<int32_t>(keptHeight));
        placeFrames();
    };
    CTarnvik4Doc* doc = m_document;
    if (!doc) {
        restore();
        return;
    }
    // The fit waits for a window that has its size: one made before the
    // window is laid out would stay in place at the wrong scale. It also
    // waits for a document that is not reading or writing its file: a fit
    // asks for a paint, and a paint that stops short of the fit would ask
    // again and again while a box waits in the middle of the read.
    const bool fitting = m_pendingZoomFit && doc->m_ready && m_clientWidth > 0 && m_clientHeight > 0;
    if (fitting)
        doc->ZoomFit();
    if (!doc->m_ready) {
        restore();
        return;
    }
    if (!printing)
        doc->UndoStateShown();
    auto& objects = doc->Objects();
    // The clip of the area drawn now (each area in turn, the whole page when printing).
    size_t clipped = areas.size();
    auto clip = [&](size_t k) {
        if (k != clipped && clipTo)
            clipTo(areas[k]);
        clipped = k;
    };
    if (!objects.empty())
        objects.front()->SettleLayout();
    // A paint of the whole view shows the workpiece as it is now; after a
    // part, the repaints asked for keep count of it (InvalidateObject).
    const bool wholeView = std::any_of(areas.begin(), areas.end(), [](const platform::Rect& r) {
        return r.left <= 0 && r.top <= 0 && r.right >= theDisplay.clientWidth && r.bottom >= theDisplay.clientHeight;
    });
    if (!printing && wholeView && !objects.empty())
        m_workpieceShown = LookOf(*objects.front());
    // Workpiece, background drawing, grid and axes under every area first.
    drawUnderTexts(dc, std::max<size_t>(areas.size(), 1), [&](size_t k) {
        if (!areas.empty())
            clip(k);
    });
    if (!printing)
        m_gridInPicture = (m_mode != 12 && m_gridShown) || (m_gridInPicture && !wholeView);
    // The texts in their order, each in the areas it can reach: its strokes
    // need no layout, its frame does.
    const platform::Pen old = dc.selectPen(platform::Pen{platform::PenStyle::Solid, 1, kTextColour});
    if (areas.empty()) {
        for (size_t i = 1; i < objects.size(); ++i)
            objects[i]->Draw(&dc);
    }
    std::vector<TextObject*> reaching;
    if (!areas.empty())
        doc->TextsReaching(areas, reaching);
    for (TextObject* candidate : reaching) {
        TextObject& object = *candidate;
        const platform::Rect reach = object.PaintRect();
        for (size_t k = 0; k < areas.size(); ++k) {
            if (!intersects(reach, areas[k]))
                continue;
            if (object.selected)
                object.SettleLayout();
            clip(k);
            object.Draw(&dc);
        }
    }
    dc.selectPen(old);
    m_crossHair.shown = false;
    restore();
    if (fitting)
        m_pendingZoomFit = false;
}

void CTarnvik4View::OnSize(int cx, int cy)
{
    m_clientWidth = cx;
    m_clientHeight = cy;
    theDisplay.clientWidth = cx;
    theDisplay.clientHeight = cy;
    if (cx != 0 && theDisplay.width != 0)
        theDisplay.scale = cx / theDisplay.width;
    if (theDisplay.scale != 0)
        theDisplay.height = cy / theDisplay.scale;
    if (m_document) {
        for (auto& object : m_document->Objects())
            object->Relayout();
    }
    m_crossHair.width = cx;
    m_crossHair.height = cy;
    m_crossHair.shown = false;
}

void CTarnvik4View::OnBeginPrinting(int horzRes, int vertRes)
{
    // The page is the printable area: the picture starts at the printer's
    // margin, so a page of the whole sheet's width would run off at the right
    // and the bottom. A device that reports no area is taken as a whole A4
    // landscape sheet at 23 pixels a millimetre (600 dots per inch).
    const bool reported = horzRes > 0 && vertRes > 0;
    m_printPageWidth = reported ? horzRes : kPrintWidth;
    m_printPageHeight = reported ? vertRes : kPrintHeight;
}

void CTarnvik4View::SerializeBackground(platform::Archive& ar)
{
    if (ar.isStoring()) {
        StoreBackground(ar, m_backgroundShown, m_background.get());
        return;
    }
    LoadedBackground loaded;
    LoadBackground(ar, loaded);
    TakeBackground(loaded);
}

void CTarnvik4View::StoreBackground(platform::Archive& ar, int32_t shown, CTextRitFile* drawing)
{
    ar << shown;
    if (drawing) {
        drawing->SerializeElements(ar);
        ar << drawing->m_offsetX << drawing->m_offsetY;
        return;
    }
    // No drawing: one line of no length at the origin, no offset.
    CRitFile placeholder;
    placeholder.AddLine(CDoublePoint(0, 0), CDoublePoint(0, 0));
    placeholder.SerializeElements(ar);
    ar << 0.0 << 0.0;
}

void CTarnvik4View::LoadBackground(platform::Archive& ar, LoadedBackground& loaded)
{
    ar >> loaded.shown;
    loaded.drawing = std::make_unique<CTextRitFile>();
    loaded.drawing->SerializeElements(ar);
    ar >> loaded.drawing->m_offsetX >> loaded.drawing->m_offsetY;
    ar.requireFinite({loaded.drawing->m_offsetX, loaded.drawing->m_offsetY});
    if (loaded.drawing->GetCount() == 1) {
        const CRitData& e = loaded.drawing->GetAt(0);
        if ((e.type & CRitData::kLine) && e.startX == 0.0 && e.startY == 0.0 && e.endX == 0.0 && e.endY == 0.0)
            loaded.drawing.reset();
    }
    // A stored drawing without elements stays: an empty background drawing.
}

void CTarnvik4View::TakeBackground(LoadedBackground& loaded)
{
    m_backgroundShown = loaded.shown;
    m_background = std::move(loaded.drawing);
}

void CTarnvik4View::DeleteBackground()
{
    m_background.reset();
}

void CTarnvik4View::drawUnderTexts(platform::DrawSurface& dc, size_t areaCount,
                                   const std::function<void(size_t)>& clipArea)
{
    auto& objects = m_document->Objects();
    const platform::Pen black{platform::PenStyle::Solid, 1, 0};
    for (size_t k = 0; k < areaCount; ++k) {
        clipArea(k);
        platform::Pen old = dc.selectPen(black);
        if (!objects.empty()) {
            // The workpiece is filled with entry 1 of the palette the view realises.
            auto* material = dynamic_cast<TextMaterial*>(objects.front().get());
            platform::ColorRef kept = 0;
            const bool paletteBrush
                = material && material->brush && material->brush->colour == TextMaterial::kFillColour;
            if (paletteBrush) {
                kept = material->brush->colour;
                material->brush->colour = kPalette[1];
            }
            objects.front()->Draw(&dc);
            if (paletteBrush)
                material->brush->colour = kept;
        }
        dc.selectPen(old);
        if (m_background && m_backgroundShown)
            m_background->Draw(dc);
        if (m_mode != 12 && m_gridShown) {
            old = dc.selectPen(platform::Pen{platform::PenStyle::Dot, 1, kGridColour});
            theDisplay.DrawGrid(dc);
            dc.selectPen(old);
        }
        old = dc.selectPen(black);
        theDisplay.DrawAxes(dc);
        dc.selectPen(old);
    }
}
