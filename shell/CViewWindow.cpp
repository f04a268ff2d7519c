/*
 * Shows the view's drawing in a Qt widget through a picture kept off screen, and passes mouse,
 * wheel and key input to the view inside the command route. Marked rectangles wait in a short list
 * (or a whole-picture flag) until a paint, when Picture has the view draw just them, unless a loop
 * holds the picture through acquireSurface. m_pictureMapping is the display mapping the whole
 * picture was last drawn under; a change of it makes the picture stale. Loops draw feedback
 * straight into the picture, or into an overlay that paintEvent inverts onto it at an offset,
 * while SwapColour, ReplaceUnderTexts and ScrollPicture change the picture's pixels in place
 * instead of redrawing.
 */
#include "shell/CViewWindow.h"

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/PainterSurface.h"
#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shell/CommandIds.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QResizeEvent>

#include <cstdlib>
#include <cstring>
#include <utility>

// Ties the widget and the view both ways: events that the view's loops hand back arrive through
// m_events, and AttachWindow gives the view this window to draw into and to ask.
CViewWindow::CViewWindow(CTarnvik4View& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    setObjectName(QStringLiteral("DrawingView"));
    // Moves arrive with no button held too, so the view sees every pointer position.
    setMouseTracking(true);
    // paintEvent fills every rectangle of its region from the picture, so Qt needs no background
    // erase first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The keys the view handles (Escape, Space, Delete) reach keyPressEvent only with focus.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    m_events = new ViewEventSource(*this);
    // What a loop hands back: moves and wheel steps take their usual course.
    m_events->SetDispatcher([this](const platform::LoopEvent& e) {
        // Other loop event kinds are dropped; a wheel step goes to the view with the left-button
        // flag set and the loop's coordinates.
        if (e.kind == platform::LoopEventKind::MouseMove)
            handleMove(QPointF(e.x, e.y), QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        else if (e.kind == platform::LoopEventKind::Wheel)
            view_.OnMouseWheel(CTarnvik4View::kMkLButton, e.wheelDelta, platform::Point{e.x, e.y});
    });
    // A press that a modal window came into ends as a release where it was pressed.
    m_events->SetPressEnder([this] {
        // No flags, since the button is taken as no longer held.
        view_.OnLButtonUp(0, platform::Point{static_cast<int32_t>(m_pressPoint.x()), static_cast<int32_t>(m_pressPoint.y())});
        updatePointer();
    });
    view_.AttachWindow(this);
}

void CViewWindow::InvalidateAll()
{
    // The whole picture covers any waiting rectangle, so the list is emptied.
    wholeDirty_ = true;
    dirty_.clear();
    update();
}

void CViewWindow::KeepPictureCurrent()
{
    // A whole redraw already pending will record the new mapping anyway.
    if (!wholeDirty_ && theDisplay.Mapping() != m_pictureMapping)
        InvalidateAll();
}

void CViewWindow::invalidate(const QRect& area)
{

    // Parts outside the window are dropped; an empty result, or one inside a waiting rectangle,
    // adds nothing.
    const QRect r = area & rect();
    if (r.isEmpty() || wholeDirty_)
        return;
    for (const QRect& d : dirty_) {
        if (d.contains(r))
            return;
    }
    // Many rectangles (a drag of many texts) become the one around them.
    constexpr size_t kMostRects = 8;
    // The list never holds more than eight: the ninth rectangle merges with all eight into one
    // bounding rectangle, leaving a list of one.
    if (dirty_.size() == kMostRects) {
        QRect all = r;
        for (const QRect& d : dirty_)
            all |= d;
        dirty_.assign(1, all);
    } else {
        dirty_.push_back(r);
    }
    update(r);
}

void CViewWindow::redraw()
{
    // At least 1x1, so a zero-sized window still has a picture to return.
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (image_.size() != wanted) {
        // A new image holds no drawing yet, so all of it is drawn.
        image_ = QImage(wanted, QImage::Format_RGB32);
        wholeDirty_ = true;
    }
    // A pending fit moves everything, and a picture of another mapping
    // matches nothing: the whole picture is drawn anew.
    if (view_.m_pendingZoomFit || theDisplay.Mapping() != m_pictureMapping)
        wholeDirty_ = true;
    std::vector<QRect> areas;
    if (wholeDirty_)
        areas.push_back(image_.rect());
    else
        areas.swap(dirty_);
    // Cleared before the view draws, so a rectangle invalidated during DrawAreas waits for the
    // next paint instead of being lost.
    wholeDirty_ = false;
    dirty_.clear();

    if (areas.empty())
        return;
    platform::PainterSurface surface(image_);
    // A part drawn anew under the crosshair would leave the rest of the
    // cross inverted: it goes first (the paint marks it as gone).
    if (areas.front() != image_.rect() && view_.m_crossHair.shown)
        view_.m_crossHair.Erase(surface);
    // QRect right and bottom are inclusive, platform::Rect's exclusive: QRect(0,0,10,5) has right
    // 9 and bottom 4 and becomes {0,0,10,5}.
    std::vector<platform::Rect> rects;
    for (const QRect& r : areas)
        rects.push_back(platform::Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    for (const platform::Rect& r : rects) {
        // Counts the pixels filled, e.g. 50 for a 10x5 area.
        m_pixelsDrawn += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        surface.setClip(r);
        surface.fillRect(r, CTarnvik4View::kBackgroundColour);
    }
    // The callback lets the view clip to each area in turn as it draws it.
    view_.DrawAreas(surface, rects, [&surface](const platform::Rect& r) { surface.setClip(r); });
    // Only a drawing of the whole picture records the mapping; a partial one is made only when the
    // mapping already matches.
    if (areas.front() == image_.rect())
        m_pictureMapping = theDisplay.Mapping();
}

const QImage& CViewWindow::Picture()
{
    // While a loop holds the surface, the picture is returned as the loop left it, with no redraw
    // under its feedback.
    if (m_surfaceUsers == 0 && (wholeDirty_ || !dirty_.empty() || image_.size() != size().expandedTo(QSize(1, 1))))
        redraw();
    return image_;
}

void CViewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage& picture = Picture();
    for (const QRect& r : event->region()) {
        if (!m_overlayShown) {
            painter.drawImage(r.topLeft(), picture, r);
            continue;
        }
        // The picture with the overlay's pixels inverted where it lies now.
        if (!m_overlaySpansKnown) {
            // One span per overlay row: the first column and one past the last column whose colour
            // is not black.
            m_overlaySpans.assign(size_t(m_overlay.height()), {0, 0});
            for (int y = 0; y < m_overlay.height(); ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(m_overlay.constScanLine(y));
                int first = 0, last = m_overlay.width();
                // Black leaves the picture unchanged under XOR, so only the span is worked; an
                // all-black row ends as {width, width}, which is empty.
                while (first < last && (row[first] & 0xFFFFFF) == 0)
                    ++first;
                while (last > first && (row[last - 1] & 0xFFFFFF) == 0)
                    --last;
                m_overlaySpans[size_t(y)] = {first, last};
            }
            m_overlaySpansKnown = true;
        }
        if (m_composed.size() != picture.size())
            m_composed = QImage(picture.size(), QImage::Format_RGB32);
        const int m = m_overlayMargin;
        // The overlay is larger than the window by the margin on each side; with margin 300 and
        // offset x 20, shiftX is -280, so overlay column 280 lands at screen x 0.
        const int shiftX = m_overlayOffset.x() - m; // screen x of overlay column 0
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* out = reinterpret_cast<uint32_t*>(m_composed.scanLine(y));
            std::memcpy(out + r.left(), picture.constScanLine(y) + 4 * r.left(), size_t(r.width()) * 4);
            // MoveOverlay shows the overlay only when the offset is within the margin, which keeps
            // oy inside the overlay's rows for any y in the window.
            const int oy = y - m_overlayOffset.y() + m;
            const auto [first, last] = m_overlaySpans[size_t(oy)];
            // The span is moved to screen columns and clipped to the paint rectangle.
            const int from = std::max(first + shiftX, r.left()), to = std::min(last + shiftX, r.right() + 1);
            // Shifted by shiftX so that over[x] is the overlay pixel at screen column x.
            const auto* over = reinterpret_cast<const uint32_t*>(m_overlay.constScanLine(oy)) - shiftX;
            for (int x = from; x < to; ++x)
                out[x] ^= over[x];
        }
        painter.drawImage(r.topLeft(), m_composed, r);
    }
}

void CViewWindow::resizeEvent(QResizeEvent* event)
{
    // The view learns the new size first; the picture is resized and drawn whole at the next
    // paint.
    view_.OnSize(event->size().width(), event->size().height());
    InvalidateAll();
}

namespace {

// Only the left button and Control are carried over; other buttons and modifiers give no flag.
unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= CTarnvik4View::kMkLButton;
    if (modifiers & Qt::ControlModifier)
        flags |= CTarnvik4View::kMkControl;
    return flags;
}

// Coordinates are truncated toward zero to whole pixels.
platform::Point pixelOf(QPointF p) { return platform::Point{static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())}; }

// The key codes of the view's key handling.
unsigned keyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
        return CTarnvik4View::kVkEscape;
    case Qt::Key_Space:
        return CTarnvik4View::kVkSpace;
    case Qt::Key_Delete:
        return CTarnvik4View::kVkDelete;
    default:
        // Zero means the view never sees the key and Qt's default handling gets it.
        return 0;
    }
}

// The pointer over a rotation handle: a round arrow, black on a white rim.
QCursor rotationCursor()
{
    // Built once on first use; the hot spot is the centre of the 32x32 picture.
    static const QCursor cursor = [] {
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(8, 8, 16, 16);
        const QPolygonF head({QPointF(24, 10), QPointF(28, 17), QPointF(20, 17)});
        // The wide white stroke goes first and the narrow black one on top, giving the white rim.
        for (const auto& [colour, width] : {std::pair{Qt::white, 5.0}, std::pair{Qt::black, 2.0}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(colour);
            // Qt angles count in sixteenths of a degree: the arc starts at three o'clock and runs
            // 270 degrees counterclockwise, leaving one quarter open, with the head at the
            // starting end.
            p.drawArc(ring, 0, 270 * 16);
            p.drawPolygon(head);
        }
        p.end();
        return QCursor(picture, 16, 16);
    }();
    return cursor;
}

} // namespace

void CViewWindow::applyCursorKind()
{
    // None while the crosshair stands in for the pointer, the pan pointer
    // while panning, else the arrow.
    const Qt::CursorShape shape = view_.m_cursorKind == 1   ? Qt::BlankCursor
                                  : view_.m_cursorKind == 3 ? Qt::ClosedHandCursor
                                                            : Qt::ArrowCursor;
    // Set only on a change, since this runs after most input events.
    if (cursor().shape() != shape)
        QWidget::setCursor(shape);
}

void CViewWindow::updatePointer()
{
    // When OnSetCursor returns false, the shape follows the view's m_cursorKind.
    if (!view_.OnSetCursor())
        applyCursorKind();
}

void CViewWindow::handleMove(QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    view_.OnMouseMove(mouseFlags(buttons, modifiers), pixelOf(p));
    // World coordinates go to the sink only with no document, and not while theDisplay's scale is
    // zero.
    if (positionSink_ && !view_.GetDocument() && theDisplay.scale != 0)
        positionSink_(theDisplay.ToWorldX(p.x()), theDisplay.ToWorldY(p.y()));
}

void CViewWindow::mouseMoveEvent(QMouseEvent* event)
{
    platform::commands().run([&] { handleMove(event->position(), event->buttons(), event->modifiers()); });
    updatePointer();
}

void CViewWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Kept for the press-ender, which ends a press cut off by a modal window at this point.
    m_pressPoint = event->position();
    // The press is begun before the view's handler, whose loops may run within it.
    m_events->BeginPress();
    platform::commands().run(
        [&] { view_.OnLButtonDown(mouseFlags(event->buttons(), event->modifiers()), pixelOf(event->position())); });
    // A press that lasts beyond its handling holds the mouse to its release,
    // also the pan of the workpiece, which takes no capture of its own: no
    // key, shortcut or menu acts under it.
    if (m_events->Pressing() && QWidget::mouseGrabber() != this)
        SetCapture();
    updatePointer();
}

void CViewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The Edit menu opens on the right button's release, which goes no further.
        showEditMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    platform::commands().run(
        [&] { view_.OnLButtonUp(mouseFlags(event->buttons(), event->modifiers()), pixelOf(event->position())); });
    updatePointer();
}

void CViewWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view has no double-click handling: the second press of a double
    // click does nothing (its release still arrives).
    event->accept();
}

void CViewWindow::leaveEvent(QEvent*)
{
    platform::commands().run([&] { view_.OnMouseLeave(); });
}

void CViewWindow::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() == 0)
        return; // sideways scrolling: nothing
    const unsigned flags = mouseFlags(event->buttons(), event->modifiers());
    // Unlike the mouse handlers, the wheel passes the screen position, not the window's.
    const QPoint global = event->globalPosition().toPoint();
    bool handled = false;
    platform::commands().run(
        [&] { handled = view_.OnMouseWheel(flags, event->angleDelta().y(), platform::Point{global.x(), global.y()}); });
    // Unhandled steps go back to Qt, which hands them on to the parent widget.
    if (!handled)
        event->ignore();
}

void CViewWindow::keyPressEvent(QKeyEvent* event)
{
    const unsigned key = keyCodeOf(event->key());
    // Auto-repeats are flagged to the view; the repeat count is always 1.
    const unsigned flags = event->isAutoRepeat() ? CTarnvik4View::kKeyRepeated : 0;
    bool handled = false;
    if (key != 0)
        platform::commands().run([&] { handled = view_.OnKeyDown(key, 1, flags); });
    // Keys the view does not take go on to Qt, so shortcuts and the parent still get them.
    if (!handled)
        QWidget::keyPressEvent(event);
    updatePointer();
}

void CViewWindow::keyReleaseEvent(QKeyEvent* event)
{
    bool handled = false;
    // Auto-repeat releases are dropped, since Qt sends one with each repeated press.
    if (!event->isAutoRepeat() && keyCodeOf(event->key()) != 0)
        platform::commands().run([&] { handled = view_.OnKeyUp(keyCodeOf(event->key()), 1, 0); });
    if (!handled)
        QWidget::keyReleaseEvent(event);
    updatePointer();
}

// ---- the window as the view's loops use it ----

platform::DrawSurface& CViewWindow::acquireSurface()
{
    // The first user creates the surface on the picture; later, nested users share it until the
    // count returns to zero.
    if (m_surfaceUsers++ == 0) {
        Picture();
        m_surface = std::make_unique<platform::PainterSurface>(image_);
    }
    return *m_surface;
}

void CViewWindow::releaseSurface(platform::DrawSurface&)
{
    // A release with no user left changes nothing; each release still repaints, so the loop's
    // drawing shows.
    if (m_surfaceUsers > 0 && --m_surfaceUsers == 0)
        m_surface.reset();
    update();
}

platform::Rect CViewWindow::windowRect() const
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // Screen coordinates, right and bottom exclusive.
    return platform::Rect{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
}

platform::Point CViewWindow::cursorPosition() const
{
    // Window coordinates, read from the pointer's screen position now.
    const QPoint p = mapFromGlobal(QCursor::pos());
    return platform::Point{p.x(), p.y()};
}

void CViewWindow::setCursor(model::FrameCursor cursor)
{
    using model::FrameCursor;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
    case FrameCursor::SizeNS:
        shape = Qt::SizeVerCursor;
        break;
    case FrameCursor::SizeWE:
        shape = Qt::SizeHorCursor;
        break;
    case FrameCursor::SizeNESW:
        shape = Qt::SizeBDiagCursor;
        break;
    case FrameCursor::SizeNWSE:
        shape = Qt::SizeFDiagCursor;
        break;
    case FrameCursor::SizeAll:
        shape = Qt::SizeAllCursor;
        break;
    case FrameCursor::Rotate:
        // The rotation pointer is the drawn picture, not a standard shape.
        QWidget::setCursor(rotationCursor());
        return;
    case FrameCursor::Arrow:
        break;
    }
    QWidget::setCursor(shape);
}

void CViewWindow::InvalidateRect(const platform::Rect& rect, bool)
{
    // Only the rectangle is drawn anew at the next paint. While a loop
    // draws its feedback into the picture, the redraw waits for the loop's end.
    invalidate(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)).normalized());
}

bool CViewWindow::SwapColour(const platform::Rect& area, platform::ColorRef from, platform::ColorRef to)
{
    // False while a loop holds the picture, and nothing is changed.
    if (m_surfaceUsers > 0)
        return false;
    // Comparing with size() catches a resize not yet drawn.
    if (wholeDirty_ || image_.size() != size())
        return true; // all of it is drawn anew anyway
    const QRect r = QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)).normalized() & image_.rect();
    if (r.isEmpty())
        return true;
    auto rgb = [](platform::ColorRef c) {
        // Packed as Qt's 0xRRGGBB from the ColorRef's channels.
        return (uint32_t(platform::RedOf(c)) << 16) | (uint32_t(platform::GreenOf(c)) << 8) | platform::BlueOf(c);
    };
    // Inverted colours are swapped too, so XOR feedback over the area stays inverted: red 0xFF0000
    // to green 0x00FF00 turns 0x00FFFF into 0xFF00FF.
    const uint32_t a = rgb(from), b = rgb(to), notA = ~a & 0xFFFFFF, notB = ~b & 0xFFFFFF;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint32_t p = row[x] & 0xFFFFFF;
            // Alpha is kept opaque, as RGB32 requires.
            if (p == a)
                row[x] = 0xFF000000u | b;
            else if (p == notA)
                row[x] = 0xFF000000u | notB;
        }
    }
    update(r);
    return true;
}

bool CViewWindow::ReplaceUnderTexts(std::span<const platform::Rect> areas,
                                    const std::function<void(platform::DrawSurface&, bool)>& draw)
{
    // The layer is drawn twice, as shown so far and as wanted now; a pixel matching the old layer
    // takes the new one, its inverse the new one's inverse, and any other pixel, such as a text
    // drawn over it, is left alone.
    if (m_surfaceUsers > 0)
        return false;
    if (wholeDirty_ || image_.size() != size())
        return true; // all of it is drawn anew anyway
    std::vector<QRect> rects;
    for (const platform::Rect& a : areas) {
        const QRect r = QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)).normalized() & image_.rect();
        if (!r.isEmpty())
            rects.push_back(r);
    }
    if (rects.empty())
        return true;
    if (m_underLayer.size() != image_.size())
        m_underLayer = QImage(image_.size(), QImage::Format_RGB32);
    // Each layer drawn as the picture draws it: the background, then what
    // lies under the texts, one area at a time.
    auto drawLayer = [&](bool now) {
        platform::PainterSurface surface(m_underLayer);
        for (const QRect& r : rects) {
            const platform::Rect clip{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            surface.setClip(clip);
            surface.fillRect(clip, CTarnvik4View::kBackgroundColour);
            draw(surface, now);
        }
    };
    drawLayer(false);
    // Taken between the two drawings, since both use the same layer image.
    m_underShown.clear();
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(m_underLayer.constScanLine(y));
            m_underShown.insert(m_underShown.end(), row + r.left(), row + r.right() + 1);
        }
    drawLayer(true);
    // Reads m_underShown back in the order it was filled: area, row, column.
    size_t i = 0;
    for (const QRect& r : rects) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
            const auto* now = reinterpret_cast<const uint32_t*>(m_underLayer.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x, ++i) {
                const uint32_t p = row[x] & 0xFFFFFF, shown = m_underShown[i] & 0xFFFFFF, wanted = now[x] & 0xFFFFFF;
                if (p == shown)
                    row[x] = 0xFF000000u | wanted;
                else if (p == (~shown & 0xFFFFFF))
                    row[x] = 0xFF000000u | (~wanted & 0xFFFFFF);
            }
        }
        update(r);
    }
    return true;
}

bool CViewWindow::ScrollPicture(int dx, int dy)
{
    // False when the pixels cannot be moved, with nothing changed.
    if (wholeDirty_ || m_surfaceUsers > 0 || image_.size() != size() || view_.m_pendingZoomFit)
        return false;
    // Only a picture of the mapping before this move, which moved the origin alone, can move along.
    std::array<double, 8> before = theDisplay.Mapping();
    // Entries 0 and 1 may differ; any other changed entry prevents the move.
    before[0] = m_pictureMapping[0];
    before[1] = m_pictureMapping[1];
    if (before != m_pictureMapping)
        return false;
    const int w = image_.width(), h = image_.height();
    // A move of the whole width or height leaves no old pixel in view.
    if (std::abs(dx) >= w || std::abs(dy) >= h) {
        InvalidateAll();
        return true;
    }
    m_pictureMapping = theDisplay.Mapping();
    if (dx != 0 || dy != 0) {
        // Row by row, in the order that reads each row before it is overwritten.
        uchar* bits = image_.bits();
        const qsizetype stride = image_.bytesPerLine();
        const int width = w - std::abs(dx);
        // With dx 30, columns 0 to w-31 move to 30 to w-1; with dx -30, columns 30 to w-1 move to
        // 0 to w-31.
        const int fromX = std::max(0, -dx), toX = std::max(0, dx);
        auto moveRow = [&](int y) {
            std::memmove(bits + (y + dy) * stride + toX * 4, bits + y * stride + fromX * 4, size_t(width) * 4);
        };
        // With dy 2 and h 100, rows 97 down to 0 move to rows 99 down to 2; with dy -2, rows 2 to
        // 99 move to 0 to 97.
        if (dy > 0) {
            for (int y = h - 1 - dy; y >= 0; --y)
                moveRow(y);
        } else {
            for (int y = -dy; y < h; ++y)
                moveRow(y);
        }
    }
    // What waited to be drawn moved along; the strips that came into view wait too.
    std::vector<QRect> waiting;
    // Taken out so invalidate can add each one back, moved and clipped.
    waiting.swap(dirty_);
    for (const QRect& r : waiting)
        invalidate(r.translated(dx, dy));
    // A positive dx uncovers a strip dx wide at the left; a negative one at the right; dy likewise
    // at the top or bottom.
    if (dx > 0)
        invalidate(QRect(0, 0, dx, h));
    else if (dx < 0)
        invalidate(QRect(w + dx, 0, -dx, h));
    if (dy > 0)
        invalidate(QRect(0, 0, w, dy));
    else if (dy < 0)
        invalidate(QRect(0, h + dy, w, -dy));
    // Every pixel moved, so the whole window is repainted.
    update();
    return true;
}

platform::DrawSurface* CViewWindow::BeginOverlay()
{
    // A margin of half the longer side lets the feedback move that far before it leaves the
    // overlay: an 800x600 window gives margin 400 and a 1600x1400 overlay.
    m_overlayMargin = std::max(width(), height()) / 2;
    const QSize size(width() + 2 * m_overlayMargin, height() + 2 * m_overlayMargin);
    if (m_overlay.size() != size)
        m_overlay = QImage(size, QImage::Format_RGB32);
    // Black is no change under XOR; the spans are found again at the next paint.
    m_overlay.fill(0);
    m_overlaySpansKnown = false;
    m_overlaySurface = std::make_unique<platform::PainterSurface>(m_overlay);
    // The origin shift lets the loop draw in window coordinates.
    m_overlaySurface->setOrigin(platform::Point{m_overlayMargin, m_overlayMargin});
    // An overlay shown before stays hidden until MoveOverlay places this one.
    if (m_overlayShown) {
        m_overlayShown = false;
        update();
    }
    return m_overlaySurface.get();
}

bool CViewWindow::MoveOverlay(platform::Point offset)
{
    // False without BeginOverlay first.
    if (!m_overlaySurface)
        return false;
    // Shown only within the margin; the result tells whether it is shown.
    const bool within = std::abs(offset.x) <= m_overlayMargin && std::abs(offset.y) <= m_overlayMargin;
    m_overlayShown = within;
    m_overlayOffset = QPoint(offset.x, offset.y);
    update();
    return within;
}

void CViewWindow::EndOverlay()
{
    m_overlaySurface.reset();
    m_overlayShown = false;
    update();
}

// The kind is read from the view, not from the argument.
void CViewWindow::ShowCursorKind(int) { applyCursorKind(); }

void CViewWindow::SetCapture()
{
    if (m_events->Interrupted())
        return; // the press is over: nothing to hold
    grabMouse();
    m_events->SetHolding(true);
}

void CViewWindow::ReleaseCapture()
{
    m_events->SetHolding(false);
    // The grab is released only when this widget holds it.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CViewWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu comes with the right button's release, whenever the
    // platform sends this event; here only the menu key's.
    if (event->reason() != QContextMenuEvent::Mouse)
        showEditMenu(event->globalPos());
}

void CViewWindow::showEditMenu(QPoint at)
{
    // Not while a loop runs or a press of the view lasts (a pan): a command
    // picked there would run under it.
    if (m_events->IsCaptured() || m_events->Pressing())
        return;
    // The "Edit" menu: Cut, Copy, Paste, sent along the command route once it has closed.
    QMenu menu(this);
    const std::pair<int, const char*> entries[] = {
        {ids::ID_EDIT_CUT, "ID_EDIT_CUT"}, {ids::ID_EDIT_COPY, "ID_EDIT_COPY"}, {ids::ID_EDIT_PASTE, "ID_EDIT_PASTE"}};
    for (const auto& [id, key] : entries) {
        QAction* a = menu.addAction(platform::fromAnsi(GetLangText(key)));
        // Enabled states are read as the menu opens.
        a->setEnabled(platform::commands().query(id).enabled);
        a->setData(id);
    }
    if (const QAction* chosen = menu.exec(at))
        platform::commands().dispatch(chosen->data().toInt());
}

platform::PrintCallbacks CViewWindow::PrintCallbacks()
{
    platform::PrintCallbacks callbacks;
    callbacks.begin = [this](const platform::PrintDeviceCaps& caps) {
        // The view is told the device's resolution before any page is drawn.
        view_.OnBeginPrinting(caps.horzRes, caps.vertRes);
    };
    // Each page draws the view with true as OnDraw's second argument.
    callbacks.page = [this](platform::DrawSurface& surface) { view_.OnDraw(surface, true); };
    return callbacks;
}
