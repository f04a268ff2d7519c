// The new-text wizard on the offscreen platform: scripted runs of the four
// kinds, the checks of the layout pages, the recently used fonts and the font list.

#include "RunningProgram.h"
#include "ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/CNumber.h"
#include "platform/CommandDispatcher.h"
#include "platform/StoreLock.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/tests/UnwritableStores.h"
#include "shell/CFontCombo.h"
#include "shell/CWizPageArcTxt.h"
#include "shell/CWizPageHorizTxt.h"
#include "shell/CWizPageTxtAndFnt.h"
#include "shell/CWizPageVertTxt.h"
#include "shell/CWizardPageAngTxt.h"
#include "shell/CWizardSheet.h"
#include "shell/NewTextPaneCommands.h"
#include "shell/WizardTables.h"

#include "platform/qt/QtText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QLocale>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>
#include <QWizard>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <QPointer>

namespace {

using shelltest::ShellEnv;

void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class WizardEnv : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        std::filesystem::copy_file(std::string(TARNVIK_SOURCE_DIR) + "/document/tests/data/FONTS/small.fnt",
                                   programDir + "/FONTS/small.fnt");
        millimetres();
        doc = std::make_unique<CTarnvik4Doc>();
        theDisplay.snap = 0;
        view.AttachDocument(doc.get());
        doc->AttachView(&view);
    }
    void TearDown() override
    {
        CWizardSheet::Script() = nullptr;
        view.m_currentObject = nullptr;
        doc.reset();
        ShellEnv::TearDown();
    }

    // Types the text, picks the font, goes on, lets the caller set the layout
    // page and finishes.
    void script(const std::string& text, const std::string& font, bool singleLine,
                std::function<void(CWizardPage&)> layout = {})
    {
        CWizardSheet::Script() = [=](CWizardSheet& sheet) {
            CWizardPage* second = toLayoutPage(sheet, text, font, singleLine);
            ASSERT_NE(second, nullptr);
            if (layout)
                layout(*second);
            pump();
            sheet.PressFinish();
        };
    }

    // On the first page types the text and picks the font, then goes on to the layout page.
    static CWizardPage* toLayoutPage(CWizardSheet& sheet, const std::string& text, const std::string& font,
                                     bool singleLine)
    {
        pump();
        auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage());
        if (!page)
            return nullptr;
        page->Panel().Type(1088, text);
        CFontCombo* combo = singleLine ? page->m_ComboSpecial : page->m_ComboTrueType;
        combo->SelectFont(font);
        if (singleLine)
            page->OnSelchangeComboSpecial();
        else
            page->OnSelchangeComboTrueType();
        pump();
        sheet.PressNext();
        pump();
        return dynamic_cast<CWizardPage*>(sheet.currentPage());
    }

    // The text-and-font page with a horizontal layout page after it, shown in the sheet.
    CWizPageTxtAndFnt* showTextPage(CWizardSheet& sheet)
    {
        auto* page = new CWizPageTxtAndFnt;
        page->m_pTrueTypeFonts = &doc->TrueTypeFonts();
        page->m_pSingleLineFonts = &doc->StrokeFonts();
        sheet.AddPage(page);
        sheet.AddPage(new CWizPageHorizTxt);
        sheet.show();
        pump();
        return page;
    }

    TextObject* last() { return doc->GetObjectAt(doc->GetObjectCount() - 1); }

    std::string anyTrueType() const { return doc->TrueTypeFonts().empty() ? "" : doc->TrueTypeFonts().back()->faceName; }

    std::unique_ptr<CTarnvik4Doc> doc;
    CTarnvik4View view;
};

// The recently used fonts as the wizard's Finish stores them, with the
// font in front.
void storeRecentFont(int fontType, const std::string& font)
{
    RewriteIniValuesW(1, [fontType, font](const SettingsSnapshot& store, std::function<bool(std::wstring_view)>&,
                                          shared::SettingsValues& values) {
        CWizPageTxtAndFnt::AddLastUsedFont(store, fontType, font, values);
    });
}

double setting(const std::string& key)
{
    double v = -1;
    ReadSettingDouble(1, key, &v);
    return v;
}

TEST_F(WizardEnv, HorizontalTextInTrueTypeFromTheStoredValues)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    WriteSettingDouble(1, "IDC_HORZTXT_EDIT_X", 5.0);
    WriteSettingDouble(1, "IDC_HORZTXT_EDIT_W", 80.0);
    WriteSettingInt(1, "IDC_HORZTXT_RADIO_MODE", 1);
    WriteSettingInt(1, "IDC_HORZTXT_CHECK_ASPECT", 0);
    script("Hej", font, false);
    const int before = doc->GetObjectCount();
    platform::commands().clear();
    RegisterNewTextCommands(view);
    EXPECT_TRUE(platform::commands().notify(1007, platform::kNotifyClicked));
    ASSERT_EQ(doc->GetObjectCount(), before + 1);
    auto* text = dynamic_cast<TrueTypeText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextW(), L"Hej");
    EXPECT_DOUBLE_EQ(text->X, 5.0);
    EXPECT_NEAR(text->W, 80.0, 1e-9);
    EXPECT_DOUBLE_EQ(text->angle, 0.0);
    EXPECT_EQ(text->layoutFlags & 0x0F, 1);
    EXPECT_TRUE(text->layoutFlags & 0x40); // spacing with the tool when the setting is missing
    EXPECT_EQ(view.m_currentObject, text);
    EXPECT_EQ(text->selected, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->m_undoRecording);
    std::vector<std::string> recent;
    CWizPageTxtAndFnt::LoadLastUsedFontsTT(recent);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0], font);
    EXPECT_DOUBLE_EQ(setting("IDC_HORZTXT_EDIT_W"), 80.0);
    platform::commands().clear();
}

// A stored page value is read as it is, whatever the limits of the field;
// only a size not above 0 is refused with the store's message, and the page
// starts from its own value instead.
TEST_F(WizardEnv, StoredValuesAreReadButASizeNotAboveZero)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    WriteSettingInt(1, "IDC_HORZTXT_RADIO_MODE", 1);
    WriteSettingInt(1, "IDC_HORZTXT_CHECK_ASPECT", 0);
    WriteSettingString(1, "IDC_HORZTXT_EDIT_X", "100000");
    WriteSettingString(1, "IDC_HORZTXT_EDIT_W", "-0");
    script("Hej", font, false);
    hook.clear();
    view.NewTextWizard(1);
    auto* text = dynamic_cast<TrueTypeText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->X, 100000.0);
    EXPECT_NEAR(text->W, 60.0, 1e-9);
    std::vector<std::wstring> refused;
    for (const std::wstring& t : hook.boxTexts())
        if (t.starts_with(L"Settingvalue"))
            refused.push_back(t);
    EXPECT_EQ(refused, (std::vector<std::wstring>{L"Settingvalue IDC_HORZTXT_EDIT_W. incorrect numeric value"}));
}

// A later start with recently used fonts and no font chosen before: the list proposes the first
// recent font, never the heading above it, and Finish makes the text in that font.
TEST_F(WizardEnv, ProposedFontIsAFontNotTheRecentHeading)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    storeRecentFont(1, font);
    CWizardSheet::Script() = [&](CWizardSheet& sheet) {
        pump();
        auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage());
        ASSERT_NE(page, nullptr);
        page->Panel().Type(1088, "Hej");
        pump();
        EXPECT_EQ(page->m_FontName, font);
        EXPECT_EQ(page->m_ComboTrueType->currentText().toStdString(), font);
        sheet.PressNext();
        pump();
        sheet.PressFinish();
    };
    const int before = doc->GetObjectCount();
    view.NewTextWizard(1);
    ASSERT_EQ(doc->GetObjectCount(), before + 1);
    auto* text = dynamic_cast<TrueTypeText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextW(), L"Hej");
}

// The wizard's own buttons speak the system's language, as the operating system's do.
TEST_F(WizardEnv, WizardButtonsFollowTheSystemLanguage)
{
    std::vector<std::string> texts;
    CWizardSheet::Script() = [&](CWizardSheet& sheet) {
        pump();
        for (auto which : {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton})
            texts.push_back(sheet.button(which)->text().toStdString());
        sheet.PressCancel();
    };
    ASSERT_TRUE(platform::installSystemTranslations(QLocale(QLocale::Swedish, QLocale::Sweden)));
    view.NewTextWizard(1);
    EXPECT_EQ(texts, (std::vector<std::string>{"< Till&baka", "&N\xC3\xA4sta >", "&F\xC3\xA4rdig", "Avbryt"}));
    texts.clear();
    platform::installSystemTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    view.NewTextWizard(1);
    EXPECT_EQ(texts, (std::vector<std::string>{"< &Back", "&Next >", "&Finish", "Cancel"}));
}

TEST_F(WizardEnv, VerticalTextIsTurnedAndLeavesTheRecentListAlone)
{
    script("AB", "small.fnt", true);
    view.NewTextWizard(2);
    auto* text = dynamic_cast<StdText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->angle, 3 * M_PI / 2, 1e-12);
    std::vector<std::string> recent;
    CWizPageTxtAndFnt::LoadLastUsedFontsStd(recent);
    EXPECT_TRUE(recent.empty());
}

TEST_F(WizardEnv, AngledTextTakesTheTypedAngle)
{
    script("AB", "small.fnt", true, [](CWizardPage& page) {
        page.Panel().Type(1008, "-90");
        page.OnKillFocus(1008);
    });
    view.NewTextWizard(4);
    auto* text = dynamic_cast<StdText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->angle, M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(setting("IDC_ANGTXT_EDIT_A"), -90.0);
}

TEST_F(WizardEnv, ArcTextCounterClockwiseSwapsTheAnglesAndMirrors)
{
    WriteSettingDouble(1, "IDC_ARCTXT_EDIT_A1", 135.0);
    WriteSettingDouble(1, "IDC_ARCTXT_EDIT_A2", 45.0);
    WriteSettingDouble(1, "IDC_ARCTXT_EDIT_R", 40.0);
    WriteSettingInt(1, "IDC_ARCTXT_RADIO_MODE", 1);
    // A font that stretches runs from the start to the end angle.
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    script("ABC", font, false, [](CWizardPage& page) { page.Panel().Click(1052); });
    view.NewTextWizard(3);
    auto* text = dynamic_cast<TrueTypeText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->onArc, 1);
    EXPECT_NEAR(text->angle, 7 * M_PI / 4, 1e-12);
    EXPECT_NEAR(text->endAngle, 5 * M_PI / 4 + 2 * M_PI * (text->endAngle > 2 * M_PI), 1e-12);
    EXPECT_EQ(text->mirrorX, 1);
    EXPECT_EQ(text->mirrorY, 1);
    EXPECT_EQ(text->layoutFlags & 0x40, 0);
}

// One finished wizard is one undo snapshot; a wizard whose font has gone
// makes nothing, marks nothing and records nothing.
TEST_F(WizardEnv, OneSnapshotPerTextAndNoneWithoutAFont)
{
    doc->m_undoRecording = true;
    doc->SaveUndoSnapshot();
    ASSERT_EQ(doc->m_undoCount, 1);
    const int before = doc->GetObjectCount();
    script("AB", "small.fnt", true);
    view.NewTextWizard(1);
    ASSERT_EQ(doc->GetObjectCount(), before + 1);
    EXPECT_EQ(doc->m_undoCount, 2);
    EXPECT_TRUE(doc->IsModified());
    doc->Undo(); // the first Undo takes the text away
    EXPECT_EQ(doc->GetObjectCount(), before);

    doc->SetModifiedFlag(false);
    script("AB", "small.fnt", true, [](CWizardPage& page) {
        QWizard* wizard = page.Sheet();
        dynamic_cast<CWizPageTxtAndFnt*>(wizard->page(wizard->pageIds().first()))->m_FontName = "gone.fnt";
    });
    view.NewTextWizard(1);
    EXPECT_EQ(doc->GetObjectCount(), before);
    EXPECT_EQ(doc->m_undoCount, 1);
    EXPECT_FALSE(doc->IsModified());
}

// A refused value typed and Enter pressed: the message, and the wizard stays
// on the page with the focus in the field; the mended value then finishes.
TEST_F(WizardEnv, RefusedFieldKeepsTheWizardOpen)
{
    WriteSettingDouble(1, "IDC_HORZTXT_EDIT_H", 10.0);
    WriteSettingInt(1, "IDC_HORZTXT_RADIO_MODE", 1);
    WriteSettingInt(1, "IDC_HORZTXT_CHECK_ASPECT", 0);
    script("AB", "small.fnt", true, [this](CWizardPage& page) {
        auto* height = qobject_cast<QLineEdit*>(page.Panel().control(1095));
        ASSERT_NE(height, nullptr);
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "0");
        QTest::keyClick(height, Qt::Key_Return);
        pump();
        EXPECT_TRUE(page.Sheet()->isVisible());
        EXPECT_EQ(page.Sheet()->currentPage(), &page);
        EXPECT_EQ(hook.boxes().size(), 1u);
        EXPECT_EQ(QApplication::focusWidget(), height);
        height->selectAll();
        QTest::keyClicks(height, "12");
    });
    const int before = doc->GetObjectCount();
    view.NewTextWizard(1);
    ASSERT_EQ(doc->GetObjectCount(), before + 1);
    EXPECT_DOUBLE_EQ(last()->H, 12.0);
    EXPECT_EQ(hook.boxes().size(), 1u);
}

TEST_F(WizardEnv, CancelCreatesNothingAndWritesNoKey)
{
    WriteSettingDouble(1, "IDC_HORZTXT_EDIT_X", 7.0);
    CWizardSheet::Script() = [](CWizardSheet& sheet) {
        pump();
        auto* page = dynamic_cast<CWizardPage*>(sheet.currentPage());
        page->Panel().Type(1088, "Hej");
        pump();
        sheet.PressNext();
        pump();
        auto* layout = dynamic_cast<CWizPageHorizTxt*>(sheet.currentPage());
        ASSERT_NE(layout, nullptr);
        layout->Panel().Type(1091, "30");
        // Leaving the field hands the typed value to the page, so a Cancel that
        // wrote the page's values would write 30.
        QFocusEvent leave(QEvent::FocusOut);
        QCoreApplication::sendEvent(layout->Panel().control(1091), &leave);
        EXPECT_EQ(layout->m_EditX, 30.0);
        sheet.PressCancel();
    };
    const int before = doc->GetObjectCount();
    view.NewTextWizard(1);
    EXPECT_EQ(doc->GetObjectCount(), before);
    EXPECT_EQ(setting("IDC_HORZTXT_EDIT_X"), 7.0);
}

// The checks of the layout fields: (field, text, accepted).
TEST_F(WizardEnv, LayoutFieldChecks)
{
    struct Case {
        int kind;
        int field;
        const char* text;
        bool accepted;
    } cases[] = {
        {1, 1094, "0", false},      {1, 1094, "0.001", true},      {1, 1102, "0", false},
        {1, 1091, "100000", false}, {1, 1091, "-99999.9999", true}, {1, 1091, "99999.9999", true},
        {4, 1008, "360", true},     {4, 1008, "-180", true},        {4, 1008, "360.5", false},
        {4, 1159, "-181", false},   {3, 1053, "360", true},         {3, 1055, "360.5", false},
    };
    for (const Case& c : cases) {
        hook.clear();
        std::unique_ptr<CWizardPage> page;
        if (c.kind == 1)
            page = std::make_unique<CWizPageHorizTxt>();
        else if (c.kind == 4)
            page = std::make_unique<CWizardPageAngTxt>();
        else
            page = std::make_unique<CWizPageArcTxt>();
        page->OnPageActivated(0, 0);
        page->Panel().Type(c.field, c.text);
        page->OnKillFocus(c.field);
        EXPECT_EQ(hook.boxes().empty(), c.accepted) << c.field << " " << c.text;
    }
}

TEST_F(WizardEnv, ModeSwitchesOfTheHorizontalPage)
{
    CWizPageHorizTxt page;
    page.SetValues(4, 1, 2, 3, 4, 5, 6, 7, 8);
    page.OnPageActivated(0, 0);
    EXPECT_EQ(page.m_Flags, 4);
    EXPECT_FALSE(page.Panel().IsItemEnabled(1095));
    page.Panel().Click(1132);
    EXPECT_EQ(page.m_Flags, 2);
    EXPECT_FALSE(page.Panel().IsItemEnabled(1126));
    page.Panel().Click(1128);
    EXPECT_EQ(page.m_Flags, 4);
    page.Panel().Click(1126); // clears the lock
    EXPECT_EQ(page.m_Flags, 1);
    EXPECT_TRUE(page.Panel().IsItemEnabled(1094));
    EXPECT_TRUE(page.Panel().IsItemEnabled(1095));
    // A single-line font with arcs locks the aspect by height.
    page.m_FontUsesArcs = [] { return true; };
    page.OnRadioModeNormal();
    EXPECT_EQ(page.m_Flags, 8);
    EXPECT_FALSE(page.Panel().IsItemEnabled(1126));
    EXPECT_FALSE(page.Panel().IsItemEnabled(1094));
}

// Normal text and box text are one choice: whichever the user clicks is the
// only one filled, on every page that offers both.
TEST_F(WizardEnv, NormalAndBoxTextAreOneChoice)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CWizardPage>()> make;
        int normal, box;
    };
    const Case cases[] = {
        {"horizontal",
         [] {
             auto p = std::make_unique<CWizPageHorizTxt>();
             p->SetValues(1, 0, 0, 40, 10, 0, 0, 5, 10);
             return std::unique_ptr<CWizardPage>(std::move(p));
         },
         1128, 1132},
        {"vertical",
         [] {
             auto p = std::make_unique<CWizPageVertTxt>();
             p->SetValues(1, 0, 0, 40, 10, 0, 0, 5, 10);
             return std::unique_ptr<CWizardPage>(std::move(p));
         },
         1142, 1143},
        {"angle",
         [] {
             auto p = std::make_unique<CWizardPageAngTxt>();
             p->SetValues(0, 0, 40, 10, 30, 0, 0, 5, 10, 30, 1);
             return std::unique_ptr<CWizardPage>(std::move(p));
         },
         1168, 1169},
        {"arc",
         [] {
             auto p = std::make_unique<CWizPageArcTxt>();
             p->SetValues(1, 0, 0, 40, 10, 145, 45, 20);
             return std::unique_ptr<CWizardPage>(std::move(p));
         },
         1175, 1176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CWizardPage> page = c.make();
        page->show();
        page->OnPageActivated(0, 0);
        pump();
        auto* normal = qobject_cast<QAbstractButton*>(page->Panel().control(c.normal));
        auto* box = qobject_cast<QAbstractButton*>(page->Panel().control(c.box));
        ASSERT_TRUE(normal && box);
        ASSERT_TRUE(normal->isChecked());
        for (QAbstractButton* clicked : {box, normal, box, box, normal}) {
            QStyleOptionButton option;
            option.initFrom(clicked);
            const QRect mark = clicked->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, clicked);
            QTest::mouseClick(clicked, Qt::LeftButton, {}, mark.center());
            EXPECT_TRUE(clicked->isChecked());
            EXPECT_NE(normal->isChecked(), box->isChecked());
        }
    }
}

TEST(WizardDecodeMode, Table)
{
    struct Case {
        int flags, mode, locked, byWidth;
    } cases[] = {{1, 1, 0, 0}, {4, 1, 1, 1}, {8, 1, 1, 0}, {2, 2, 0, 0}, {16, 7, 7, 7}};
    for (const Case& c : cases) {
        int m = 7, l = 7, w = 7;
        CWizardPageAngTxt::DecodeMode(c.flags, m, l, w);
        EXPECT_EQ(m, c.mode);
        EXPECT_EQ(l, c.locked);
        EXPECT_EQ(w, c.byWidth);
    }
}

TEST_F(WizardEnv, RecentlyUsedFonts)
{
    for (const char* f : {"E", "D", "C", "B", "A"})
        storeRecentFont(1, f);
    std::vector<std::string> names;
    CWizPageTxtAndFnt::LoadLastUsedFontsTT(names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    storeRecentFont(1, "C");
    names.clear();
    CWizPageTxtAndFnt::LoadLastUsedFontsTT(names);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B", "D", "E"}));
    storeRecentFont(1, "F");
    storeRecentFont(1, "F");
    names.clear();
    CWizPageTxtAndFnt::LoadLastUsedFontsTT(names);
    EXPECT_EQ(names, (std::vector<std::string>{"F", "C", "A", "B", "D"}));
    // An empty key ends the list; a letter outside ASCII comes back unchanged.
    WriteSettingString(1, "WizPageTxtAndFnt.LastUsedFontSTD_0", "Sv\xE4nsk.fnt");
    WriteSettingString(1, "WizPageTxtAndFnt.LastUsedFontSTD_2", "Later.fnt");
    names.clear();
    CWizPageTxtAndFnt::LoadLastUsedFontsStd(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Sv\xE4nsk.fnt"}));
}

// The recently used fonts are made from the list as the store holds it when
// the wizard's Finish writes them: a font another window of the program saved
// while this one waited for its turn at the store stays in the list, after
// this one's.
TEST_F(WizardEnv, RecentlyUsedFontsKeepAFontSavedMeanwhile)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    script("Hej", font, false);
    view.NewTextWizard(1);
    std::vector<std::string> names;
    CWizPageTxtAndFnt::LoadLastUsedFontsTT(names);
    ASSERT_EQ(names, (std::vector<std::string>{font}));

    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    // Another window used "C" since: the Finish has a change to make.
    const auto storeList = [&file](const std::vector<std::string>& fonts) {
        std::string text = "[LAST_USED_VALUES]\r\n";
        for (size_t i = 0; i < fonts.size(); ++i)
            text += "WizPageTxtAndFnt.LastUsedFontTT_" + std::to_string(i) + "=" + fonts[i] + "\r\n";
        std::string bytes = "\xFF\xFE";
        for (const char ch : text)
            bytes += {ch, '\0'};
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    storeList({"C"});
    pid_t other = -1;
    CWizardSheet::Script() = [&](CWizardSheet& sheet) {
        ASSERT_NE(toLayoutPage(sheet, "Hej", font, false), nullptr);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The other window holds the store's turn, saves "B" in front of
        // "C" a moment later and lets go.
        other = ::fork();
        if (other == 0) {
            platform::StoreLock turn(file);
            const char c = turn.ok() ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            ::usleep(300 * 1000);
            storeList({"B", "C"});
            ::_exit(0);
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(c, 'y');
        sheet.PressFinish();
    };
    view.NewTextWizard(1);
    ASSERT_GT(other, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    names.clear();
    CWizPageTxtAndFnt::LoadLastUsedFontsTT(names);
    EXPECT_EQ(names, (std::vector<std::string>{font, "B", "C"}));
}

TEST_F(WizardEnv, FontListSortsAndPutsRecentOnTop)
{
    std::vector<std::unique_ptr<CFontList>> list;
    for (const char* name : {"beta", "@Vert", "Alpha", "Gamma"})
        list.push_back(std::make_unique<CFontList>(name, platform::FontMetrics{}, platform::kTrueTypeFontType));
    list.push_back(std::make_unique<CFontList>("Odd", platform::FontMetrics{}, platform::kRasterFontType));
    CFontCombo combo;
    combo.m_ownerDraw = true;
    combo.m_showVerticalFonts = 0;
    combo.Fill(&list, nullptr);
    EXPECT_EQ(combo.m_names, (std::vector<std::string>{"Alpha", "beta", "Gamma", "Odd"}));
    EXPECT_EQ(combo.GetItemType(3), CFontCombo::TypeTrueType); // neither TrueType nor device: drawn as TrueType
    combo.m_showVerticalFonts = 1;
    combo.SetRecentFonts("Recent", "All", {"Gamma", "alpha", "Alpha"});
    combo.Fill(&list, nullptr);
    EXPECT_EQ(combo.m_names, (std::vector<std::string>{"Recent", "Gamma", "Alpha", "All", "@Vert", "Alpha", "beta",
                                                       "Gamma", "Odd"}));
    EXPECT_EQ(combo.GetItemType(0), CFontCombo::TypeHeader);
    EXPECT_EQ(combo.GetItemType(4), CFontCombo::TypeVertTrueType);
    combo.SelectIndex(1); // the recent Gamma is the sorted Gamma
    EXPECT_EQ(combo.GetFontSel(), 7);
    EXPECT_EQ(combo.FindFont("gamma"), -1);
    combo.SetRecentFonts("Recent", "All", {"Nothing"});
    combo.Fill(&list, nullptr);
    EXPECT_EQ(combo.m_names.front(), "All");
    EXPECT_EQ(combo.GetItemType(0), CFontCombo::TypeHeader);
    combo.SelectIndex(-1);
    EXPECT_EQ(combo.FieldText(), "");
    EXPECT_EQ(combo.GetItemType(99), -1);
}

} // namespace

#include "shell/CComboEdit.h"

#include <QKeyEvent>

namespace {

void key(QWidget* w, int code, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QCoreApplication::sendEvent(w, &press);
}

void typeText(QWidget* w, const std::string& text)
{
    for (char c : text)
        key(w, 0, QString(QChar(c)));
}

TEST_F(WizardEnv, NumberEditTakesOnlyNumberCharacters)
{
    CNumEdit edit;
    typeText(&edit, "1,5a");
    EXPECT_EQ(edit.text().toStdString(), "1.5");
    // Pasting is dropped, also of number characters.
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("99"));
    key(&edit, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    key(&edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit.text().toStdString(), "1.5");
    key(&edit, Qt::Key_Backspace, QString(QChar(8)));
    typeText(&edit, "-2");
    EXPECT_EQ(edit.text().toStdString(), "1.-2");
    CComboEdit combo;
    typeText(combo.NumEdit(), "3,25x");
    EXPECT_EQ(combo.currentText().toStdString(), "3.25");
}

TEST_F(WizardEnv, TextPageButtonsFollowTheText)
{
    CWizardSheet sheet;
    CWizPageTxtAndFnt* page = showTextPage(sheet);
    // First start: the TrueType list with its first item.
    EXPECT_EQ(page->m_FontType, 1);
    EXPECT_EQ(page->m_ComboTrueType->currentIndex(), 0);
    EXPECT_EQ(sheet.WizardButtons(), CWizardSheet::PSWIZB_DISABLEDFINISH);
    EXPECT_FALSE(page->m_ComboTrueType->isEnabled());
    page->Panel().Type(1088, "A");
    pump();
    EXPECT_EQ(sheet.WizardButtons(), CWizardSheet::PSWIZB_NEXT);
    EXPECT_TRUE(page->m_ComboSpecial->isEnabled());
    page->Panel().Type(1088, "");
    pump();
    EXPECT_EQ(sheet.WizardButtons(), CWizardSheet::PSWIZB_DISABLEDFINISH);
    // Choosing a single-line font empties the TrueType list's choice and remembers it.
    page->Panel().Type(1088, "AB");
    page->m_ComboSpecial->SelectFont("small.fnt");
    page->OnSelchangeComboSpecial();
    EXPECT_EQ(page->m_FontType, 0);
    EXPECT_EQ(page->m_ComboTrueType->currentIndex(), -1);
    EXPECT_FALSE(page->Panel().IsItemEnabled(1192));
    std::string name;
    EXPECT_TRUE(ReadSettingString(1, "WizPageTxtAndFnt.SelectedFontStdName", name));
    EXPECT_EQ(name, "small.fnt");
    sheet.PressNext();
    pump();
    EXPECT_EQ(sheet.WizardButtons(), CWizardSheet::PSWIZB_BACK | CWizardSheet::PSWIZB_FINISH);
    sheet.PressBack();
    pump();
    EXPECT_EQ(sheet.WizardButtons(), CWizardSheet::PSWIZB_NEXT);
    EXPECT_EQ(page->m_nActivations, 2);
    EXPECT_EQ(page->m_FontType, 0); // not refilled
}

// Each of the page's two font lists acts only on a font chosen in it: closed
// with Esc or a click outside, whatever its highlight did, it leaves the
// page's font as it was, and the preview shows it as before, also after Next
// and Back.
TEST_F(WizardEnv, FontListsClosedWithoutAChoiceChangeNothing)
{
    std::filesystem::copy_file(programDir + "/FONTS/small.fnt", programDir + "/FONTS/second.fnt");
    doc = std::make_unique<CTarnvik4Doc>();
    view.AttachDocument(doc.get());
    doc->AttachView(&view);
    ASSERT_GE(doc->StrokeFonts().size(), 2u);
    const std::string trueType = anyTrueType();
    ASSERT_FALSE(trueType.empty());
    struct Case {
        const char* name;
        bool chosenSingleLine; // the font chosen before the list opens
        bool singleLineList;   // the list opened
        Qt::Key close;         // Qt::Key_unknown: a click outside
        bool changes;
    };
    const Case cases[] = {
        {"TrueType chosen, single-line list, Esc", false, true, Qt::Key_Escape, false},
        {"TrueType chosen, single-line list, click outside", false, true, Qt::Key_unknown, false},
        {"TrueType chosen, single-line list, Enter", false, true, Qt::Key_Return, true},
        {"TrueType chosen, TrueType list, Esc", false, false, Qt::Key_Escape, false},
        {"TrueType chosen, TrueType list, click outside", false, false, Qt::Key_unknown, false},
        {"single-line chosen, TrueType list, Esc", true, false, Qt::Key_Escape, false},
        {"single-line chosen, TrueType list, click outside", true, false, Qt::Key_unknown, false},
        {"single-line chosen, single-line list, Esc", true, true, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingInt(1, "WizPageTxtAndFnt.SelectedFontStdIndex", c.chosenSingleLine ? 0 : -1);
        WriteSettingString(1, "WizPageTxtAndFnt.SelectedFontStdName", "small.fnt");
        WriteSettingString(1, "WizPageTxtAndFnt.SelectedFontName", trueType);
        CWizardSheet sheet;
        CWizPageTxtAndFnt* page = showTextPage(sheet);
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QWidget* edit = page->Panel().control(1088);
        edit->setFocus();
        QTest::keyClicks(edit, "Hog");
        pump();
        ASSERT_EQ(page->m_FontType, c.chosenSingleLine ? 0 : 1);
        QWidget* previewArea = page->Panel().control(1110);
        const QImage before = previewArea->grab().toImage();
        // The typed text is there to be kept: ink inside the preview's frame.
        int ink = 0;
        for (int y = 4; y < before.height() - 4; ++y)
            for (int x = 4; x < before.width() - 4; ++x)
                ink += qGray(before.pixel(x, y)) < 128;
        ASSERT_GT(ink, 20);
        CFontCombo* combo = c.singleLineList ? page->m_ComboSpecial : page->m_ComboTrueType;
        const int trueTypeRow = page->m_ComboTrueType->currentIndex();
        const int singleLineRow = page->m_ComboSpecial->currentIndex();
        const std::string font = page->m_FontName;
        const int fontType = page->m_FontType;
        combo->showPopup();
        pump();
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Down);
        if (c.close == Qt::Key_unknown)
            QTest::mouseClick(combo->view()->window(), Qt::LeftButton, {}, QPoint(-30, -30));
        else
            QTest::keyClick(combo->view(), c.close);
        pump();
        EXPECT_FALSE(combo->view()->isVisible());
        if (c.changes) {
            EXPECT_EQ(page->m_FontType, 0);
            EXPECT_EQ(page->m_ComboTrueType->currentIndex(), -1);
        } else {
            EXPECT_EQ(page->m_FontType, fontType);
            EXPECT_EQ(page->m_FontName, font);
            EXPECT_EQ(page->m_ComboTrueType->currentIndex(), trueTypeRow);
            EXPECT_EQ(page->m_ComboSpecial->currentIndex(), singleLineRow);
            EXPECT_TRUE(previewArea->grab().toImage() == before) << "the preview after the list closed";
            QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
            pump();
            QTest::mouseClick(sheet.button(QWizard::BackButton), Qt::LeftButton);
            pump();
            EXPECT_EQ(sheet.currentPage(), page);
            EXPECT_TRUE(previewArea->grab().toImage() == before) << "the preview after Next and Back";
        }
        sheet.PressCancel();
        pump();
    }
}

TEST(WizardPagePositions, Buttons)
{
    EXPECT_EQ(CWizardPage::ButtonsOfPosition(0), 4);
    EXPECT_EQ(CWizardPage::ButtonsOfPosition(1), 2);
    EXPECT_EQ(CWizardPage::ButtonsOfPosition(2), 3);
    EXPECT_EQ(CWizardPage::ButtonsOfPosition(3), 5);
    EXPECT_EQ(CWizardPage::ButtonsOfPosition(7), -1);
}

} // namespace

namespace {

TEST_F(WizardEnv, MillingParameterButtonKeepsTheLastAnswer)
{
    int answer = 1;
    CWizPageHorizTxt::CamParamDialog() = [&answer](CFrasParams&) { return answer; };
    CWizPageArcTxt arc;
    CWizPageHorizTxt page;
    page.Panel().Click(1096);
    EXPECT_EQ(page.m_MillParamChanged, 1);
    answer = 0;
    page.Panel().Click(1096);
    EXPECT_EQ(page.m_MillParamChanged, 0);
    arc.Panel().Click(1042);
    EXPECT_EQ(arc.m_MillParamChanged, 0);
    CWizPageHorizTxt::CamParamDialog() = nullptr;
}

} // namespace

#include "platform/qt/QtMessageHook.h"

#include <QTimer>

namespace {

// The program's own message boxes, modal as the user sees them, while it lives.
struct RealMessageBoxes {
    explicit RealMessageBoxes(platform::MessageHook& scripted) : scripted(scripted) { platform::setMessageHook(&boxes); }
    ~RealMessageBoxes() { platform::setMessageHook(&scripted); }
    platform::MessageHook& scripted;
    platform::QtMessageHook boxes;
};

// Whether what the script did closed the wizard; one left open is cancelled.
bool wizardClosed(CWizardSheet& sheet)
{
    pump();
    const bool closed = !sheet.isVisible();
    if (!closed)
        sheet.PressCancel();
    return closed;
}

// A refused width told by the message box, then Finish clicked once: that one
// click makes the text, whether the width was typed again or the page was
// left with Back and shown again with Next.
TEST_F(WizardEnv, OneClickOnFinishAfterACorrectedValue)
{
    WriteSettingInt(1, "IDC_HORZTXT_RADIO_MODE", 1);
    WriteSettingInt(1, "IDC_HORZTXT_CHECK_ASPECT", 0);
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    RealMessageBoxes boxes(hook);
    struct Case {
        const char* name;
        bool backAndNext;
        double width;
    };
    for (const Case& c : {Case{"typed again", false, 30.0}, Case{"Back and Next", true, 40.0}}) {
        SCOPED_TRACE(c.name);
        WriteSettingDouble(1, "IDC_HORZTXT_EDIT_W", 40.0);
        int shown = 0;
        bool closedByOneClick = false;
        CWizardSheet::Script() = [&](CWizardSheet& sheet) {
            CWizardPage* page = toLayoutPage(sheet, "CD", font, false);
            ASSERT_NE(page, nullptr);
            auto* width = qobject_cast<QLineEdit*>(page->Panel().control(1094));
            sheet.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
            width->setFocus();
            width->selectAll();
            QTest::keyClicks(width, "0");
            // Every refusal box is answered with Enter.
            QTimer answer;
            answer.setInterval(10);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (QWidget* box = QApplication::activeModalWidget(); box && box != &sheet) {
                    ++shown;
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            answer.start();
            QTest::keyClick(width, Qt::Key_Tab);
            pump();
            EXPECT_EQ(width->text().toStdString(), "0");
            if (c.backAndNext) {
                QTest::mouseClick(sheet.button(QWizard::BackButton), Qt::LeftButton);
                pump();
                QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
                pump();
            } else {
                width->selectAll();
                QTest::keyClicks(width, "30");
            }
            QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
            closedByOneClick = wizardClosed(sheet);
        };
        const int before = doc->GetObjectCount();
        view.NewTextWizard(1);
        // The wizard has the keyboard back after the box, in the refused field:
        // Back takes the focus from it and has it checked once more.
        EXPECT_EQ(shown, c.backAndNext ? 2 : 1);
        EXPECT_TRUE(closedByOneClick);
        ASSERT_EQ(doc->GetObjectCount(), before + 1);
        EXPECT_NEAR(last()->W, c.width, 1e-9);
    }
}

// A mouse click on a check box's or radio button's mark.
void clickMark(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
    const QRect mark = button->style()->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, mark.center());
}

// The aspect choice made on the page stays through Back and Next: the page
// shows it, the text is made with it and it is stored, on every page that has it.
TEST_F(WizardEnv, AspectChoiceSurvivesBackAndNext)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    enum Click { Lock, ByWidth, ByHeight };
    struct Case {
        int kind;
        int storedLock, storedByWidth;
        std::vector<Click> clicks;
        int flags; // of the text made
    };
    const Case cases[] = {
        {1, 0, 1, {Lock}, 8},          {1, 0, 1, {}, 1},        {1, 1, 1, {Lock}, 1},
        {1, 1, 0, {}, 8},              {1, 1, 1, {ByHeight}, 8}, {1, 0, 0, {Lock, ByWidth}, 4},
        {2, 0, 1, {Lock}, 8},          {2, 1, 0, {Lock}, 1},     {4, 0, 1, {Lock}, 8},
        {4, 1, 1, {Lock}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", stored " << c.storedLock << c.storedByWidth
                                          << ", clicks " << c.clicks.size());
        const wizard::LayoutIds& ids
            = c.kind == 1 ? wizard::HorizIds() : c.kind == 2 ? wizard::VertIds() : wizard::AngleIds();
        const std::string p = ids.prefix;
        WriteSettingInt(1, p + "RADIO_MODE", 1);
        WriteSettingInt(1, p + "CHECK_ASPECT", c.storedLock);
        WriteSettingInt(1, p + "RADIO_ASPECTW", c.storedByWidth);
        CWizardSheet::Script() = [&](CWizardSheet& sheet) {
            CWizardPage* page = toLayoutPage(sheet, "Q", font, false);
            ASSERT_NE(page, nullptr);
            auto button = [&](int id) { return qobject_cast<QAbstractButton*>(page->Panel().control(id)); };
            for (Click click : c.clicks)
                clickMark(button(click == Lock ? ids.check : click == ByWidth ? ids.radioW : ids.radioH));
            sheet.PressBack();
            pump();
            sheet.PressNext();
            pump();
            const bool locked = c.flags != 1;
            EXPECT_EQ(button(ids.check)->isChecked(), locked);
            EXPECT_EQ(button(ids.radioW)->isEnabled(), locked);
            EXPECT_EQ(button(ids.radioH)->isEnabled(), locked);
            if (locked) {
                EXPECT_EQ(button(ids.radioW)->isChecked(), c.flags == 4);
            }
            // The size the aspect computes is greyed.
            EXPECT_EQ(page->Panel().IsItemEnabled(ids.w), c.flags != 8);
            EXPECT_EQ(page->Panel().IsItemEnabled(ids.h), c.flags != 4);
            sheet.PressFinish();
        };
        const int before = doc->GetObjectCount();
        view.NewTextWizard(c.kind);
        ASSERT_EQ(doc->GetObjectCount(), before + 1);
        EXPECT_EQ(last()->layoutFlags & 0x0F, c.flags);
        int lock = -1, byWidth = -1;
        ReadSettingInt(1, p + "CHECK_ASPECT", &lock);
        ReadSettingInt(1, p + "RADIO_ASPECTW", &byWidth);
        EXPECT_EQ(lock, c.flags != 1 ? 1 : 0);
        EXPECT_EQ(byWidth, c.flags == 4 ? 1 : 0);
    }
}

// Types into a layout field as the user does and leaves it.
void typeInto(CWizardPage& page, int id, const char* text)
{
    auto* field = qobject_cast<QLineEdit*>(page.Panel().control(id));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, text);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &leave);
}

// Degrees counter-clockwise on the screen, from three o'clock, in [0, 360).
double screenDegrees(double modelRadians)
{
    const double d = std::fmod(-modelRadians * 180.0 / M_PI, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Counter-clockwise and box text on an arc stand where the page's picture
// puts them: the first letter begins at the start angle, the text reads the
// way the picture's letters run, and it covers the picture's span (box text:
// the box angle for every letter, with the spacing between them).
TEST_F(WizardEnv, ArcTextStandsWhereThePictureShowsIt)
{
    const std::string trueType = anyTrueType();
    ASSERT_FALSE(trueType.empty());
    struct Case {
        bool clockwise, box;
        const char *start, *second; // the end angle, or the box angle of box text
        bool stroke; // the single-line font, which draws arcs and keeps its shape
    };
    const Case cases[] = {
        {true, false, "135", "45", false}, {false, false, "135", "45", false}, {true, true, "135", "30", true},
        {false, true, "135", "30", true},  {false, true, "-30", "20", false},  {true, true, "300", "15", false},
        {true, false, "-45", "200", false}, {false, false, "10", "10", false}, {false, false, "135", "45", true},
        {true, false, "135", "45", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.clockwise ? "clockwise" : "counter-clockwise")
                                          << (c.box ? " box" : " normal") << " from " << c.start << ", "
                                          << c.second << (c.stroke ? ", single-line font" : ""));
        WriteSettingInt(1, "IDC_ARCTXT_RADIO_MODE", 1);
        WriteSettingDouble(1, "IDC_ARCTXT_EDIT_R", 40.0);
        script("Ar", c.stroke ? "small.fnt" : trueType, c.stroke, [&](CWizardPage& page) {
            auto button = [&](int id) { return qobject_cast<QAbstractButton*>(page.Panel().control(id)); };
            if (c.box)
                clickMark(button(1176));
            clickMark(button(c.clockwise ? 1051 : 1052));
            typeInto(page, 1053, c.start);
            typeInto(page, 1055, c.second);
        });
        view.NewTextWizard(3);
        TextObject* text = last();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->onArc, 1);
        const wizard::ArcLayout picture = wizard::ArcPictureLayout(
            c.clockwise, c.box, std::stod(c.start), std::stod(c.second), c.box ? wizard::kArcBoxLetters : 5);
        // The text reads from its end when it is turned over.
        const bool turned = text->mirrorX == 1;
        EXPECT_EQ(turned, !picture.clockwise);
        EXPECT_EQ(text->mirrorY, text->mirrorX);
        const double begins = screenDegrees(turned ? text->endAngle : text->angle);
        EXPECT_NEAR(std::remainder(begins - picture.from, 360.0), 0.0, 1e-6);
        double span = std::fmod(text->endAngle - text->angle, 2 * M_PI);
        if (span <= 1e-9)
            span += 2 * M_PI;
        span *= 180.0 / M_PI;
        if (c.box) {
            EXPECT_NEAR(span, 2 * picture.span / wizard::kArcBoxLetters + text->params.CharSpace, 1e-6);
        } else if (!c.stroke) { // a font that keeps its shape takes its own span
            EXPECT_NEAR(span, picture.span, 1e-6);
        }
    }
}

// The direction of the dark blue letters of a picture, in degrees counter-clockwise
// on the screen, as the main axis of their ink (so modulo 180).
double letterAxis(const QImage& image)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() < 80 || c.red() > 90 || c.green() > 90 || c.blue() < c.red() + 40)
                continue;
            n += 1, sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
        }
    }
    if (n == 0)
        return NAN;
    const double vx = sxx / n - sx / n * sx / n, vy = syy / n - sy / n * sy / n, cxy = sxy / n - sx / n * sy / n;
    return -0.5 * std::atan2(2 * cxy, vx - vy) * 180.0 / M_PI; // the image's y runs down
}

// Each straight page's picture turns its letters the way the text made turns:
// the angle page's pictures follow its angles, positive and negative.
TEST_F(WizardEnv, PicturesTurnAsTheTextsMade)
{
    struct Case {
        int kind;
        bool box;
        const char* angle; // angle page only
    };
    const Case cases[] = {
        {1, false, nullptr}, {1, true, nullptr}, {2, false, nullptr}, {2, true, nullptr},
        {4, false, "30"},    {4, false, "-15"},  {4, true, "30"},     {4, true, "-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (c.box ? " box" : " normal") << " "
                                          << (c.angle ? c.angle : ""));
        const wizard::LayoutIds& ids
            = c.kind == 1 ? wizard::HorizIds() : c.kind == 2 ? wizard::VertIds() : wizard::AngleIds();
        WriteSettingInt(1, std::string(ids.prefix) + "RADIO_MODE", 1);
        double pictureAxis = NAN;
        script("AB", "small.fnt", true, [&](CWizardPage& page) {
            if (c.box)
                clickMark(qobject_cast<QAbstractButton*>(page.Panel().control(ids.radioBox)));
            if (c.angle)
                typeInto(page, c.box ? ids.a2 : ids.a, c.angle);
            const int bitmap = c.box ? ids.bmpBox : ids.bmpNormal;
            auto* picture = page.findChild<QLabel*>(QStringLiteral("Picture%1").arg(bitmap));
            ASSERT_NE(picture, nullptr);
            pictureAxis = letterAxis(picture->pixmap().toImage());
        });
        view.NewTextWizard(c.kind);
        auto* text = dynamic_cast<StdText*>(last());
        ASSERT_NE(text, nullptr);
        const double made = screenDegrees(text->angle);
        if (c.angle) {
            EXPECT_NEAR(std::remainder(made - std::stod(c.angle), 360.0), 0.0, 1e-9);
        }
        EXPECT_NEAR(std::remainder(pictureAxis - made, 180.0), 0.0, 6.0) << pictureAxis << " against " << made;
    }
}

} // namespace

namespace {

const wizard::LayoutIds& idsOfKind(int kind)
{
    return kind == 1 ? wizard::HorizIds() : kind == 2 ? wizard::VertIds() : wizard::AngleIds();
}

// A field whose value the text made does not use is greyed, on every page and
// after every way of getting there (the stored choice, clicks, Back and Next);
// what an open size field holds is what the text gets.
TEST_F(WizardEnv, AFieldTheTextDoesNotUseIsGreyed)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    enum Click { Lock, ByWidth, ByHeight, Normal, Box };
    struct Case {
        int kind;
        int storedMode, storedLock, storedByWidth;
        std::vector<Click> clicks;
        bool backAndNext;
        int flags; // of the text made
    };
    const Case cases[] = {
        {1, 1, 0, 1, {}, false, 1},           {1, 1, 1, 1, {}, true, 4},         {1, 1, 1, 0, {}, true, 8},
        {1, 2, 0, 0, {}, false, 2},           {1, 2, 0, 0, {Normal}, true, 1},   {1, 1, 0, 0, {Lock, ByWidth}, false, 4},
        {2, 1, 1, 1, {}, true, 4},            {2, 1, 0, 0, {Box}, true, 2},      {2, 1, 1, 0, {Lock}, false, 1},
        {4, 1, 1, 1, {}, true, 4},            {4, 1, 1, 1, {}, false, 4},        {4, 1, 0, 0, {Lock}, false, 8},
        {4, 1, 0, 0, {Lock, ByWidth}, true, 4}, {4, 1, 1, 0, {Lock}, true, 1},   {4, 2, 0, 0, {}, true, 2},
        {4, 1, 1, 0, {Box, Normal}, false, 8},
        {3, 1, 0, 0, {}, false, 1},           {3, 2, 0, 0, {}, true, 2},         {3, 1, 0, 0, {Box}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", stored " << c.storedMode << c.storedLock
                                          << c.storedByWidth << ", clicks " << c.clicks.size()
                                          << (c.backAndNext ? ", Back and Next" : ""));
        const bool arc = c.kind == 3;
        const std::string p = arc ? "IDC_ARCTXT_" : idsOfKind(c.kind).prefix;
        WriteSettingInt(1, p + "RADIO_MODE", c.storedMode);
        WriteSettingInt(1, p + "CHECK_ASPECT", c.storedLock);
        WriteSettingInt(1, p + "RADIO_ASPECTW", c.storedByWidth);
        WriteSettingDouble(1, p + "EDIT_W", 60.0);
        WriteSettingDouble(1, p + "EDIT_H", 20.0);
        bool widthOpen = false, heightOpen = false;
        CWizardSheet::Script() = [&](CWizardSheet& sheet) {
            CWizardPage* page = toLayoutPage(sheet, "Xy", font, false);
            ASSERT_NE(page, nullptr);
            platform::ControlPanel& panel = page->Panel();
            auto button = [&](int id) { return qobject_cast<QAbstractButton*>(panel.control(id)); };
            // (field, used by the text made)
            std::vector<std::pair<int, bool>> fields;
            if (arc) {
                for (int id : {1043, 1045, 1047, 1049, 1053, 1055})
                    fields.push_back({id, true});
                for (Click click : c.clicks)
                    clickMark(button(click == Box ? 1176 : 1175));
            } else {
                const wizard::LayoutIds& ids = idsOfKind(c.kind);
                const bool normal = c.flags != 2;
                fields = {{ids.x, normal},          {ids.y, normal},  {ids.w, normal && c.flags != 8},
                          {ids.h, normal && c.flags != 4},             {ids.x2, !normal}, {ids.y2, !normal},
                          {ids.bw, !normal},        {ids.bh, !normal}};
                if (ids.a)
                    fields.insert(fields.end(), {{ids.a, normal}, {ids.a2, !normal}});
                for (Click click : c.clicks) {
                    const int id[] = {ids.check, ids.radioW, ids.radioH, ids.radioNormal, ids.radioBox};
                    clickMark(button(id[click]));
                }
            }
            if (c.backAndNext) {
                sheet.PressBack();
                pump();
                sheet.PressNext();
                pump();
            }
            for (const auto& [id, used] : fields)
                EXPECT_EQ(panel.IsItemEnabled(id), used) << "field " << id;
            if (!arc && c.flags != 2) {
                const wizard::LayoutIds& ids = idsOfKind(c.kind);
                widthOpen = panel.IsItemEnabled(ids.w);
                heightOpen = panel.IsItemEnabled(ids.h);
                if (widthOpen)
                    typeInto(*page, ids.w, "33");
                if (heightOpen)
                    typeInto(*page, ids.h, "7");
            }
            sheet.PressFinish();
        };
        const int before = doc->GetObjectCount();
        view.NewTextWizard(c.kind);
        ASSERT_EQ(doc->GetObjectCount(), before + 1);
        EXPECT_EQ(last()->layoutFlags & 0x0F, c.flags);
        if (widthOpen) {
            EXPECT_NEAR(last()->W, 33.0, 1e-9);
        }
        if (heightOpen) {
            EXPECT_NEAR(last()->H, 7.0, 1e-9);
        }
    }
}

// The size field a kept aspect greys shows what the text made gets: on
// opening, after Back and Next, after the open size is typed anew, and after
// a turn through the other radio (which leaves the open size as typed).
TEST_F(WizardEnv, AGreyedSizeShowsWhatTheTextGets)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    for (int kind : {1, 2, 4}) {
        for (const bool byWidth : {true, false}) {
            for (const int how : {0, 1, 2}) {
                const bool retype = how == 1, viaOther = how == 2;
                SCOPED_TRACE(::testing::Message() << "kind " << kind << (byWidth ? ", by width" : ", by height")
                                                  << (retype ? ", typed anew" : "")
                                                  << (viaOther ? ", through the other radio" : ""));
                const std::string p = idsOfKind(kind).prefix;
                WriteSettingInt(1, p + "RADIO_MODE", 1);
                WriteSettingInt(1, p + "CHECK_ASPECT", 1);
                WriteSettingInt(1, p + "RADIO_ASPECTW", byWidth ? 1 : 0);
                WriteSettingDouble(1, p + "EDIT_W", 60.0);
                WriteSettingDouble(1, p + "EDIT_H", 20.0);
                std::string shown;
                CWizardSheet::Script() = [&](CWizardSheet& sheet) {
                    CWizardPage* page = toLayoutPage(sheet, "Xy", font, false);
                    ASSERT_NE(page, nullptr);
                    const wizard::LayoutIds& ids = idsOfKind(kind);
                    const int open = byWidth ? ids.w : ids.h, greyed = byWidth ? ids.h : ids.w;
                    sheet.PressBack();
                    pump();
                    sheet.PressNext();
                    pump();
                    if (retype)
                        typeInto(*page, open, "33");
                    if (viaOther) {
                        auto button = [&](int id) { return qobject_cast<QAbstractButton*>(page->Panel().control(id)); };
                        clickMark(button(byWidth ? ids.radioH : ids.radioW));
                        clickMark(button(byWidth ? ids.radioW : ids.radioH));
                        EXPECT_EQ(page->Panel().GetItemText(open), byWidth ? "60" : "20");
                    }
                    EXPECT_TRUE(page->Panel().IsItemEnabled(open));
                    EXPECT_FALSE(page->Panel().IsItemEnabled(greyed));
                    shown = page->Panel().GetItemText(greyed);
                    sheet.PressFinish();
                };
                view.NewTextWizard(kind);
                const double made = byWidth ? last()->H : last()->W;
                EXPECT_NEAR(platform::cParseDouble(shown, nullptr), made, 1e-4) << shown;
                EXPECT_NEAR(byWidth ? last()->W : last()->H, retype ? 33.0 : (byWidth ? 60.0 : 20.0), 1e-9);
                EXPECT_NE(shown, byWidth ? "20" : "60");
            }
        }
    }
}

// Bold, italic, the vertical fonts and the character map are TrueType's: a
// single-line font greys them, chosen now or remembered from the last run.
TEST_F(WizardEnv, TrueTypeSwitchesAreGreyedForASingleLineFont)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    const int trueTypeOnly[] = {1007, 1179, 1192, 1193};
    auto expectOpen = [&](CWizPageTxtAndFnt& page, bool open) {
        for (int id : trueTypeOnly)
            EXPECT_EQ(page.Panel().IsItemEnabled(id), open) << "control " << id;
    };
    {
        CWizardSheet sheet;
        CWizPageTxtAndFnt* page = showTextPage(sheet);
        page->Panel().Type(1088, "Xy");
        expectOpen(*page, true);
        page->m_ComboSpecial->SelectFont("small.fnt");
        page->OnSelchangeComboSpecial();
        expectOpen(*page, false);
        sheet.PressCancel();
    }
    {
        SCOPED_TRACE("the next run");
        CWizardSheet sheet;
        CWizPageTxtAndFnt* page = showTextPage(sheet);
        ASSERT_EQ(page->m_FontType, 0);
        expectOpen(*page, false);
        page->Panel().Type(1088, "Xy");
        page->m_ComboTrueType->SelectFont(font);
        page->OnSelchangeComboTrueType();
        expectOpen(*page, true);
        sheet.PressCancel();
    }
}

// Chooses a font in a list as the user does: opens it, goes to the font's
// row and presses Enter.
void chooseFont(CFontCombo& combo, const std::string& font)
{
    combo.showPopup();
    pump();
    combo.view()->setCurrentIndex(combo.model()->index(combo.FindFont(font), 0));
    QTest::keyClick(combo.view(), Qt::Key_Return);
    pump();
}

// The preview shows the text typed in the font chosen, also when the font
// comes from the other list than the one the text was typed with, and after
// Tab leaves the text.
TEST_F(WizardEnv, PreviewShowsTheTypedTextAfterAFontSwitch)
{
    const std::string trueType = anyTrueType();
    ASSERT_FALSE(trueType.empty());
    auto storeChoice = [&](bool singleLine) {
        WriteSettingInt(1, "WizPageTxtAndFnt.SelectedFontStdIndex", singleLine ? 0 : -1);
        WriteSettingString(1, "WizPageTxtAndFnt.SelectedFontStdName", "small.fnt");
        WriteSettingString(1, "WizPageTxtAndFnt.SelectedFontName", trueType);
    };
    // The preview of "Xy" typed with the font chosen in a list.
    auto preview = [&](bool typedWithSingleLine, bool chosenSingleLine, bool tab) {
        storeChoice(typedWithSingleLine);
        CWizardSheet sheet;
        CWizPageTxtAndFnt* page = showTextPage(sheet);
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        auto* edit = page->Panel().control(1088);
        edit->setFocus();
        QTest::keyClicks(edit, "Xy");
        pump();
        if (typedWithSingleLine != chosenSingleLine)
            chooseFont(chosenSingleLine ? *page->m_ComboSpecial : *page->m_ComboTrueType,
                       chosenSingleLine ? "small.fnt" : trueType);
        EXPECT_EQ(page->m_FontType, chosenSingleLine ? 0 : 1);
        if (tab) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Tab);
            pump();
        }
        QImage shown = page->Panel().control(1110)->grab().toImage();
        sheet.PressCancel();
        return shown;
    };
    for (bool toSingleLine : {false, true}) {
        SCOPED_TRACE(toSingleLine ? "TrueType, then a single-line font" : "single-line, then a TrueType font");
        const QImage typedInTheFont = preview(toSingleLine, toSingleLine, false);
        EXPECT_TRUE(typedInTheFont == preview(!toSingleLine, toSingleLine, false));
        EXPECT_TRUE(typedInTheFont == preview(!toSingleLine, toSingleLine, true)) << "after Tab";
    }
}

// Cancel discards the page as it is: a refused value in a field shows no
// message and keeps nothing open, however the wizard is cancelled.
TEST_F(WizardEnv, CancelWithARefusedValueClosesWithoutAsking)
{
    WriteSettingDouble(1, "IDC_HORZTXT_EDIT_X", 7.0);
    WriteSettingInt(1, "IDC_HORZTXT_RADIO_MODE", 1);
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    RealMessageBoxes boxes(hook);
    enum How { Button, Escape, CloseWindow };
    for (How how : {Button, Escape, CloseWindow}) {
        SCOPED_TRACE(how == Button ? "Cancel clicked" : how == Escape ? "Escape" : "window closed");
        int shown = 0;
        bool closed = false;
        CWizardSheet::Script() = [&](CWizardSheet& sheet) {
            CWizardPage* page = toLayoutPage(sheet, "Xy", font, false);
            ASSERT_NE(page, nullptr);
            sheet.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
            auto* startX = qobject_cast<QLineEdit*>(page->Panel().control(1091));
            startX->setFocus();
            startX->selectAll();
            QTest::keyClicks(startX, "100000");
            // A message box that shows is counted and closed.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (QWidget* box = QApplication::activeModalWidget(); box && box != &sheet) {
                    ++shown;
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            closer.start(20);
            if (how == Button)
                QTest::mouseClick(sheet.button(QWizard::CancelButton), Qt::LeftButton);
            else if (how == Escape)
                QTest::keyClick(startX, Qt::Key_Escape);
            else
                sheet.close();
            shelltest::handlePendingEvents();
            closed = wizardClosed(sheet);
        };
        const int before = doc->GetObjectCount();
        view.NewTextWizard(1);
        EXPECT_EQ(shown, 0);
        EXPECT_TRUE(closed);
        EXPECT_EQ(doc->GetObjectCount(), before);
        EXPECT_EQ(setting("IDC_HORZTXT_EDIT_X"), 7.0);
    }
}

// Tab goes through each page in its reading order: down the left column,
// then down the right one, then the wizard's buttons (a group of radio
// buttons is one stop, greyed controls are none).
TEST_F(WizardEnv, TabFollowsTheReadingOrderOfEachPage)
{
    const std::string font = anyTrueType();
    ASSERT_FALSE(font.empty());
    enum : int { Back = -1, Next = -2, Finish = -3, Cancel = -4 };
    struct Case {
        const char* name;
        int kind;
        bool textPage;
        std::function<void()> stored;
        std::vector<int> order;
    };
    auto straight = [](const char* prefix, int mode, int lock) {
        return [=] {
            WriteSettingInt(1, std::string(prefix) + "RADIO_MODE", mode);
            WriteSettingInt(1, std::string(prefix) + "CHECK_ASPECT", lock);
            WriteSettingInt(1, std::string(prefix) + "RADIO_ASPECTW", 1);
        };
    };
    const Case cases[] = {
        {"text and font", 1, true, [] {}, {1088, 1089, 1179, 1192, 1193, 1091, 1007, Next, Cancel}},
        {"horizontal", 1, false, straight("IDC_HORZTXT_", 1, 0),
         {1128, 1091, 1092, 1094, 1095, 1126, 1132, 1096, Back, Finish, Cancel}},
        {"horizontal, aspect by width", 1, false, straight("IDC_HORZTXT_", 1, 1),
         {1128, 1091, 1092, 1094, 1126, 1124, 1132, 1096, Back, Finish, Cancel}},
        {"vertical, box text", 2, false, straight("IDC_VERTTXT_", 2, 0),
         {1142, 1143, 1004, 1005, 1006, 1007, 1101, Back, Finish, Cancel}},
        {"angle", 4, false, straight("IDC_ANGTXT_", 1, 0),
         {1168, 1004, 1005, 1007, 1006, 1008, 1162, 1169, 1058, Back, Finish, Cancel}},
        {"angle, box text", 4, false, straight("IDC_ANGTXT_", 2, 0),
         {1168, 1169, 1009, 1010, 1157, 1158, 1159, 1058, Back, Finish, Cancel}},
        {"arc", 3, false, [] { WriteSettingInt(1, "IDC_ARCTXT_RADIO_MODE", 1); },
         {1043, 1045, 1047, 1049, 1053, 1055, 1175, 1051, 1042, Back, Finish, Cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stored();
        std::vector<int> walked;
        CWizardSheet::Script() = [&](CWizardSheet& sheet) {
            CWizardPage* page = nullptr;
            if (c.textPage) {
                pump();
                page = dynamic_cast<CWizardPage*>(sheet.currentPage());
                ASSERT_NE(page, nullptr);
                page->Panel().Type(1088, "Xy");
                pump();
            } else {
                page = toLayoutPage(sheet, "Xy", font, false);
                ASSERT_NE(page, nullptr);
            }
            sheet.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
            const std::pair<int, QWidget*> buttons[] = {{Back, sheet.button(QWizard::BackButton)},
                                                         {Next, sheet.button(QWizard::NextButton)},
                                                         {Finish, sheet.button(QWizard::FinishButton)},
                                                         {Cancel, sheet.button(QWizard::CancelButton)}};
            auto idOf = [&](QWidget* w) {
                for (const auto& [id, b] : buttons)
                    if (w == b)
                        return id;
                if (auto* text = dynamic_cast<CWizPageTxtAndFnt*>(page)) {
                    if (w == text->m_ComboTrueType)
                        return 1089;
                    if (w == text->m_ComboSpecial)
                        return 1091;
                }
                for (int id : page->Panel().ids())
                    if (QWidget* control = page->Panel().control(id); control && (control == w || control->isAncestorOf(w)))
                        return id;
                return 0;
            };
            page->Panel().control(c.order.front())->setFocus(Qt::TabFocusReason);
            walked.push_back(idOf(QApplication::focusWidget()));
            for (size_t press = 0; press < c.order.size() + 4; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                const int id = idOf(QApplication::focusWidget());
                if (id == walked.front())
                    break;
                walked.push_back(id);
            }
            sheet.PressCancel();
        };
        view.NewTextWizard(c.kind);
        EXPECT_EQ(walked, c.order);
    }
}

} // namespace

namespace {

// Types over the whole text of an edit, as a user does: Ctrl+A, then the keys.
void retype(QWidget* edit, const char* text)
{
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The values typed into the milling-parameter dialog reach the new text
// whatever the settings store does with them: a store that cannot be
// written (in ways that hold for root) keeps nothing, and the text still
// gets diameter 3 and depth -3. Driven with the mouse and the keys on the
// real wizard and the real dialog.
TEST_F(WizardEnv, MillingValuesTypedInTheDialogReachTheTextWhateverTheStoreKeeps)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    const struct {
        int kind;
        int button; // the layout page's milling-parameter button
    } kinds[] = {{1, 1096}, {3, 1042}};
    for (const storetest::UnwritableStore& store : storetest::unwritableStores()) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(store.name) + ", kind " + std::to_string(kind.kind));
            store.make(file);
            // The dialog opens with the document's defaults, not with what the store holds.
            doc->m_defaultParams.ToolDia = 0.8;
            doc->m_defaultParams.DepthZ = -1.0;
            const int before = doc->GetObjectCount();
            bool dialogSeen = false;
            std::string shownDiameter;
            CWizardSheet::Script() = [&](CWizardSheet& sheet) {
                CWizardPage* page = toLayoutPage(sheet, "AB", "small.fnt", true);
                ASSERT_NE(page, nullptr);
                QWidget* button = page->Panel().control(kind.button);
                ASSERT_NE(button, nullptr);
                auto dialog = std::make_shared<QPointer<platform::ControlDialog>>();
                shelltest::later({[&dialogSeen, &shownDiameter, dialog] {
                                      *dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
                                      dialogSeen = !dialog->isNull();
                                      if (dialogSeen)
                                          shownDiameter = (*dialog)->panel().GetItemText(1074);
                                  },
                                  [dialog] {
                                      if (!dialog->isNull())
                                          retype((*dialog)->panel().control(1074), "3");
                                  },
                                  [dialog] {
                                      if (!dialog->isNull())
                                          retype((*dialog)->panel().control(1076), "-3");
                                  },
                                  [dialog] {
                                      if (!dialog->isNull())
                                          QTest::mouseClick((*dialog)->panel().control(1), Qt::LeftButton);
                                  },
                                  [dialog] {
                                      // One that OK did not close fails the case and goes.
                                      if (!dialog->isNull() && (*dialog)->isVisible())
                                          (*dialog)->reject();
                                  }});
                QTest::mouseClick(button, Qt::LeftButton);
                pump();
                sheet.PressFinish();
            };
            view.NewTextWizard(kind.kind);
            CWizardSheet::Script() = nullptr;
            EXPECT_TRUE(dialogSeen);
            EXPECT_EQ(shownDiameter, "0.8");
            ASSERT_EQ(doc->GetObjectCount(), before + 1);
            EXPECT_DOUBLE_EQ(last()->params.ToolDia, 3.0);
            EXPECT_DOUBLE_EQ(last()->params.DepthZ, -3.0);
            EXPECT_DOUBLE_EQ(doc->m_defaultParams.ToolDia, 3.0);
            store.undo(file);
        }
    }
}

} // namespace
