// The view's handlers of the properties pane and the CAM-parameter pane:
// Apply and Cancel, the field checks, the controls that act at once (text,
// font, spins, mirroring, font spacing, aspect lock, size mode, tool
// diameter in the spacing, letter spacing, workpiece shape) and the change
// marks of a selection of several texts.

#include "document/CTarnvik4View.h"

#include "document/CTarnvik4Doc.h"
#include "document/DocumentFrame.h"
#include "document/PaneControls.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TextObject.h"
#include "model/TrueTypeText.h"
#include "platform/Beep.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOpenMin = DBL_MIN; // the shared checks read these as "no limit"
constexpr double kOpenMax = DBL_MAX;
constexpr double kSmallest = 0.01;

// The properties pane's fields with their labels.
enum : int {
    kEditX = 1011, kLabelX = 1024,
    kEditY = 1012, kLabelY = 1025,
    kEditW = 1014, kLabelW = 1026,
    kEditH = 1015, kLabelH = 1027,
    kEditAngle = 1016, kLabelAngle = 1028,
    kEditStart = 1004, kLabelStart = 1064,
    kEditRadius = 1017, kLabelRadius = 1029,
    kEditCharHeight = 1005, kLabelCharHeight = 1108,
    kEditSpacing = 1018, kLabelSpacing = 1030,
    kEditBox = 1006, kLabelBox = 1141,
    kEditText = 1021,
    kFontList = 1010,
    kMaterialList = 1093,
    kSpinSpacing = 1065, kSpinBox = 1140,
    kCheckToolInSpacing = 1191, kCheckFontSpacing = 1135, kCheckLock = 1136,
    kRadioWidth = 1137, kRadioHeight = 1138,
    kCheckMirrorX = 1019, kCheckMirrorY = 1020,
};

// The CAM-parameter pane's fields with their labels.
enum : int {
    kCamToolNr = 1089, kCamLabelToolNr = 1039,
    kCamDepth = 1005, kCamLabelDepth = 1038,
    kCamFastHeight = 1006, kCamLabelFastHeight = 1037,
    kCamFeedXY = 1007, kCamLabelFeedXY = 1036,
    kCamFeedZ = 1008, kCamLabelFeedZ = 1035,
    kCamSpeed = 1009, kCamLabelSpeed = 1034,
    kCamToolDia = 1010, kCamLabelToolDia = 1033,
    kCamRotation = 1114,
};

constexpr int kApply = 1090;
constexpr int kRevert = 1091;
constexpr int kCopyDiameterToSpacing = 32813;

bool isText(const TextObject* o) { return o && (o->kind == TextObject::KindTrueType || o->kind == TextObject::KindStdText); }

bool isCircle(const TextObject* o)
{
    const auto* m = dynamic_cast<const TextMaterial*>(o);
    return m && m->shape == TextMaterial::ShapeCircle;
}

double degreesOf(double radians) { return FuncMix::CwRadToDeg(radians); }

} // namespace

// ---- registration ----------------------------------------------------------------------------

void CTarnvik4View::RegisterPaneHandlers()
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    auto clicked = [&](int id, void (CTarnvik4View::*handler)()) {
        d.onNotify(CommandTarget::View, id, platform::kNotifyClicked, [this, handler](int, int, int) { (this->*handler)(); });
    };
    clicked(kApply, &CTarnvik4View::OnApplyParams);
    clicked(kRevert, &CTarnvik4View::OnRevertParams);
    clicked(kCheckToolInSpacing, &CTarnvik4View::OnConsiderToolDiam);
    clicked(kCheckMirrorX, &CTarnvik4View::OnMirrorX);
    clicked(kCheckMirrorY, &CTarnvik4View::OnMirrorY);
    clicked(kCheckFontSpacing, &CTarnvik4View::OnFontSpacing);
    clicked(kCheckLock, &CTarnvik4View::OnLockAspect);
    clicked(kRadioWidth, &CTarnvik4View::OnSizeMode);
    clicked(kRadioHeight, &CTarnvik4View::OnSizeMode);
    d.onNotify(CommandTarget::View, kEditSpacing, platform::kNotifyEditChange,
               [this](int, int, int) { OnChangeLetterSpacing(); });
    d.onNotify(CommandTarget::View, kEditText, platform::kNotifyEditChange, [this](int, int, int) { OnChangeTextEdit(); });
    d.onNotify(CommandTarget::View, kFontList, platform::kNotifySelChange,
               [this](int, int, int) { OnSelchangeFontCombo(); });
    d.onNotify(CommandTarget::View, kMaterialList, platform::kNotifySelChange,
               [this](int, int, int) { OnSelchangeMaterialType(); });
    d.onNotify(CommandTarget::View, kSpinSpacing, platform::kNotifyDeltaPos,
               [this](int, int, int delta) { OnDeltaposLetterSpacing(delta); });
    d.onNotify(CommandTarget::View, kSpinBox, platform::kNotifyDeltaPos,
               [this](int, int, int delta) { OnDeltaposBoxWidth(delta); });
    d.on(CommandTarget::View, kCopyDiameterToSpacing, [this] { OnCopyDiameterToSpacing(); });
}

// ---- the current object and the panes ----------------------------------------------------------

void CTarnvik4View::RefreshPanes()
{
    if (!m_document)
        return;
    TextObject* material = m_document->GetObjectAt(0);
    if (!material)
        return;
    // Every other object leaves the selection.
    m_document->RedrawView(this, material);
    material->selected = 1;
    material->groupSelected = 1;
    m_currentObject = material;
    if (m_frame) {
        m_frame->UpdatePropertiesPane(material);
        m_frame->UpdateCamParamPane(material);
    }
    Invalidate();
}

void CTarnvik4View::ClearChangeMarks()
{
    if (!m_document)
        return;
    m_document->CopyFormatToSelection();
    if (m_frame)
        m_frame->MarkChangedCamParams(false, false, false, false, false, false, false, false);
}

// ---- Apply -------------------------------------------------------------------------------------

void CTarnvik4View::ApplyFieldX()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o || !m_document)
        return;
    double x = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditX, kLabelX, kOpenMin, kOpenMax, &x)) {
        FuncMix::SetDlgDouble(*p, kEditX, o->X);
        return;
    }
    if (x == o->X)
        return;
    if (m_frame->GetSelectionCount() > 1)
        m_document->MoveSelection(x - o->X, 0.0);
    o->MoveTo(x, o->Y);
    m_document->SetModifiedFlag(true);
    if (o->kind == TextObject::KindMaterial)
        m_document->m_materialX = x;
    Invalidate();
}

void CTarnvik4View::ApplyFieldY()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o || !m_document)
        return;
    double y = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditY, kLabelY, kOpenMin, kOpenMax, &y)) {
        FuncMix::SetDlgDouble(*p, kEditY, o->Y);
        return;
    }
    if (y == o->Y)
        return;
    if (m_frame->GetSelectionCount() > 1)
        m_document->MoveSelection(0.0, y - o->Y);
    o->MoveTo(o->X, y);
    m_document->SetModifiedFlag(true);
    if (o->kind == TextObject::KindMaterial)
        m_document->m_materialY = y;
    Invalidate();
}

void CTarnvik4View::ApplyFieldWidth()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double w = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditW, kLabelW, kSmallest, kOpenMax, &w)) {
        FuncMix::SetDlgDouble(*p, kEditW, o->W);
        return;
    }
    if (w == o->W)
        return;
    const bool byWidth = isText(o) && (o->layoutFlags & TextObject::LayoutAspectByWidth);
    const double h = byWidth ? o->GetAspectForWidth(w) * w : o->H;
    if (isCircle(o)) {
        o->SetSize(w, w);
        static_cast<TextMaterial*>(o)->SetShape(TextMaterial::ShapeCircle);
    } else {
        o->SetSize(w, h);
    }
    if (m_document) {
        m_document->m_materialWidth = w;
        m_document->SetModifiedFlag(true);
    }
    if (byWidth)
        FuncMix::SetDlgDouble(*p, kEditH, o->H);
    Invalidate();
}

void CTarnvik4View::ApplyFieldHeight()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o || isCircle(o))
        return;
    double h = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditH, kLabelH, kSmallest, kOpenMax, &h)) {
        FuncMix::SetDlgDouble(*p, kEditH, o->H);
        return;
    }
    if (h == o->H)
        return;
    const bool byHeight = isText(o) && (o->layoutFlags & TextObject::LayoutAspectByHeight);
    const double w = byHeight ? o->GetAspectForHeight(h) * h : o->W;
    o->SetSize(w, h);
    if (m_document) {
        m_document->m_materialHeight = h;
        m_document->SetModifiedFlag(true);
    }
    if (byHeight)
        FuncMix::SetDlgDouble(*p, kEditW, o->W);
    Invalidate();
}

double CTarnvik4View::ShownAngleDegrees() const
{
    const TextObject* o = m_currentObject;
    if (!o)
        return 0.0;
    if (o->onArc) {
        double end = o->endAngle;
        if (end > kTwoPi)
            end -= kTwoPi;
        return degreesOf(end);
    }
    return degreesOf(o->angle);
}

void CTarnvik4View::ApplyFieldAngle()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double d = 0.0;
    const double shown = ShownAngleDegrees();
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditAngle, kLabelAngle, -180.0, 360.0, &d)) {
        FuncMix::SetDlgDouble(*p, kEditAngle, shown);
        return;
    }
    // An entered 0 is always applied; it turns the text the way 360 does.
    if ((d == 0.0 ? 360.0 : d) == shown)
        return;
    const double r = FuncMix::CwDegToRad(d);
    if (o->onArc) {
        o->endAngle = r;
        o->SetSize(o->W, o->H);
    } else {
        o->ApplyAngle(r);
    }
    Invalidate();
}

void CTarnvik4View::ApplyFieldStartAngle()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double d = 0.0;
    const double shown = degreesOf(o->angle);
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditStart, kLabelStart, -180.0, 360.0, &d)) {
        FuncMix::SetDlgDouble(*p, kEditStart, shown);
        return;
    }
    if (d == shown)
        return;
    o->SetStartAngle(FuncMix::CwDegToRad(d));
    Invalidate();
}

void CTarnvik4View::ApplyFieldRadius()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double r = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditRadius, kLabelRadius, kSmallest, kOpenMax, &r)) {
        FuncMix::SetDlgDouble(*p, kEditRadius, o->radius);
        return;
    }
    if (r == o->radius)
        return;
    o->SetRadius(r);
    Invalidate();
}

void CTarnvik4View::ApplyFieldCharHeight()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double h = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditCharHeight, kLabelCharHeight, kSmallest, kOpenMax, &h)) {
        FuncMix::SetDlgDouble(*p, kEditCharHeight, o->H);
        return;
    }
    if (h == o->H)
        return;
    o->SetSize(o->W, h);
    Invalidate();
}

void CTarnvik4View::ApplyFieldLetterSpacing()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double v = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditSpacing, kLabelSpacing, 0.0, 100.0, &v)) {
        FuncMix::SetDlgDouble(*p, kEditSpacing, o->params.CharSpace);
    } else if (v != o->params.CharSpace) {
        o->params.CharSpace = v;
        Invalidate();
        if (m_document)
            m_document->m_defaultParams.CharSpace = v;
    }
    o->Relayout();
}

void CTarnvik4View::ApplyFieldBoxWidth()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    double v = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*p, kEditBox, kLabelBox, 0.0, 100.0, &v)) {
        FuncMix::SetDlgDouble(*p, kEditBox, o->boxWidth);
    } else if (v != o->boxWidth) {
        o->boxWidth = v;
        Invalidate();
    }
    o->Relayout();
}

bool CTarnvik4View::ApplyFieldToolNr()
{
    PaneControls* c = m_frame ? m_frame->CamControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!c || !o)
        return false;
    int v = 0;
    if (!FuncMix::GetDlgInt(*c, kCamToolNr, kCamLabelToolNr, &v)) {
        FuncMix::SetDlgInt(*c, kCamToolNr, o->params.ToolNr);
        return false;
    }
    if (v == o->params.ToolNr)
        return false;
    o->params.ToolNr = v;
    Invalidate();
    if (m_document)
        m_document->m_defaultParams.ToolNr = v;
    return true;
}

namespace {

// The common road of the CAM fields that hold a double.
bool applyCamDouble(DocumentFrame* frame, CTarnvik4Doc* doc, TextObject* o, int editId, int labelId,
                    double CFrasParams::*member, CTarnvik4View& view)
{
    PaneControls* c = frame ? frame->CamControls() : nullptr;
    if (!c || !o)
        return false;
    double v = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*c, editId, labelId, kOpenMin, kOpenMax, &v)) {
        FuncMix::SetDlgDouble(*c, editId, o->params.*member);
        return false;
    }
    if (v == o->params.*member)
        return false;
    o->params.*member = v;
    view.Invalidate();
    if (doc)
        doc->m_defaultParams.*member = v;
    return true;
}

} // namespace

bool CTarnvik4View::ApplyFieldDepthZ()
{
    return applyCamDouble(m_frame, m_document, m_currentObject, kCamDepth, kCamLabelDepth, &CFrasParams::DepthZ, *this);
}

bool CTarnvik4View::ApplyFieldFastHeightZ()
{
    return applyCamDouble(m_frame, m_document, m_currentObject, kCamFastHeight, kCamLabelFastHeight,
                          &CFrasParams::FastHeightZ, *this);
}

bool CTarnvik4View::ApplyFieldFeedXY()
{
    return applyCamDouble(m_frame, m_document, m_currentObject, kCamFeedXY, kCamLabelFeedXY, &CFrasParams::FeedXY, *this);
}

bool CTarnvik4View::ApplyFieldFeedZ()
{
    return applyCamDouble(m_frame, m_document, m_currentObject, kCamFeedZ, kCamLabelFeedZ, &CFrasParams::FeedZ, *this);
}

bool CTarnvik4View::ApplyFieldToolDia()
{
    return applyCamDouble(m_frame, m_document, m_currentObject, kCamToolDia, kCamLabelToolDia, &CFrasParams::ToolDia,
                          *this);
}

bool CTarnvik4View::ApplyFieldSpeed()
{
    PaneControls* c = m_frame ? m_frame->CamControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!c || !o)
        return false;
    double v = 0.0;
    const double s = o->params.Speed;
    const bool clockwise = c->GetCurSel(kCamRotation) == 0;
    if (!FuncMix::GetDlgDoubleInRange(*c, kCamSpeed, kCamLabelSpeed, kOpenMin, kOpenMax, &v)) {
        FuncMix::SetDlgDouble(*c, kCamSpeed, std::fabs(s));
        return false;
    }
    if ((v == s || v == -s) && clockwise == (s >= 0))
        return false;
    if (c->GetCurSel(kCamRotation) == 1)
        v = -v;
    o->params.Speed = v;
    Invalidate();
    if (m_document)
        m_document->m_defaultParams.Speed = v;
    return true;
}

void CTarnvik4View::OnApplyParams()
{
    if (!m_currentObject)
        RefreshPanes();
    TextObject* o = m_currentObject;
    if (!m_frame || !m_document || !o)
        return;
    if (o->kind == TextObject::KindMaterial) {
        if (isCircle(o)) {
            ApplyFieldWidth();
        } else {
            ApplyFieldX();
            ApplyFieldY();
            ApplyFieldWidth();
            ApplyFieldHeight();
        }
    } else {
        ApplyFieldX();
        ApplyFieldY();
        if (o->layoutFlags & TextObject::LayoutAspectByWidth) {
            ApplyFieldWidth();
        } else if (o->layoutFlags & TextObject::LayoutAspectByHeight) {
            ApplyFieldHeight();
        } else {
            ApplyFieldWidth();
            ApplyFieldHeight();
        }
        ApplyFieldAngle();
        if (o->onArc) {
            ApplyFieldStartAngle();
            ApplyFieldRadius();
            ApplyFieldCharHeight();
        }
        ApplyFieldLetterSpacing();
        if (o->layoutFlags & TextObject::LayoutBox)
            ApplyFieldBoxWidth();
        bool changed = false;
        changed = ApplyFieldToolNr() || changed;
        changed = ApplyFieldDepthZ() || changed;
        changed = ApplyFieldFastHeightZ() || changed;
        changed = ApplyFieldFeedXY() || changed;
        changed = ApplyFieldFeedZ() || changed;
        changed = ApplyFieldSpeed() || changed;
        changed = ApplyFieldToolDia() || changed;
        if (m_frame->GetSelectionCount() > 1 && (m_document->m_selectionDiffers || changed)) {
            if (AskYesNoW(GetLangTextW(L"Do you want to change parameters for all selected texts")))
                ClearChangeMarks();
        }
    }
    m_document->SetModifiedFlag(true);
    m_document->SaveDefaults();
    for (auto& object : m_document->Objects())
        object->Relayout();
    Invalidate();
    m_frame->SetPaneModified(0);
    m_frame->FocusView();
}

// ---- Cancel ------------------------------------------------------------------------------------

void CTarnvik4View::ShowFieldAngle()
{
    if (PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr)
        FuncMix::SetDlgDouble(*p, kEditAngle, ShownAngleDegrees());
}

void CTarnvik4View::ShowFieldStartAngle()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    if (p && m_currentObject)
        FuncMix::SetDlgDouble(*p, kEditStart, degreesOf(m_currentObject->angle));
}

void CTarnvik4View::ShowFieldRadius()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    if (p && m_currentObject)
        FuncMix::SetDlgDouble(*p, kEditRadius, m_currentObject->radius);
}

void CTarnvik4View::OnRevertParams()
{
    if (!m_currentObject)
        RefreshPanes();
    TextObject* o = m_currentObject;
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    PaneControls* c = m_frame ? m_frame->CamControls() : nullptr;
    if (!o || !p || !c)
        return;
    FuncMix::SetDlgDouble(*p, kEditX, o->X);
    FuncMix::SetDlgDouble(*p, kEditY, o->Y);
    FuncMix::SetDlgDouble(*p, kEditW, o->W);
    FuncMix::SetDlgDouble(*p, kEditH, o->H);
    ShowFieldAngle();
    if (o->onArc) {
        ShowFieldStartAngle();
        ShowFieldRadius();
    }
    const CFrasParams& f = o->params;
    FuncMix::SetDlgInt(*c, kCamToolNr, f.ToolNr);
    FuncMix::SetDlgDouble(*c, kCamDepth, f.DepthZ);
    FuncMix::SetDlgDouble(*c, kCamFastHeight, f.FastHeightZ);
    FuncMix::SetDlgDouble(*c, kCamFeedXY, f.FeedXY);
    FuncMix::SetDlgDouble(*c, kCamFeedZ, f.FeedZ);
    FuncMix::SetDlgDouble(*c, kCamSpeed, std::fabs(f.Speed));
    c->SetCurSel(kCamRotation, f.Speed < 0 ? 1 : 0);
    FuncMix::SetDlgDouble(*c, kCamToolDia, f.ToolDia);
    m_frame->SetPaneModified(0);
}

// ---- controls that act at once -----------------------------------------------------------------

void CTarnvik4View::OnConsiderToolDiam()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    const bool on = p->IsChecked(kCheckToolInSpacing) != 0;
    if (on)
        o->layoutFlags |= TextObject::LayoutSpaceWithTool;
    else
        o->layoutFlags &= ~TextObject::LayoutSpaceWithTool;
    if (o->layoutFlags & TextObject::LayoutAspectByHeight) {
        const double d = (o->GetTextLength() - 1) * o->params.ToolDia;
        o->SetSize(on ? o->W + d : o->W - d, o->H);
        FuncMix::SetDlgDouble(*p, kEditW, o->W);
    } else if (o->layoutFlags & TextObject::LayoutAspectByWidth) {
        o->SetSize(o->W, o->GetAspectForWidth(o->W) * o->W);
        FuncMix::SetDlgDouble(*p, kEditH, o->H);
    }
    o->Relayout();
    Invalidate();
}

void CTarnvik4View::OnChangeLetterSpacing()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    // The pane's own fill is no edit: the object it shows need not be the
    // current one yet, and the written text is cut to four decimals.
    if (!p || !o || m_frame->IsFillingProperties())
        return;
    std::string text = p->GetItemText(kEditSpacing);
    if (text.empty())
        text = "0";
    double v = 0.0;
    if (!FuncMix::CheckNumberStr(text, &v))
        return;
    if (v < 0.0 || v > 1000.0 || v == o->params.CharSpace)
        return;
    if (o->layoutFlags & TextObject::LayoutAspectByHeight) {
        const double d = v - o->params.CharSpace;
        o->params.CharSpace = v;
        o->SetSize(o->W + (o->GetTextLength() - 1) * d, o->H);
        if (m_document)
            m_document->SetModifiedFlag(true);
        FuncMix::SetDlgDouble(*p, kEditW, o->W);
    } else if (o->layoutFlags & TextObject::LayoutAspectByWidth) {
        o->params.CharSpace = v;
        const double a = (o->layoutFlags & TextObject::LayoutRatiosValid) ? o->ratioHW : o->GetAspectForWidth(o->W);
        o->SetSize(o->W, a * o->W);
        if (m_document)
            m_document->SetModifiedFlag(true);
        FuncMix::SetDlgDouble(*p, kEditH, o->H);
    } else {
        o->params.CharSpace = v;
    }
    WriteSettingDouble(1, "Param.CharSpace", v);
    o->Relayout();
    Invalidate();
}

void CTarnvik4View::OnCopyDiameterToSpacing()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    PaneControls* c = m_frame ? m_frame->CamControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !c || !isText(o))
        return;
    double diameter = 0.0;
    if (!FuncMix::GetDlgDoubleInRange(*c, kCamToolDia, kCamLabelToolDia, kOpenMin, kOpenMax, &diameter) ||
        diameter <= 0.0)
        return;
    o->params.CharSpace = 1.5 * diameter;
    FuncMix::SetDlgDouble(*p, kEditSpacing, o->params.CharSpace);
    Invalidate();
}

void CTarnvik4View::OnChangeTextEdit()
{
    if (!m_frame || m_frame->IsFillingProperties())
        return;
    ApplyText();
    m_frame->SetPaneModified(0);
    if (!m_currentObject)
        return;
    if (m_currentObject->kind == TextObject::KindMaterial) {
        m_scalingEnabled = false;
    } else if (isText(m_currentObject)) {
        ApplyScaleLabel();
        m_scalingEnabled = true;
    }
}

void CTarnvik4View::ApplyText()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    std::wstring wide;
    FuncMix::GetWindowTextW(*p, kEditText, wide);
    const std::string narrow = p->GetItemText(kEditText).substr(0, 1999);
    auto* tt = dynamic_cast<TrueTypeText*>(o);
    auto* st = dynamic_cast<StdText*>(o);
    if (o->kind == TextObject::KindTrueType && tt) {
        if (wide.empty()) {
            // A TrueType text keeps at least one character.
            p->SetItemText(kEditText, " ");
            return;
        }
        if (wide == tt->text)
            return;
    } else if (o->kind == TextObject::KindStdText && st) {
        if (narrow == st->text)
            return;
    } else {
        return;
    }
    int dynamic = 0;
    if (ReadSettingInt(1, "Settings.dynamicTextWidth", &dynamic) && dynamic == 1)
        o->dynamicWidth = 1;
    auto setText = [&] {
        if (tt)
            tt->SetTextW(wide);
        else
            st->SetText(narrow.c_str());
    };
    const bool ratios = (o->layoutFlags & TextObject::LayoutRatiosValid) != 0;
    if (o->layoutFlags & TextObject::LayoutAspectByHeight) {
        const double h = o->H;
        const double a0 = o->GetAspectForHeight(h);
        setText();
        const double a1 = o->GetAspectForHeight(h);
        double f = a1;
        // A text without glyphs has no aspect to scale by.
        if (ratios && a0 != 0.0) {
            if (tt)
                o->ratioWH *= a1 / a0;
            else
                o->ratioWH = a1 / a0 * (h != 0.0 ? o->W / h : 0.0);
            f = o->ratioWH;
            if (f != 0.0)
                o->ratioHW = 1.0 / f;
        }
        o->SetSize(f * h, h);
        FuncMix::SetDlgDouble(*p, kEditW, o->W);
    } else if (o->layoutFlags & TextObject::LayoutAspectByWidth) {
        const double w = o->W;
        const double a0 = o->GetAspectForWidth(w);
        setText();
        const double a1 = o->GetAspectForWidth(w);
        double f = a1;
        if (ratios && a0 != 0.0) {
            o->ratioHW *= a1 / a0;
            f = o->ratioHW;
            if (f != 0.0)
                o->ratioWH = 1.0 / f;
        }
        o->SetSize(w, f * w);
        FuncMix::SetDlgDouble(*p, kEditH, o->H);
    }
    setText();
    o->Relayout();
    if (m_document)
        m_document->SetModifiedFlag(true);
    Invalidate();
    o->UpdateRect();
    o->dynamicWidth = 0;
    Invalidate();
    if (m_document)
        m_document->SetModifiedFlag(true);
}

void CTarnvik4View::OnSelchangeFontCombo()
{
    TextObject* o = m_currentObject;
    if (!m_frame || !m_document || !isText(o))
        return;
    std::string name;
    int kind = -1;
    m_frame->GetSelectedFont(name, kind);
    if (!name.empty())
        m_frame->SelectFontInList(name);
    CFontList* trueType = m_document->FindFontByName(name);
    const CTextFont* stroke = trueType ? nullptr : m_document->FindFontByFile(name);
    std::unique_ptr<TextObject> replacement;
    if (trueType || (kind == 1 && !stroke)) {
        if (!trueType) {
            platform::beep();
            return;
        }
        std::wstring text = o->GetTextW();
        if (o->kind == TextObject::KindStdText)
            text = platform::cp1252ToWide(o->GetText() ? o->GetText() : "");
        replacement = std::make_unique<TrueTypeText>(trueType, text, m_document->m_linesBezier, &o->params,
                                                     o->layoutFlags, o->boxWidth);
    } else if (stroke || kind == 2) {
        if (!stroke) {
            platform::beep();
            return;
        }
        const char* text = o->GetText();
        replacement = std::make_unique<StdText>(*stroke, text ? text : "", o->layoutFlags, &o->params, o->boxWidth);
    } else {
        platform::showMessageBoxA(GetLangText("Can\xb4t find selected font!"));
        return;
    }
    TextObject* made = replacement.get();
    m_document->ApplyPaneToSelection(std::move(replacement));
    // The document takes the new text only in place of a current text it holds.
    const auto& objects = m_document->Objects();
    if (std::none_of(objects.begin(), objects.end(), [made](const auto& p) { return p.get() == made; }))
        return;
    SetCurrentText(made);
    if (made->kind == TextObject::KindStdText)
        made->Relayout();
    Invalidate();
}

void CTarnvik4View::StepSpin(int editId, int labelId, int delta)
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    if (!p || delta == 0)
        return;
    double value = 0.0;
    if (!FuncMix::GetWndDoubleInRange(*p, editId, labelId, kOpenMin, kOpenMax, &value))
        value = 0.0;
    double next = FuncMix::SpinStep(value, delta > 0);
    if (next < 0.0)
        next = 0.0;
    FuncMix::SetDlgDouble(*p, editId, next);
}

void CTarnvik4View::OnDeltaposLetterSpacing(int delta) { StepSpin(kEditSpacing, kLabelSpacing, delta); }

void CTarnvik4View::OnDeltaposBoxWidth(int delta)
{
    StepSpin(kEditBox, kLabelBox, delta);
    if (m_document)
        m_document->SetModifiedFlag(true);
}

// A mirror check box of the properties pane: takes its state into the current
// object's flag when it changed.
void CTarnvik4View::ApplyMirrorCheck(int checkId, int32_t TextObject::*flag)
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    const int state = p->IsChecked(checkId);
    if (state == o->*flag)
        return;
    o->*flag = state;
    if (m_document)
        m_document->SetModifiedFlag(true);
    Invalidate();
}

void CTarnvik4View::OnMirrorX() { ApplyMirrorCheck(kCheckMirrorX, &TextObject::mirrorX); }

void CTarnvik4View::OnMirrorY() { ApplyMirrorCheck(kCheckMirrorY, &TextObject::mirrorY); }

void CTarnvik4View::OnFontSpacing()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    if (p->IsChecked(kCheckFontSpacing))
        o->layoutFlags &= ~TextObject::LayoutTight;
    else
        o->layoutFlags |= TextObject::LayoutTight;
    o->Relayout();
    Invalidate();
}

void CTarnvik4View::SetSizeModeEnabling()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    if (o->layoutFlags & TextObject::LayoutAspectByHeight) {
        p->EnableItem(kEditW, false);
        p->EnableItem(kEditH, true);
        p->EnableItem(kRadioWidth, true);
        p->EnableItem(kRadioHeight, true);
    } else if (o->layoutFlags & TextObject::LayoutAspectByWidth) {
        p->EnableItem(kEditW, true);
        p->EnableItem(kEditH, false);
        p->EnableItem(kRadioWidth, true);
        p->EnableItem(kRadioHeight, true);
    } else {
        p->EnableItem(kEditW, true);
        p->EnableItem(kEditH, true);
        p->EnableItem(kRadioWidth, false);
        p->EnableItem(kRadioHeight, false);
    }
    o->UpdateRect();
    Invalidate();
}

void CTarnvik4View::OnLockAspect()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    const int32_t keep = ~(TextObject::LayoutStretch | TextObject::LayoutBox | TextObject::LayoutAspectByWidth |
                           TextObject::LayoutAspectByHeight);
    if (!p->IsChecked(kCheckLock))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutStretch;
    else if (p->IsChecked(kRadioWidth))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByWidth;
    else
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByHeight;
    SetSizeModeEnabling();
}

void CTarnvik4View::OnSizeMode()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    const int32_t keep = ~(TextObject::LayoutStretch | TextObject::LayoutBox | TextObject::LayoutAspectByWidth |
                           TextObject::LayoutAspectByHeight);
    if (p->IsChecked(kRadioWidth))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByWidth;
    else if (p->IsChecked(kRadioHeight))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByHeight;
    SetSizeModeEnabling();
}

void CTarnvik4View::OnSelchangeMaterialType()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    if (!p || !m_document)
        return;
    auto* material = dynamic_cast<TextMaterial*>(m_document->GetObjectAt(0));
    if (!material)
        return;
    const int index = p->GetCurSel(kMaterialList);
    if (index == 0) {
        material->frame.keepAspect = 2;
        material->SetShape(TextMaterial::ShapeRectangle);
    } else if (index == 1) {
        material->SetShape(TextMaterial::ShapeCircle);
    }
    material->Relayout();
    WriteSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", index);
    m_document->ZoomFit();
    RefreshPanes();
    m_frame->FocusView();
}
