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
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOpenMin = DBL_MIN; // the shared checks read these as "no limit"
constexpr double kOpenMax = DBL_MAX;
constexpr double kSmallest = 0.01;
// Letter spacing, live and at Apply alike.
constexpr double kMaxLetterSpacing = 100.0;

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

// The typed speed with the direction of the rotation list (index 1 turns
// it). A standing spindle has no direction: +0, never -0.
double signedSpeed(const PaneControls& c, double typed)
{
    const double v = c.GetCurSel(kCamRotation) == 1 ? -typed : typed;
    return v == 0.0 ? 0.0 : v;
}

} // namespace

// ---- registration ----------------------------------------------------------------------------

void CTarnvik4View::RegisterPaneHandlers()
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    // Apply and Cancel write the fields into the object and back; every
    // other control of the panes changes the object as the user works in them.
    d.onNotify(CommandTarget::View, kApply, platform::kNotifyClicked, [this](int, int, int) { OnApplyParams(); });
    d.onNotify(CommandTarget::View, kRevert, platform::kNotifyClicked, [this](int, int, int) { OnRevertParams(); });
    const std::tuple<int, int, void (CTarnvik4View::*)()> edits[] = {
        {kCheckToolInSpacing, platform::kNotifyClicked, &CTarnvik4View::OnConsiderToolDiam},
        {kCheckMirrorX, platform::kNotifyClicked, &CTarnvik4View::OnMirrorX},
        {kCheckMirrorY, platform::kNotifyClicked, &CTarnvik4View::OnMirrorY},
        {kCheckFontSpacing, platform::kNotifyClicked, &CTarnvik4View::OnFontSpacing},
        {kCheckLock, platform::kNotifyClicked, &CTarnvik4View::OnLockAspect},
        {kRadioWidth, platform::kNotifyClicked, &CTarnvik4View::OnSizeMode},
        {kRadioHeight, platform::kNotifyClicked, &CTarnvik4View::OnSizeMode},
        {kEditSpacing, platform::kNotifyEditChange, &CTarnvik4View::OnChangeLetterSpacing},
        {kEditText, platform::kNotifyEditChange, &CTarnvik4View::OnChangeTextEdit},
        {kFontList, platform::kNotifySelChange, &CTarnvik4View::OnSelchangeFontCombo},
        {kMaterialList, platform::kNotifySelChange, &CTarnvik4View::OnSelchangeMaterialType},
    };
    for (const auto& [id, code, handler] : edits)
        d.onNotify(CommandTarget::View, id, code, [this, h = handler](int, int, int) { RunPaneEdit(h); });
    d.onNotify(CommandTarget::View, kSpinSpacing, platform::kNotifyDeltaPos,
               [this](int, int, int delta) { OnDeltaposLetterSpacing(delta); });
    d.onNotify(CommandTarget::View, kSpinBox, platform::kNotifyDeltaPos,
               [this](int, int, int delta) { OnDeltaposBoxWidth(delta); });
    d.on(CommandTarget::View, kCopyDiameterToSpacing, [this] { OnCopyDiameterToSpacing(); });
}

void CTarnvik4View::RunPaneEdit(void (CTarnvik4View::*handler)())
{
    ++m_paneEdits;
    (this->*handler)();
    --m_paneEdits;
}

// ---- the one path of every change ------------------------------------------------------------

void CTarnvik4View::OnUpdate()
{
    m_refillPending = m_refillPending || m_paneEdits == 0;
    if (m_updatePending)
        return;
    m_updatePending = true;
    platform::commands().whenIdle([this] { UpdateAfterInput(); });
}

void CTarnvik4View::UpdateAfterInput()
{
    m_updatePending = false;
    const bool refill = std::exchange(m_refillPending, false);
    if (!m_document)
        return;
    // The changed objects are the selected ones; a command that changed
    // others repainted them itself.
    for (TextObject* object : m_document->SelectedObjects())
        InvalidateObject(*object);
    if (!m_frame || (!refill && m_frame->PanesShow(m_currentObject)))
        return;
    // Nothing typed survives the fill; Apply stays lit only for the marked
    // differences of several texts that it waits to copy, and for defaults
    // the store refused.
    const bool waiting = m_frame->GetPaneModified() != 0;
    SetCurrentObject(m_currentObject);
    m_frame->SetPaneModified(
        (waiting && m_frame->GetSelectionCount() > 1 && m_document->m_selectionDiffers) || m_document->m_defaultsOwed
            ? 1
            : 0);
}

// ---- the current object and the panes ----------------------------------------------------------

void CTarnvik4View::SetCurrentObject(TextObject* object)
{
    m_currentObject = object;
    // The fill writes the text field as no edit, so the scale controls do not
    // learn of the text from its change: they follow the current object here.
    m_scalingEnabled = isText(object);
    if (m_scalingEnabled)
        ApplyScaleLabel();
    if (!m_frame)
        return;
    // The selected texts; the workpiece is never one of several.
    const int count = m_document ? m_document->CountSelectedTexts() : 0;
    m_frame->SetSelectionCount(count);
    // One text has nothing to differ from.
    if (count <= 1) {
        m_frame->MarkChangedCamParams(false, false, false, false, false, false, false, false);
        if (m_document)
            m_document->m_selectionDiffers = false;
    }
    if (object) {
        m_frame->UpdatePropertiesPane(object);
        m_frame->UpdateCamParamPane(object);
        // Marked differences wait for Apply to copy them to the selection;
        // defaults the store refused wait for Apply to try again.
        if (m_document && ((count > 1 && m_document->m_selectionDiffers) || m_document->m_defaultsOwed))
            m_frame->SetPaneModified(1);
    } else {
        m_frame->ClearPanes();
    }
    m_frame->UpdateCommandStates();
}

void CTarnvik4View::RefreshPanes()
{
    if (!m_document)
        return;
    TextObject* material = m_document->GetObjectAt(0);
    if (!material)
        return;
    // Every other object leaves the selection.
    m_document->RedrawView(this, material);
    m_document->Select(*material, true);
    material->groupSelected = 1;
    SetCurrentObject(material);
    // Its frame is what changed on the screen.
    InvalidateObject(*material);
}

void CTarnvik4View::SelectNewText(TextObject* text)
{
    if (!m_document || !text)
        return;
    m_document->RedrawView(this, text);
    m_document->Select(*text, true);
    text->groupSelected = 0;
    SetCurrentObject(text);
}

void CTarnvik4View::ClearChangeMarks()
{
    if (!m_document)
        return;
    m_document->CopyFormatToSelection();
    if (m_frame)
        m_frame->MarkChangedCamParams(false, false, false, false, false, false, false, false);
}

// ---- the numeric fields ------------------------------------------------------------------------

namespace {

// Moves the current object (and with it the other selected texts) to (x, y).
void moveCurrentTo(CTarnvik4Doc& doc, DocumentFrame& frame, TextObject& o, double x, double y)
{
    // One change, marked once the current object has moved too.
    if (frame.GetSelectionCount() > 1)
        doc.MoveSelection(x - o.X, y - o.Y, false);
    o.MoveTo(x, y);
    doc.SetModifiedFlag(true);
}

} // namespace

// A value as the panes write it: at most four decimals (cut), or the CAM
// pane's fill with three.
double asWritten(double v, bool threeDecimals)
{
    std::string text = threeDecimals ? platform::cFormat("%.3f", v) : platform::cFormatFixed(v);
    if (!threeDecimals)
        FuncMix::FormatNumber(text, 4);
    return platform::cParseDouble(text, nullptr);
}

// What a field shows of the object's value. An entry equal to it, exactly or
// as written, is no change: an Apply of fields the user left alone leaves the
// object as it is, not rounded to what the fields show.
struct Shown {
    double exact;
    double written[2];
    explicit Shown(double v)
        : exact(v)
        , written{asWritten(v, false), asWritten(v, true)}
    {
    }
    bool Matches(double v) const { return v == exact || v == written[0] || v == written[1]; }
};

// One numeric field of the panes. A field that names a milling parameter shows
// and stores it (and makes it the document's default for new texts); the
// others say what they show and how an accepted new value is applied.
struct CTarnvik4View::PaneField {
    bool cam = false; // in the CAM-parameter pane, else in the properties pane
    int edit = 0;
    int label = 0;
    double min = kOpenMin;
    double max = kOpenMax;
    double CFrasParams::*param = nullptr;
    int CFrasParams::*wholeParam = nullptr; // a whole number, any value
    double (*shown)(const CTarnvik4View&, const TextObject&) = nullptr;
    // An accepted value that counts as no change (default: the value the field shows).
    bool (*unchanged)(const TextObject&, const PaneControls&, double entered, const Shown& shown) = nullptr;
    void (*apply)(CTarnvik4View&, TextObject&, PaneControls&, double) = nullptr;
    bool relayoutAlways = false; // the object is laid out again also when rejected or equal
};

const CTarnvik4View::PaneField CTarnvik4View::kPaneFields[] = {
    {.edit = kEditX, .label = kLabelX, .shown = [](const CTarnvik4View&, const TextObject& o) { return o.X; },
     .apply =
         [](CTarnvik4View& v, TextObject& o, PaneControls&, double x) {
             moveCurrentTo(*v.m_document, *v.m_frame, o, x, o.Y);
             if (o.kind == TextObject::KindMaterial)
                 v.m_document->m_materialX = x;
         }},
    {.edit = kEditY, .label = kLabelY, .shown = [](const CTarnvik4View&, const TextObject& o) { return o.Y; },
     .apply =
         [](CTarnvik4View& v, TextObject& o, PaneControls&, double y) {
             moveCurrentTo(*v.m_document, *v.m_frame, o, o.X, y);
             if (o.kind == TextObject::KindMaterial)
                 v.m_document->m_materialY = y;
         }},
    {.edit = kEditW, .label = kLabelW, .min = kSmallest,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return o.W; },
     .apply =
         [](CTarnvik4View& v, TextObject& o, PaneControls& p, double w) {
             const bool byWidth = isText(&o) && (o.layoutFlags & TextObject::LayoutAspectByWidth);
             const double h = byWidth ? o.GetAspectForWidth(w) * w : o.H;
             if (isCircle(&o)) {
                 o.SetSize(w, w);
                 static_cast<TextMaterial&>(o).SetShape(TextMaterial::ShapeCircle);
             } else {
                 o.SetSize(w, h);
             }
             // The remembered workpiece box (what Create NC proposes) follows the workpiece only.
             if (o.kind == TextObject::KindMaterial) {
                 v.m_document->m_materialWidth = w;
                 v.m_document->RememberRoundWorkpiece();
             }
             v.m_document->SetModifiedFlag(true);
             if (byWidth)
                 FuncMix::SetDlgDouble(p, kEditH, o.H);
         }},
    {.edit = kEditH, .label = kLabelH, .min = kSmallest,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return o.H; },
     .apply =
         [](CTarnvik4View& v, TextObject& o, PaneControls& p, double h) {
             const bool byHeight = isText(&o) && (o.layoutFlags & TextObject::LayoutAspectByHeight);
             o.SetSize(byHeight ? o.GetAspectForHeight(h) * h : o.W, h);
             if (o.kind == TextObject::KindMaterial)
                 v.m_document->m_materialHeight = h;
             v.m_document->SetModifiedFlag(true);
             if (byHeight)
                 FuncMix::SetDlgDouble(p, kEditW, o.W);
         }},
    // An entered 0 is always applied; it turns the text the way 360 does.
    {.edit = kEditAngle, .label = kLabelAngle, .min = -180.0, .max = 360.0,
     .shown = [](const CTarnvik4View& v, const TextObject&) { return v.ShownAngleDegrees(); },
     .unchanged = [](const TextObject&, const PaneControls&, double d,
                     const Shown& shown) { return shown.Matches(d == 0.0 ? 360.0 : d); },
     .apply =
         [](CTarnvik4View&, TextObject& o, PaneControls& p, double d) {
             const double r = FuncMix::CwDegToRad(d);
             if (o.onArc) {
                 o.endAngle = r;
                 o.SetSize(o.W, o.H);
             } else {
                 // The text turns about the middle of its frame, so its
                 // position moves: the fields show where it went.
                 o.SetAngleKeepCenter(r);
                 FuncMix::SetDlgDouble(p, kEditX, o.X);
                 FuncMix::SetDlgDouble(p, kEditY, o.Y);
             }
         }},
    {.edit = kEditStart, .label = kLabelStart, .min = -180.0, .max = 360.0,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return degreesOf(o.angle); },
     .apply = [](CTarnvik4View&, TextObject& o, PaneControls&,
                 double d) { o.SetStartAngle(FuncMix::CwDegToRad(d)); }},
    {.edit = kEditRadius, .label = kLabelRadius, .min = kSmallest,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return o.radius; },
     .apply = [](CTarnvik4View&, TextObject& o, PaneControls&, double r) { o.SetRadius(r); }},
    {.edit = kEditCharHeight, .label = kLabelCharHeight, .min = kSmallest,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return o.H; },
     .apply = [](CTarnvik4View&, TextObject& o, PaneControls&, double h) { o.SetSize(o.W, h); }},
    {.edit = kEditSpacing, .label = kLabelSpacing, .min = 0.0, .max = kMaxLetterSpacing,
     .param = &CFrasParams::CharSpace,
     .relayoutAlways = true},
    {.edit = kEditBox, .label = kLabelBox, .min = 0.0, .max = 100.0,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return o.boxWidth; },
     .apply = [](CTarnvik4View&, TextObject& o, PaneControls&, double w) { o.boxWidth = w; },
     .relayoutAlways = true},
    {.cam = true, .edit = kCamToolNr, .label = kCamLabelToolNr, .wholeParam = &CFrasParams::ToolNr},
    {.cam = true, .edit = kCamDepth, .label = kCamLabelDepth, .param = &CFrasParams::DepthZ},
    {.cam = true, .edit = kCamFastHeight, .label = kCamLabelFastHeight, .param = &CFrasParams::FastHeightZ},
    {.cam = true, .edit = kCamFeedXY, .label = kCamLabelFeedXY, .param = &CFrasParams::FeedXY},
    {.cam = true, .edit = kCamFeedZ, .label = kCamLabelFeedZ, .param = &CFrasParams::FeedZ},
    // The field shows the speed without its sign; the rotation combo gives
    // the direction (index 0 clockwise, a positive speed).
    {.cam = true, .edit = kCamSpeed, .label = kCamLabelSpeed,
     .shown = [](const CTarnvik4View&, const TextObject& o) { return std::fabs(o.params.Speed); },
     // The typed speed or its negation, with the direction the stored
     // speed already has, changes nothing.
     .unchanged =
         [](const TextObject& o, const PaneControls& c, double v, const Shown& shown) {
             return shown.Matches(std::fabs(v)) && (c.GetCurSel(kCamRotation) == 0) == (o.params.Speed >= 0);
         },
     .apply =
         [](CTarnvik4View& view, TextObject& o, PaneControls& c, double v) {
             v = signedSpeed(c, v);
             o.params.Speed = v;
             view.m_document->m_defaultParams.Speed = v;
         }},
    {.cam = true, .edit = kCamToolDia, .label = kCamLabelToolDia, .param = &CFrasParams::ToolDia},
};

PaneControls* CTarnvik4View::PaneOf(const PaneField& field) const
{
    if (!m_frame)
        return nullptr;
    return field.cam ? m_frame->CamControls() : m_frame->PropertiesControls();
}

double CTarnvik4View::ShownValue(PaneFieldId id, const TextObject& o) const
{
    static_assert(std::size(kPaneFields) == PaneFieldCount);
    const PaneField& f = kPaneFields[id];
    if (f.shown)
        return f.shown(*this, o);
    return f.param ? o.params.*f.param : o.params.*f.wholeParam;
}

void CTarnvik4View::ShowPaneField(PaneFieldId id)
{
    const PaneField& f = kPaneFields[id];
    PaneControls* p = PaneOf(f);
    if (!p || !m_currentObject)
        return;
    const double value = ShownValue(id, *m_currentObject);
    if (f.wholeParam)
        FuncMix::SetDlgInt(*p, f.edit, static_cast<int>(value));
    else
        FuncMix::SetDlgDouble(*p, f.edit, value);
}

bool CTarnvik4View::ApplyPaneField(PaneFieldId id)
{
    const PaneField& f = kPaneFields[id];
    PaneControls* p = PaneOf(f);
    TextObject* o = m_currentObject;
    if (!p || !o || !m_document)
        return false;
    const Shown shown(ShownValue(id, *o));
    double v = 0.0;
    bool accepted = false;
    if (f.wholeParam) {
        int n = 0;
        accepted = FuncMix::GetDlgInt(*p, f.edit, f.label, &n);
        v = n;
    } else {
        accepted = FuncMix::GetDlgDoubleInRange(*p, f.edit, f.label, f.min, f.max, &v);
    }
    bool applied = false;
    if (!accepted) {
        ShowPaneField(id);
    } else if (!(f.unchanged ? f.unchanged(*o, *p, v, shown) : shown.Matches(v))) {
        if (f.apply) {
            f.apply(*this, *o, *p, v);
        } else if (f.param) {
            o->params.*f.param = v;
            m_document->m_defaultParams.*f.param = v;
        } else {
            o->params.*f.wholeParam = static_cast<int>(v);
            m_document->m_defaultParams.*f.wholeParam = static_cast<int>(v);
        }
        applied = true;
    }
    if (f.relayoutAlways)
        o->Relayout();
    return applied;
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

// ---- Apply -------------------------------------------------------------------------------------

void CTarnvik4View::ApplyFieldX() { ApplyPaneField(FieldX); }
void CTarnvik4View::ApplyFieldY() { ApplyPaneField(FieldY); }
void CTarnvik4View::ApplyFieldWidth() { ApplyPaneField(FieldWidth); }
void CTarnvik4View::ApplyFieldHeight()
{
    if (!isCircle(m_currentObject))
        ApplyPaneField(FieldHeight);
}
void CTarnvik4View::ApplyFieldAngle() { ApplyPaneField(FieldAngle); }
void CTarnvik4View::ApplyFieldStartAngle() { ApplyPaneField(FieldStartAngle); }
void CTarnvik4View::ApplyFieldRadius() { ApplyPaneField(FieldRadius); }
void CTarnvik4View::ApplyFieldCharHeight() { ApplyPaneField(FieldCharHeight); }
void CTarnvik4View::ApplyFieldLetterSpacing() { ApplyPaneField(FieldLetterSpacing); }
void CTarnvik4View::ApplyFieldBoxWidth() { ApplyPaneField(FieldBoxWidth); }
bool CTarnvik4View::ApplyFieldToolNr() { return ApplyPaneField(FieldToolNr); }
bool CTarnvik4View::ApplyFieldDepthZ() { return ApplyPaneField(FieldDepthZ); }
bool CTarnvik4View::ApplyFieldFastHeightZ() { return ApplyPaneField(FieldFastHeightZ); }
bool CTarnvik4View::ApplyFieldFeedXY() { return ApplyPaneField(FieldFeedXY); }
bool CTarnvik4View::ApplyFieldFeedZ() { return ApplyPaneField(FieldFeedZ); }
bool CTarnvik4View::ApplyFieldSpeed() { return ApplyPaneField(FieldSpeed); }
bool CTarnvik4View::ApplyFieldToolDia() { return ApplyPaneField(FieldToolDia); }

void CTarnvik4View::OnApplyParams()
{
    if (!m_currentObject)
        RefreshPanes();
    TextObject* o = m_currentObject;
    if (!m_frame || !m_document || !o)
        return;
    // The fields hold another object's values: they are never written into
    // this one; the panes show it instead.
    if (!m_frame->PanesShow(o)) {
        SetCurrentObject(o);
        return;
    }
    // What Apply can change is the current object and the selected ones:
    // they are repainted where they are now and where Apply leaves them.
    auto invalidateChanging = [this, o] {
        InvalidateObject(*o);
        for (TextObject* object : m_document->SelectedObjects())
            InvalidateObject(*object);
    };
    invalidateChanging();
    // Every field it takes and the copy to the selection are one change.
    CTarnvik4Doc::UndoStep step(*m_document);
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
    // Defaults the store did not take keep Apply enabled: its box asks the
    // user to try again.
    const bool saved = m_document->SaveDefaults();
    // Apply changes the current object and the selected ones only; the
    // others stay as they were laid out.
    for (auto& object : m_document->Objects())
        if (object.get() == o || object->selected)
            object->Relayout();
    invalidateChanging();
    m_frame->SetPaneModified(saved ? 0 : 1);
    m_frame->FocusView();
}

// ---- Cancel ------------------------------------------------------------------------------------

void CTarnvik4View::ShowFieldAngle() { ShowPaneField(FieldAngle); }
void CTarnvik4View::ShowFieldStartAngle() { ShowPaneField(FieldStartAngle); }
void CTarnvik4View::ShowFieldRadius() { ShowPaneField(FieldRadius); }

void CTarnvik4View::OnRevertParams()
{
    if (!m_currentObject)
        RefreshPanes();
    TextObject* o = m_currentObject;
    PaneControls* c = m_frame ? m_frame->CamControls() : nullptr;
    if (!o || !m_frame || !m_frame->PropertiesControls() || !c)
        return;
    if (!m_frame->PanesShow(o)) {
        SetCurrentObject(o);
        return;
    }
    for (PaneFieldId id : {FieldX, FieldY, FieldWidth, FieldHeight})
        ShowPaneField(id);
    ShowFieldAngle();
    if (o->onArc) {
        ShowFieldStartAngle();
        ShowFieldRadius();
    }
    for (PaneFieldId id : {FieldToolNr, FieldDepthZ, FieldFastHeightZ, FieldFeedXY, FieldFeedZ, FieldSpeed})
        ShowPaneField(id);
    c->SetCurSel(kCamRotation, o->params.Speed < 0 ? 1 : 0);
    ShowPaneField(FieldToolDia);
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
    if (on == ((o->layoutFlags & TextObject::LayoutSpaceWithTool) != 0))
        return;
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
    MarkIfChanged(0, 1);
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
        text.push_back('0');
    double v = 0.0;
    if (!FuncMix::CheckNumberStr(text, &v))
        return;
    // The range Apply accepts; a value outside it waits for Apply's message.
    if (v < 0.0 || v > kMaxLetterSpacing || v == o->params.CharSpace)
        return;
    if (o->layoutFlags & TextObject::LayoutAspectByHeight) {
        const double d = v - o->params.CharSpace;
        o->params.CharSpace = v;
        o->SetSize(o->W + (o->GetTextLength() - 1) * d, o->H);
        FuncMix::SetDlgDouble(*p, kEditW, o->W);
    } else if (o->layoutFlags & TextObject::LayoutAspectByWidth) {
        o->params.CharSpace = v;
        const double a = (o->layoutFlags & TextObject::LayoutRatiosValid) ? o->ratioHW : o->GetAspectForWidth(o->W);
        o->SetSize(o->W, a * o->W);
        FuncMix::SetDlgDouble(*p, kEditH, o->H);
    } else {
        o->params.CharSpace = v;
    }
    {
        shared::SettingsAction action(CTarnvik4Doc::NotSavedText({L"Param.CharSpace"}));
        WriteSettingDouble(1, "Param.CharSpace", v);
    }
    o->Relayout();
    Invalidate();
    if (m_document)
        m_document->SetModifiedFlag(true);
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
    if (m_document && m_document->m_dynamicTextWidth == 1)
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
    // Only the edit steps; the object takes the value at Apply, which marks it.
    StepSpin(kEditBox, kLabelBox, delta);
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

void CTarnvik4View::MarkIfChanged(int32_t before, int32_t after)
{
    if (before != after && m_document)
        m_document->SetModifiedFlag(true);
}

void CTarnvik4View::OnFontSpacing()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    const int32_t before = o->layoutFlags;
    if (p->IsChecked(kCheckFontSpacing))
        o->layoutFlags &= ~TextObject::LayoutTight;
    else
        o->layoutFlags |= TextObject::LayoutTight;
    o->Relayout();
    Invalidate();
    MarkIfChanged(before, o->layoutFlags);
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
    const int32_t before = o->layoutFlags;
    if (!p->IsChecked(kCheckLock))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutStretch;
    else if (p->IsChecked(kRadioWidth))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByWidth;
    else
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByHeight;
    SetSizeModeEnabling();
    MarkIfChanged(before, o->layoutFlags);
}

void CTarnvik4View::OnSizeMode()
{
    PaneControls* p = m_frame ? m_frame->PropertiesControls() : nullptr;
    TextObject* o = m_currentObject;
    if (!p || !o)
        return;
    const int32_t keep = ~(TextObject::LayoutStretch | TextObject::LayoutBox | TextObject::LayoutAspectByWidth |
                           TextObject::LayoutAspectByHeight);
    const int32_t before = o->layoutFlags;
    if (p->IsChecked(kRadioWidth))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByWidth;
    else if (p->IsChecked(kRadioHeight))
        o->layoutFlags = (o->layoutFlags & keep) | TextObject::LayoutAspectByHeight;
    SetSizeModeEnabling();
    MarkIfChanged(before, o->layoutFlags);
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
    const int32_t before = material->shape;
    if (index == 0) {
        material->frame.keepAspect = 2;
        material->SetShape(TextMaterial::ShapeRectangle);
    } else if (index == 1) {
        material->SetShape(TextMaterial::ShapeCircle);
    }
    material->Relayout();
    m_document->RememberRoundWorkpiece();
    // The shape of every new workpiece of this run, whatever the store keeps.
    m_document->m_workpieceShape = index;
    {
        shared::SettingsAction action(CTarnvik4Doc::NotSavedText({L"IDC_PROPPANE_COMBO_MATERIAL_TYPE"}));
        WriteSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", index);
    }
    MarkIfChanged(before, material->shape);
    m_document->ZoomFit();
    RefreshPanes();
    m_frame->FocusView();
}
