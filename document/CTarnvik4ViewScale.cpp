// The view's Zoom In and the scale controls of the ribbon: the combo that
// chooses percent, width or height, the value edit and the Scale button.
#include "document/CTarnvik4View.h"

#include "document/CTarnvik4Doc.h"
#include "document/DocumentFrame.h"
#include "model/CMMDisplay.h"
#include "model/TextObject.h"
#include "platform/CommandDispatcher.h"
#include "platform/CNumber.h"
#include "platform/DialogItems.h"
#include "shared/FuncMix.h"

namespace {

// The one ribbon edit that writeScaleValue fills and OnEditBtnScale reads back, so both ends use
// this id.
constexpr int kScaleValueEdit = 32808; // ID_EDIT_EDIT_SCALEVALUE

} // namespace

void CTarnvik4View::ZoomIn()
{
    // After the display changes, the document's objects are updated before the repaint; with no
    // document, only the repaint happens.
    theDisplay.ZoomPercent(20);
    if (m_document)
        m_document->UpdateAllObjects();
    Invalidate();
}

namespace {

// The value edit shows the number with at most three decimals.
void writeScaleValue(DocumentFrame* frame, std::string& shown, double value)
{
    // m_scaleValue keeps the text with at most three decimals, while the ribbon edit gets the
    // number itself, and only when the frame has a ribbon.
    shown = platform::cFormatFixed(value);
    FuncMix::FormatNumber(shown, 3);
    if (platform::RibbonEdits* ribbon = frame ? frame->Ribbon() : nullptr)
        FuncMix::SetRibbonDouble(*ribbon, kScaleValueEdit, 3, value);
}

} // namespace

void CTarnvik4View::SetScaleModePercent()
{
    // Percent mode shows 100 whatever is selected.
    m_scaleMode = 0;
    writeScaleValue(m_frame, m_scaleValue, 100.0);
}

void CTarnvik4View::SetScaleModeWidth()
{
    // The mode changes even with no current text; the edit then keeps whatever value it showed
    // before.
    m_scaleMode = 1;
    if (!m_currentObject)
        return;
    double w = 0.0, h = 0.0;
    m_currentObject->GetSize(w, h);
    writeScaleValue(m_frame, m_scaleValue, w);
}

void CTarnvik4View::SetScaleModeHeight()
{
    m_scaleMode = 2;
    if (!m_currentObject)
        return;
    double w = 0.0, h = 0.0;
    m_currentObject->GetSize(w, h);
    writeScaleValue(m_frame, m_scaleValue, h);
}

void CTarnvik4View::OnEditComboScaleTxt(int selectedItem)
{
    // The combo's item index is the m_scaleMode value it sets; any other index changes nothing.
    switch (selectedItem) {
    case 0:
        SetScaleModePercent();
        break;
    case 1:
        SetScaleModeWidth();
        break;
    case 2:
        SetScaleModeHeight();
        break;
    default:
        break;
    }
}

void CTarnvik4View::ApplyScaleLabel()
{
    // The edit is refreshed from the mode and the current text's present size.
    if (m_scaleMode == 0) {
        writeScaleValue(m_frame, m_scaleValue, 100.0);
        return;
    }
    if (!m_currentObject)
        return;
    double w = 0.0, h = 0.0;
    m_currentObject->GetSize(w, h);
    writeScaleValue(m_frame, m_scaleValue, m_scaleMode == 1 ? w : h);
}

void CTarnvik4View::OnEditBtnScale()
{
    platform::RibbonEdits* ribbon = m_frame ? m_frame->Ribbon() : nullptr;
    if (!ribbon || !m_document)
        return;
    double value = 0.0;
    // The read is bounded to 0.5 through 10000; when it fails, nothing is scaled or marked
    // modified.
    if (!FuncMix::GetRibbonDouble(*ribbon, kScaleValueEdit, 0.5, 10000.0, &value))
        return;
    double percent = value;
    if (m_scaleMode == 1 || m_scaleMode == 2) {
        if (!m_currentObject)
            return;
        double w = 0.0, h = 0.0;
        m_currentObject->GetSize(w, h);
        const double size = m_scaleMode == 1 ? w : h;
        // A text of no extent cannot be scaled to a size.
        if (size == 0.0)
            return;
        // A width of 40 with 50 typed gives 50 / 0.4 = 125 percent.
        percent = value / (size / 100.0);
    }
    m_document->ScaleSelection(percent);
    m_document->SetModifiedFlag(true);
    Invalidate();
}

void CTarnvik4View::OnUpdateScaleControls(platform::CommandUI& ui) { ui.Enable(m_scalingEnabled); }

void CTarnvik4View::OnUpdateAlign(platform::CommandUI& ui)
{
    ui.Enable(m_currentObject != nullptr && (m_currentObject->kind == TextObject::KindTrueType ||
                                             m_currentObject->kind == TextObject::KindStdText));
}
