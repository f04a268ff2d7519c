// The view's creation of the texts the new-text wizard describes.

#include "DocTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "shared/SettingsStore.h"

#include <cmath>

namespace {

using doctest::DocEnv;

// Each test gets a freshly started program with snapping off; the stroke font and the answered
// units are set before start() launches it.
class WizardTextEnv : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        useStrokeFont();
        answerUnits(1, 1);
        p = start();
        // Snapping stays off so a typed place is not moved to a grid; the one test that needs
        // snapping switches it on itself.
        theDisplay.snap = 0;
    }
    // The object most recently added, so it is only meaningful after a creation call has added
    // one.
    TextObject* last() { return p->doc->GetObjectAt(p->doc->GetObjectCount() - 1); }
    std::unique_ptr<Program> p;
};

TEST_F(WizardTextEnv, AspectKeptByHeightTakesTheWidthFromTheText)
{
    // The aspect is kept by height, so the width of 999 is not used: the height of 10 stays and
    // the width follows from the text, which must come out below 999.
    p->view.CreateWizardText(L"AB", "small.fnt", 0, 8, false, false, 3.0, 4.0, 10.0, 999.0, 0.5);
    auto* text = dynamic_cast<StdText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->X, 3.0);
    EXPECT_DOUBLE_EQ(text->Y, 4.0);
    EXPECT_NEAR(text->H, 10.0, 1e-9);
    EXPECT_LT(text->W, 999.0);
    EXPECT_NEAR(text->angle, 0.5, 1e-12);
    // The new text becomes the current object, is selected, and the view is back in mode 0.
    EXPECT_EQ(p->view.m_currentObject, text);
    EXPECT_EQ(text->selected, 1);
    EXPECT_EQ(p->view.m_mode, 0);
}

// The place typed in the wizard is where the text goes, with snapping on too.
TEST_F(WizardTextEnv, TypedPlaceStaysOffTheGrid)
{
    // With a grid of 5, snapping would move 3.3 and 4.7 to 5, so equal values show that the typed
    // place bypasses the snap.
    theDisplay.snap = 1;
    theDisplay.gridX = theDisplay.gridY = 5;
    p->view.CreateWizardText(L"AB", "small.fnt", 0, 1, false, false, 3.3, 4.7, 20.0, 10.0, 0.0);
    theDisplay.snap = 0;
    EXPECT_DOUBLE_EQ(last()->X, 3.3);
    EXPECT_DOUBLE_EQ(last()->Y, 4.7);
}

TEST_F(WizardTextEnv, AspectKeptByWidthTakesTheHeightFromTheText)
{
    // A shipped font (without arcs): the height from the text's own aspect, not 0.
    std::filesystem::copy_file(std::string(TARNVIK_STAGE_DIR) + "/FONTS/HersheySans.fnt",
                               programDir + "/FONTS/HersheySans.fnt");
    // Started again after the copy, so the new program finds the shipped font.
    p = start();
    p->view.CreateWizardText(L"AB", "HersheySans.fnt", 0, 4, false, false, 3.0, 4.0, 999.0, 30.0, 0.0);
    auto* text = dynamic_cast<StdText*>(last());
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->W, 30.0, 1e-9);
    // The height comes from the text's aspect at width 30; the bounds show it is neither 0 nor the
    // typed 999.
    EXPECT_NEAR(text->H, text->GetAspectForWidth(30.0) * 30.0, 1e-9);
    EXPECT_GT(text->H, 1.0);
    EXPECT_LT(text->H, 999.0);
}

TEST_F(WizardTextEnv, ToolSpacingFollowsTheSetting)
{
    // The setting is read at each creation, so two calls in one program give different flags.
    WriteSettingInt(1, "Param.CharSpace.ConsiderToolDiam", 0);
    p->view.CreateWizardText(L"AB", "small.fnt", 0, 1, false, false, 0, 0, 10, 20, 0);
    EXPECT_EQ(last()->layoutFlags & 0x40, 0);
    WriteSettingInt(1, "Param.CharSpace.ConsiderToolDiam", 1);
    p->view.CreateWizardText(L"AB", "small.fnt", 0, 1, false, false, 0, 0, 10, 20, 0);
    EXPECT_NE(last()->layoutFlags & 0x40, 0);
}

TEST_F(WizardTextEnv, MissingFontCreatesNothing)
{
    const int before = p->doc->GetObjectCount();
    // A missing font file, an unknown face of kind 1 and an arc text with a missing font: none
    // adds an object or shows a box.
    p->view.CreateWizardText(L"AB", "none.fnt", 0, 1, false, false, 0, 0, 10, 20, 0);
    p->view.CreateWizardText(L"AB", "No Such Face", 1, 1, false, false, 0, 0, 10, 20, 0);
    p->view.CreateWizardArcText(L"AB", "none.fnt", 0, true, 1, false, false, 0, 0, 40, 10, 1, 2);
    EXPECT_EQ(p->doc->GetObjectCount(), before);
    EXPECT_TRUE(hook.boxes().empty());
}

TEST_F(WizardTextEnv, ArcTextClockwiseKeepsItsAngles)
{
    // The euro sign and the quotes have Windows-1252 bytes, as on the straight road.
    p->view.CreateWizardArcText(L"A\x4E2D\x20AC\x201Cx\x201D", "small.fnt", 0, true, 1, false, false, 5, 6, 40, 10,
                                5 * M_PI / 4, 7 * M_PI / 4);
    auto* text = dynamic_cast<StdText*>(last());
    ASSERT_NE(text, nullptr);
    // The CJK character has no Windows-1252 byte and becomes '?'.
    EXPECT_EQ(std::string(text->GetText()), "A?\x80\x93x\x94");
    EXPECT_EQ(text->onArc, 1);
    EXPECT_EQ(text->frame.isArc, 1);
    EXPECT_DOUBLE_EQ(text->X, 5.0);
    EXPECT_DOUBLE_EQ(text->radius, 40.0);
    EXPECT_NEAR(text->angle, 5 * M_PI / 4, 1e-12);
    EXPECT_EQ(text->mirrorX, 0);
    EXPECT_EQ(text->layoutFlags & 0x40, 0);
}

} // namespace
