#pragma once
// The owner-drawn font list of the properties pane and of the new-text
// wizard's text page: every row shows a picture of the font's kind and the
// name in the kind's colour; the recently used fonts stand on top between two
// grey header rows; while the list is open a pop-up beside it previews the
// sample text in the highlighted font, and an optional sample area of the
// owner shows the selected font on request.

#include "model/CFontList.h"
#include "model/CTextFont.h"

#include <QComboBox>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

class CFontCombo : public QComboBox {
public:
    // One row: the TrueType face name, the single-line font's file path or a
    // header caption, and the row's type (table below).
    struct CFontData {
        std::string name;
        int type = -1;
    };
    // Row types: 0 single-line font, 1 TrueType, 2 device font, 3 vertical
    // TrueType, 4 vertical device font, 5 single-line font with arcs, 100 header.
    enum : int { TypeStroke = 0, TypeTrueType = 1, TypeDevice = 2, TypeVertTrueType = 3, TypeVertDevice = 4,
                 TypeStrokeArcs = 5, TypeHeader = 100 };

    using TrueTypeList = std::vector<std::unique_ptr<CFontList>>;
    using StrokeList = std::vector<std::unique_ptr<CTextFont>>;

    explicit CFontCombo(QWidget* parent = nullptr);
    ~CFontCombo() override;

    // Refills the whole list from either list (null: none), sorted, with the
    // recently used fonts on top.
    void Fill(const TrueTypeList* trueType, const StrokeList* singleLine);
    // Captions of the two header rows and the recently used names (newest
    // first, at most five are shown) for the next fill.
    void SetRecentFonts(const std::string& startCaption, const std::string& endCaption,
                        const std::vector<std::string>& names);
    // The first row of exactly that name; -1 when none.
    int FindFont(const std::string& name) const;
    // Selects the row and shows its name; a negative row clears the choice,
    // the text and the sample area.
    void SelectIndex(int row);
    void SelectFont(const std::string& name) { SelectIndex(FindFont(name)); }
    // The current row; a recently used row gives its row in the sorted part.
    int GetFontSel() const;
    // The row's name; "" past the end; out unchanged for a negative row.
    void GetItemText(int row, std::string& out) const;
    // The row's type; -1 out of range.
    int GetItemType(int row) const;
    // The sample area: painted empty, or with the selected font.
    void ClearSample();
    void DrawSample();

    // The text shown in the closed list's field.
    const std::string& FieldText() const { return m_fieldText; }
    void SetFieldText(const std::string& text);
    // The pop-up preview (hidden unless the list is open).
    QLabel* PreviewWindow() const { return m_preview; }
    const QImage& PreviewImage() const { return m_previewImage; }
    // The picture of a row type (16 x 16); a null pixmap for a header.
    QPixmap Picture(int type) const;
    // What the list does when it opens, moves its highlight, closes, and when
    // the user chose a row (after the close) (also called by tests in place
    // of the mouse).
    void OnDropDown();
    void OnHighlight(int row);
    void OnCloseUp();
    void OnChoose();

    // ---- members the users set or read ----
    int m_previewHeight = 80;
    bool m_strokeUsesArcs = false;
    int m_charWidth = 33;
    bool m_previewRight = true;
    int m_maxPreviewWidth = 470;
    int m_previewWidth = 0;
    std::string m_sampleText = "AaBbCcDd";
    std::wstring m_sampleTextW = L"AaBbCcDd";
    // The sample area: an image of the owner (not owned) and the widget that shows it.
    QImage* m_sampleArea = nullptr;
    QWidget* m_sampleWidget = nullptr;
    std::string m_currentFontName;
    bool m_ownerDraw = false;
    int m_showVerticalFonts = 1;
    int m_bold = 0;
    int m_italic = 0;
    // The owner's selection-change handler (run after a choice in the open list).
    std::function<void()> m_onSelChange;
    // The owner's handler when the list has closed, chosen from or not.
    std::function<void()> m_onCloseUp;
    // Names of the rows, in row order.
    std::vector<std::string> m_names;

    // The list opens and closes (the framework's drop-down and close-up).
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class FontComboDelegate;
    void Sort();
    void PutRecentOnTop();
    void UpdatePreview();
    int PreviewWidth() const;
    // Draws row r's font into the image, within w x h pixels.
    void DrawTrueType(QImage& image, int row, int w, int h);
    bool DrawSingleLine(QImage& image, int row, int w, int h);
    static void ClearBox(QImage& image, int w, int h);
    void RefreshSampleWidget();
    int RowUnderPreview() const;
    // The selected row; a header row stands for the row below it.
    int SelectedRow() const;

    const StrokeList* m_strokeFonts = nullptr;
    std::vector<CFontData> m_items;
    std::vector<int> m_recentMap;
    std::vector<std::string> m_recentNames;
    std::string m_startCaption;
    std::string m_endCaption;
    std::string m_fieldText;
    int m_lastPreviewed = -1;
    int m_highlight = -1;
    bool m_open = false;
    QLabel* m_preview = nullptr;
    QImage m_previewImage;
    QPixmap m_pictures[6];
};
