// A stroke font named with letters beyond ASCII reads as written in the
// wizard's list and in the properties pane's list, and a text made in it
// through the wizard shows it so in the pane.

#include "ShellTestEnv.h"

#include "model/StdText.h"
#include "platform/qt/QtText.h"
#include "shell/CFontCombo.h"
#include "shell/CMainFrame.h"
#include "shell/CPropertiesPane.h"
#include "shell/CTarnvik4App.h"
#include "shell/CWizPageTxtAndFnt.h"
#include "shell/CWizardSheet.h"

#include <QCoreApplication>

#include <fstream>

using shelltest::ShellEnv;

namespace {

void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// "Skylt-ÅÄÖ.fnt": as the user wrote it, and in Windows-1252 as the program's narrow texts hold it.
const QString kWritten = QString::fromUtf8("Skylt-\u00C5\u00C4\u00D6.fnt");
const std::string kNarrow = "Skylt-\xC5\xC4\xD6.fnt";

class FontNames : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        millimetres();
        std::ofstream(programDir + "/FONTS/" + kWritten.toStdString(), std::ios::binary) << shelltest::lineFont();
        app = std::make_unique<CTarnvik4App>();
        ASSERT_TRUE(app->InitInstance({"Tarnvik5"}));
    }
    void TearDown() override
    {
        CWizardSheet::Script() = nullptr;
        app.reset();
        ShellEnv::TearDown();
    }
    std::unique_ptr<CTarnvik4App> app;
};

} // namespace

TEST_F(FontNames, NordicLettersReadAsWrittenInTheWizardAndThePane)
{
    CFontCombo& paneFonts = app->MainFrame()->PropertiesPaneControls()->FontCombo();
    EXPECT_GE(paneFonts.findText(kWritten), 0);

    bool listed = false;
    CWizardSheet::Script() = [&](CWizardSheet& sheet) {
        pump();
        auto* page = dynamic_cast<CWizPageTxtAndFnt*>(sheet.currentPage());
        ASSERT_NE(page, nullptr);
        page->Panel().Type(1088, "AB");
        CFontCombo& fonts = *page->m_ComboSpecial;
        const int row = fonts.findText(kWritten);
        listed = row >= 0;
        fonts.SelectIndex(row);
        page->OnSelchangeComboSpecial();
        EXPECT_EQ(fonts.currentText(), kWritten);
        pump();
        sheet.PressNext();
        pump();
        sheet.PressFinish();
    };
    CTarnvik4Doc& doc = *app->Document();
    const int before = doc.GetObjectCount();
    app->View()->NewTextWizard(1);
    EXPECT_TRUE(listed);
    ASSERT_EQ(doc.GetObjectCount(), before + 1);
    const auto* text = dynamic_cast<const StdText*>(doc.GetObjectAt(doc.GetObjectCount() - 1));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->Font(), nullptr);
    EXPECT_EQ(text->Font()->FileName(), kNarrow);

    // The pane shows the new text's font by its name, and the wizard keeps it among the recent fonts.
    EXPECT_EQ(platform::fromAnsi(paneFonts.FieldText()), kWritten);
    std::vector<std::string> recent;
    CWizPageTxtAndFnt::LoadLastUsedFontsStd(recent);
    EXPECT_EQ(recent, std::vector<std::string>{kNarrow});
}
