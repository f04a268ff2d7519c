// The main frame's two working panes: filling the CAM-parameter pane and the
// properties pane from an object, their language texts, the font list, the
// change marks of the CAM labels and the enabling of the properties controls.

#include "shell/CMainFrame.h"

#include "document/CTarnvik4Doc.h"
#include "model/DocumentServices.h"
#include "model/StdText.h"
#include "model/TextMaterial.h"
#include "model/TextObject.h"
#include "model/TrueTypeText.h"
#include "platform/CNumber.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shell/CCamParamPane.h"
#include "shell/CPropertiesPane.h"
#include "shell/CViewWindow.h"
#include "shell/CommandIds.h"

#include <algorithm>
#include <cmath>

namespace {

// Used once, by the arc branch of UpdatePropertiesPane: an end angle above one full turn in
// radians is shown less one turn.
constexpr double kTwoPi = 6.283185307179586;

// Every control of the properties pane but the buttons, label 1094 and the
// group box around the letter spacing.
constexpr int kHiddenOnChange[] = {1010, 1093, 1021, 1011, 1012, 1015, 1014, 1004, 1016, 1017, 1005, 1018,
                                   1065, 1019, 1020, 1023, 1022, 1024, 1025, 1027, 1026, 1064, 1028, 1029,
                                   1108, 1030, 1135, 1136, 1139, 1177, 1137, 1138, 1006, 1140, 1141, 1191};

// The controls that a selection of several objects disables.
constexpr int kPropertiesControls[] = {1021, 1010, 1011, 1012, 1014, 1015, 1016, 1017, 1018, 1065, 1091, 1090,
                                       1191, 1135, 1136, 1137, 1138, 1006, 1140, 1019, 1020, 1004, 1005};

// The CAM labels that carry change marks, in the order of the flags.
constexpr int kMarkedCamLabels[] = {1033, 1038, 1036, 1035, 1037, 1115, 1034, 1039};

// The edits of the properties pane and the fields of the CAM-parameter pane.
constexpr int kPropertiesEdits[] = {1021, 1011, 1012, 1014, 1015, 1016, 1004, 1017, 1005, 1018, 1006};
// Tool number, depth, fast height, XY feed, Z feed, speed and tool diameter, in the order
// UpdateCamParamPane fills them; 1005, 1006 and 1010 are other controls here than in the
// properties tables, since each table goes only with its own pane.
constexpr int kCamEdits[] = {1089, 1005, 1006, 1007, 1008, 1009, 1010};
constexpr int kCamRotation = 1114;
// 1093 is the same id as CPropertiesPane::kMaterialList; it is outside kPropertiesControls, so it
// is enabled and disabled on its own.
constexpr int kMaterialShape = 1093;
// Both buttons are in kPropertiesControls, so EnablePropertiesControls switches them, but
// UpdatePropertiesPane leaves them out when it enables fields.
constexpr int kApplyButton = 1090, kRevertButton = 1091;

// Formats with %f, six decimals, and passes the string through FuncMix::FormatNumber with 4 before
// writing it.
void setDouble(PaneControls& pane, int id, double value)
{
    std::string text = platform::cFormat("%f", value);
    FuncMix::FormatNumber(text, 4);
    pane.SetItemText(id, text);
}

void showItems(PaneControls& pane, std::initializer_list<int> ids, bool visible = true)
{
    for (int id : ids)
        pane.ShowItem(id, visible);
}

void label(PaneControls& pane, int id, const char* key) { pane.SetItemText(id, GetLangText(key)); }

} // namespace

PaneControls* CMainFrame::PropertiesControls() { return m_propControls.get(); }
PaneControls* CMainFrame::CamControls() { return m_camControls.get(); }

void CMainFrame::FocusView()
{
    if (m_viewWnd)
        m_viewWnd->setFocus(Qt::OtherFocusReason);
}

// ---- CAM-parameter pane ------------------------------------------------------------------

void CMainFrame::UpdateCamParamPane(TextObject* object)
{
    // A null object or a missing pane leaves the fields as they are; emptying them is ClearPanes'
    // job.
    if (!object || !m_camPane)
        return;
    // The flag is saved and put back rather than cleared, so a caller that had already set it
    // finds it still set afterwards.
    const bool filling = m_filling;
    m_filling = true;
    // Every field is enabled first, since ClearPanes disables them all.
    for (int id : kCamEdits)
        m_camPane->EnableItem(id, true);
    m_camPane->EnableItem(kCamRotation, true);
    const CFrasParams& p = object->params;
    m_camPane->SetItemText(1089, platform::cFormat("%d", p.ToolNr));
    m_camPane->SetItemText(1005, platform::cFormat("%.3f", p.DepthZ));
    m_camPane->SetItemText(1006, platform::cFormat("%.3f", p.FastHeightZ));
    m_camPane->SetItemText(1007, platform::cFormat("%.3f", p.FeedXY));
    m_camPane->SetItemText(1008, platform::cFormat("%.3f", p.FeedZ));
    double speed = p.Speed;
    // The sign of Speed carries the rotation: Speed -12000 selects rotation entry 1 and shows
    // 12000.000, while 12000 selects entry 0 with the same text.
    if (speed < 0) {
        m_camPane->SetCurSel(1114, 1);
        speed = -speed;
    } else {
        m_camPane->SetCurSel(1114, 0);
    }
    m_camPane->SetItemText(1009, platform::cFormat("%.3f", speed));
    m_camPane->SetItemText(1010, platform::cFormat("%.3f", p.ToolDia));
    m_filling = filling;
    // From here the pane edits this object with no pending changes, which is the state
    // UpdatePaneButtons then sees.
    m_camObject = object;
    m_paneModified = 0;
    UpdatePaneButtons();
}

void CMainFrame::ClearPanes()
{
    if (!m_propPane || !m_camPane)
        return;
    // Unlike UpdateCamParamPane, this sets the filling flag and clears it at the end instead of
    // restoring the earlier value.
    m_filling = true;
    for (int id : kPropertiesEdits)
        m_propControls->SetItemText(id, "");
    // This also disables 1090 and 1091; the shape list is not in that table, so it is disabled
    // separately.
    EnablePropertiesControls(false);
    m_propControls->EnableItem(kMaterialShape, false);
    for (int id : kCamEdits) {
        m_camPane->SetItemText(id, "");
        m_camPane->EnableItem(id, false);
    }
    m_camPane->EnableItem(kCamRotation, false);
    m_filling = false;
    m_propertiesObject = nullptr;
    m_camObject = nullptr;
    m_paneModified = 0;
    UpdatePaneButtons();
}

void CMainFrame::TranslateCamParamPane()
{
    if (!m_camPane)
        return;
    // Label ids with their language keys; the same eight ids carry the change marks of
    // MarkChangedCamParams.
    static const std::pair<int, const char*> labels[] = {
        {1039, "IDC_CAMPANE_STAT_TOOLNR"}, {1038, "IDC_CAMPANE_STAT_CUTDEPTH"}, {1037, "IDC_CAMPANE_STAT_FASTHEIGHT"},
        {1036, "IDC_CAMPANE_STAT_FEEDXY"}, {1035, "IDC_CAMPANE_STAT_FEEDZ"},     {1034, "IDC_CAMPANE_STAT_SPEED"},
        {1033, "IDC_CAMPANE_STAT_TOOLDIA"}, {1115, "IDC_CAMPANE_STAT_ROT"}};
    for (const auto& [id, key] : labels) {
        if (m_camPane->hasControl(id))
            label(*m_camControls, id, key);
    }
    m_camControls->FillRotationCombo(GetLangText("IDC_CAMPANE_COMBO_ROT_CWTXT"),
                                     GetLangText("IDC_CAMPANE_COMBO_ROT_CCWTXT"));
    // The CAM pane's Apply and Cancel tooltips use the properties pane's language keys.
    m_camPane->SetToolTip(ids::IDC_APPLY, GetLangText("IDC_PROPPANE_BTN_APLY_CHANGES_ToolTip"));
    m_camPane->SetToolTip(ids::IDC_CANCEL_CHANGES, GetLangText("IDC_PROPPANE_BTN_CANCEL_CHANGES_ToolTip"));
}

void CMainFrame::SetChangedMarker(platform::ControlPanel& pane, int labelId, bool on)
{
    // The mark is a trailing '*': "Feed XY" with on becomes "Feed XY*" and stays so when set
    // again; clearing strips every '*' in the text.
    const std::string text = pane.GetItemText(labelId);
    const bool marked = !text.empty() && text.back() == '*';
    if (on && !marked) {
        pane.SetItemText(labelId, text + "*");
    } else if (!on && marked) {
        std::string plain = text;
        plain.erase(std::remove(plain.begin(), plain.end(), '*'), plain.end());
        pane.SetItemText(labelId, plain);
    }
}

void CMainFrame::MarkChangedCamParams(bool toolDia, bool depth, bool feedXY, bool feedZ, bool fastHeight,
                                      bool rotation, bool speed, bool toolNr)
{
    if (!m_camPane)
        return;
    // Flag i goes to kMarkedCamLabels[i]: toolDia to 1033, depth to 1038, rotation to 1115, toolNr
    // to 1039, matching the keys TranslateCamParamPane gives those ids.
    const bool flags[] = {toolDia, depth, feedXY, feedZ, fastHeight, rotation, speed, toolNr};
    bool any = false;
    for (size_t i = 0; i < std::size(flags); ++i) {
        SetChangedMarker(*m_camPane, kMarkedCamLabels[i], flags[i]);
        any = any || flags[i];
    }
    // Any set flag raises the modified state; all flags clear leave it as it was, and the fills
    // and ClearPanes reset it to 0.
    if (any)
        m_paneModified = 1;
}

// ---- properties pane ---------------------------------------------------------------------

void CMainFrame::EnablePropertiesControls(bool enable)
{
    if (!m_propPane)
        return;
    // 1010 in this table reaches the font combo through CPropertiesPane::EnableItem.
    for (int id : kPropertiesControls)
        m_propControls->EnableItem(id, enable);
}

void CMainFrame::TranslatePropertiesPane()
{
    if (!m_propPane)
        return;
    static const std::pair<int, const char*> labels[] = {
        {1022, "IDC_PROPPANE_STAT_TEXT"},        {1023, "IDC_PROPPANE_STAT_FONT"},
        {1024, "IDC_PROPPANE_STAT_XSTART"},      {1025, "IDC_PROPPANE_STAT_YSTART"},
        {1027, "IDC_PROPPANE_STAT_HEIGHT"},      {1026, "IDC_PROPPANE_STAT_WIDTH"},
        {1064, "IDC_PROPPANE_STAT_A1"},          {1028, "IDC_PROPPANE_STAT_A2"},
        {1094, "IDC_PROPPANE_STAT_MATERIAL_TYPE"}, {1029, "IDC_PROPPANE_STAT_RADIUS"},
        {1030, "IDC_PROPPANE_STAT_CHARSPACE"},   {1019, "IDC_PROPPANE_CHECK_MIRRX"},
        {1020, "IDC_PROPPANE_CHECK_MIRRY"},      {1108, "IDC_PROPPANE_STAT_CHARHEIGHT"},
        {1135, "IDC_PROPPANE_CHECK_FONTSPACE"},  {1177, "IDC_PROPPANE_STATTXT_RATIO"},
        {1137, "IDC_PROPPANE_RADIO_TOWIDTH"},    {1138, "IDC_PROPPANE_RADIO_TOHEIGHT"},
        {1141, "IDC_PROPPANE_STAT_BOXWIDTH"}};
    for (const auto& [id, key] : labels) {
        if (m_propPane->hasControl(id))
            label(*m_propControls, id, key);
    }
    // The labels the object on show gets by its kind, not the plain ones above.
    LabelPropertiesByKind();
    // Refilling empties the shape list and selects the stored setting, which need not match the
    // workpiece on show.
    m_propControls->FillMaterialTypes(GetLangText("IDC_PROPPANE_COMBO_MATERIAL_TYPE1"),
                                      GetLangText("IDC_PROPPANE_COMBO_MATERIAL_TYPE2"));
    // A workpiece on show keeps its own shape in the refilled list.
    if (m_lastKind == TextObject::KindMaterial)
        m_propControls->SetCurSel(1093, m_lastArc == 3 ? 1 : 0);
    m_propPane->SetToolTip(ids::IDC_APPLY, GetLangText("IDC_PROPPANE_BTN_APLY_CHANGES_ToolTip"));
    m_propPane->SetToolTip(ids::IDC_CANCEL_CHANGES, GetLangText("IDC_PROPPANE_BTN_CANCEL_CHANGES_ToolTip"));
}

void CMainFrame::FillPropertiesFontList(CTarnvik4Doc& document)
{
    if (m_propControls)
        m_propControls->FillFonts(document);
}

void CMainFrame::SelectFontInList(const std::string& name)
{
    if (m_propControls)
        m_propControls->SelectFont(name);
}

int CMainFrame::GetSelectedFont(std::string& name, int& kind) const
{
    // Without pane controls the answer is row -1, an empty name and kind -1.
    if (!m_propControls) {
        name.clear();
        kind = -1;
        return -1;
    }
    return m_propControls->GetSelectedFont(name, kind);
}

void CMainFrame::UpdatePropertiesPane(TextObject* object)
{
    if (!object || !m_propPane)
        return;
    CPropertiesPane& p = *m_propControls;
    // Set for the whole fill and cleared at the end, not restored.
    m_filling = true;
    const int32_t flags = object->layoutFlags;
    // Everything is hidden only when kind, arc state or layout flags differ from the last object
    // shown, and each branch below shows its own group; with the same three values the shown
    // controls stay as they were.
    if (object->kind != m_lastKind || object->onArc != m_lastArc || flags != m_lastLayoutFlags) {
        for (int id : kHiddenOnChange)
            p.ShowItem(id, false);
    }
    // Every field starts enabled; the object's steps below take away what it
    // does not allow, whatever an earlier object or selection left.
    for (int id : kPropertiesControls) {
        // Apply and Cancel keep whatever state they had.
        if (id != kApplyButton && id != kRevertButton)
            p.EnableItem(id, true);
    }
    // The shape list is enabled for every kind, since ClearPanes disables it.
    p.EnableItem(kMaterialShape, true);
    if (object->kind == TextObject::KindMaterial) {
        const auto* material = dynamic_cast<const TextMaterial*>(object);
        // A failed cast counts as a rectangle.
        const bool circle = material && material->shape != TextMaterial::ShapeRectangle;
        p.ShowItem(1093, true);
        // The list shows the workpiece's own shape; the stored choice only
        // decides the shape of the next new document.
        p.SetCurSel(1093, circle ? 1 : 0);
        // Both shapes use the width field; for a circle m_lastArc becomes 3, and
        // LabelPropertiesByKind then labels it as the diameter.
        p.EnableItem(1014, true);
        setDouble(p, 1014, object->W);
        if (circle) {
            showItems(p, {1014, 1026});
            m_lastArc = 3;
        } else {
            showItems(p, {1011, 1012, 1015, 1014, 1024, 1025, 1027, 1026});
            setDouble(p, 1011, object->X);
            setDouble(p, 1012, object->Y);
            setDouble(p, 1015, object->H);
            m_lastArc = 2;
        }
    } else if (object->kind == TextObject::KindTrueType || object->kind == TextObject::KindStdText) {
        // The controls every text has, whether straight or on an arc.
        showItems(p, {1010, 1021, 1011, 1012, 1016, 1018, 1065, 1019, 1020, 1022, 1024, 1025, 1028, 1030});
        p.EnableItem(1016, true);
        std::string fontName;
        if (auto* tt = dynamic_cast<TrueTypeText*>(object)) {
            // TrueType text goes in through the wide setter, StdText's through the narrow one.
            p.SetItemTextW(1021, tt->text);
            fontName = tt->FaceName();
        } else if (auto* st = dynamic_cast<StdText*>(object)) {
            p.SetItemText(1021, st->text);
            // A StdText without a font leaves the name empty.
            if (st->Font())
                fontName = st->Font()->FileName();
        }
        // A text whose font is missing shows no font, not the previous text's.
        m_propControls->SelectFont(fontName);
        setDouble(p, 1011, object->X);
        setDouble(p, 1012, object->Y);
        setDouble(p, 1014, object->W);
        setDouble(p, 1015, object->H);
        // On a straight text 1016 holds the angle; the arc branch below reuses it for the end
        // angle.
        setDouble(p, 1016, FuncMix::CwRadToDeg(object->angle));
        setDouble(p, 1018, object->params.CharSpace);
        p.CheckItem(1019, object->mirrorX == 1);
        p.CheckItem(1020, object->mirrorY == 1);
        // 1135 is checked when the layout is not tight; 1191 follows the space-with-tool flag.
        p.CheckItem(1135, (flags & TextObject::LayoutTight) == 0);
        p.CheckItem(1191, (flags & TextObject::LayoutSpaceWithTool) != 0);
        const bool arcsFont = object->usesArcs == 1;
        if (object->onArc == 0) {
            showItems(p, {1015, 1027, 1014, 1026});
            // An arcs font locks the width here, though the stretch and aspect steps below can
            // enable it again.
            p.EnableItem(1014, !arcsFont);
            const int32_t byWidth = TextObject::LayoutAspectByWidth;
            const int32_t byHeight = TextObject::LayoutAspectByHeight;
            // Stretch or an aspect lock shows the ratio group and hides the box-width group; with
            // LayoutAspectByWidth the height is locked and the width free, with only LayoutStretch
            // both stay editable.
            if (flags & (TextObject::LayoutStretch | byWidth | byHeight)) {
                showItems(p, {1135, 1136, 1139, 1177, 1137, 1138, 1191});
                showItems(p, {1006, 1140, 1141}, false);
                if (flags & byWidth) {
                    p.EnableItem(1015, false);
                    p.EnableItem(1014, true);
                } else if (flags & byHeight) {
                    p.EnableItem(1015, true);
                    p.EnableItem(1014, false);
                } else {
                    p.EnableItem(1015, true);
                    p.EnableItem(1014, true);
                }
            } else if (flags & TextObject::LayoutBox) {
                showItems(p, {1135, 1136, 1139, 1177, 1137, 1138}, false);
                showItems(p, {1018, 1065, 1030, 1006, 1140, 1141});
                p.EnableItem(1015, true);
                p.EnableItem(1014, false);
            }
            // The aspect box is checked, and its two radios usable, only when an aspect flag is
            // set; an arcs font disables the box itself.
            p.EnableItem(1136, !arcsFont);
            if ((flags & (byWidth | byHeight)) == 0) {
                p.CheckItem(1136, 0);
                p.EnableItem(1137, false);
                p.EnableItem(1138, false);
            } else {
                p.CheckItem(1136, 1);
                p.EnableItem(1137, true);
                p.EnableItem(1138, true);
            }
            if (flags & TextObject::LayoutBox)
                setDouble(p, 1006, object->boxWidth);
            if (flags & byWidth) {
                p.CheckItem(1137, 1);
                p.CheckItem(1138, 0);
            } else if (flags & byHeight) {
                p.CheckItem(1138, 1);
                p.CheckItem(1137, 0);
            }
        } else {
            // Arc text: radius, start angle (1004), end angle (1016) and height (1005) take the
            // place of the straight-text size fields.
            showItems(p, {1017, 1029});
            setDouble(p, 1017, object->radius);
            showItems(p, {1004, 1064, 1016, 1028, 1005, 1108, 1191});
            setDouble(p, 1004, FuncMix::CwRadToDeg(object->angle));
            // Example: an end angle of 7.0 radians is shown as 7.0 - 6.2832 = 0.7168 radians in
            // degrees; only one turn is taken off.
            double end = object->endAngle;
            if (end > kTwoPi)
                end -= kTwoPi;
            setDouble(p, 1016, FuncMix::CwRadToDeg(end));
            setDouble(p, 1005, object->H);
            // In box layout the end angle is locked and the box width shown; otherwise the end
            // angle is editable and the box group hidden.
            if (flags & TextObject::LayoutBox) {
                p.EnableItem(1016, false);
                showItems(p, {1006, 1140, 1141});
                setDouble(p, 1006, object->boxWidth);
            } else {
                p.EnableItem(1016, true);
                showItems(p, {1006, 1140, 1141}, false);
            }
        }
        m_lastArc = object->onArc;
    }
    // Several selected texts: only X and Y, which move them all.
    if (m_selectionCount > 1) {
        EnablePropertiesControls(false);
        p.EnableItem(1011, true);
        p.EnableItem(1012, true);
    }
    // Stored after the branches so the next call compares against this object;
    // LabelPropertiesByKind reads them, so it runs after.
    m_lastKind = object->kind;
    m_lastLayoutFlags = flags;
    LabelPropertiesByKind();
    m_propertiesObject = object;
    m_filling = false;
}

// Reads only m_lastKind, m_lastArc and m_lastLayoutFlags, so it labels for the last object
// UpdatePropertiesPane filled.
void CMainFrame::LabelPropertiesByKind()
{
    // Base labels: a straight text, a rectangular workpiece, and the labels of a
    // kind that has none of its own.
    const char* x = "IDC_PROPPANE_STAT_XSTART";
    const char* y = "IDC_PROPPANE_STAT_YSTART";
    const char* endAngle = "IDC_PROPPANE_STAT_A2";
    const char* width = "IDC_PROPPANE_STAT_WIDTH";
    const char* spacing = "IDC_PROPPANE_STAT_CHARSPACE";
    const char* boxWidth = "IDC_PROPPANE_STAT_BOXWIDTH";
    const bool text = m_lastKind == TextObject::KindTrueType || m_lastKind == TextObject::KindStdText;
    // Example: a circular workpiece changes only the width label, to the diameter.
    if (m_lastKind == TextObject::KindMaterial && m_lastArc == 3) {
        width = "IDC_PROPPANE_STAT_DIAMETER";
    } else if (text && m_lastArc != 0) {
        // The workpiece's position is never an arc's centre: only texts get here.
        x = "IDC_PROPPANE_STAT_XSTART_ARCMODE";
        y = "IDC_PROPPANE_STAT_YSTART_ARCMODE";
        endAngle = "IDC_PROPPANE_STAT_A2_ARCMODE";
        // An arc text in box layout also gets angle labels for spacing and box width.
        if (m_lastLayoutFlags & TextObject::LayoutBox) {
            spacing = "IDC_PROPPANE_STAT_CHARSPACE_ANGLE";
            boxWidth = "IDC_PROPPANE_STAT_BOXWIDTH_ANGLE";
        }
    }
    // All six are written each time, without a hasControl check, so a base key replaces any
    // earlier kind-specific text.
    const std::pair<int, const char*> labels[] = {{1024, x},     {1025, y},       {1028, endAngle},
                                                  {1026, width}, {1030, spacing}, {1141, boxWidth}};
    for (const auto& [id, key] : labels)
        label(*m_propControls, id, key);
}
