#include "shell/CViewWindow.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "platform/CommandDispatcher.h"
#include "platform/qt/PainterSurface.h"
#include "platform/qt/QtText.h"
#include "shared/LangText.h"
#include "shell/CommandIds.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

CViewWindow::CViewWindow(CTarnvik4View& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    setObjectName(QStringLiteral("DrawingView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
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
    if (dirty_ || image_.size() != size())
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

void CViewWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    view_.m_lastPointer = platform::Point{static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())};
    // The pointer of the view's cursor kind: none while the crosshair stands
    // in for it, the pan pointer while panning, else the arrow.
    const Qt::CursorShape shape = view_.m_cursorKind == 1   ? Qt::BlankCursor
                                  : view_.m_cursorKind == 3 ? Qt::ClosedHandCursor
                                                            : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    if (positionSink_ && theDisplay.scale != 0)
        positionSink_(theDisplay.ToWorldX(p.x()), theDisplay.ToWorldY(p.y()));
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
