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
    // The first favourite is chosen; its text is made when it is needed.
    m_pChosen = nullptr;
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
    panel.AddStringsW(IDC_COMBO, m_texts);
    if (!m_texts.empty())
        panel.SetCurSel(IDC_COMBO, 0);
    m_filling = false;
}

void CSpeedTxtDlg::LoadFavorites()
{
    // The store is read once, however many entries it holds; only the
    // entries it has are visited, whatever the stored count claims. The list
    // needs only their texts: a favourite's text object is made when it is
    // chosen.
    m_store = std::make_unique<SettingsSnapshot>(shared::kStoreAllUsers);
    m_deleted.clear();
    m_Favorites.clear();
    m_entries.clear();
    m_texts.clear();
    m_inserted = SIZE_MAX;
    for (const int n : GetFavoriteEntries(*m_store)) {
        std::optional<std::wstring> text = FavoriteListText(*m_store, n, m_document);
        // A favourite whose font this machine lacks is skipped, not the rest;
        // it stays in the store as it is.
        if (!text)
            continue;
        m_Favorites.push_back(nullptr);
        m_entries.push_back(n);
        m_texts.push_back(std::move(*text));
    }
}

TextObject* CSpeedTxtDlg::Favorite(size_t index)
{
    if (index >= m_Favorites.size())
        return nullptr;
    if (!m_Favorites[index] && index != m_inserted && m_store)
        m_Favorites[index] = MakeFavorite(*m_store, m_entries[index], m_document, m_document.m_linesBezier,
                                          m_document.m_defaultParams);
    return index == m_inserted ? m_pChosen : m_Favorites[index].get();
}

void CSpeedTxtDlg::SaveFavorites()
{
    std::vector<FavoriteEdit> edits = m_deleted;
    // The favourite that went into the document with a new text is stored with it.
    const bool newText = m_inserted < m_entries.size() && m_pChosen && m_store
                         && Panel().GetItemTextW(IDC_COMBO) != m_texts[m_inserted];
    if (newText)
        edits.push_back({ReadFavoriteKeys(*m_store, m_entries[m_inserted]), FavoriteKeysOf(*m_pChosen)});
    if (edits.empty())
        return;
    std::vector<size_t> missed;
    if (platform::FileError why; !EditFavorites(edits, missed, &why)) {
        shared::ShowSettingsNotSaved(shared::kStoreAllUsers, "The favorites could not be saved.", why);
        return;
    }
    // A deleted favourite that is no longer there as it was listed is gone
    // already or stays as it was changed elsewhere; a new text that found its
    // favourite so is not stored, and that is said.
    if (newText && !missed.empty() && missed.back() == edits.size() - 1)
        ShowInfoBoxW(shared::FormatTextW(
            platform::cp1252ToWide(GetLangText("The favorite (%s) was changed or deleted by another user or in another "
                                               "Tarnvik window after this list was opened, so its new text was not "
                                               "saved as a favorite.")),
            {m_texts[m_inserted]}));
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
    const auto at = static_cast<size_t>(m_nSel);
    if (m_Favorites[at].get() != m_pChosen)
        return;
    m_document.AddObject(std::move(m_Favorites[at]));
    m_inserted = at;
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
    m_pChosen = Favorite(static_cast<size_t>(index));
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
    const auto at = static_cast<std::ptrdiff_t>(gone);
    if (m_store)
        m_deleted.push_back({ReadFavoriteKeys(*m_store, m_entries[gone]), std::nullopt});
    m_Favorites.erase(m_Favorites.begin() + at);
    m_entries.erase(m_entries.begin() + at);
    m_texts.erase(m_texts.begin() + at);
    FillCombo();
    if (!m_Favorites.empty()) {
        m_nSel = 0;
        m_pChosen = nullptr; // the first, made when it is needed
    } else {
        Panel().EnableItem(IDC_BTN_DELETE, false);
        Panel().SetItemText(IDC_COMBO, "");
        m_pChosen = nullptr;
        m_bTextValid = false;
    }
    m_bChanged = true;
}

TextObject* CSpeedTxtDlg::Chosen()
{
    if (!m_pChosen && m_bTextValid && m_nSel >= 0)
        m_pChosen = Favorite(static_cast<size_t>(m_nSel));
    return m_pChosen;
}

void CSpeedTxtDlg::OnOK()
{
    if (!m_bTextValid || !Chosen()) {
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
    if (!m_bTextValid || !Chosen()) {
        ShowInvalidText();
        return;
    }
    AddChosenToDocument();
    TextObject& chosen = *m_pChosen;
    // The definition of the last Create NC; before the first one the document's start value.
    const std::string definition = platform::wideToUtf8(m_document.PostDefinition());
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
    const int written = beaPath.empty() ? 0
                                        : WriteMachiningFile(only, beaPath, "1234", Panel().GetItemText(IDC_COMBO),
                                                             sizeX, sizeY, kPartZ, startX, startY, 0.0);
    if (written <= 0) {
        // After the writer's own box (a file it could not write, named with
        // its reason) this one says that no NC program follows; a machining
        // file the binding refused has said so itself.
        if (written == 0)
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
