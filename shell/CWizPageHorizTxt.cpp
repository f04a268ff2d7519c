/*
 * Runs the layout page of a horizontal text and, through the protected constructor with other
 * LayoutIds, its vertical and angled variants; a zero id marks a control a variant lacks, and the
 * loops skip it. The page is in normal mode, where position and size are typed and an aspect lock
 * can make one size follow the other, or in box mode. m_Flags records the choice: 1 normal without
 * lock, 4 locked with the width typed and the height following, 8 the reverse, 2 box. The driver
 * sets m_TextSize, which computes the following size for display, and m_FontUsesArcs, which forces
 * the lock.
 */
#include "shell/CWizPageHorizTxt.h"

#include "platform/CommandDispatcher.h"
#include "shared/EntryLimits.h"
#include "shared/FuncMix.h"
#include "shell/CCamParamDlg2.h"
#include "shared/LangText.h"
#include "shared/SettingsStore.h"

#include <QWidget>

#include <cmath>

namespace {
constexpr double kNoLower = shared::kAnyNumber.min;
constexpr double kNoUpper = shared::kAnyNumber.max;

} // namespace

CWizPageHorizTxt::CWizPageHorizTxt()
    : CWizPageHorizTxt(wizard::HorizIds())
{
}

CWizPageHorizTxt::CWizPageHorizTxt(const wizard::LayoutIds& ids)
    : CWizardPage(wizard::LayoutPage(ids), 3), m_ids(ids)
{
    wizard::ShowPicture(Panel(), ids.picNormal, ids.bmpNormal);
    wizard::ShowPicture(Panel(), ids.picBox, ids.bmpBox);
    DoDataExchange();
}

std::function<int(CFrasParams&)>& CWizPageHorizTxt::CamParamDialog()
{
    // One function shared by every page, the arc page too; it starts empty, so the real dialog
    // runs until a test sets it.
    static std::function<int(CFrasParams&)> dialog;
    return dialog;
}

void CWizPageHorizTxt::SetValues(int flags, double x, double y, double w, double h, double x2, double y2,
                                 double boxW, double boxH)
{
    m_EditX = x, m_EditY = y, m_EditW = w, m_EditH = h;
    m_EditX2 = x2, m_EditY2 = y2, m_EditBoxW = boxW, m_EditBoxH = boxH;
    m_Flags = flags;
    // Flags 1 and 2 clear the lock, 4 and 8 set it, and any other value leaves m_CheckAspect as it
    // was; every case marks the values as set.
    switch (flags) {
    case 1: m_CheckAspect = 0; m_bValuesSet = true; break;
    case 4:
    case 8: m_CheckAspect = 1; m_bValuesSet = true; break;
    case 2: m_CheckAspect = 0; m_bValuesSet = true; break;
    default: m_bValuesSet = true; break;
    }
}

void CWizPageHorizTxt::DoDataExchange()
{
    Panel().ApplyTexts([](const std::string& key) { return GetLangText(key); });
    SetPageTitle(GetLangText(m_ids.titleKey));
}

intptr_t CWizPageHorizTxt::OnPageActivated(uintptr_t, intptr_t)
{
    platform::ControlPanel& panel = Panel();
    m_MinW = 0.001;
    m_MinH = 0.001;
    if (m_bValuesSet) {
        FuncMix::SetDlgDouble(panel, m_ids.x, m_EditX);
        FuncMix::SetDlgDouble(panel, m_ids.y, m_EditY);
        FuncMix::SetDlgDouble(panel, m_ids.w, m_EditW);
        FuncMix::SetDlgDouble(panel, m_ids.h, m_EditH);
        if (IsAnglePage()) {
            FuncMix::SetDlgDouble(panel, m_ids.a, m_EditA);
            FuncMix::SetDlgDouble(panel, m_ids.a2, m_EditA2);
        }
        FuncMix::SetDlgDouble(panel, m_ids.x2, m_EditX2);
        FuncMix::SetDlgDouble(panel, m_ids.y2, m_EditY2);
        FuncMix::SetDlgDouble(panel, m_ids.bw, m_EditBoxW);
        FuncMix::SetDlgDouble(panel, m_ids.bh, m_EditBoxH);
        panel.CheckItem(m_ids.check, m_CheckAspect ? 1 : 0);
        // The flags follow the lock as the user left it; a lock that only a
        // font drawing arcs forced is the font's, and comes back with it.
        if (m_CheckAspect == 0 && (m_Flags == 4 || m_Flags == 8))
            m_Flags = 1;
        // Flags 1, 4 and 8 open normal mode and any other box mode; flags 2, or 0 given to
        // SetValues, both open box mode.
        if (m_Flags & (1 | 4 | 8))
            OnRadioModeNormal();
        else
            OnRadioModeBox();
    } else {
        // Without given values only the normal fields are zeroed, and no mode is chosen here.
        for (int id : {m_ids.x, m_ids.y, m_ids.w, m_ids.h, m_ids.a})
            if (id)
                panel.SetItemText(id, "0");
    }
    ShowAngles();
    // An unlocked page with neither aspect radio checked gets the height radio, so a later lock
    // has a side to follow.
    if (m_CheckAspect == 0 && !panel.IsChecked(m_ids.radioW) && !panel.IsChecked(m_ids.radioH))
        panel.CheckItem(m_ids.radioH, 1);
    return 0;
}

void CWizPageHorizTxt::ShowAngles()
{
    if (!IsAnglePage())
        return;
    wizard::SetPictureValues(Panel(), m_ids.picNormal, {m_EditA});
    wizard::SetPictureValues(Panel(), m_ids.picBox, {m_EditA2});
}

void CWizPageHorizTxt::EnableNormal(bool on)
{
    platform::ControlPanel& panel = Panel();
    for (int id : {m_ids.picNormal, m_ids.x, m_ids.y, m_ids.w, m_ids.h, m_ids.check, m_ids.radioW, m_ids.radioH, m_ids.a})
        if (id)
            panel.EnableItem(id, on);
}

void CWizPageHorizTxt::EnableBox(bool on)
{
    platform::ControlPanel& panel = Panel();
    for (int id : {m_ids.picBox, m_ids.x2, m_ids.y2, m_ids.bw, m_ids.bh, m_ids.a2})
        if (id)
            panel.EnableItem(id, on);
}

void CWizPageHorizTxt::OnRadioModeNormal()
{
    platform::ControlPanel& panel = Panel();
    panel.CheckItem(m_ids.radioBox, 0);
    panel.CheckItem(m_ids.radioNormal, 1);
    EnableBox(false);
    EnableNormal(true);
    // The lock is read from the check box before a font drawing arcs may force it.
    bool locked = panel.IsChecked(m_ids.check) == 1;
    // Such a font forces the lock with the height typed: flags 8 ticks the height radio below, and
    // the greyed check box cannot be undone.
    if (m_FontUsesArcs && m_FontUsesArcs()) {
        panel.CheckItem(m_ids.check, 1);
        panel.EnableItem(m_ids.check, false);
        locked = true;
        m_Flags = 8;
        panel.EnableItem(m_ids.radioW, true);
        panel.EnableItem(m_ids.radioH, true);
    } else {
        panel.EnableItem(m_ids.check, true);
        panel.EnableItem(m_ids.radioW, locked);
        panel.EnableItem(m_ids.radioH, locked);
    }
    if (m_Flags & 4) {
        panel.CheckItem(m_ids.check, 1);
        panel.CheckItem(m_ids.radioW, 1);
        panel.CheckItem(m_ids.radioH, 0);
    }
    if (m_Flags & 8) {
        panel.CheckItem(m_ids.check, 1);
        panel.CheckItem(m_ids.radioH, 1);
        panel.CheckItem(m_ids.radioW, 0);
    }
    // Unlocked normal text is flags 1, with the height radio as the default for a later lock.
    if (!locked) {
        m_Flags = 1;
        if (!panel.IsChecked(m_ids.radioW) && !panel.IsChecked(m_ids.radioH))
            panel.CheckItem(m_ids.radioH, 1);
    } else if (m_Flags != 4 && m_Flags != 8) {
        // Locked with flags still 1: the side comes from the radios, the width radio giving 4,
        // otherwise 8.
        m_Flags = panel.IsChecked(m_ids.radioW) == 1 ? 4 : 8;
    }
    EnableSizeFields();
}

void CWizPageHorizTxt::OnRadioModeBox()
{
    platform::ControlPanel& panel = Panel();
    panel.CheckItem(m_ids.radioNormal, 0);
    panel.CheckItem(m_ids.radioBox, 1);
    EnableNormal(false);
    EnableBox(true);
    m_Flags = 2;
}

void CWizPageHorizTxt::OnCheckAspect()
{
    platform::ControlPanel& panel = Panel();
    const bool checked = panel.IsChecked(m_ids.check) == 1;
    // m_CheckAspect mirrors the box, and OnPageActivated ticks the box from it on a later visit.
    m_CheckAspect = checked ? 1 : 0;
    panel.EnableItem(m_ids.radioW, checked);
    panel.EnableItem(m_ids.radioH, checked);
    if (checked)
        m_Flags = panel.IsChecked(m_ids.radioW) == 1 ? 4 : 8;
    else
        m_Flags = 1;
    EnableSizeFields();
}

void CWizPageHorizTxt::OnRadioAspectW()
{
    m_Flags = 4;
    EnableSizeFields();
}

void CWizPageHorizTxt::OnRadioAspectH()
{
    m_Flags = 8;
    EnableSizeFields();
}

void CWizPageHorizTxt::EnableSizeFields()
{
    // The size the kept aspect computes is the text's, not the field's: the
    // field is greyed so that nothing typed there goes unused.
    Panel().EnableItem(m_ids.w, m_Flags != 8);
    Panel().EnableItem(m_ids.h, m_Flags != 4);
    // An open field shows the user's own value again (a lock may have
    // shown a computed one there), the greyed one what the text will get.
    if (m_Flags != 8)
        FuncMix::SetDlgDouble(Panel(), m_ids.w, m_EditW);
    if (m_Flags != 4)
        FuncMix::SetDlgDouble(Panel(), m_ids.h, m_EditH);
    ShowFollowingSize();
}

void CWizPageHorizTxt::ShowFollowingSize()
{
    // Only a kept aspect has a following size, and only when the driver gave the callback.
    if ((m_Flags != 4 && m_Flags != 8) || !m_TextSize)
        return;
    double w = m_EditW, h = m_EditH;
    if (!m_TextSize(m_Flags, w, h))
        return;
    // Only shown: the members keep what the user typed, and the text is
    // made from the open one. (A text that gives no size, as one without
    // ink, leaves the field as it is.)
    const double size = m_Flags == 4 ? h : w;
    // Rejects zero, negative, infinite and NaN sizes; NaN fails the comparison.
    if (!(size > 0.0) || !std::isfinite(size))
        return;
    // Flags 4 writes the height field, flags 8 the width field.
    FuncMix::SetDlgDouble(Panel(), m_Flags == 4 ? m_ids.h : m_ids.w, size);
}

void CWizPageHorizTxt::OnButtonMillParam()
{
    m_MillParamChanged = CamParamDialog() ? CamParamDialog()(m_MillParams) : RunCamParamDialog(m_MillParams);
}

void CWizPageHorizTxt::OnNotify(int id, int code)
{
    if (code != platform::kNotifyClicked)
        return;
    if (id == m_ids.radioNormal)
        OnRadioModeNormal();
    else if (id == m_ids.radioBox)
        OnRadioModeBox();
    else if (id == m_ids.check)
        OnCheckAspect();
    else if (id == m_ids.radioW)
        OnRadioAspectW();
    else if (id == m_ids.radioH)
        OnRadioAspectH();
    else if (id == m_ids.button)
        OnButtonMillParam();
}

bool CWizPageHorizTxt::CheckField(int edit, int label, double min, double max, double& member, bool refocus)
{
    double value = 0.0;
    const bool accepted = FuncMix::GetWndDoubleInRange(Panel(), edit, label, min, max, &value);
    FieldChecked(edit, accepted);
    if (accepted) {
        member = value;
        return true;
    }
    if (refocus)
        if (QWidget* w = Panel().control(edit))
            w->setFocus();
    return false;
}

void CWizPageHorizTxt::OnKillFocus(int id)
{
    const auto& i = m_ids;
    // The box fields of the vertical and angled pages leave the focus where the user put it.
    const bool boxRefocus = &m_ids == &wizard::HorizIds();
    // The angle ids are tested only when nonzero, so a missing angle field cannot match.
    if (id == i.x)
        CheckField(i.x, i.lx, kNoLower, kNoUpper, m_EditX, true);
    else if (id == i.y)
        CheckField(i.y, i.ly, kNoLower, kNoUpper, m_EditY, true);
    else if (id == i.w) {
        // A newly typed size changes the greyed one shown beside it.
        if (CheckField(i.w, i.lw, m_MinW, kNoUpper, m_EditW, true))
            ShowFollowingSize();
    } else if (id == i.h) {
        if (CheckField(i.h, i.lh, m_MinH, kNoUpper, m_EditH, true))
            ShowFollowingSize();
    }
    else if (i.a && id == i.a) {
        if (CheckField(i.a, i.la, -180, 360, m_EditA, true))
            ShowAngles();
    } else if (i.a2 && id == i.a2) {
        // The second angle never takes the focus back.
        if (CheckField(i.a2, i.la2, -180, 360, m_EditA2, false))
            ShowAngles();
    }
    else if (id == i.x2)
        CheckField(i.x2, i.lx2, kNoLower, kNoUpper, m_EditX2, boxRefocus);
    else if (id == i.y2)
        CheckField(i.y2, i.ly2, kNoLower, kNoUpper, m_EditY2, boxRefocus);
    else if (id == i.bw)
        CheckField(i.bw, i.lbw, m_MinW, kNoUpper, m_EditBoxW, boxRefocus);
    else if (id == i.bh)
        CheckField(i.bh, i.lbh, m_MinH, kNoUpper, m_EditBoxH, boxRefocus);
}
