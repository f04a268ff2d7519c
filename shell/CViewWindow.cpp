#include "shell/CViewWindow.h"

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
#include <QPixmap>
#include <QResizeEvent>

#include <utility>

CViewWindow::CViewWindow(CTarnvik4View& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    setObjectName(QStringLiteral("DrawingView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    m_events = new ViewEventSource(*this);
    // What a loop hands back: moves and wheel steps take their usual course.
    m_events->SetDispatcher([this](const platform::LoopEvent& e) {
        if (e.kind == platform::LoopEventKind::MouseMove)
            handleMove(QPointF(e.x, e.y), QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        else if (e.kind == platform::LoopEventKind::Wheel)
            view_.OnMouseWheel(CTarnvik4View::kMkLButton, e.wheelDelta, platform::Point{e.x, e.y});
    });
    view_.AttachWindow(this);
}

void CViewWindow::InvalidateAll()
{
    dirty_ = true;
    update();
}

void CViewWindow::redraw()
{
    if (image_.size() != size())
        image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        platform::PainterSurface surface(image_);
        surface.fillRect(platform::Rect{0, 0, image_.width(), image_.height()}, CTarnvik4View::kBackgroundColour);
        view_.OnDraw(surface, false);
    }
    dirty_ = false;
}

const QImage& CViewWindow::Picture()
{
    if (m_surfaceUsers == 0 && (dirty_ || image_.size() != size()))
        redraw();
    return image_;
}

void CViewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void CViewWindow::resizeEvent(QResizeEvent* event)
{
    view_.OnSize(event->size().width(), event->size().height());
    InvalidateAll();
}

namespace {

unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= CTarnvik4View::kMkLButton;
    if (modifiers & Qt::ControlModifier)
        flags |= CTarnvik4View::kMkControl;
    return flags;
}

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
        return 0;
    }
}

// The pointer over a rotation handle: a round arrow, black on a white rim.
QCursor rotationCursor()
{
    static const QCursor cursor = [] {
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(8, 8, 16, 16);
        const QPolygonF head({QPointF(24, 10), QPointF(28, 17), QPointF(20, 17)});
        for (const auto& [colour, width] : {std::pair{Qt::white, 5.0}, std::pair{Qt::black, 2.0}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(colour);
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
    if (cursor().shape() != shape)
        QWidget::setCursor(shape);
}

void CViewWindow::updatePointer()
{
    if (!view_.OnSetCursor())
        applyCursorKind();
}

void CViewWindow::handleMove(QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    view_.OnMouseMove(mouseFlags(buttons, modifiers), pixelOf(p));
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
    platform::commands().run(
        [&] { view_.OnLButtonDown(mouseFlags(event->buttons(), event->modifiers()), pixelOf(event->position())); });
    updatePointer();
}

void CViewWindow::mouseReleaseEvent(QMouseEvent* event)
{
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

void CViewWindow::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() == 0)
        return; // sideways scrolling: nothing
    const unsigned flags = mouseFlags(event->buttons(), event->modifiers());
    const QPoint global = event->globalPosition().toPoint();
    bool handled = false;
    platform::commands().run(
        [&] { handled = view_.OnMouseWheel(flags, event->angleDelta().y(), platform::Point{global.x(), global.y()}); });
    if (!handled)
        event->ignore();
}

void CViewWindow::keyPressEvent(QKeyEvent* event)
{
    const unsigned key = keyCodeOf(event->key());
    const unsigned flags = event->isAutoRepeat() ? CTarnvik4View::kKeyRepeated : 0;
    bool handled = false;
    if (key != 0)
        platform::commands().run([&] { handled = view_.OnKeyDown(key, 1, flags); });
    if (!handled)
        QWidget::keyPressEvent(event);
    updatePointer();
}

void CViewWindow::keyReleaseEvent(QKeyEvent* event)
{
    bool handled = false;
    if (!event->isAutoRepeat() && keyCodeOf(event->key()) != 0)
        platform::commands().run([&] { handled = view_.OnKeyUp(keyCodeOf(event->key()), 1, 0); });
    if (!handled)
        QWidget::keyReleaseEvent(event);
    updatePointer();
}

// ---- the window as the view's loops use it ----

platform::DrawSurface& CViewWindow::acquireSurface()
{
    if (m_surfaceUsers++ == 0) {
        Picture();
        m_surface = std::make_unique<platform::PainterSurface>(image_);
    }
    return *m_surface;
}

void CViewWindow::releaseSurface(platform::DrawSurface&)
{
    if (m_surfaceUsers > 0 && --m_surfaceUsers == 0)
        m_surface.reset();
    update();
}

platform::Rect CViewWindow::windowRect() const
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    return platform::Rect{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
}

platform::Point CViewWindow::cursorPosition() const
{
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
        QWidget::setCursor(rotationCursor());
        return;
    case FrameCursor::Arrow:
        break;
    }
    QWidget::setCursor(shape);
}

void CViewWindow::InvalidateRect(const platform::Rect&, bool)
{
    // The picture is drawn whole; the next paint draws it anew. While a
    // loop draws its feedback into it, the redraw waits for the loop's end.
    dirty_ = true;
    update();
}

void CViewWindow::UpdateWindow()
{
    if (m_surfaceUsers == 0 && dirty_)
        redraw();
    repaint();
}

void CViewWindow::ShowCursorKind(int) { applyCursorKind(); }

void CViewWindow::SetCapture()
{
    grabMouse();
    m_events->SetHolding(true);
}

void CViewWindow::ReleaseCapture()
{
    m_events->SetHolding(false);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CViewWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The "Edit" menu: Cut, Copy, Paste, sent along the command route.
    QMenu menu(this);
    const std::pair<int, const char*> entries[] = {
        {ids::ID_EDIT_CUT, "ID_EDIT_CUT"}, {ids::ID_EDIT_COPY, "ID_EDIT_COPY"}, {ids::ID_EDIT_PASTE, "ID_EDIT_PASTE"}};
    for (const auto& [id, key] : entries) {
        QAction* a = menu.addAction(platform::fromAnsi(GetLangText(key)));
        a->setEnabled(platform::commands().query(id).enabled);
        const int cid = id;
        connect(a, &QAction::triggered, this, [cid] { platform::commands().dispatch(cid); });
    }
    menu.exec(event->globalPos());
}

platform::PrintCallbacks CViewWindow::PrintCallbacks()
{
    platform::PrintCallbacks callbacks;
    callbacks.begin = [this](const platform::PrintDeviceCaps& caps) {
        view_.OnBeginPrinting(caps.horzRes, caps.horzSize, caps.vertRes, caps.vertSize);
    };
    callbacks.page = [this](platform::DrawSurface& surface) { view_.OnDraw(surface, true); };
    return callbacks;
}
