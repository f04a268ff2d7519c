// The settings command: what the document takes from the settings dialog.
#include "document/tests/DocTestEnv.h"

#include "platform/TextCodec.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/tests/UnwritableStores.h"

#include <filesystem>
#include <functional>

namespace doctest {

class SettingsCommand : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        answerUnits(platform::IDOK, 1);
        program = start();
    }
    void TearDown() override
    {
        CTarnvik4Doc::SetSettingsDialogRunner(nullptr);
        program.reset();
        DocEnv::TearDown();
    }

    // Answers the dialog with a result after letting the test edit the data.
    void answer(int result, std::function<void(CTarnvik4Doc::SettingsDialogData&)> edit)
    {
        CTarnvik4Doc::SetSettingsDialogRunner([this, result, edit](CTarnvik4Doc::SettingsDialogData& data) {
            seen = data;
            if (edit)
                edit(data);
            return result;
        });
    }

    std::unique_ptr<Program> program;
    CTarnvik4Doc::SettingsDialogData seen;
};

TEST_F(SettingsCommand, HandsTheDialogTheLinesAndTheLanguageEngWhenNoneIsStored)
{
    answer(platform::IDCANCEL, nullptr);
    program->doc->OnSettingsBtn();
    EXPECT_EQ(seen.language, "ENG");
    EXPECT_EQ(seen.lines, program->doc->m_linesBezier);
}

TEST_F(SettingsCommand, CancelChangesNothing)
{
    const int lines = program->doc->m_linesBezier;
    answer(platform::IDCANCEL, [](auto& data) {
        data.lines = 42;
        data.chosenLanguage = "SVE";
    });
    program->doc->OnSettingsBtn();
    EXPECT_EQ(program->doc->m_linesBezier, lines);
    EXPECT_EQ(program->frame.languageRefreshes, 0);
    std::string language;
    EXPECT_FALSE(ReadSettingString(1, "Language", language) && language == "SVE");
}

TEST_F(SettingsCommand, OkStoresTheLinesAndRelabelsOnALanguageChange)
{
    answer(platform::IDOK, [](auto& data) {
        data.lines = 7;
        data.chosenLanguage = "SVE";
    });
    program->doc->OnSettingsBtn();
    EXPECT_EQ(program->doc->m_linesBezier, 7);
    int stored = 0;
    ASSERT_TRUE(ReadSettingInt(1, "Settings.LinesBezier", &stored));
    EXPECT_EQ(stored, 7);
    std::string language;
    ASSERT_TRUE(ReadSettingString(1, "Language", language));
    EXPECT_EQ(language, "SVE");
    EXPECT_EQ(program->frame.languageRefreshes, 1);
    int reset = 0;
    ASSERT_TRUE(ReadSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", &reset));
    EXPECT_EQ(reset, 1);
}

TEST_F(SettingsCommand, OkWithTheSameLanguageLeavesTheLayoutKeyAlone)
{
    answer(platform::IDOK, [](auto& data) { data.lines = 5; });
    program->doc->OnSettingsBtn();
    EXPECT_EQ(program->frame.languageRefreshes, 0);
    int reset = 0;
    EXPECT_FALSE(ReadSettingInt(1, "DeleteWinPosRegKeyOnNextStart_ToLangChange", &reset) && reset == 1);
}

// The message comes in the language the user has been using, although the
// file that names it is gone when it shows.
TEST_F(SettingsCommand, ResetDeletesThePerUserSettingsAndTellsTheUserInTheirLanguage)
{
    struct Case {
        const char* language;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"ENG", L"Settings have bean reseted to default Pleas restart Tarnvik"},
        {"SVE", L"Inst\u00e4llningarna har \u00e5terst\u00e4llts till standard. Starta om Tarnvik."},
    };
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        WriteLanguage(c.language);
        hook.clear();
        answer(platform::IDOK, [](auto& data) {
            data.reset = true;
            data.lines = 9;
        });
        program->doc->OnSettingsBtn();
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(hook.boxes().size(), 1u);
        EXPECT_EQ(hook.boxTexts().front(), c.message);
        EXPECT_NE(program->doc->m_linesBezier, 9);
    }
}

// Over a store that keeps nothing (in any of the ways that hold for root):
// what the user chose in the dialog holds for the run all the same, the
// texts speak the chosen language, and one box says the settings could not
// be saved, in that language.
TEST_F(SettingsCommand, WhatOkTakesHoldsWhenTheStoreKeepsNothing)
{
    std::string file;
    ASSERT_TRUE(shared::SettingsFilePath(1, file));
    for (const storetest::UnwritableStore& store : storetest::unwritableStores()) {
        SCOPED_TRACE(store.name);
        store.make(file);
        shared::BeginSettingsRun();
        program->doc->m_dynamicTextWidth = 0;
        const int refreshes = program->frame.languageRefreshes;
        hook.clear();
        answer(platform::IDOK, [](auto& data) {
            data.lines = 7;
            data.chosenLanguage = "SVE";
            data.dynamicWidth = 1;
        });
        program->doc->OnSettingsBtn();
        EXPECT_EQ(program->doc->m_linesBezier, 7);
        EXPECT_EQ(program->doc->m_dynamicTextWidth, 1);
        EXPECT_EQ(program->frame.languageRefreshes, refreshes + 1);
        EXPECT_EQ(shared::LanguageCode(), "SVE");
        ASSERT_EQ(hook.boxTexts().size(), 1u);
        EXPECT_TRUE(hook.boxTexts()[0].starts_with(L"Inst\u00e4llningarna kunde inte sparas.\n" +
                                                   platform::utf8ToWide(file)))
            << platform::wideToUtf8(hook.boxTexts()[0]);
        // The dialog opens next time with what is in force.
        answer(platform::IDCANCEL, nullptr);
        program->doc->OnSettingsBtn();
        EXPECT_EQ(seen.language, "SVE");
        EXPECT_EQ(seen.dynamicWidth, 1);
        store.undo(file);
    }
}

} // namespace doctest
