/*
 * Runs the first wizard page: the text and its font, chosen from a TrueType list or a list of
 * single-line fonts. Both lists are font combos placed over the template, and both draw their
 * samples into one shared preview image, which the event filter paints into the preview control.
 * The first activation restores the last choice, the options and the recently used fonts from the
 * settings; later activations only count. Choosing a font in one list empties the other, sets
 * m_FontType (1 TrueType, 0 single-line) and writes the choice to the settings for the next first
 * activation. The last part reads and builds the lists of the five recently used fonts.
 */
#include "shell/CWizPageTxtAndFnt.h"

#include "platform/qt/QtText.h"
#include "platform/CommandDispatcher.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shell/CWizardSheet.h"
#include "shell/WizardTables.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

#include <cstdio>

namespace {
constexpr int kEditText = 1088;
constexpr int kComboTrueType = 1089;
constexpr int kComboSpecial = 1091;
constexpr int kPreview = 1110;
constexpr int kCharmap = 1007;
constexpr int kCheckVert = 1179;
constexpr int kCheckBold = 1192;
constexpr int kCheckItalic = 1193;
// The preview control is made 2 pixels larger than this image so that the image drawn at (1, 1)
// leaves a one-pixel edge.
constexpr int kPreviewWidth = 470;
constexpr int kPreviewHeight = 70;

// True only when the setting exists and is exactly 1; a missing key or any other value gives
// false.
bool readFlag(const char* key)
{
    int value = 0;
    return ReadSettingInt(1, key, &value) && value == 1;
}

// Puts the index into the format, e.g. "WizPageTxtAndFnt.LastUsedFontTT_%d" with 3 gives
// "WizPageTxtAndFnt.LastUsedFontTT_3"; snprintf cuts a longer result to 79 characters.
std::string keyOf(const char* format, int i)
{
    char key[80];
    std::snprintf(key, sizeof key, format, i);
    return key;
}
} // namespace

CWizPageTxtAndFnt::CWizPageTxtAndFnt()
    : CWizardPage(wizard::TxtAndFntPage(), 1)
{
    platform::ControlPanel& panel = Panel();
    // The two font lists stand in for the template's lists.
    auto place = [&](int id) {
        auto* combo = new CFontCombo(&panel);
        combo->setObjectName(QStringLiteral("FontCombo%1").arg(id));
        panel.AddControl(combo, panel.Place(id));
        combo->m_onSelChange = [this, id] { OnNotify(id, platform::kNotifySelChange); };
        // Closing a list redraws the preview, which its highlight may have drawn over.
        combo->m_onCloseUp = [this] { RestorePreview(); };
        return combo;
    };
    m_ComboTrueType = place(kComboTrueType);
    m_ComboSpecial = place(kComboSpecial);
    // White until a sample is drawn, so the first paints show an empty preview.
    m_previewImage = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    m_previewImage.fill(Qt::white);
    if (QWidget* preview = panel.control(kPreview)) {
        preview->setFixedSize(kPreviewWidth + 2, kPreviewHeight + 2);
        preview->installEventFilter(this);
    }
    DoDataExchange();
}

void CWizPageTxtAndFnt::ApplyLanguageTexts()
{
    Panel().ApplyTexts([](const std::string& key) { return GetLangText(key); });
    SetPageTitle(GetLangText("IDD_SETTINGS"));
}

void CWizPageTxtAndFnt::DoDataExchange()
{
    // qobject_cast gives null when the control is not a push button, and the icon is then skipped.
    if (auto* button = qobject_cast<QPushButton*>(Panel().control(kCharmap))) {
        button->setIcon(wizard::Picture(371));
        button->setIconSize(QSize(28, 28));
    }
    Panel().SetToolTip(kCharmap, GetLangText("IDC_TXTANDFNT_BUTTON_CHARMAP_ToolTip"));
    ApplyLanguageTexts();
}

intptr_t CWizPageTxtAndFnt::OnPageActivated(uintptr_t, intptr_t)
{
    // Only the first activation sets the page up, so a return from a later page keeps the user's
    // text and font.
    if (m_nActivations == 0) {
        platform::ControlPanel& panel = Panel();
        m_bShowVerticalFonts = readFlag("WizPageTxtAndFnt.ShowVerticalFonts");
        panel.CheckItem(kCheckVert, m_bShowVerticalFonts ? 1 : 0);
        for (CFontCombo* combo : {m_ComboTrueType, m_ComboSpecial}) {
            combo->m_ownerDraw = true;
            combo->m_previewHeight = kPreviewHeight;
            combo->m_maxPreviewWidth = kPreviewWidth;
            combo->m_previewRight = false;
            // The widget each list names is the preview control that the event filter paints from
            // the shared image.
            combo->m_sampleArea = &m_previewImage;
            combo->m_sampleWidget = panel.control(kPreview);
        }
        // Only the TrueType list takes the vertical-font option.
        m_ComboTrueType->m_showVerticalFonts = m_bShowVerticalFonts ? 1 : 0;
        const std::string start = GetLangText("FontCombo_LastUsedFont_StartTxt");
        const std::string end = GetLangText("FontCombo_LastUsedFont_EndTxt");
        std::vector<std::string> recent;
        LoadLastUsedFontsTT(recent);
        m_ComboTrueType->SetRecentFonts(start, end, recent);
        m_ComboTrueType->Fill(m_pTrueTypeFonts, nullptr);
        recent.clear();
        LoadLastUsedFontsStd(recent);
        m_ComboSpecial->SetRecentFonts(start, end, recent);
        m_ComboSpecial->Fill(nullptr, m_pSingleLineFonts);

        // The lists stay disabled and Finish greyed until a text is typed, which OnChangeEditText
        // handles.
        m_ComboTrueType->setEnabled(false);
        m_ComboSpecial->setEnabled(false);
        if (CWizardSheet* sheet = Sheet())
            sheet->PostWizardButtons(CWizardSheet::PSWIZB_DISABLEDFINISH);
        m_bFontUsesArcs = false;

        int index = 0;
        int stdIndex = -1;
        // Missing settings keep index 0 and stdIndex -1, so a first run starts with the first
        // TrueType font. A stored name overrides the index through FindFont, so the font is found
        // even if the list order changed.
        ReadSettingInt(1, "WizPageTxtAndFnt.SelectedFontIndex", &index);
        ReadSettingInt(1, "WizPageTxtAndFnt.SelectedFontStdIndex", &stdIndex);
        std::string name;
        if (stdIndex == -1) {
            if (ReadSettingString(1, "WizPageTxtAndFnt.SelectedFontName", name))
                index = m_ComboTrueType->FindFont(name);
            m_ComboTrueType->SelectIndex(index);
            m_FontName = m_ComboTrueType->m_currentFontName;
            m_FontType = 1;
            m_bFontUsesArcs = false;
        } else {
            if (ReadSettingString(1, "WizPageTxtAndFnt.SelectedFontStdName", name))
                stdIndex = m_ComboSpecial->FindFont(name);
            m_ComboSpecial->SelectIndex(stdIndex);
            m_FontName = m_ComboSpecial->m_currentFontName;
            m_FontType = 0;
            // Whether the restored single-line font draws arcs comes from the type of its item and
            // is handed to the list.
            const int type = m_ComboSpecial->GetItemType(m_ComboSpecial->GetFontSel());
            m_bFontUsesArcs = type == CFontCombo::TypeStrokeArcs;
            m_ComboSpecial->m_strokeUsesArcs = m_bFontUsesArcs;
        }
        // Bold and italic are restored one after the other, each redrawing the TrueType sample.
        m_bBold = readFlag("WizPageTxtAndFnt.BoldFontTxt");
        m_ComboTrueType->m_bold = m_bBold ? 1 : 0;
        m_ComboTrueType->ClearSample();
        m_ComboTrueType->DrawSample();
        m_bItalic = readFlag("WizPageTxtAndFnt.ItalicFontTxt");
        m_ComboTrueType->m_italic = m_bItalic ? 1 : 0;
        m_ComboTrueType->ClearSample();
        m_ComboTrueType->DrawSample();
        panel.CheckItem(kCheckBold, m_bBold ? 1 : 0);
        panel.CheckItem(kCheckItalic, m_bItalic ? 1 : 0);
        panel.SetItemText(kCheckBold, GetLangText("IDC_TXTANDFNT_CHECK_BOLD"));
        panel.SetItemText(kCheckItalic, GetLangText("IDC_TXTANDFNT_CHECK_ITALIC"));
        // Bold, italic, vertical and the character map work only for a TrueType font.
        EnableTrueTypeControls(m_FontType == 1);
        if (QWidget* edit = panel.control(kEditText))
            edit->setFocus();
    }
    ++m_nActivations;
    return 0;
}

void CWizPageTxtAndFnt::OnNotify(int id, int code)
{
    // Each control answers only its own notification code.
    if (id == kEditText && code == platform::kNotifyEditChange)
        OnChangeEditText();
    else if (id == kComboTrueType && code == platform::kNotifySelChange)
        OnSelchangeComboTrueType();
    else if (id == kComboSpecial && code == platform::kNotifySelChange)
        OnSelchangeComboSpecial();
    else if (id == kCharmap && code == platform::kNotifyClicked)
        OnButtonCharmap();
    else if (id == kCheckVert && code == platform::kNotifyClicked)
        OnCheckVertFont();
    else if (id == kCheckBold && code == platform::kNotifyClicked)
        OnCheckBold();
    else if (id == kCheckItalic && code == platform::kNotifyClicked)
        OnCheckItalic();
}

void CWizPageTxtAndFnt::OnKillFocus(int id)
{
    if (id == kEditText)
        OnKillfocusEditText();
}

void CWizPageTxtAndFnt::OnChangeEditText()
{
    FuncMix::GetWindowTextW(Panel(), kEditText, m_Text);
    CWizardSheet* sheet = Sheet();
    if (!m_Text.empty()) {
        m_ComboTrueType->setEnabled(true);
        m_ComboSpecial->setEnabled(true);
        if (sheet)
            sheet->PostWizardButtons(CWizardSheet::PSWIZB_NEXT);
        SetPreviewTexts();
        // The list holding the chosen font redraws its sample with the new text; with no font
        // chosen none does.
        CFontCombo* combo = m_FontType == 1 ? m_ComboTrueType : m_FontType == 0 ? m_ComboSpecial : nullptr;
        if (combo) {
            combo->ClearSample();
            combo->DrawSample();
            m_FontName = combo->m_currentFontName;
        }
    } else {
        m_ComboTrueType->setEnabled(false);
        m_ComboSpecial->setEnabled(false);
        if (sheet)
            sheet->PostWizardButtons(CWizardSheet::PSWIZB_DISABLEDFINISH);
        if (m_FontType == 1)
            m_ComboTrueType->ClearSample();
        else if (m_FontType == 0)
            m_ComboSpecial->ClearSample();
    }
}

void CWizPageTxtAndFnt::OnKillfocusEditText()
{
    SetPreviewTexts();
    repaint();
}

void CWizPageTxtAndFnt::SetPreviewTexts()
{
    // Both lists preview the text as typed, whichever of them holds the
    // font now: a font chosen later in the other list shows it too.
    const std::string text = Panel().GetItemText(kEditText);
    for (CFontCombo* combo : {m_ComboTrueType, m_ComboSpecial}) {
        combo->m_sampleText = text;
        combo->m_sampleTextW = m_Text;
    }
}

void CWizPageTxtAndFnt::RestorePreview()
{
    // Both lists draw into the one preview: a list closed without a choice
    // (Esc, a click outside) leaves the font its highlight drew last, or none.
    CFontCombo* chosen = m_FontType == 1 ? m_ComboTrueType : m_FontType == 0 ? m_ComboSpecial : nullptr;
    // With no font chosen, the TrueType list's clear empties the preview.
    if (!chosen) {
        m_ComboTrueType->ClearSample();
        return;
    }
    chosen->ClearSample();
    chosen->DrawSample();
}

void CWizPageTxtAndFnt::OnSelchangeComboTrueType()
{
    const int index = m_ComboTrueType->currentIndex();
    // A negative index means nothing is selected, and nothing changes.
    if (index < 0)
        return;
    std::string name;
    m_ComboTrueType->GetItemText(index, name);
    if (!name.empty())
        m_ComboTrueType->SelectIndex(m_ComboTrueType->FindFont(name));
    m_ComboTrueType->ClearSample();
    m_ComboTrueType->DrawSample();
    if (CWizardSheet* sheet = Sheet())
        sheet->PostWizardButtons(CWizardSheet::PSWIZB_NEXT);
    m_FontName = m_ComboTrueType->m_currentFontName;
    // Coming from the other list, it is emptied and deselected, and the TrueType sample is drawn
    // again after that list's clear, as both share the preview image.
    if (m_FontType == 0) {
        m_ComboSpecial->SetFieldText("");
        m_ComboSpecial->ClearSample();
        m_ComboSpecial->SelectIndex(-1);
        m_ComboTrueType->DrawSample();
    }
    m_FontType = 1;
    m_bFontUsesArcs = false;
    shared::SettingsAction action("The font choice was not saved.");
    // One rewrite stores all four values; StdIndex -1 makes the next first activation restore from
    // the TrueType list, and the name is widened from cp1252.
    RewriteIniValuesW(1, nullptr,
                      {{L"WizPageTxtAndFnt.SelectedFontUseArcs", SettingIntText(0)},
                       {L"WizPageTxtAndFnt.SelectedFontIndex", SettingIntText(index)},
                       {L"WizPageTxtAndFnt.SelectedFontStdIndex", SettingIntText(-1)},
                       {L"WizPageTxtAndFnt.SelectedFontName", platform::cp1252ToWide(name)}});
    EnableTrueTypeControls(true);
}

void CWizPageTxtAndFnt::OnSelchangeComboSpecial()
{
    const int index = m_ComboSpecial->currentIndex();
    if (index < 0)
        return;
    std::string name;
    m_ComboSpecial->GetItemText(index, name);
    if (!name.empty())
        m_ComboSpecial->SelectIndex(m_ComboSpecial->FindFont(name));
    m_ComboSpecial->ClearSample();
    m_ComboSpecial->DrawSample();
    if (CWizardSheet* sheet = Sheet())
        sheet->PostWizardButtons(CWizardSheet::PSWIZB_NEXT);
    m_FontName = m_ComboSpecial->m_currentFontName;
    if (m_FontType == 1) {
        m_ComboTrueType->SetFieldText("");
        m_ComboTrueType->ClearSample();
        m_ComboTrueType->SelectIndex(-1);
        m_ComboSpecial->DrawSample();
    }
    m_bFontUsesArcs = m_ComboSpecial->GetItemType(m_ComboSpecial->GetFontSel()) == CFontCombo::TypeStrokeArcs;
    m_ComboSpecial->m_strokeUsesArcs = m_bFontUsesArcs;
    m_FontType = 0;
    shared::SettingsAction action("The font choice was not saved.");
    // Index -1 and the set StdIndex make the next first activation restore from this list; the
    // stored TrueType name is left as it was.
    RewriteIniValuesW(1, nullptr,
                      {{L"WizPageTxtAndFnt.SelectedFontUseArcs", SettingIntText(m_bFontUsesArcs ? 1 : 0)},
                       {L"WizPageTxtAndFnt.SelectedFontIndex", SettingIntText(-1)},
                       {L"WizPageTxtAndFnt.SelectedFontStdIndex", SettingIntText(index)},
                       {L"WizPageTxtAndFnt.SelectedFontStdName", platform::cp1252ToWide(name)}});
    EnableTrueTypeControls(false);
}

void CWizPageTxtAndFnt::EnableTrueTypeControls(bool on)
{
    // A single-line text has no bold, italic or vertical face, and the
    // character map shows TrueType fonts only.
    for (int id : {kCharmap, kCheckVert, kCheckBold, kCheckItalic})
        Panel().EnableItem(id, on);
}

void CWizPageTxtAndFnt::OnButtonCharmap()
{
    // A copy goes to the character map, and the font it holds afterwards is selected in the
    // TrueType list.
    std::string font = m_FontName;
    FuncMix::ShowCharacterMap(font);
    m_ComboTrueType->SelectFont(font);
}

void CWizPageTxtAndFnt::OnCheckVertFont()
{
    // Toggled from the member rather than read from the check box, so both must start in step, as
    // OnPageActivated sets them; the list is refilled and the option saved at once.
    m_bShowVerticalFonts = !m_bShowVerticalFonts;
    m_ComboTrueType->m_showVerticalFonts = m_bShowVerticalFonts ? 1 : 0;
    m_ComboTrueType->Fill(m_pTrueTypeFonts, nullptr);
    WriteSettingInt(1, "WizPageTxtAndFnt.ShowVerticalFonts", m_bShowVerticalFonts ? 1 : 0);
}

void CWizPageTxtAndFnt::OnCheckBold()
{
    m_bBold = !m_bBold;
    m_ComboTrueType->m_bold = m_bBold ? 1 : 0;
    m_ComboTrueType->ClearSample();
    m_ComboTrueType->DrawSample();
    WriteSettingInt(1, "WizPageTxtAndFnt.BoldFontTxt", m_bBold ? 1 : 0);
}

void CWizPageTxtAndFnt::OnCheckItalic()
{
    m_bItalic = !m_bItalic;
    m_ComboTrueType->m_italic = m_bItalic ? 1 : 0;
    m_ComboTrueType->ClearSample();
    m_ComboTrueType->DrawSample();
    WriteSettingInt(1, "WizPageTxtAndFnt.ItalicFontTxt", m_bItalic ? 1 : 0);
}

bool CWizPageTxtAndFnt::eventFilter(QObject* watched, QEvent* event)
{
    // Paints the shared image with its one-pixel edge; returning true stops the control's own
    // painting.
    if (event->type() == QEvent::Paint && watched == Panel().control(kPreview)) {
        QPainter p(static_cast<QWidget*>(watched));
        p.drawImage(1, 1, m_previewImage);
        return true;
    }
    return CWizardPage::eventFilter(watched, event);
}

// ---- recently used fonts ------------------------------------------------------------------

namespace {

void ReadLastUsed(const SettingsSnapshot& store, const char* keyFormat, std::vector<std::string>& names)
{
    // Reads keys _0 to _4 and stops at the first missing or empty one: with _0 and _1 set and _2
    // empty, two names result even if _3 is set.
    for (int i = 0; i < 5; ++i) {
        std::string value;
        if (!store.ReadString(keyOf(keyFormat, i), value) || value.empty())
            break;
        names.push_back(value);
    }
}

} // namespace

void CWizPageTxtAndFnt::LoadLastUsed(const char* keyFormat, std::vector<std::string>& names)
{
    ReadLastUsed(SettingsSnapshot(shared::kStoreUser), keyFormat, names);
}

// The list as the store holds it when written, with the chosen font first: a
// font another window of the program saved meanwhile stays in it.
void CWizPageTxtAndFnt::LastUsedValues(const SettingsSnapshot& store, const char* keyFormat,
                                       const std::string& fontName, shared::SettingsValues& values)
{
    // An empty name adds nothing and leaves the values as they were.
    if (fontName.empty())
        return;
    std::vector<std::string> stored;
    ReadLastUsed(store, keyFormat, stored);
    // Chosen font first, the stored ones after it without a repeat, then cut to five: stored A, B,
    // C, D, E and a choice of C give C, A, B, D, E; a choice of F gives F, A, B, C, D.
    std::vector<std::string> list{fontName};
    for (const std::string& name : stored)
        if (name != fontName)
            list.push_back(name);
    // Appended as wide keys and names; entries already in values stay.
    for (size_t i = 0; i < list.size() && i < 5; ++i)
        values.emplace_back(platform::cp1252ToWide(keyOf(keyFormat, static_cast<int>(i))),
                            platform::cp1252ToWide(list[i]));
}

void CWizPageTxtAndFnt::AddLastUsedFont(const SettingsSnapshot& store, int fontType, const std::string& fontName,
                                        shared::SettingsValues& values)
{
    // Font type 1 uses the TrueType keys, any other type the single-line keys.
    LastUsedValues(store, fontType == 1 ? "WizPageTxtAndFnt.LastUsedFontTT_%d" : "WizPageTxtAndFnt.LastUsedFontSTD_%d",
                   fontName, values);
}

void CWizPageTxtAndFnt::LoadLastUsedFontsTT(std::vector<std::string>& names)
{
    LoadLastUsed("WizPageTxtAndFnt.LastUsedFontTT_%d", names);
}

void CWizPageTxtAndFnt::LoadLastUsedFontsStd(std::vector<std::string>& names)
{
    LoadLastUsed("WizPageTxtAndFnt.LastUsedFontSTD_%d", names);
}

