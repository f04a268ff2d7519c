#pragma once
// The layout page of a horizontal text: start point and size of normal text,
// or start point, cell width and letter height of box text, the aspect lock
// and the milling-parameter button. The vertical and angled pages are
// variants of it with their own controls.

#include "model/CFrasParams.h"
#include "shell/CWizardPage.h"
#include "shell/WizardTables.h"

#include <functional>

class CWizPageHorizTxt : public CWizardPage {
public:
    CWizPageHorizTxt();

    void SetValues(int flags, double x, double y, double w, double h, double x2, double y2, double boxW, double boxH);

    intptr_t OnPageActivated(uintptr_t wParam, intptr_t lParam) override;
    void DoDataExchange() override;
    void OnNotify(int id, int code) override;
    void OnKillFocus(int id) override;

    void OnRadioModeNormal();
    void OnRadioModeBox();
    void OnCheckAspect();
    void OnRadioAspectW();
    void OnRadioAspectH();
    void OnButtonMillParam();

    // Tests put a stand-in for the milling-parameter dialog here; empty runs
    // the dialog itself (1 after OK, when it has put the confirmed values in
    // the parameters and stored them as the defaults, else 0).
    static std::function<int(CFrasParams&)>& CamParamDialog();

    // The size the text will get of a text that keeps its aspect (flags 4 or
    // 8): computes the height from the width, or the width from the height;
    // false when it cannot be known. The driver sets it from the first page.
    std::function<bool(int flags, double& width, double& height)> m_TextSize;
    // Whether the font chosen on the first page draws arcs (its aspect is
    // then locked); the driver sets it. Without it the font draws none.
    std::function<bool()> m_FontUsesArcs;

    double m_EditX = 0, m_EditY = 0, m_EditW = 0, m_EditH = 0;
    double m_EditA = 0; // angle page only (clockwise degrees)
    bool m_bValuesSet = false;
    double m_MinW = 0.001, m_MinH = 0.001;
    int m_MillParamChanged = 0;
    // The milling parameters the dialog opens with (the driver gives the
    // document's defaults) and, after its OK, the confirmed ones.
    CFrasParams m_MillParams;
    double m_EditX2 = 0, m_EditY2 = 0, m_EditBoxW = 0, m_EditBoxH = 0;
    int m_Flags = 0;
    int m_CheckAspect = 0;
    double m_EditA2 = 0; // angle page only

    const wizard::LayoutIds& Ids() const { return m_ids; }

protected:
    explicit CWizPageHorizTxt(const wizard::LayoutIds& ids);
    bool IsAnglePage() const { return m_ids.a != 0; }

private:
    // The angle page's pictures turn by its two angles.
    void ShowAngles();
    void EnableNormal(bool on);
    void EnableBox(bool on);
    // Normal text: the width and height fields by the layout flags.
    void EnableSizeFields();
    // The greyed size of a kept aspect shows what the text gets.
    void ShowFollowingSize();
    bool CheckField(int edit, int label, double min, double max, double& member, bool refocus);
    const wizard::LayoutIds& m_ids;
};
