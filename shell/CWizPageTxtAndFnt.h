#pragma once
// The first page of the new-text wizard: the text, its font from the
// TrueType list or the single-line list (each with the recently used fonts on
// top), bold, italic, the vertical-font switch, a preview and the character
// map. The choice is remembered in the per-user settings as soon as it changes.

#include "shared/SettingsFile.h"
#include "shell/CFontCombo.h"
#include "shell/CWizardPage.h"

#include <QImage>

#include <string>
#include <vector>

class CWizPageTxtAndFnt : public CWizardPage {
public:
    CWizPageTxtAndFnt();

    // The recently used fonts of horizontal texts (newest first, five at most).
    static void LoadLastUsedFontsTT(std::vector<std::string>& names);
    static void LoadLastUsedFontsStd(std::vector<std::string>& names);
    // The recently used list of the font type (1 TrueType, else single-line)
    // with fontName in front, from the list as store holds it, added to values.
    static void AddLastUsedFont(const SettingsSnapshot& store, int fontType, const std::string& fontName,
                                shared::SettingsValues& values);

    intptr_t OnPageActivated(uintptr_t wParam, intptr_t lParam) override;
    void DoDataExchange() override;
    void OnNotify(int id, int code) override;
    void OnKillFocus(int id) override;

    void OnChangeEditText();
    void OnKillfocusEditText();
    void OnSelchangeComboTrueType();
    void OnSelchangeComboSpecial();
    void OnButtonCharmap();
    void OnCheckVertFont();
    void OnCheckBold();
    void OnCheckItalic();
    void ApplyLanguageTexts();
    // The preview area as it is painted now.
    const QImage& PreviewImage() const { return m_previewImage; }

    CFontCombo* m_ComboTrueType = nullptr;
    CFontCombo* m_ComboSpecial = nullptr;
    const CFontCombo::TrueTypeList* m_pTrueTypeFonts = nullptr;
    const CFontCombo::StrokeList* m_pSingleLineFonts = nullptr;
    std::wstring m_Text;
    std::string m_FontName;
    int m_nActivations = 0;
    int m_FontType = -1;
    bool m_bFontUsesArcs = false;
    bool m_bShowVerticalFonts = false;
    bool m_bBold = false;
    bool m_bItalic = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableTrueTypeControls(bool on);
    // The preview texts of both lists from the text typed.
    void SetPreviewTexts();
    // The preview of the font chosen, drawn again over what a list's
    // highlight left in it.
    void RestorePreview();
    static void LastUsedValues(const SettingsSnapshot& store, const char* keyFormat, const std::string& fontName,
                               shared::SettingsValues& values);
    static void LoadLastUsed(const char* keyFormat, std::vector<std::string>& names);
    QImage m_previewImage;
};
