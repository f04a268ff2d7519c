// Only what the user moves moves: a drag of one of a text's handles on the
// running program's view, by real mouse events, changes the sides it drags
// and leaves every other side at its exact value, snapping on or off;
// turning by a corner keeps the middle of the frame; a drag of the body
// along X leaves Y and the size as they were.
#include "RunningProgram.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/CNumber.h"

#include <QTest>

#include <cmath>
#include <string>

using shelltest::later;
using shelltest::RunningProgram;

namespace {

enum class Kind { Stroke, TrueType, Vertical, Angled, Box, AspectByHeight, AspectByWidth, Arc, TrueTypeByHeight, TrueTypeByWidth };

const char* kindName(Kind k)
{
    static const char* const names[] = {"stroke",          "TrueType",        "vertical", "angled",
                                        "box",             "aspect by height", "aspect by width", "arc",
                                        "TrueType by height", "TrueType by width"};
    return names[static_cast<int>(k)];
}

// What a drag of a handle code moves of a straight text (code 9: the body).
struct Sides {
    bool left, right, bottom, top;
};

Sides sidesOf(int code)
{
    static const Sides table[8] = {{false, false, true, false}, {false, true, false, false},
                                   {false, false, false, true}, {true, false, false, false},
                                   {true, false, true, false},  {false, true, true, false},
                                   {false, true, false, true},  {true, false, false, true}};
    return code >= 1 && code <= 8 ? table[code - 1] : Sides{false, false, false, false};
}

bool onGrid(double v)
{
    return std::fabs(v / 5 - std::round(v / 5)) < 1e-9;
}

// The value as the fields write it (six decimals), read back.
double written(double v)
{
    return platform::cParseDouble(platform::cFormat("%.6f", v), nullptr);
}

int32_t layoutOf(Kind k)
{
    switch (k) {
    case Kind::AspectByHeight:
    case Kind::TrueTypeByHeight:
        return TextObject::LayoutAspectByHeight;
    case Kind::AspectByWidth:
    case Kind::TrueTypeByWidth:
        return TextObject::LayoutAspectByWidth;
    default:
        return TextObject::LayoutStretch;
    }
}

struct Values {
    double X, Y, W, H, angle, radius, endAngle;
    CDoublePoint centre;
};

Values valuesOf(const TextObject& t)
{
    return Values{t.X, t.Y, t.W, t.H, t.angle, t.radius, t.endAngle, t.FrameCentre()};
}

class HandleDrag : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        start();
        TextObject& plate = *doc->GetObjectAt(0);
        plate.MoveTo(0, 0);
        plate.SetSize(200, 100);
        theDisplay.gridX = theDisplay.gridY = 5;
        doc->ZoomFit();
        shelltest::settle();
    }

    TextObject* make(Kind kind)
    {
        CFrasParams params;
        const CTextFont* font = doc->FindFontByFile("Lines.fnt");
        EXPECT_NE(font, nullptr);
        std::unique_ptr<TextObject> t;
        switch (kind) {
        case Kind::TrueType:
        case Kind::TrueTypeByHeight:
        case Kind::TrueTypeByWidth:
            EXPECT_FALSE(doc->TrueTypeFonts().empty());
            if (doc->TrueTypeFonts().empty())
                return nullptr;
            t = std::make_unique<TrueTypeText>(doc->TrueTypeFonts().front().get(), L"AB", doc->m_linesBezier,
                                               &params, layoutOf(kind), 3.0);
            break;
        case Kind::Box:
            t = std::make_unique<StdText>(*font, "AB", TextObject::LayoutBox, &params, 20.0);
            break;
        case Kind::AspectByHeight:
            t = std::make_unique<StdText>(*font, "AB", TextObject::LayoutAspectByHeight, &params, 2.0);
            break;
        case Kind::AspectByWidth:
            t = std::make_unique<StdText>(*font, "AB", TextObject::LayoutAspectByWidth, &params, 2.0);
            break;
        default:
            t = std::make_unique<StdText>(*font, "AB", TextObject::LayoutStretch, &params, 2.0);
            break;
        }
        switch (kind) {
        case Kind::Vertical:
            t->SetAngle(4.71238898038469);
            t->MoveTo(120.3, 22.7);
            t->SetSize(50, 12);
            break;
        case Kind::Angled:
            t->SetAngle(0.5);
            t->MoveTo(40.3, 62.7);
            t->SetSize(50, 12);
            break;
        case Kind::Arc:
            t->onArc = 1;
            t->frame.isArc = 1;
            t->SetArcGeometry(100.3, 12.7, 40, 8.3, 3.8, 5.6, 40.7);
            break;
        case Kind::TrueType:
        case Kind::TrueTypeByHeight:
        case Kind::TrueTypeByWidth:
            t->MoveTo(12.3, 62);
            t->SetSize(60, 12);
            break;
        default:
            t->MoveTo(12.3, 72);
            t->SetSize(60, 12);
            break;
        }
        TextObject* made = t.get();
        doc->AddObject(std::move(t));
        doc->UpdateAllObjects();
        shelltest::markSelected(*app->View(), *frame, {made});
        view->InvalidateAll();
        shelltest::settle();
        return made;
    }

    // Presses on the part of the frame, drags it by the way and lets go.
    void drag(TextObject& t, int code, QPointF way)
    {
        const CDoublePoint at = code == CRotateBox::HitBody ? t.frame.GetCenter()
                                                            : t.frame.handles[static_cast<size_t>(code - 1)].Middle();
        const QPoint p(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
        ASSERT_EQ(t.frame.HitTest(platform::Point{p.x(), p.y()}), code);
        const QPoint half = p + (way / 2).toPoint(), end = p + way.toPoint();
        later({[&] { QTest::mouseMove(view, half); }, [&] { QTest::mouseMove(view, end); },
               [&] { QTest::mouseRelease(view, Qt::LeftButton, {}, end); }});
        QTest::mousePress(view, Qt::LeftButton, {}, p);
        shelltest::settle();
        ASSERT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    // The way out of the frame from its middle through the handle, or
    // across it (turning), 30 pixels long.
    static QPointF wayFor(const TextObject& t, int code, bool across)
    {
        const CDoublePoint from = t.frame.isArc ? CDoublePoint(t.frame.centreX, t.frame.centreY) : t.frame.GetCenter();
        const CDoublePoint to = t.frame.handles[static_cast<size_t>(code - 1)].Middle();
        QPointF d(to.x - from.x, to.y - from.y);
        d /= std::hypot(d.x(), d.y());
        if (across)
            d = QPointF(-d.y(), d.x());
        return d * 30;
    }

    void removeText()
    {
        doc->RemoveSelected();
        doc->UpdateAllObjects();
    }
};

} // namespace

// Each handle of a straight text of each kind, snapping off and on: the
// sides the handle does not drag keep their values to the last bit (or, a
// side across from a dragged one, to rounding); a dragged side of an upright
// text lands on a grid line while snapping is on.
TEST_F(HandleDrag, AResizeMovesOnlyTheDraggedSides)
{
    struct Case {
        Kind kind;
        int code;
    };
    std::vector<Case> cases;
    for (int code = CRotateBox::HitBottom; code <= CRotateBox::HitCorner3; ++code)
        cases.push_back({Kind::Stroke, code});
    for (int code : {CRotateBox::HitRight, CRotateBox::HitTop, CRotateBox::HitCorner0})
        cases.push_back({Kind::TrueType, code});
    for (Kind k : {Kind::Vertical, Kind::Angled})
        for (int code : {CRotateBox::HitRight, CRotateBox::HitLeft, CRotateBox::HitBottom, CRotateBox::HitCorner2})
            cases.push_back({k, code});
    for (int code : {CRotateBox::HitTop, CRotateBox::HitBottom})
        cases.push_back({Kind::Box, code});
    // A text that keeps its aspect, by every side: the size it is sized by
    // follows a side handle across.
    for (Kind k : {Kind::AspectByHeight, Kind::AspectByWidth})
        for (int code : {CRotateBox::HitBottom, CRotateBox::HitRight, CRotateBox::HitTop, CRotateBox::HitLeft})
            cases.push_back({k, code});
    for (const bool snap : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kindName(c.kind)) + ", code " + std::to_string(c.code)
                         + (snap ? ", snapping" : ", no snapping"));
            doc->m_gridSnap = snap ? 1 : 0;
            theDisplay.snap = doc->m_gridSnap;
            TextObject* t = make(c.kind);
            ASSERT_NE(t, nullptr);
            const Values b = valuesOf(*t);
            drag(*t, c.code, wayFor(*t, c.code, false));
            const Values a = valuesOf(*t);
            const Sides moved = sidesOf(c.code);
            // The follow size of a text that keeps its aspect (and a box text's width) is the text's.
            const bool byHeight = c.kind == Kind::AspectByHeight, byWidth = c.kind == Kind::AspectByWidth;
            const bool widthFollows = c.kind == Kind::Box || byHeight;
            const bool heightFollows = byWidth;
            // The sizes the drag changes: a side handle of a text that keeps
            // its aspect changes the size across too (its top or right side).
            const bool wChanges = moved.left || moved.right || (byWidth && (moved.bottom || moved.top));
            const bool hChanges = moved.bottom || moved.top || (byHeight && (moved.left || moved.right));
            // The sides that go to the grid: those of the size the text is sized by.
            Sides snapped = moved;
            if (byHeight) {
                snapped.left = snapped.right = false;
                snapped.top = !moved.bottom;
            } else if (byWidth) {
                snapped.bottom = snapped.top = false;
                snapped.right = !moved.left;
            }

            // In the text's own axes: along its baseline and across it.
            const double u[2] = {std::cos(b.angle), -std::sin(b.angle)}, v[2] = {std::sin(b.angle), std::cos(b.angle)};
            const double along = (a.X - b.X) * u[0] + (a.Y - b.Y) * u[1];
            const double across = (a.X - b.X) * v[0] + (a.Y - b.Y) * v[1];
            EXPECT_EQ(a.angle, b.angle);
            if (!moved.left && !moved.bottom) {
                EXPECT_EQ(a.X, b.X);
                EXPECT_EQ(a.Y, b.Y);
            }
            if (!moved.left) {
                EXPECT_NEAR(along, 0, 1e-9);
            }
            if (!moved.bottom) {
                EXPECT_NEAR(across, 0, 1e-9);
            }
            if (b.angle == 0.0) {
                if (!moved.left) {
                    EXPECT_EQ(a.X, b.X);
                }
                if (!moved.bottom) {
                    EXPECT_EQ(a.Y, b.Y);
                }
            }
            if (!wChanges && !widthFollows) {
                EXPECT_EQ(a.W, b.W);
            }
            if (!hChanges && !heightFollows) {
                EXPECT_EQ(a.H, b.H);
            }
            if (moved.left && !moved.right) {
                EXPECT_NEAR(along + a.W, b.W, 1e-9); // the right side stays
            }
            if (moved.bottom && !moved.top) {
                EXPECT_NEAR(across + a.H, b.H, 1e-9); // the top side stays
            }
            // The dragged sides went where the pointer took them.
            if (wChanges) {
                EXPECT_GT(std::fabs(a.W - b.W), 0.1);
            }
            if (hChanges) {
                EXPECT_GT(std::fabs(a.H - b.H), 0.1);
            }
            // A side on the grid: a moved corner stores the grid line itself,
            // a moved size what the fields write.
            if (snap && b.angle == 0.0) {
                if (snapped.left) {
                    EXPECT_TRUE(onGrid(a.X)) << a.X;
                    EXPECT_EQ(a.X, std::round(a.X / 5) * 5);
                    EXPECT_EQ(a.W, written(a.W));
                }
                if (snapped.right && !widthFollows) {
                    EXPECT_TRUE(onGrid(a.X + a.W)) << a.X + a.W;
                    EXPECT_EQ(a.W, written(a.W));
                }
                if (snapped.bottom) {
                    EXPECT_TRUE(onGrid(a.Y)) << a.Y;
                    EXPECT_EQ(a.Y, std::round(a.Y / 5) * 5);
                    EXPECT_EQ(a.H, written(a.H));
                }
                if (snapped.top && !heightFollows) {
                    EXPECT_TRUE(onGrid(a.Y + a.H)) << a.Y + a.H;
                    EXPECT_EQ(a.H, written(a.H));
                }
            }
            removeText();
        }
    }
}

// A text that keeps its aspect (60 x 12, so 5), by height or by width, in the
// stroke font and in TrueType, through each of the eight handles, snapping off
// and on: the other size follows the size the text is sized by at that ratio,
// and the sides the handle does not drag stay. With snapping on, the moved
// side of the size the text is sized by lies on the grid, and both sizes are
// stored as the fields write them.
TEST_F(HandleDrag, AKeptAspectHoldsAtEveryHandle)
{
    for (const bool snap : {false, true}) {
        for (Kind k : {Kind::AspectByHeight, Kind::AspectByWidth, Kind::TrueTypeByHeight, Kind::TrueTypeByWidth}) {
            for (int code = CRotateBox::HitBottom; code <= CRotateBox::HitCorner3; ++code) {
                SCOPED_TRACE(std::string(kindName(k)) + ", code " + std::to_string(code)
                             + (snap ? ", snapping" : ", no snapping"));
                doc->m_gridSnap = snap ? 1 : 0;
                theDisplay.snap = doc->m_gridSnap;
                TextObject* t = make(k);
                ASSERT_NE(t, nullptr);
                const Values b = valuesOf(*t);
                ASSERT_NEAR(b.W / b.H, 5.0, 1e-9);
                drag(*t, code, wayFor(*t, code, false));
                const Values a = valuesOf(*t);
                const Sides moved = sidesOf(code);
                EXPECT_GT(std::fabs(a.H - b.H), 0.1);
                EXPECT_NEAR(a.W / a.H, 5.0, 1e-9);
                if (moved.left) {
                    EXPECT_NEAR(a.X + a.W, b.X + b.W, 1e-9);
                } else {
                    EXPECT_EQ(a.X, b.X);
                }
                if (moved.bottom) {
                    EXPECT_NEAR(a.Y + a.H, b.Y + b.H, 1e-9);
                } else {
                    EXPECT_EQ(a.Y, b.Y);
                }
                if (snap) {
                    if (layoutOf(k) == TextObject::LayoutAspectByHeight) {
                        EXPECT_TRUE(onGrid(moved.bottom ? a.Y : a.Y + a.H)) << a.Y << " " << a.H;
                    } else {
                        EXPECT_TRUE(onGrid(moved.left ? a.X : a.X + a.W)) << a.X << " " << a.W;
                    }
                    EXPECT_EQ(a.W, written(a.W));
                    EXPECT_EQ(a.H, written(a.H));
                }
                removeText();
            }
        }
    }
}

// On a fine grid (0.2), where a step times a count carries the last bits of
// the product, a body drag and each handle store every place and size as the
// fields write it, sizes that follow a kept aspect too.
TEST_F(HandleDrag, AFineGridStoresWhatTheFieldsShow)
{
    doc->m_gridSnap = 1;
    theDisplay.snap = 1;
    theDisplay.gridX = theDisplay.gridY = 0.2;
    for (Kind k : {Kind::Stroke, Kind::AspectByHeight, Kind::AspectByWidth, Kind::TrueTypeByWidth}) {
        for (int code = CRotateBox::HitBottom; code <= CRotateBox::HitBody; ++code) {
            SCOPED_TRACE(std::string(kindName(k)) + ", code " + std::to_string(code));
            TextObject* t = make(k);
            ASSERT_NE(t, nullptr);
            const Values b = valuesOf(*t);
            drag(*t, code, code == CRotateBox::HitBody ? QPointF(37, -23) : wayFor(*t, code, false));
            const Values a = valuesOf(*t);
            EXPECT_TRUE(a.X != b.X || a.Y != b.Y || a.W != b.W || a.H != b.H);
            for (double v : {a.X, a.Y, a.W, a.H}) {
                EXPECT_EQ(v, written(v));
            }
            removeText();
        }
    }
}

// Turning by a corner keeps the middle of the frame and the size; a drag of
// the body along X keeps Y and the size (snapping off).
TEST_F(HandleDrag, TurningKeepsTheCentreAndAMoveAlongXKeepsY)
{
    doc->m_gridSnap = 0;
    theDisplay.snap = 0;
    for (Kind k : {Kind::Stroke, Kind::TrueType, Kind::Vertical, Kind::Angled, Kind::Box}) {
        SCOPED_TRACE(kindName(k));
        TextObject* t = make(k);
        ASSERT_NE(t, nullptr);
        t->frame.mode = 1;
        const Values b = valuesOf(*t);
        drag(*t, CRotateBox::HitCorner2, wayFor(*t, CRotateBox::HitCorner2, true));
        const Values a = valuesOf(*t);
        EXPECT_NE(a.angle, b.angle);
        EXPECT_EQ(a.W, b.W);
        EXPECT_EQ(a.H, b.H);
        EXPECT_NEAR(a.centre.x, b.centre.x, 1e-9);
        EXPECT_NEAR(a.centre.y, b.centre.y, 1e-9);

        t->frame.mode = 0;
        drag(*t, CRotateBox::HitBody, QPointF(40, 0));
        const Values m = valuesOf(*t);
        EXPECT_GT(m.X - a.X, 1.0);
        EXPECT_EQ(m.Y, a.Y);
        EXPECT_EQ(m.W, a.W);
        EXPECT_EQ(m.H, a.H);
        EXPECT_EQ(m.angle, a.angle);
        removeText();
    }
}

// A text on an arc: its centre, and the radius or the height the handle
// does not drag, keep their values; the inner edge keeps the outer one.
TEST_F(HandleDrag, AnArcKeepsWhatItsHandleDoesNotDrag)
{
    struct Case {
        const char* name;
        int mode; // 0 resize, 1 turn
        int code;
        bool tangential;
    } cases[] = {
        {"outer edge", 0, CRotateBox::HitTop, false},
        {"inner edge", 0, CRotateBox::HitBottom, false},
        {"start", 0, CRotateBox::HitLeft, true},
        {"turned by its end", 1, CRotateBox::HitRight, true},
        {"inner edge, turning", 1, CRotateBox::HitBottom, false},
    };
    for (const bool snap : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (snap ? ", snapping" : ", no snapping"));
            doc->m_gridSnap = snap ? 1 : 0;
            theDisplay.snap = doc->m_gridSnap;
            TextObject* t = make(Kind::Arc);
            t->frame.mode = c.mode;
            const Values b = valuesOf(*t);
            drag(*t, c.code, wayFor(*t, c.code, c.tangential));
            const Values a = valuesOf(*t);
            EXPECT_EQ(a.X, b.X);
            EXPECT_EQ(a.Y, b.Y);
            if (c.code == CRotateBox::HitTop) {
                EXPECT_EQ(a.radius, b.radius);
                EXPECT_GT(std::fabs(a.H - b.H), 0.1);
            } else if (c.code == CRotateBox::HitBottom) {
                EXPECT_GT(std::fabs(a.radius - b.radius), 1.0);
                if (c.mode == 0)
                    EXPECT_NEAR(a.radius + a.H, b.radius + b.H, 1e-9);
                else
                    EXPECT_EQ(a.H, b.H);
            } else {
                EXPECT_EQ(a.radius, b.radius);
                EXPECT_EQ(a.H, b.H);
                EXPECT_NE(a.angle, b.angle);
            }
            removeText();
        }
    }
}
