// The new-text wizard's driver: the page values from the per-user settings,
// the two-page wizard, the text after Finish, and the values stored again.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "platform/qt/ModalActivation.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CWizPageArcTxt.h"
#include "shell/CWizPageHorizTxt.h"
#include "shell/CWizPageTxtAndFnt.h"
#include "shell/CWizPageVertTxt.h"
#include "shell/CWizardPageAngTxt.h"
#include "shell/CWizardSheet.h"

#include <cmath>
#include <string>

namespace {

// One set of values for all four kinds, holding the defaults a page gets when the store has no
// key. The arc uses x, y, r, h, a1, a2, boxW and mode, while the straight kinds use the rest.
struct LayoutValues {
    double x = 10, y = 10, r = 40, w = 60, h = 20, a1 = 135, a = 45, a2 = 45, x2 = 0, y2 = 0, boxW = 0, fntH = 40;
    int mode = 1, checkAspect = 0, aspectW = 1;
};

// Read as the start-up seeds are: any number, a size only above 0.
void readD(const std::string& prefix, const char* suffix, double& value)
{
    CTarnvik4Doc::ReadLastUsedValue(prefix + suffix, value);
}
void readI(const std::string& prefix, const char* suffix, int& value) { ReadSettingInt(1, prefix + suffix, &value); }
// A value the reader would refuse is not stored: the key keeps what it held.
void writeD(shared::SettingsValues& out, const std::string& prefix, const char* suffix, double value)
{
    if (CTarnvik4Doc::LastUsedValueFits(prefix + suffix, value))
        out.emplace_back(platform::cp1252ToWide(prefix + suffix), SettingDoubleText(value));
}
void writeI(shared::SettingsValues& out, const std::string& prefix, const char* suffix, int value)
{
    out.emplace_back(platform::cp1252ToWide(prefix + suffix), SettingIntText(value));
}

// Any kind other than 1 to 3 gets the angled prefix, so the same prefix names both the read and
// the written keys of a kind.
const char* prefixOf(int kind)
{
    switch (kind) {
    case 1: return "IDC_HORZTXT_";
    case 2: return "IDC_VERTTXT_";
    case 3: return "IDC_ARCTXT_";
    default: return "IDC_ANGTXT_";
    }
}

// Each missing or refused key keeps its default. The arc starts its centre at 0,0 rather than
// 10,10 and reads only its own keys, while the angle keys A and A2 are read for kind 4 only.
LayoutValues readValues(int kind)
{
    LayoutValues v;
    const std::string p = prefixOf(kind);
    if (kind == 3) {
        v.x = 0, v.y = 0;
        readD(p, "EDIT_X", v.x), readD(p, "EDIT_Y", v.y), readD(p, "EDIT_R", v.r), readD(p, "EDIT_H", v.h);
        readD(p, "EDIT_A1", v.a1), readD(p, "EDIT_A2", v.a2), readD(p, "EDIT_BOXW", v.boxW);
        readI(p, "RADIO_MODE", v.mode);
        return v;
    }
    readD(p, "EDIT_X", v.x), readD(p, "EDIT_Y", v.y), readD(p, "EDIT_W", v.w), readD(p, "EDIT_H", v.h);
    if (kind == 4)
        readD(p, "EDIT_A", v.a), readD(p, "EDIT_A2", v.a2);
    readD(p, "EDIT_X2", v.x2), readD(p, "EDIT_Y2", v.y2), readD(p, "EDIT_BOXW", v.boxW), readD(p, "EDIT_FNTH", v.fntH);
    readI(p, "RADIO_MODE", v.mode), readI(p, "CHECK_ASPECT", v.checkAspect), readI(p, "RADIO_ASPECTW", v.aspectW);
    return v;
}

// Traced: an arc with mode 1 gives 1 and any other mode gives 2. For straight text, mode 2 gives
// 2; mode 1 without the aspect check gives 1; with the check, aspectW 1 gives 4 and any other
// aspectW, for example 0, gives 8.
int flagsOf(int kind, const LayoutValues& v)
{
    if (kind == 3)
        return v.mode == 1 ? 1 : 2;
    if (v.mode != 1)
        return 2;
    if (v.checkAspect != 1)
        return 1;
    return v.aspectW == 1 ? 4 : 8;
}

// The values arrive by copy, so DecodeMode can overwrite mode and aspect with those the confirmed
// page's flags imply, and the ints written always match the page rather than what was read.
shared::SettingsValues straightValues(int kind, const CWizPageHorizTxt& page, LayoutValues v)
{
    shared::SettingsValues out;
    const std::string p = prefixOf(kind);
    writeD(out, p, "EDIT_X", page.m_EditX), writeD(out, p, "EDIT_Y", page.m_EditY);
    writeD(out, p, "EDIT_W", page.m_EditW), writeD(out, p, "EDIT_H", page.m_EditH);
    if (kind == 4)
        writeD(out, p, "EDIT_A", page.m_EditA);
    writeD(out, p, "EDIT_X2", page.m_EditX2), writeD(out, p, "EDIT_Y2", page.m_EditY2);
    writeD(out, p, "EDIT_BOXW", page.m_EditBoxW), writeD(out, p, "EDIT_FNTH", page.m_EditBoxH);
    CWizardPageAngTxt::DecodeMode(page.m_Flags, v.mode, v.checkAspect, v.aspectW);
    writeI(out, p, "RADIO_MODE", v.mode), writeI(out, p, "CHECK_ASPECT", v.checkAspect);
    writeI(out, p, "RADIO_ASPECTW", v.aspectW);
    if (kind == 4)
        writeD(out, p, "EDIT_A2", page.m_EditA2);
    return out;
}

// The arc's radio mode is stored as the page holds it, with no decoding from flags.
shared::SettingsValues arcValues(const CWizPageArcTxt& arc)
{
    shared::SettingsValues out;
    const std::string p = prefixOf(3);
    writeD(out, p, "EDIT_X", arc.m_EditX), writeD(out, p, "EDIT_Y", arc.m_EditY), writeD(out, p, "EDIT_R", arc.m_EditR);
    writeD(out, p, "EDIT_H", arc.m_EditH), writeD(out, p, "EDIT_A1", arc.m_EditA1);
    writeD(out, p, "EDIT_A2", arc.m_EditA2), writeD(out, p, "EDIT_BOXW", arc.m_EditBoxW);
    writeI(out, p, "RADIO_MODE", arc.m_RadioMode);
    return out;
}

} // namespace

void CTarnvik4View::NewTextWizard(int kind)
{
    CTarnvik4Doc* doc = GetDocument();
    if (!doc)
        return;
    // Cleared on every call, even for an invalid kind or a cancelled wizard.
    m_pendingRotate = 0;
    {
        // The braces end the action before the wizard opens. The document's defaults are written
        // on every call, before the kind is checked.
        shared::SettingsAction action("The default milling parameters were not saved.");
        const CFrasParams& d = doc->m_defaultParams;
        WriteDefaultCamParams(d.ToolNr, d.ToolDia, d.FastHeightZ, d.DepthZ, d.FeedXY, d.FeedZ, d.Speed);
    }
    if (kind < 1 || kind > 4)
        return;
    const LayoutValues values = readValues(kind);
    const int flags = flagsOf(kind, values);

    // The text page comes first, then exactly one layout page. For kinds 1, 2 and 4, straight
    // points to a horizontal, vertical or angled page and arc stays null; for kind 3 it is the
    // reverse, so later code branches on straight alone.
    CWizardSheet sheet(platform::dialogOwner());
    auto* textPage = new CWizPageTxtAndFnt;
    textPage->m_pTrueTypeFonts = &doc->TrueTypeFonts();
    textPage->m_pSingleLineFonts = &doc->StrokeFonts();
    CWizPageHorizTxt* straight = nullptr;
    CWizPageArcTxt* arc = nullptr;
    const LayoutValues& v = values;
    switch (kind) {
    case 1:
        straight = new CWizPageHorizTxt;
        straight->SetValues(flags, v.x, v.y, v.w, v.h, v.x2, v.y2, v.boxW, v.fntH);
        break;
    case 2:
        straight = new CWizPageVertTxt;
        straight->SetValues(flags, v.x, v.y, v.w, v.h, v.x2, v.y2, v.boxW, v.fntH);
        break;
    case 3:
        arc = new CWizPageArcTxt;
        arc->SetValues(flags, v.x, v.y, v.r, v.h, v.a1, v.a2, v.boxW);
        break;
    default: {
        auto* angled = new CWizardPageAngTxt;
        angled->SetValues(v.x, v.y, v.w, v.h, v.a, v.x2, v.y2, v.boxW, v.fntH, v.a2, flags);
        straight = angled;
        break;
    }
    }
    // The milling-parameter dialog opens with the document's defaults.
    if (straight) {
        straight->m_MillParams = doc->m_defaultParams;
        // The layout page asks for the text size through this, which reads the text page's text
        // and font each time, so sizes follow edits made on the first page. Both pointers are
        // captured raw and are used while the sheet is alive.
        straight->m_TextSize = [this, textPage](int layoutFlags, double& w, double& h) {
            return WizardTextSize(textPage->m_Text, textPage->m_FontName, textPage->m_FontType, layoutFlags,
                                  textPage->m_bBold, textPage->m_bItalic, h, w);
        };
        straight->m_FontUsesArcs = [textPage] { return textPage->m_bFontUsesArcs; };
    } else {
        arc->m_MillParams = doc->m_defaultParams;
    }
    sheet.AddPage(textPage);
    if (straight)
        sheet.AddPage(straight);
    else
        sheet.AddPage(arc);
    // Any result other than 1 leaves without creating text or saving page values; the defaults
    // written above stay written.
    if (sheet.DoModal() != 1)
        return;

    const std::wstring text = textPage->m_Text;
    const std::string fontName = textPage->m_FontName;
    const int fontType = textPage->m_FontType;
    const bool bold = textPage->m_bBold;
    const bool italic = textPage->m_bItalic;
    // The values confirmed in the milling-parameter dialog, handed over as
    // they were typed: the store only remembers them for the next time.
    const int changed = straight ? straight->m_MillParamChanged : arc->m_MillParamChanged;
    if (changed == 1)
        doc->m_defaultParams = straight ? straight->m_MillParams : arc->m_MillParams;
    bool created = false;
    if (straight) {
        const CWizPageHorizTxt& s = *straight;
        // Flags 2 is box mode: the text is placed by the second point, box height and box width,
        // and for kind 4 by the second angle A2. Other flags use X, Y, H, W and angle A. Kind 1
        // gets angle 0, and kind 2 gets a fixed value already in radians, without conversion.
        const bool box = s.m_Flags == 2;
        double angle = 0.0;
        if (kind == 2)
            angle = 4.71238898038469;
        else if (kind == 4)
            angle = FuncMix::CwDegToRad(box ? s.m_EditA2 : s.m_EditA);
        if (box)
            created = CreateWizardText(text, fontName, fontType, s.m_Flags, bold, italic, s.m_EditX2, s.m_EditY2,
                                       s.m_EditBoxH, s.m_EditBoxW, angle);
        else
            created = CreateWizardText(text, fontName, fontType, s.m_Flags, bold, italic, s.m_EditX, s.m_EditY,
                                       s.m_EditH, s.m_EditW, angle);
    } else {
        const CWizPageArcTxt& a = *arc;
        // In arc box mode the end is the box width as typed; otherwise it is A2 converted from
        // degrees, as A1 always is.
        const double end = a.m_Flags == 2 ? a.m_EditBoxW : FuncMix::CwDegToRad(a.m_EditA2);
        created = CreateWizardArcText(text, fontName, fontType, a.m_bClockwise, a.m_Flags, bold, italic, a.m_EditX,
                                      a.m_EditY, a.m_EditR, a.m_EditH, FuncMix::CwDegToRad(a.m_EditA1), end);
    }
    // The page values and the recently used font, in one write.
    const shared::SettingsValues layout = straight ? straightValues(kind, *straight, values) : arcValues(*arc);
    shared::SettingsAction action("The values of the new text were not saved for the next new text.");
    // Refused by a busy store, they go with the store's next write: the
    // change owns what it writes.
    RewriteIniValuesW(shared::kStoreUser, [layout, kind, fontType, fontName](const SettingsSnapshot& store,
                                                                              std::function<bool(std::wstring_view)>&,
                                                                              shared::SettingsValues& out) {
        // The write's values are replaced by the page values, and only horizontal text (kind 1)
        // appends the last used font.
        out = layout;
        if (kind == 1)
            CWizPageTxtAndFnt::AddLastUsedFont(store, fontType, fontName, out);
    });
    // A missing font made nothing: nothing to mark or to undo.
    if (!created)
        return;
    // Reached only when text was created: undo recording is switched on and the document is marked
    // modified.
    doc->m_undoRecording = true;
    doc->SetModifiedFlag(true);
}
