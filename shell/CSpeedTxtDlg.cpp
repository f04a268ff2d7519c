#include "shell/CSpeedTxtDlg.h"

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/MachiningFile.h"
#include "document/NcOutput.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/TextFormat.h"
#include "shell/DialogPictures.h"
#include "shell/WizardTables.h"

#include <QPushButton>

#include <algorithm>

namespace {

using K = platform::ControlKind;

constexpr int ID_ADD_BTN_SPEEDTXT = 32821;
constexpr int ID_ADD_BTN_CREATE_SPEEDTXT = 32822;

// Dialog 361: the dialog's own texts are not translated.
const std::vector<platform::ControlSpec>& SpeedTxtTable()
{
    static const std::vector<platform::ControlSpec> table = {
        {CSpeedTxtDlg::IDC_COMBO, K::DropEdit, "", 7, 9, 190, 90, ""},
        {CSpeedTxtDlg::IDC_BTN_DELETE, K::Button, "Delete", 203, 7, 50, 16, ""},
        {CSpeedTxtDlg::IDC_BTN_CREATENC, K::DefButton, "NC", 259, 7, 50, 16, ""},
        {1, K::Button, "OK", 203, 38, 50, 14, ""},
        {2, K::Button, "Cancel", 259, 38, 50, 14, ""},
    };
    return table;
}

std::unique_ptr<TextObject> CopyOf(const TextObject& object)
{
    if (const auto* tt = dynamic_cast<const TrueTypeText*>(&object))
        return std::make_unique<TrueTypeText>(*tt);
    if (const auto* st = dynamic_cast<const StdText*>(&object))
        return std::make_unique<StdText>(*st);
    return nullptr;
}

// The text a favourite shows: a TrueType text's whole, a single-line text's Windows-1252 one.
std::wstring TextOf(const TextObject& object)
{
    if (object.kind == TextObject::KindTrueType)
        return object.GetTextW();
    const char* text = object.GetText();
    return platform::cp1252ToWide(text ? text : "");
}

} // namespace

CSpeedTxtDlg::CSpeedTxtDlg(CTarnvik4Doc& document, QWidget* parent)
    : m_document(document), m_dialog(SpeedTxtTable(), 316, 60, parent)
{
    m_dialog.setWindowTitle(QStringLiteral("Favorites"));
    ShowBitmap(IDC_BTN_DELETE, dialogs::kFavouriteDelete);
    ShowBitmap(IDC_BTN_CREATENC, dialogs::kFavouriteCreateNc);
    m_dialog.setHandler([this](int id, int code, int) {
        if (id == IDC_COMBO) {
            if (code == platform::kNotifySelChange)
                OnSelChange();
            else if (code == platform::kNotifyEditChange && !m_filling)
                OnEditChange();
            return false;
        }
        if (code != platform::kNotifyClicked)
            return false;
        switch (id) {
        case IDC_BTN_DELETE:
            OnDelete();
            return true;
        case IDC_BTN_CREATENC:
            OnCreateNc();
            return true;
        case 1:
            OnOK();
            return true;
        case 2:
            OnCancel();
            return true;
        default:
            return false;
        }
    });
    // The close box and Escape are Cancel.
    QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, [this] {
        if (m_result == 0) {
            m_result = platform::IDCANCEL;
            if (m_bChanged)
                SaveFavorites();
        }
    });
}

// A bitmap button: the picture in place of the template's text, which stays its name.
void CSpeedTxtDlg::ShowBitmap(int id, int bitmap)
{
    auto* button = qobject_cast<QPushButton*>(Panel().control(id));
    if (!button)
        return;
    const QPixmap picture = wizard::Picture(bitmap, {}, Qt::transparent);
    button->setAccessibleName(button->text());
    button->setText(QString());
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
}

int CSpeedTxtDlg::DoModal()
{
    m_result = 0;
    DoDataExchange();
    m_dialog.DoModal();
    return m_result == 0 ? platform::IDCANCEL : m_result;
}

void CSpeedTxtDlg::DoDataExchange()
{
    if (m_bLoaded)
        return;
    LoadFavorites();
    FillCombo();
    m_nSel = 0;
    m_pChosen = m_Favorites.empty() ? nullptr : m_Favorites.front().get();
    m_bTextValid = !m_Favorites.empty();
    m_bLoaded = true;
    m_bChanged = false;
}

void CSpeedTxtDlg::FillCombo()
{
    platform::ControlPanel& panel = Panel();
    // Refilling the list is no typing of the user.
    m_filling = true;
    panel.ResetContent(IDC_COMBO);
    for (const auto& object : m_Favorites)
        panel.AddStringW(IDC_COMBO, TextOf(*object));
    if (!m_Favorites.empty())
        panel.SetCurSel(IDC_COMBO, 0);
    m_filling = false;
}

void CSpeedTxtDlg::LoadFavorites()
{
    // The store is read once, however many entries it holds; only the
    // entries it has are visited, whatever the stored count claims.
    const SettingsSnapshot store(shared::kStoreAllUsers);
    m_kept.clear();
    for (const int n : GetFavoriteEntries(store)) {
        std::unique_ptr<TextObject> object
            = MakeFavorite(store, n, m_document, m_document.m_linesBezier, m_document.m_defaultParams);
        // A favourite whose font this machine lacks is skipped, not the rest.
        if (!object) {
            m_kept.emplace_back(m_Favorites.size(), ReadFavoriteKeys(store, n));
            continue;
        }
        m_Favorites.push_back(std::move(object));
    }
}

void CSpeedTxtDlg::SaveFavorites()
{
    std::vector<FavoriteKeys> list;
    // The kept favourites go back where they stood among the shown ones.
    auto keptBefore = [this, &list](size_t shown, bool orLater) {
        for (const auto& [before, keys] : m_kept)
            if (before == shown || (orLater && before > shown))
                list.push_back(keys);
    };
    for (size_t i = 0; i < m_Favorites.size(); ++i) {
        keptBefore(i, false);
        if (const TextObject* object = m_Favorites[i] ? m_Favorites[i].get() : m_pChosen)
            list.push_back(FavoriteKeysOf(*object));
    }
    keptBefore(m_Favorites.size(), true);
    ReplaceFavorites(list);
}

void CSpeedTxtDlg::AddChosenToDocument()
{
    if (!m_pChosen || m_nSel < 0 || static_cast<size_t>(m_nSel) >= m_Favorites.size())
        return;
    if (auto* tt = dynamic_cast<TrueTypeText*>(m_pChosen))
        tt->SetTextW(Panel().GetItemTextW(IDC_COMBO));
    else if (auto* st = dynamic_cast<StdText*>(m_pChosen))
        st->SetText(Panel().GetItemText(IDC_COMBO).c_str());
    // The document owns it from now on; the list keeps its place (empty) so
    // that the favourite is stored with the new text.
    if (m_Favorites[static_cast<size_t>(m_nSel)].get() != m_pChosen)
        return;
    m_document.AddObject(std::move(m_Favorites[static_cast<size_t>(m_nSel)]));
    // A new text like any other: marked, and undone in one step.
    m_document.m_undoRecording = true;
    m_document.SetModifiedFlag(true);
}

void CSpeedTxtDlg::OnSelChange()
{
    const int index = Panel().GetCurSel(IDC_COMBO);
    if (index < 0 || static_cast<size_t>(index) >= m_Favorites.size())
        return;
    m_bTextValid = true;
    m_nSel = index;
    m_pChosen = m_Favorites[static_cast<size_t>(index)].get();
}

void CSpeedTxtDlg::OnEditChange() { m_bTextValid = !Panel().GetItemText(IDC_COMBO).empty(); }

void CSpeedTxtDlg::ShowInvalidText()
{
    shared::ShowMessage(GetLangText("The text have been changed to an invalid text format"));
}

void CSpeedTxtDlg::OnDelete()
{
    if (!m_bTextValid || m_Favorites.empty()) {
        ShowInvalidText();
        return;
    }
    const std::string question = shared::FormatText(GetLangText("Are you sure you want to delete the favorite (%s)"),
                                                    {Panel().GetItemText(IDC_COMBO)});
    if (!shared::AskYesNo(question))
        return;
    const auto gone = static_cast<size_t>(std::clamp(m_nSel, 0, static_cast<int>(m_Favorites.size()) - 1));
    m_Favorites.erase(m_Favorites.begin() + static_cast<std::ptrdiff_t>(gone));
    for (auto& kept : m_kept)
        if (kept.first > gone)
            --kept.first;
    FillCombo();
    if (!m_Favorites.empty()) {
        m_nSel = 0;
        m_pChosen = m_Favorites.front().get();
    } else {
        Panel().EnableItem(IDC_BTN_DELETE, false);
        Panel().SetItemText(IDC_COMBO, "");
        m_pChosen = nullptr;
        m_bTextValid = false;
    }
    m_bChanged = true;
}

void CSpeedTxtDlg::OnOK()
{
    if (!m_bTextValid || !m_pChosen) {
        ShowInvalidText();
        return;
    }
    AddChosenToDocument();
    SaveFavorites();
    End(platform::IDOK);
}

void CSpeedTxtDlg::OnCancel()
{
    if (m_bChanged)
        SaveFavorites();
    End(platform::IDCANCEL);
}

void CSpeedTxtDlg::OnCreateNc()
{
    if (!m_bTextValid || !m_pChosen) {
        ShowInvalidText();
        return;
    }
    AddChosenToDocument();
    TextObject& chosen = *m_pChosen;
    // The definition of the last Create NC; before the first one the document's start value.
    const std::string definition = platform::wideToUtf8(m_document.FavouritesPostDefinition());
    const std::string beaPath = m_document.WriteTempBea();
    const CDoubleRect& e = chosen.measuredExtents;
    const double minX = std::min(e.left, e.right), maxX = std::max(e.left, e.right);
    const double minY = std::min(e.top, e.bottom), maxY = std::max(e.top, e.bottom);
    const double sizeX = maxX - minX, sizeY = maxY - minY;
    const double startX = -minX, startY = -minY;
    std::vector<std::unique_ptr<TextObject>> only;
    if (auto copy = CopyOf(chosen))
        only.push_back(std::move(copy));
    // One part height for the machining file and the simulator.
    constexpr double kPartZ = 20.0;
    if (beaPath.empty()
        || WriteMachiningFile(only, beaPath, "1234", Panel().GetItemText(IDC_COMBO), sizeX, sizeY, kPartZ, startX,
                              startY, 0.0)
               <= 0) {
        shared::ShowMessage(GetLangText("Could not create temporary BEA file required for postprocessing"));
    } else {
        std::string ncPath;
        const int result = PostProcessToNc(definition, beaPath, ncPath);
        if (result == 1 || result == 2)
            WriteSimulatorScript(ncPath, false, sizeX, sizeY, kPartZ, startX, startY);
    }
    SaveFavorites();
    End(platform::IDOK);
}

void CSpeedTxtDlg::End(int result)
{
    m_result = result;
    m_dialog.EndDialog(result);
}

void RegisterFavoriteCommands(CTarnvik4View& view, QWidget* parent)
{
    using platform::CommandTarget;
    auto& d = platform::commands();
    d.on(CommandTarget::View, ID_ADD_BTN_SPEEDTXT, [&view, parent] {
        if (!view.GetDocument())
            return;
        CTarnvik4Doc& doc = *view.GetDocument();
        const int before = doc.GetObjectCount();
        CSpeedTxtDlg dlg(doc, parent);
        if (dlg.DoModal() == platform::IDOK)
            view.Invalidate();
        // An inserted favourite is the new text the user works on.
        if (doc.GetObjectCount() > before)
            view.SelectNewText(doc.GetObjectAt(doc.GetObjectCount() - 1));
        view.m_favouritesCount = GetFavoriteCount();
    });
    d.onUpdate(CommandTarget::View, ID_ADD_BTN_SPEEDTXT,
               [&view](platform::CommandUI& ui) { ui.Enable(view.m_favouritesCount != 0); });
    d.on(CommandTarget::View, ID_ADD_BTN_CREATE_SPEEDTXT, [&view] {
        if (view.m_currentObject)
            AddCurrentToFavorites(view.m_currentObject);
        view.m_favouritesCount = GetFavoriteCount();
    });
    d.onUpdate(CommandTarget::View, ID_ADD_BTN_CREATE_SPEEDTXT, [&view](platform::CommandUI& ui) {
        const TextObject* o = view.m_currentObject;
        ui.Enable(o && (o->kind == TextObject::KindTrueType || o->kind == TextObject::KindStdText));
    });
}
