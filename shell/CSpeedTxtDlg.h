#pragma once
// The favourites dialog: the stored favourites by their texts; choose one,
// change its text, delete favourites, insert the chosen one into the
// document, or make an NC program straight from it. The changes go to the
// store on OK, after the NC road, and on Cancel after a deletion: made to the
// store as it is then, so that what others stored meanwhile stays.

#include "document/FavoritesStore.h"
#include "model/TextObject.h"
#include "platform/qt/ControlPanel.h"
#include "shared/SettingsFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CTarnvik4Doc;
class QWidget;

class CSpeedTxtDlg {
public:
    CSpeedTxtDlg(CTarnvik4Doc& document, QWidget* parent = nullptr);

    // IDOK (1) or IDCANCEL (2).
    int DoModal();
    platform::ControlDialog& Dialog() { return m_dialog; }
    platform::ControlPanel& Panel() { return m_dialog.panel(); }

    void DoDataExchange();
    void LoadFavorites();
    void SaveFavorites();
    void AddChosenToDocument();
    void OnSelChange();
    void OnEditChange();
    void OnDelete();
    void OnCreateNc();
    void OnOK();
    void OnCancel();

    // The result of the last close: IDOK, IDCANCEL, or 0 while open.
    int Result() const { return m_result; }

    enum : int { IDC_COMBO = 1095, IDC_BTN_DELETE = 1097, IDC_BTN_CREATENC = 1007 };

    // The listed favourites in entry order; each text is made when it is
    // chosen or needed (null until then, and once it went into the
    // document). m_pChosen, too, is null until its text is made.
    std::vector<std::unique_ptr<TextObject>> m_Favorites;
    TextObject* m_pChosen = nullptr;
    bool m_bLoaded = false;
    int m_nSel = 0;
    bool m_bChanged = false;
    bool m_bTextValid = true;

private:
    void ShowBitmap(int id, int bitmap);
    void ShowInvalidText();
    void End(int result);
    void FillCombo();
    // The listed favourite at the index, made now when it was not yet.
    TextObject* Favorite(size_t index);
    // The chosen favourite (m_pChosen), made now when it was not yet.
    TextObject* Chosen();

    CTarnvik4Doc& m_document;
    platform::ControlDialog m_dialog;
    // The deleted favourites as they were read; they are deleted from the
    // store as it is when the list is saved.
    std::vector<FavoriteEdit> m_deleted;
    // The store as the list was loaded from it; for each listed favourite
    // its entry number there and the text the list shows.
    std::unique_ptr<SettingsSnapshot> m_store;
    std::vector<int> m_entries;
    std::vector<std::wstring> m_texts;
    // The listed favourite that went into the document (it is m_pChosen).
    size_t m_inserted = SIZE_MAX;
    int m_result = 0;
    bool m_filling = false;
};

class CTarnvik4View;
// The view's two favourites commands on the program's command route:
// "Favorites" (32821, enabled while favourites exist) opens the dialog,
// "Add to favorites" (32822, enabled for a current text) stores the current text.
void RegisterFavoriteCommands(CTarnvik4View& view, QWidget* parent);
