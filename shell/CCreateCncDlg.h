#pragma once
// The create-NC dialog: part size, zero point, program number, comment and
// the post-processor definition of the NC program. The document gives it its
// values (SetValues), runs it and takes the results after OK; the dialog
// itself stores nothing.

#include "document/CreateNcDialogData.h"
#include "platform/qt/ControlPanel.h"

#include <string>
#include <vector>

class CTarnvInOut;
class QWidget;

class CCreateCncDlg {
public:
    static constexpr int IDD = 187;
    // The list that replaces combo box 1352, and the id its notifications carry.
    static constexpr int kPostListId = 0x9867A1;
    static constexpr int kPostListNotifyId = 26529;

    // io: the document's file helper (its third base path is the program
    // folder); null when there is no document, then the list and Browse do nothing.
    explicit CCreateCncDlg(CTarnvInOut* io, QWidget* parent = nullptr);

    void SetValues(double zeroX, double zeroY, std::string* progNr, std::string* comment,
                   const std::string& postFileName, const std::string& postFolder, double partX, double partY,
                   double partZ, double toolMaxX, double toolMinX, double toolMaxY, double toolMinY,
                   double drawMaxX, double drawMinX, double drawMaxY, double drawMinY);
    // Fills the controls and runs the dialog: IDOK (1) or IDCANCEL (2).
    int DoModal();
    platform::ControlDialog& Dialog() { return m_dialog; }
    platform::ControlPanel& Panel() { return m_dialog.panel(); }

    void DoDataExchange();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedBrowsePost();
    void OnBnClickedToolpathValues();
    void OnBnClickedDrawingValues();
    void OnSelAlternativePost(int item);
    // delta: the position change (negative for the up arrow).
    void OnDeltaposSizeSpin(int delta);

    // "_" becomes "&", the code page 850 letters of the table become Windows-1252 ones.
    static void ConvertLabelText(std::string& text);
    // "%.02f", trailing zeros and point removed, "-0" shown as "0".
    static std::string TrimNumberText(double value);

    // ---- results (after OK) and state
    double m_partX = 0.0, m_partY = 0.0, m_partZ = 0.0;
    double m_zeroX = 0.0, m_zeroY = 0.0;
    std::wstring m_initialPostFileName, m_initialPostFolder;
    std::wstring m_selectedPostFileName, m_selectedPostFolder;
    std::vector<std::wstring> m_postList;
    double m_percent = 100.0;

private:
    bool ReadNumberField(int field, int label, double& target, bool positive);
    void SizeFromExtents(double maxX, double minX, double maxY, double minY);
    void ShowSizeFields();
    void CaptureBaseValues();
    bool RecaptureIfEdited();
    void ApplySizePercent();
    void FillPostCombo();
    std::wstring StandardPostFolderW() const;
    void EnableChoice(bool enabled);

    platform::ControlDialog m_dialog;
    CTarnvInOut* m_io;
    std::string* m_progNr = nullptr;
    std::string* m_comment = nullptr;
    std::string m_callerPostFileName, m_callerPostFolder;
    double m_toolMaxX = 0, m_toolMinX = 0, m_toolMaxY = 0, m_toolMinY = 0;
    double m_drawMaxX = 0, m_drawMinX = 0, m_drawMaxY = 0, m_drawMinY = 0;
    double m_baseX = 0, m_baseY = 0, m_baseZ = 0, m_baseZeroX = 0, m_baseZeroY = 0;
    int m_firstFill = 1;
    bool m_filled = false;
};

// Runs the dialog for the document's Create NC: fills it from the data and,
// on OK, writes the results back. IDOK or IDCANCEL.
int RunCreateCncDialog(CreateNcDialogData& data, CTarnvInOut* io, QWidget* parent);
