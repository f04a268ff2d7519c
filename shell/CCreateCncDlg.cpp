/*
 * Runs the create-NC dialog: part size, zero point, size percentage, program number, comment and a
 * post-processor file. RunCreateCncDialog hands the document data to SetValues, passing the
 * program number and comment as pointers to local copies. DoModal then runs DoDataExchange, whose
 * first fill builds the post list and loads the drawing extents into the size fields. The Drawing
 * and Toolpath buttons load extents and capture base values, and the spin scales X and Y from
 * those bases. OK rereads every field, requires the chosen post-processor file to exist and ends
 * with IDOK; only then are the members copied back.
 */
#include "shell/CCreateCncDlg.h"

#include "shell/DialogPictures.h"
#include "shell/WizardTables.h"

#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"
#include "platform/qt/QtText.h"
#include "shared/CTarnvInOut.h"
#include "shared/FileHelpers.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"

#include <QEvent>
#include <QKeyEvent>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

using K = platform::ControlKind;

constexpr int IDC_OK = 1349;
constexpr int IDC_CANCEL = 1348;
constexpr int IDC_SIZE_X = 1338, IDC_SIZE_Y = 1339, IDC_SIZE_Z = 1340;
constexpr int IDC_ZERO_X = 1559, IDC_ZERO_Y = 1560;
constexpr int IDC_PERCENT = 1561;
constexpr int IDC_SPIN = 1565;
constexpr int IDC_PROGNR = 1341, IDC_COMMENT = 1342;
constexpr int IDC_SELECTED_POST = 1351;
constexpr int IDC_POST_COMBO = 1352;
constexpr int IDC_BROWSE = 1356;
constexpr int IDC_TOOLPATH = 1563, IDC_DRAWING = 1564;
constexpr int IDC_LABEL_X = 1374, IDC_LABEL_Y = 1375, IDC_LABEL_Z = 1376;
constexpr int IDC_LABEL_ZEROX = 1377, IDC_LABEL_ZEROY = 1378;
constexpr int IDC_LABEL_PERCENT = 1566;

// Texts kept in 255 characters (the machining file keeps fewer anyway), field
// texts in 511.
constexpr size_t kHeaderTextMax = 255;
constexpr size_t kFieldTextMax = 511;

// ReadNumberField shows both messages with the label part of the refused field appended.
const char* const kIllegalCharacter
    = "Inmatningsf\xe4lt avsedd f\xf6r numeriskt v\xe4rde inneh\xe5ller otil\xe5tet tecken.";
const char* const kMustBePositive = "V\xe4rdet m\xe5ste vara st\xf6rre \xe4n noll";

// Every field starts in one column; Browse stands below the definition list,
// which keeps the column's whole width for the definitions' names.
const std::vector<platform::ControlSpec>& CreateCncTable()
{
    // Pictures 1357 and 1358 share one place. DoDataExchange shows the first and hides the second.
    static const std::vector<platform::ControlSpec> table = {
        {1350, K::Group, "Simuleringsinst\xe4llningar", 7, 7, 260, 128, "IDC_CREATECNC_GROUP_PARTSIZE"},
        {1357, K::Picture, "", 14, 20, 56, 56, ""},
        {1358, K::Picture, "", 14, 20, 56, 56, ""},
        {IDC_LABEL_X, K::Static, "L\xe4ngd", 78, 20, 58, 10, "IDC_CREATECNC_STATIC_X"},
        {IDC_SIZE_X, K::Edit, "", 140, 18, 60, 12, ""},
        {1343, K::Static, "X", 205, 20, 10, 10, ""},
        {IDC_LABEL_Y, K::Static, "Bredd", 78, 36, 58, 10, "IDC_CREATECNC_STATIC_Y"},
        {IDC_SIZE_Y, K::Edit, "", 140, 34, 60, 12, ""},
        {1344, K::Static, "Y", 205, 36, 10, 10, ""},
        {IDC_LABEL_Z, K::Static, "H\xf6jd", 78, 52, 58, 10, "IDC_CREATECNC_STATIC_Z"},
        {IDC_SIZE_Z, K::Edit, "", 140, 50, 60, 12, ""},
        {1345, K::Static, "Z", 205, 52, 10, 10, ""},
        {IDC_LABEL_ZEROX, K::Static, "Nollpunkt X", 78, 68, 58, 10, "IDC_CREATECNC_STATIC_ZEROX"},
        {IDC_ZERO_X, K::Edit, "", 140, 66, 60, 12, ""},
        {IDC_LABEL_ZEROY, K::Static, "Nollpunkt Y", 78, 84, 58, 10, "IDC_CREATECNC_STATIC_ZEROY"},
        {IDC_ZERO_Y, K::Edit, "", 140, 82, 60, 12, ""},
        {1567, K::Static, "H\xe4mta detaljstorlek fr\xe5n:", 14, 101, 92, 10, "IDC_CREATECNC_STATIC_SIZEFROM"},
        {IDC_DRAWING, K::Button, "Ritning", 140, 98, 58, 14, "IDC_CREATECNC_BUTTON_DRAWINGVALUES"},
        {IDC_TOOLPATH, K::Button, "Verktygsv\xe4g", 202, 98, 58, 14, "IDC_CREATECNC_BUTTON_TOOLPATHVALUES"},
        {IDC_LABEL_PERCENT, K::Static, "Detaljstorlek % (XY)", 14, 119, 122, 10, "IDC_CREATECNC_STATIC_PROCENT"},
        {IDC_PERCENT, K::Edit, "", 140, 117, 40, 12, ""},
        {IDC_SPIN, K::Spin, "", 180, 117, 10, 12, ""},
        {1346, K::Static, "Programnummer", 14, 145, 122, 10, "IDC_CREATECNC_LABEL_PRGNR"},
        {IDC_PROGNR, K::Edit, "", 140, 143, 120, 12, ""},
        {1347, K::Static, "Kommentar", 14, 161, 122, 10, "IDC_CREATECNC_LABEL_COMMENT"},
        {IDC_COMMENT, K::Edit, "", 140, 159, 120, 12, ""},
        {1353, K::Group, "Postprocessor", 7, 178, 260, 74, "IDC_CREATECNC_GROUP_POST"},
        {1354, K::Static, "Vald postprocessor", 14, 192, 122, 10, "IDC_CREATECNC_LABEL_SELECTEDPOST"},
        {IDC_SELECTED_POST, K::Edit, "", 140, 190, 120, 12, ""},
        {1355, K::Static, "Byt postprocessor", 14, 212, 122, 10, "IDC_CREATECNC_LABEL_CHANGEPOST"},
        {IDC_POST_COMBO, K::DropEdit, "", 140, 210, 120, 60, ""},
        {IDC_BROWSE, K::Button, "Bl\xe4" "ddra..", 206, 228, 54, 14, "IDC_CREATECNC_BUTTON_BROWSEPOST"},
        {IDC_OK, K::DefButton, "OK", 158, 260, 52, 14, "IDC_CREATECNC_BUTTON_OK"},
        {IDC_CANCEL, K::Button, "Cancel", 215, 260, 52, 14, "IDC_CREATECNC_BUTTON_CANCEL"},
    };
    return table;
}

// Esc (the standard Cancel) leaves the dialog open; only the close box and
// the Cancel button cancel it.
class IgnoreEscape : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the Esc key press before the dialog sees it. Every other event
        // goes on to the default filter.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Works on a copy, so the caller's full path, such as an entry of m_postList, stays as it was.
std::wstring FileNameOfW(std::wstring path)
{
    FuncMix::FileNameOfW(path);
    return path;
}

} // namespace

CCreateCncDlg::CCreateCncDlg(CTarnvInOut* io, QWidget* parent)
    : m_dialog(CreateCncTable(), 274, 281, parent), m_io(io)
{
    // The filter is a child of m_dialog and is destroyed with it.
    m_dialog.installEventFilter(new IgnoreEscape(&m_dialog));
    wizard::ShowPicture(Panel(), 1357, dialogs::kCncPart);
    wizard::ShowPicture(Panel(), 1358, dialogs::kCncPart);
    // The spin's arrows step the percentage field. Their position changes arrive as
    // kNotifyDeltaPos and go to OnDeltaposSizeSpin.
    Panel().SetArrowKeys(IDC_SPIN, IDC_PERCENT);
    Panel().SetNoTabStop(IDC_SELECTED_POST);
    m_dialog.setHandler([this](int id, int code, int detail) {
        if (code == platform::kNotifyClicked) {
            switch (id) {
            case IDC_OK: OnBnClickedOk(); return true;
            case IDC_CANCEL: OnBnClickedCancel(); return true;
            case IDC_BROWSE: OnBnClickedBrowsePost(); return true;
            case IDC_TOOLPATH: OnBnClickedToolpathValues(); return true;
            case IDC_DRAWING: OnBnClickedDrawingValues(); return true;
            // Ids 1 and 2 are consumed without action, so Enter or Esc reaching the dialog as a
            // button click never closes it.
            case 1: case 2: return true; // Enter without a default button, Esc
            default: return false;
            }
        }
        // Notifications may come under either id; in both cases the selection is read from the
        // list kPostListId.
        if (code == platform::kNotifySelChange && (id == kPostListId || id == kPostListNotifyId)) {
            OnSelAlternativePost(Panel().GetCurSel(kPostListId));
            return true;
        }
        if (code == platform::kNotifyDeltaPos && id == IDC_SPIN) {
            OnDeltaposSizeSpin(detail);
            return true;
        }
        return false;
    });
}

// Only stores values; no control is touched until DoDataExchange runs.
void CCreateCncDlg::SetValues(double zeroX, double zeroY, std::string* progNr, std::string* comment,
                              const std::string& postFileName, const std::string& postFolder, double partX,
                              double partY, double partZ, double toolMaxX, double toolMinX, double toolMaxY,
                              double toolMinY, double drawMaxX, double drawMinX, double drawMaxY, double drawMinY)
{
    m_partX = partX;
    m_partY = partY;
    m_partZ = partZ;
    m_zeroX = zeroX;
    m_zeroY = zeroY;
    m_toolMaxX = toolMaxX;
    m_toolMinX = toolMinX;
    m_toolMaxY = toolMaxY;
    m_toolMinY = toolMinY;
    m_drawMaxX = drawMaxX;
    m_drawMinX = drawMinX;
    m_drawMaxY = drawMaxY;
    m_drawMinY = drawMinY;
    // The pointers must stay valid until OK has written through them. RunCreateCncDialog passes
    // locals that outlive the dialog.
    m_progNr = progNr;
    m_comment = comment;
    m_callerPostFileName = postFileName;
    m_callerPostFolder = postFolder;

    // The caller's choice is the last one made (or the stored one of an
    // earlier run), also when the store could not keep it.
    m_initialPostFileName = platform::utf8ToWide(postFileName);
    m_initialPostFolder = platform::utf8ToWide(postFolder);
    m_selectedPostFileName = m_initialPostFileName;
    m_selectedPostFolder = m_initialPostFolder;

    // The base values equal the incoming size and zero point, so 100 percent reproduces them.
    m_percent = 100.0;
    m_baseX = partX;
    m_baseY = partY;
    m_baseZ = partZ;
    m_baseZeroX = zeroX;
    m_baseZeroY = zeroY;
    // With m_firstFill set, the next DoDataExchange fills the post list and replaces the caller's
    // X and Y size and zero point with the drawing extents. The Z size is not replaced.
    m_firstFill = 1;
    m_filled = false;
}

int CCreateCncDlg::DoModal()
{
    DoDataExchange();
    return m_dialog.DoModal();
}

// Replaces single bytes in place, so the text's length never changes. Bytes not in the table are
// left as they are.
void CCreateCncDlg::ConvertLabelText(std::string& text)
{
    for (char& c : text) {
        switch (static_cast<unsigned char>(c)) {
        case '_': c = '&'; break;
        case 0x8E: c = '\xC4'; break;
        case 0x84: c = '\xE4'; break;
        case 0x8F: c = '\xC5'; break;
        case 0x86: c = '\xE5'; break;
        case 0x99: c = '\xD6'; break;
        case 0x94: c = '\xF6'; break;
        case 0x9B: c = '\xF8'; break;
        case 0x91: c = '\xE6'; break;
        case 0x9D: c = '\xD8'; break;
        case 0x92: c = '\xC6'; break;
        default: break;
        }
    }
}

std::string CCreateCncDlg::TrimNumberText(double value)
{
    std::string text = platform::cFormat("%.02f", value);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
}

// Both the title and the panel texts go through ConvertLabelText after lookup.
void CCreateCncDlg::DoDataExchange()
{
    platform::ControlPanel& panel = Panel();
    auto translated = [](const std::string& key) {
        std::string text = GetLangText(key);
        ConvertLabelText(text);
        return text;
    };
    m_dialog.setWindowTitle(platform::fromAnsi(translated("IDD_CREATECNC_DLG")));
    panel.ApplyTexts(translated);

    panel.SetItemText(IDC_SIZE_X, TrimNumberText(m_partX));
    panel.SetItemText(IDC_SIZE_Y, TrimNumberText(m_partY));
    panel.SetItemText(IDC_SIZE_Z, TrimNumberText(m_partZ));
    panel.SetItemText(IDC_ZERO_X, TrimNumberText(m_zeroX));
    panel.SetItemText(IDC_ZERO_Y, TrimNumberText(m_zeroY));
    panel.SetItemText(IDC_PERCENT, TrimNumberText(m_percent));
    panel.SetItemText(IDC_PROGNR, m_progNr ? *m_progNr : std::string());
    panel.SetItemText(IDC_COMMENT, m_comment ? *m_comment : std::string());
    // With no post file from the caller, the selected-post field and OK stay disabled until the
    // list or Browse picks a file and calls EnableChoice(true).
    if (m_callerPostFileName.empty())
        EnableChoice(false);
    panel.SetItemTextW(IDC_SELECTED_POST, m_initialPostFileName);
    panel.ShowItem(1357, true);
    panel.ShowItem(1358, false);
    // Runs once per dialog object. The drawing extents then overwrite the size and zero fields
    // just written above, and the base values are captured from them.
    if (m_firstFill == 1) {
        FillPostCombo();
        OnBnClickedDrawingValues();
        m_firstFill = 0;
    }
    // From here on the spin is allowed to act.
    m_filled = true;
}

void CCreateCncDlg::EnableChoice(bool enabled)
{
    Panel().EnableItem(IDC_SELECTED_POST, enabled);
    Panel().EnableItem(IDC_OK, enabled);
}

// Accepts only digits, at most one decimal point or comma, and a minus sign in the first place, up
// to kFieldTextMax characters. For example, "1.2.3" fails at the second point and "5-" fails at
// the minus. A comma is read as a point, so "12,5" gives 12.5.
bool CCreateCncDlg::ReadNumberField(int field, int label, double& target, bool positive)
{
    const std::string text = Panel().GetItemText(field);
    bool valid = text.size() <= kFieldTextMax;
    bool point = false;
    for (size_t i = 0; valid && i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' || c == ',') {
            valid = !point;
            point = true;
        } else if (c == '-') {
            valid = i == 0;
        } else {
            valid = c >= '0' && c <= '9';
        }
    }
    const std::string labelPart = FuncMix::LabelPointer(Panel().GetItemText(label));
    if (!valid) {
        platform::showMessageBoxA(kIllegalCharacter + labelPart);
        return false;
    }
    std::string number = text;
    for (char& c : number)
        if (c == ',')
            c = '.';
    // Too many digits for a double are reported with the same illegal-character message.
    bool overflow = false; // more digits than a double holds
    const double value = platform::cParseDouble(number, nullptr, &overflow);
    if (overflow) {
        platform::showMessageBoxA(kIllegalCharacter + labelPart);
        return false;
    }
    // target is written before the sign check, so a refused 0 or negative value has already been
    // stored in target when false is returned.
    target = value;
    if (positive && target <= 0.0) {
        platform::showMessageBoxA(kMustBePositive + labelPart);
        return false;
    }
    return true;
}

// For example, with maxX 120 and minX 20 the width is 100 and zeroX is -20. When one axis has zero
// extent it takes the other axis's size; the Z size is not changed here.
void CCreateCncDlg::SizeFromExtents(double maxX, double minX, double maxY, double minY)
{
    m_partX = maxX - minX;
    m_partY = maxY - minY;
    if (m_partX == 0.0 && m_partY != 0.0)
        m_partX = m_partY;
    if (m_partY == 0.0 && m_partX != 0.0)
        m_partY = m_partX;
    m_zeroX = 0.0 - minX;
    m_zeroY = 0.0 - minY;
}

void CCreateCncDlg::ShowSizeFields()
{
    Panel().SetItemText(IDC_SIZE_X, TrimNumberText(m_partX));
    Panel().SetItemText(IDC_SIZE_Y, TrimNumberText(m_partY));
    Panel().SetItemText(IDC_SIZE_Z, TrimNumberText(m_partZ));
    Panel().SetItemText(IDC_ZERO_X, TrimNumberText(m_zeroX));
    Panel().SetItemText(IDC_ZERO_Y, TrimNumberText(m_zeroY));
}

void CCreateCncDlg::OnBnClickedToolpathValues()
{
    SizeFromExtents(m_toolMaxX, m_toolMinX, m_toolMaxY, m_toolMinY);
    ShowSizeFields();
    CaptureBaseValues();
}

void CCreateCncDlg::OnBnClickedDrawingValues()
{
    SizeFromExtents(m_drawMaxX, m_drawMinX, m_drawMaxY, m_drawMinY);
    ShowSizeFields();
    CaptureBaseValues();
}

// Reads the fields just written, so the bases hold the shown two-decimal values. If any field is
// refused, the method returns at that field without resetting the percentage; fields read before
// it have already updated their base. If both axes have zero extent, the size X check refuses it
// with the must-be-positive message.
void CCreateCncDlg::CaptureBaseValues()
{
    if (!ReadNumberField(IDC_SIZE_X, IDC_LABEL_X, m_baseX, true)
        || !ReadNumberField(IDC_SIZE_Y, IDC_LABEL_Y, m_baseY, true)
        || !ReadNumberField(IDC_SIZE_Z, IDC_LABEL_Z, m_baseZ, true)
        || !ReadNumberField(IDC_ZERO_X, IDC_LABEL_ZEROX, m_baseZeroX, false)
        || !ReadNumberField(IDC_ZERO_Y, IDC_LABEL_ZEROY, m_baseZeroY, false))
        return;
    m_partX = m_baseX;
    m_partY = m_baseY;
    m_partZ = m_baseZ;
    m_zeroX = m_baseZeroX;
    m_zeroY = m_baseZeroY;
    m_percent = 100.0;
    Panel().SetItemText(IDC_PERCENT, "100");
}

// A field counts as edited when it differs from its member by more than 0.01, which lets
// two-decimal rounding pass (33.333 shown as "33.33" is not an edit). The first edited field
// triggers a full recapture. False is returned only when a field is refused.
bool CCreateCncDlg::RecaptureIfEdited()
{
    const struct {
        int field, label;
        bool positive;
        double current;
    } fields[] = {
        {IDC_SIZE_X, IDC_LABEL_X, true, m_partX},
        {IDC_SIZE_Y, IDC_LABEL_Y, true, m_partY},
        {IDC_SIZE_Z, IDC_LABEL_Z, true, m_partZ},
        {IDC_ZERO_X, IDC_LABEL_ZEROX, false, m_zeroX},
        {IDC_ZERO_Y, IDC_LABEL_ZEROY, false, m_zeroY},
    };
    for (const auto& f : fields) {
        double value = 0.0;
        if (!ReadNumberField(f.field, f.label, value, f.positive))
            return false;
        if (std::fabs(value - f.current) > 0.01) {
            CaptureBaseValues();
            return true;
        }
    }
    return true;
}

// The zero point moves by half the growth. For example, with base 100 and zeroX 0, 110 percent
// gives size 110 and zeroX 5. Z is never scaled.
void CCreateCncDlg::ApplySizePercent()
{
    const double factor = m_percent / 100.0;
    m_partX = factor * m_baseX;
    m_partY = factor * m_baseY;
    m_zeroX = m_baseZeroX + (m_partX - m_baseX) / 2.0;
    m_zeroY = m_baseZeroY + (m_partY - m_baseY) / 2.0;
    Panel().SetItemText(IDC_SIZE_X, TrimNumberText(m_partX));
    Panel().SetItemText(IDC_SIZE_Y, TrimNumberText(m_partY));
    Panel().SetItemText(IDC_ZERO_X, TrimNumberText(m_zeroX));
    Panel().SetItemText(IDC_ZERO_Y, TrimNumberText(m_zeroY));
    Panel().SetItemText(IDC_PERCENT, TrimNumberText(m_percent));
}

// Does nothing before the first fill or when a field is refused. Hand-typed sizes become the new
// base before the percentage is applied.
void CCreateCncDlg::OnDeltaposSizeSpin(int delta)
{
    if (!m_filled || !RecaptureIfEdited())
        return;
    if (!ReadNumberField(IDC_PERCENT, IDC_LABEL_PERCENT, m_percent, true))
        return;
    // A negative delta (the up arrow) adds one percent and a positive delta subtracts one. The
    // result is kept at 1 or more, so 1 percent stepped down stays 1.
    if (delta < 0)
        m_percent += 1.0;
    else if (delta > 0)
        m_percent -= 1.0;
    if (m_percent <= 0.0)
        m_percent = 1.0;
    ApplySizePercent();
}

std::wstring CCreateCncDlg::StandardPostFolderW() const
{
    // Without a file helper the folder is empty.
    return m_io ? m_io->BasePathW(2) + L"PP" : std::wstring();
}

void CCreateCncDlg::FillPostCombo()
{
    if (!m_io)
        return;
    // m_postList[0] is the undo entry and the found files follow it. List item 0 is the header
    // text, so list item i matches m_postList[i - 1].
    m_postList.clear();
    m_postList.push_back(GetLangTextW(L"PPCOMBO_ITEM_UNDO_SELECTION"));
    m_io->FindFilesW(L"PP", L"*.fgf", m_postList);
    platform::ControlPanel& panel = Panel();
    // Replaces combo box 1352 with the list kPostListId, which the handler listens to.
    FuncMix::ReplaceWithComboBox(panel);
    panel.AddString(kPostListId, platform::wideToCp1252(GetLangTextW(L"Alternative postprocessors")));
    for (const std::wstring& path : m_postList)
        panel.AddStringW(kPostListId, FileNameOfW(path));
    panel.SetCurSel(kPostListId, 0);
}

void CCreateCncDlg::OnSelAlternativePost(int item)
{
    // Choosing the header item does nothing.
    if (item <= 0)
        return;
    // Item 1, the undo entry, restores the initial choice and puts the list back on its header.
    if (item == 1) {
        m_selectedPostFileName = m_initialPostFileName;
        m_selectedPostFolder = m_initialPostFolder;
        Panel().SetItemTextW(IDC_SELECTED_POST, m_initialPostFileName);
        Panel().SetCurSel(kPostListId, 0);
        return;
    }
    // Guards against items past the end of m_postList.
    if (static_cast<size_t>(item - 1) >= m_postList.size())
        return;
    m_selectedPostFileName = FileNameOfW(m_postList[item - 1]);
    // A file from the list always lives in the standard post folder.
    m_selectedPostFolder = StandardPostFolderW();
    Panel().SetItemTextW(IDC_SELECTED_POST, m_selectedPostFileName);
    EnableChoice(true);
}

void CCreateCncDlg::OnBnClickedBrowsePost()
{
    if (!m_io)
        return;
    const std::string folder = platform::wideToUtf8(StandardPostFolderW());
    // Only a result of 1 from the file dialog counts as a choice; anything else leaves the
    // selection as it was.
    if (m_io->ShowOpenFileDlg(GetLangText("BROWSE_POSTPROCESSOR_FILEINFO"), folder, "",
                              GetLangText("BROWSE_POSTPROCESSOR_FILEFILTER"))
        != 1)
        return;
    m_selectedPostFileName = platform::utf8ToWide(m_io->FileName());
    std::wstring chosenFolder = platform::utf8ToWide(m_io->Folder());
    // Trailing separators are stripped, but one character is kept, so a root folder such as "/"
    // survives.
    while (chosenFolder.size() > 1 && (chosenFolder.back() == L'/' || chosenFolder.back() == L'\\'))
        chosenFolder.pop_back();
    m_selectedPostFolder = chosenFolder;
    Panel().SetItemTextW(IDC_SELECTED_POST, m_selectedPostFileName);
    EnableChoice(true);
}

void CCreateCncDlg::OnBnClickedOk()
{
    // Values go straight into the members, so a refusal after the first field leaves those already
    // read in place, and the dialog stays open.
    if (!ReadNumberField(IDC_SIZE_X, IDC_LABEL_X, m_partX, true)
        || !ReadNumberField(IDC_SIZE_Y, IDC_LABEL_Y, m_partY, true)
        || !ReadNumberField(IDC_SIZE_Z, IDC_LABEL_Z, m_partZ, true)
        || !ReadNumberField(IDC_ZERO_X, IDC_LABEL_ZEROX, m_zeroX, false)
        || !ReadNumberField(IDC_ZERO_Y, IDC_LABEL_ZEROY, m_zeroY, false))
        return;
    if (m_progNr)
        *m_progNr = Panel().GetItemText(IDC_PROGNR).substr(0, kHeaderTextMax);
    if (m_comment)
        *m_comment = Panel().GetItemText(IDC_COMMENT).substr(0, kHeaderTextMax);
    // The name comes from the field text, so the file checked is what the field shows, joined to
    // the selected folder with "/".
    m_selectedPostFileName = Panel().GetItemTextW(IDC_SELECTED_POST);
    const std::wstring path = m_selectedPostFolder + L"/" + m_selectedPostFileName;
    // A missing file shows the full path and keeps the dialog open.
    if (!FileExistsW(path)) {
        ShowInfoBoxW(GetLangTextW(L"The postprocessor file do not excists:") + L" " + path);
        return;
    }
    // The selection becomes the initial choice because RunCreateCncDialog reads the result from
    // m_initialPost*.
    m_initialPostFileName = m_selectedPostFileName;
    m_initialPostFolder = m_selectedPostFolder;
    m_dialog.EndDialog(platform::IDOK);
}

void CCreateCncDlg::OnBnClickedCancel() { m_dialog.EndDialog(platform::IDCANCEL); }


// The program number and comment are edited in local copies, so on cancel the data is left
// unchanged and IDCANCEL is returned.
int RunCreateCncDialog(CreateNcDialogData& data, CTarnvInOut* io, QWidget* parent)
{
    CCreateCncDlg dialog(io, parent);
    std::string progNr = data.progNr;
    std::string comment = data.comment;
    dialog.SetValues(data.zeroX, data.zeroY, &progNr, &comment, data.postFileName, data.postFolder, data.partX,
                     data.partY, data.partZ, data.toolMaxX, data.toolMinX, data.toolMaxY, data.toolMinY,
                     data.drawMaxX, data.drawMinX, data.drawMaxY, data.drawMinY);
    if (dialog.DoModal() != platform::IDOK)
        return platform::IDCANCEL;
    data.progNr = progNr;
    data.comment = comment;
    data.partX = dialog.m_partX;
    data.partY = dialog.m_partY;
    data.partZ = dialog.m_partZ;
    data.zeroX = dialog.m_zeroX;
    data.zeroY = dialog.m_zeroY;
    data.chosenPostFileName = dialog.m_initialPostFileName;
    data.chosenPostFolder = dialog.m_initialPostFolder;
    return platform::IDOK;
}
