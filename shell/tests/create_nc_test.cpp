// The create-NC dialog (number fields, shown numbers, part size sources, the
// percentage spin, the definition list, Browse, OK and Cancel) and the Create
// NC command end to end through the staged libraries.
#include "ShellTestEnv.h"

#include "model/StdText.h"
#include "platform/CommandDispatcher.h"
#include "platform/SideFileName.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shell/CCreateCncDlg.h"
#include "shell/CTarnvik4App.h"
#include "shell/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

using shelltest::ShellEnv;
namespace fs = std::filesystem;

namespace {

// Ten to the 400th power, beyond the largest finite double, so parsing it overflows rather than
// giving a number; the negative form overflows the same way.
const std::string kHugeDigits = "1" + std::string(400, '0');
const std::string kHugeNegative = "-" + kHugeDigits;
const std::string kIllegal = "Inmatningsf\xe4lt avsedd f\xf6r numeriskt v\xe4rde inneh\xe5ller otil\xe5tet tecken.";
const std::string kPositive = "V\xe4rdet m\xe5ste vara st\xf6rre \xe4n noll";

// The flag readFileBytes returns is dropped, so the callers judge a read only by what the string
// holds.
std::string readBytes(const std::string& path)
{
    std::string bytes;
    platform::readFileBytes(path, bytes);
    return bytes;
}

class CreateNcDialogTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        fs::create_directories(programDir + "/PP");
        for (const char* name : {"A.fgf", "B.fgf"})
            platform::writeFileBytes(programDir + "/PP/" + name, "F\n");
        const std::string folder = programDir + "/";
        // The narrow and wide base paths are both set to the same program folder, with a trailing
        // slash, so either form a caller reads agrees.
        io.SetBasePaths(folder, folder, folder, folder);
        const std::wstring wide = platform::utf8ToWide(folder);
        io.SetBasePathsW(wide, wide, wide, wide);
    }

    // A dialog filled as the document fills it: the drawing 200 x 100 at the origin.
    std::unique_ptr<CCreateCncDlg> open()
    {
        // The part size 300 x 200 passed here is not what the fields show: the tests expect 200
        // and 100, the drawing's size, while the Z of 2 is kept.
        auto dialog = std::make_unique<CCreateCncDlg>(&io);
        dialog->SetValues(0, 0, &progNr, &comment, "A.fgf", programDir + "/PP", 300, 200, 2, 110, 10, 5, 5, 200, 0,
                          100, 0);
        // The fields are read only after this call has moved the values into the panel.
        dialog->DoDataExchange();
        return dialog;
    }
    // at() throws std::out_of_range when fewer boxes were shown than i + 1.
    std::wstring boxText(size_t i) { return hook.boxTexts().at(i); }

    CTarnvInOut io;
    std::string progNr = "1000";
    std::string comment = "PLATE";
};

} // namespace

// Numbers keep at most two decimals, rounded (0.126 becomes "0.13"), and drop trailing zeros;
// -0.001 rounds to "0", not "-0".
TEST(CreateCncDlgText, ShownNumbersAndLabelConversion)
{
    const struct {
        double value;
        const char* shown;
    } cases[] = {{300.0, "300"}, {12.5, "12.5"}, {0.126, "0.13"}, {-0.001, "0"}, {-2.5, "-2.5"}, {0.0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(CCreateCncDlg::TrimNumberText(c.value), c.shown) << c.value;
    // The literal is split after \x84 because a hex escape swallows every hex digit that follows
    // it, and "dd" would otherwise join the escape; the leading underscore is expected to become
    // '&'.
    std::string label = "_Bl\x84" "ddra \x8E\x8F\x99\x94\x9B\x91\x9D\x92\x86 x";
    CCreateCncDlg::ConvertLabelText(label);
    EXPECT_EQ(label, "&Bl\xe4" "ddra \xC4\xC5\xD6\xF6\xF8\xE6\xD8\xC6\xE5 x");
}

TEST_F(CreateNcDialogTest, OpensWithTheDrawingsSizeAndTheTexts)
{
    auto dialog = open();
    platform::ControlPanel& panel = dialog->Panel();
    EXPECT_EQ(panel.GetItemText(1338), "200");
    EXPECT_EQ(panel.GetItemText(1339), "100");
    EXPECT_EQ(panel.GetItemText(1340), "2"); // the caller's Z stays
    EXPECT_EQ(panel.GetItemText(1561), "100");
    EXPECT_EQ(panel.GetItemText(1341), "1000");
    EXPECT_EQ(panel.GetItemText(1351), "A.fgf");
    EXPECT_EQ(panel.GetItemText(1374), "Length");
    EXPECT_EQ(dialog->Dialog().windowTitle().toStdString(), "Create NC");
    // The list: its heading, the undo item, then the definitions of PP.
    ASSERT_EQ(panel.GetCount(CCreateCncDlg::kPostListId), 4);
    EXPECT_EQ(panel.GetLBText(CCreateCncDlg::kPostListId, 0), "Alternative postprocessors");
    EXPECT_EQ(panel.GetLBText(CCreateCncDlg::kPostListId, 1), "<Undo selection>");
    EXPECT_EQ(panel.GetLBText(CCreateCncDlg::kPostListId, 2), "A.fgf");
    EXPECT_EQ(panel.GetLBText(CCreateCncDlg::kPostListId, 3), "B.fgf");
    // Toolpath extents x 10..110, y 5..5: a square part.
    panel.Click(1563);
    EXPECT_DOUBLE_EQ(dialog->m_partX, 100.0);
    EXPECT_DOUBLE_EQ(dialog->m_partY, 100.0);
    EXPECT_DOUBLE_EQ(dialog->m_zeroX, -10.0);
    EXPECT_DOUBLE_EQ(dialog->m_zeroY, -5.0);
    EXPECT_EQ(panel.GetItemText(1559), "-10");
    EXPECT_TRUE(hook.boxTexts().empty());
}

// A comma counts as the decimal point, but two separators of any kind, a trailing or doubled
// minus, a plus or a leading space are refused; Length must be above zero, while the zero-point
// fields take an empty text (0), zero or a negative value.
TEST_F(CreateNcDialogTest, NumberFieldsOnOk)
{
    const struct {
        int field;
        const char* text;
        const char* message; // null: accepted
        double value;
    } cases[] = {
        {1338, "12,5", nullptr, 12.5},       {1338, "1.2.3", "illegal", 0},  {1338, "1,2.3", "illegal", 0},
        {1338, "5-", "illegal", 0},          {1338, "--5", "illegal", 0},    {1338, "+5", "illegal", 0},
        {1338, " 5", "illegal", 0},          {1338, "-5", "positive", 0},    {1338, "0", "positive", 0},
        {1559, "", nullptr, 0.0},            {1559, "-3,25", nullptr, -3.25}, {1560, "0", nullptr, 0.0},
        // More digits than a double holds, of any sign: no number either.
        {1338, kHugeDigits.c_str(), "illegal", 0}, {1559, kHugeNegative.c_str(), "illegal", 0},
        {1560, kHugeDigits.c_str(), "illegal", 0},
    };
    // Each case gets a fresh dialog and an emptied hook, so the box count belongs to that case
    // alone.
    for (const auto& c : cases) {
        hook.clear();
        auto dialog = open();
        dialog->Panel().Type(c.field, c.text);
        dialog->Panel().Click(1349);
        if (!c.message) {
            EXPECT_EQ(dialog->Dialog().result(), QDialog::Accepted) << c.text;
            EXPECT_TRUE(hook.boxTexts().empty()) << c.text;
            // Picks the member the typed field writes on OK: 1338 the length, 1559 zero X,
            // otherwise zero Y.
            const double got = c.field == 1338 ? dialog->m_partX : c.field == 1559 ? dialog->m_zeroX : dialog->m_zeroY;
            EXPECT_DOUBLE_EQ(got, c.value) << c.text;
            continue;
        }
        EXPECT_NE(dialog->Dialog().result(), QDialog::Accepted) << c.text;
        ASSERT_EQ(hook.boxTexts().size(), 1u) << c.text;
        const std::string first = std::string(c.message) == "illegal" ? kIllegal : kPositive;
        const std::string label = c.field == 1338 ? "Length" : c.field == 1559 ? "Zero point X" : "Zero point Y";
        // The box text is the message, then "   --> \" ", the field's label and " \" ".
        EXPECT_EQ(hook.boxTexts()[0], platform::cp1252ToWide(first + "   --> \" " + label + " \" ")) << c.text;
    }
}

// A step from 100 % to 101 % turns 200 x 100 into 202 x 101, and the zero point moves by half the
// growth (1.0 and 0.5), so the part's centre stays put; Z is left as it was.
TEST_F(CreateNcDialogTest, PercentageScalesAboutTheCentre)
{
    auto dialog = open();
    platform::ControlPanel& panel = dialog->Panel();
    panel.Spin(1565, -1); // up
    EXPECT_EQ(panel.GetItemText(1561), "101");
    EXPECT_DOUBLE_EQ(dialog->m_partX, 202.0);
    EXPECT_DOUBLE_EQ(dialog->m_partY, 101.0);
    EXPECT_DOUBLE_EQ(dialog->m_zeroX, 1.0);
    EXPECT_DOUBLE_EQ(dialog->m_zeroY, 0.5);
    EXPECT_DOUBLE_EQ(dialog->m_partZ, 2.0);
    // A step down from 1 % stays at 1 %.
    panel.Type(1561, "1");
    // Five steps down from 1 % are clamped at 1 %.
    panel.Spin(1565, 5);
    EXPECT_EQ(panel.GetItemText(1561), "1");
    // A size typed by hand becomes the base at 100 % before the step.
    panel.Type(1338, "150");
    panel.Spin(1565, -1);
    // The typed 150 is taken as the size at 100 %, so one step up shows 101 and gives 150 x 1.01 =
    // 151.5.
    EXPECT_EQ(panel.GetItemText(1561), "101");
    EXPECT_DOUBLE_EQ(dialog->m_partX, 151.5);
    EXPECT_TRUE(hook.boxTexts().empty());
}

// A key pressed and released on the widget.
static void press(QWidget* w, int key)
{
    // Both events are sent synchronously, so the widget has handled the key before press returns.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

TEST_F(CreateNcDialogTest, ArrowKeysStepThePercentageTabPassesTheDefinitionField)
{
    auto dialog = open();
    platform::ControlPanel& panel = dialog->Panel();
    // The dialog must be shown and active before focus and Tab work; processEvents lets the show
    // and activation take effect.
    dialog->Dialog().show();
    dialog->Dialog().activateWindow();
    QApplication::processEvents();
    // The arrow keys step the percentage in its field; Tab goes from there
    // straight on to the program number, past the arrows that show no focus.
    QWidget* percent = panel.control(1561);
    percent->setFocus();
    press(percent, Qt::Key_Up);
    press(percent, Qt::Key_Up);
    EXPECT_EQ(panel.GetItemText(1561), "102");
    press(percent, Qt::Key_Down);
    EXPECT_EQ(panel.GetItemText(1561), "101");
    press(percent, Qt::Key_Tab);
    EXPECT_EQ(dialog->Dialog().focusWidget(), panel.control(1341));
    // Tab goes from the comment to the next field after the definition's file name.
    QWidget* field = panel.control(1351);
    // The file-name field takes focus from a click but not from Tab, so six Tabs from the comment
    // field never land on it.
    EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(field->focusPolicy() & Qt::ClickFocus);
    panel.control(1342)->setFocus();
    for (int i = 0; i < 6; ++i) {
        press(dialog->Dialog().focusWidget(), Qt::Key_Tab);
        EXPECT_NE(dialog->Dialog().focusWidget(), field);
    }
}

TEST_F(CreateNcDialogTest, DefinitionChoiceUndoBrowseAndMissingFile)
{
    auto dialog = open();
    platform::ControlPanel& panel = dialog->Panel();
    // Browse to another folder, then the undo item brings folder and name back.
    fs::create_directories(root + "/other");
    platform::writeFileBytes(root + "/other/C.fgf", "F\n");
    // The next file dialog is answered with C.fgf, so Browse picks a definition from a folder
    // other than the caller's.
    hook.answerFileDialogs({root + "/other/C.fgf"});
    panel.Click(1356);
    EXPECT_EQ(panel.GetItemText(1351), "C.fgf");
    EXPECT_EQ(dialog->m_selectedPostFolder, platform::utf8ToWide(root + "/other"));
    // Item 1 restores the caller's folder and name, and the selection then returns to item 0, the
    // heading.
    panel.Choose(CCreateCncDlg::kPostListId, 1);
    EXPECT_EQ(panel.GetItemText(1351), "A.fgf");
    EXPECT_EQ(dialog->m_selectedPostFolder, platform::utf8ToWide(programDir + "/PP"));
    EXPECT_EQ(panel.GetCurSel(CCreateCncDlg::kPostListId), 0);

    // A name typed that does not exist keeps the dialog open.
    panel.Type(1351, "Nope.fgf");
    panel.Click(1349);
    EXPECT_NE(dialog->Dialog().result(), QDialog::Accepted);
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(boxText(0), L"The postprocessor file do not excists: " + platform::utf8ToWide(programDir) + L"/PP/Nope.fgf");

    // Browse again and confirm: the definition comes back with its folder.
    hook.answerFileDialogs({root + "/other/C.fgf"});
    panel.Click(1356);
    panel.Type(1341, "4711");
    panel.Click(1349);
    EXPECT_EQ(dialog->Dialog().result(), QDialog::Accepted);
    // OK copies the browsed name and folder into the initial fields and writes the typed program
    // number back; the comment, not typed, stays "PLATE".
    EXPECT_EQ(dialog->m_initialPostFileName, L"C.fgf");
    EXPECT_EQ(dialog->m_initialPostFolder, platform::utf8ToWide(root + "/other"));
    EXPECT_EQ(progNr, "4711");
    EXPECT_EQ(comment, "PLATE");
}

TEST_F(CreateNcDialogTest, ListPickAndEmptyCallerDefinition)
{
    auto dialog = std::make_unique<CCreateCncDlg>(&io);
    // An empty definition name and folder: OK and the name field start disabled.
    dialog->SetValues(0, 0, &progNr, &comment, "", "", 0, 0, 1, 0, 0, 0, 0, 200, 0, 100, 0);
    dialog->DoDataExchange();
    platform::ControlPanel& panel = dialog->Panel();
    EXPECT_FALSE(panel.IsItemEnabled(1349));
    EXPECT_FALSE(panel.IsItemEnabled(1351));
    // Picking item 3, B.fgf, fills the name and enables OK; its folder is the PP folder the list
    // was read from.
    panel.Choose(CCreateCncDlg::kPostListId, 3);
    EXPECT_TRUE(panel.IsItemEnabled(1349));
    EXPECT_EQ(panel.GetItemText(1351), "B.fgf");
    panel.Click(1349);
    EXPECT_EQ(dialog->Dialog().result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_initialPostFolder, platform::utf8ToWide(programDir + "/PP"));
}

// A definition's file name reads in the list as written, also in letters Windows-1252 lacks.
TEST_F(CreateNcDialogTest, DefinitionListShowsNamesAsWritten)
{
    const std::string name = "\u0424\u0440\u0435\u0437\u0435\u0440 \u0141\u00f3d\u017a.fgf";
    platform::writeFileBytes(programDir + "/PP/" + name, "F\n");
    auto dialog = open();
    auto* list = qobject_cast<QComboBox*>(dialog->Panel().control(CCreateCncDlg::kPostListId));
    ASSERT_NE(list, nullptr);
    // findText returns -1 when no item matches, so a result of at least 0 means the name is
    // listed.
    EXPECT_GE(list->findText(QString::fromStdString(name)), 0);
}

TEST_F(CreateNcDialogTest, EscapeKeepsTheDialogOpenCancelCloses)
{
    CreateNcDialogData data;
    data.postFileName = "A.fgf";
    data.postFolder = programDir + "/PP";
    data.drawMaxX = 10;
    data.drawMaxY = 10;
    data.partZ = 1;
    bool openAfterEscape = false;
    // The zero-time timer fires inside the modal loop that RunCreateCncDialog runs; an ASSERT in
    // the lambda leaves only the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(modal, &escape);
        openAfterEscape = modal->isVisible();
        auto* dialog = dynamic_cast<platform::ControlDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->panel().Type(1341, "changed");
        dialog->panel().Click(1348);
    });
    // Cancel returns IDCANCEL and the program number typed before it is not copied into data.
    EXPECT_EQ(RunCreateCncDialog(data, &io, nullptr), platform::IDCANCEL);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(data.progNr, "");
}

// ---- Create NC end to end ------------------------------------------------------------------------

TEST_F(ShellEnv, CreateNcEndToEndThroughTheStagedLibraries)
{
    const std::string stage = TARNVIK_STAGE_DIR;
    // Both libraries and the Fanuc definition must already be in the stage folder; they are copied
    // into the program folder, where the command looks for them.
    for (const char* file : {"libzekpp.so", "libpellor.so", "PP/Fanuc_mm.fgf"})
        ASSERT_TRUE(fs::exists(stage + "/" + file)) << "the build stages " << file;
    fs::create_directories(programDir + "/PP");
    for (const char* file : {"libzekpp.so", "libpellor.so", "PP/Fanuc_mm.fgf"})
        fs::copy_file(stage + "/" + file, programDir + "/" + file);
    fs::copy_file(std::string(TARNVIK_SOURCE_DIR) + "/document/tests/data/FONTS/small.fnt",
                  programDir + "/FONTS/small.fnt");
    millimetres();
    CTarnvik4App app;
    ASSERT_TRUE(app.InitInstance({"Tarnvik5"}));
    CTarnvik4Doc& doc = *app.Document();
    ASSERT_FALSE(doc.StrokeFonts().empty());
    // A two-letter text 40 x 10 at (20, 30) gives the document something to machine.
    auto text = std::make_unique<StdText>(*doc.StrokeFonts().front(), "AB", &doc.m_defaultParams);
    text->MoveTo(20.0, 30.0);
    text->SetSize(40.0, 10.0);
    doc.AddObject(std::move(text));

    const std::string nc = root + "/out/prog.nc";
    fs::create_directories(root + "/out");
    // The save dialog the command opens is answered with this path.
    hook.answerFileDialogs({nc});
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogShown = true;
        EXPECT_EQ(dialog->panel().GetItemText(1351), "Fanuc_mm.fgf");
        dialog->panel().Type(1341, "1234");
        dialog->panel().Type(1342, "TEST");
        dialog->panel().Click(1349);
    });
    // dispatch returns true only when a handler took the command; the timer above fills in and
    // confirms the dialog during it.
    ASSERT_TRUE(platform::commands().dispatch(ids::ID_NC_CREATENC));
    EXPECT_TRUE(dialogShown);

    // The NC program through the Fanuc definition, the definition script beside it.
    const std::string program = readBytes(nc);
    EXPECT_FALSE(program.empty());
    EXPECT_NE(program.find("G"), std::string::npos);
    // The program must hold G codes and CRLF line ends.
    EXPECT_NE(program.find("\r\n"), std::string::npos);
    EXPECT_FALSE(readBytes(root + "/out/prog.pellor").empty());
    // The start files in our temporary folder.
    const std::string temp = root + "/tarnvik-" + std::to_string(::getuid());
    const std::string script = readBytes(temp + "/cncScript.zek");
    // rfind with position 0 only matches at the start, so this is a starts-with check; the script
    // is one line.
    EXPECT_EQ(script.rfind("$LoadBuffer(\"" + nc + "\") SetPartSize(", 0), 0u);
    EXPECT_EQ(script.find('\n'), std::string::npos);
    // The load list is the NC path and a machine name, each ended by CRLF, then a NUL byte.
    EXPECT_EQ(readBytes(temp + "/autoload.temp"), nc + "\r\nVeltrupMill.cMachine\r\n" + '\0');
    EXPECT_TRUE(fs::exists(temp + "/tempbea.zek"));
    // The choice is stored; the last box tells where the program went.
    std::wstring stored;
    // The program number typed in the dialog is stored under this key.
    ASSERT_TRUE(ReadIniValueW(1, L"CreateCncDlg.ProgNr", stored));
    EXPECT_EQ(stored, L"1234");
    ASSERT_FALSE(hook.boxes().empty());
    EXPECT_EQ(hook.boxes().back().text, L"NC program Created. \n" + platform::utf8ToWide(nc));
    EXPECT_EQ(hook.boxes().size(), 1u);

    // Each failure of the road is told by its own reason.
    const auto createNc = [&](const std::string& path) {
        hook.clear();
        hook.answerFileDialogs({path});
        QTimer::singleShot(0, [] {
            if (auto* dialog = dynamic_cast<platform::ControlDialog*>(QApplication::activeModalWidget()))
                dialog->panel().Click(1349);
        });
        ASSERT_TRUE(platform::commands().dispatch(ids::ID_NC_CREATENC));
    };
    {
        SCOPED_TRACE("a folder where the machining file goes");
        fs::remove(temp + "/tempbea.zek");
        // A folder where the machining file goes makes its open fail; the expected boxes are the
        // open error with the system's reason, then the overall failure.
        fs::create_directory(temp + "/tempbea.zek");
        createNc(nc);
        EXPECT_EQ(hook.boxTexts(),
                  (std::vector<std::wstring>{L"PPObj_CreateBeaFileExt() Can't open file.\n" + platform::utf8ToWide(temp) +
                                                 L"/tempbea.zek\nIs a directory",
                                             L"Could not create temporary BEA file required for postprocessing"}));
        // Removed again so the later cases can write the file.
        fs::remove(temp + "/tempbea.zek");
    }
    {
        SCOPED_TRACE("an NC path too long for the simulator's load list");
        // Within what the post-processor takes (511 characters), beyond the
        // list's 999 bytes: letters of three bytes each, 80 to a folder, as
        // many as the characters leave room for after the sandbox's own path.
        std::string deep = root + "/out";
        // room is what is left of 505 wide characters; each folder uses one slash plus letters,
        // and room - 1 keeps that within room. From 400: folders of 80 leave 319, 238, 157 and 76,
        // then one of 75 leaves 0, and the loop ends once room is 1 or less. Each letter is three
        // bytes, so the path runs far beyond 999 bytes.
        for (std::size_t room = 505 - platform::utf8ToWide(deep + "/prog.nc").size(); room > 1;) {
            const std::size_t letters = std::min<std::size_t>(80, room - 1);
            deep += "/";
            for (std::size_t n = 0; n < letters; ++n)
                deep += "\xE3\x83\x84";
            room -= letters + 1;
        }
        fs::create_directories(deep);
        const std::string longNc = deep + "/prog.nc";
        createNc(longNc);
        EXPECT_FALSE(readBytes(longNc).empty());
        ASSERT_EQ(hook.boxTexts().size(), 2u);
        EXPECT_EQ(hook.boxTexts()[0], L"Could not write the simulator's load list \n" + platform::utf8ToWide(temp) +
                                          L"/autoload.temp \nThe NC program's path is too long for it: \n" +
                                          platform::utf8ToWide(longNc));
        // The load list keeps the earlier program's path: a path that does not fit leaves the file
        // as it was.
        EXPECT_EQ(readBytes(temp + "/autoload.temp"), nc + "\r\nVeltrupMill.cMachine\r\n" + '\0');
    }
    {
        SCOPED_TRACE("an NC name as long as a name can be");
        // The program is saved; the simulator's definition beside it, named
        // four bytes longer, cannot be, and that name is said to be why.
        const std::size_t limit = platform::fileNameLimitAt(root + "/out");
        const std::string stem = root + "/out/" + std::string(limit - 3, 'n');
        createNc(stem + ".nc");
        EXPECT_FALSE(readBytes(stem + ".nc").empty());
        std::error_code tooLong;
        // The error_code overload of exists reports a name that is too long through the code
        // instead of throwing.
        EXPECT_FALSE(fs::exists(stem + ".pellor", tooLong));
        ASSERT_EQ(hook.boxTexts().size(), 2u);
        const std::wstring said = L"The name of " + platform::utf8ToWide(stem + ".pellor") + L" is "
                                  + std::to_wstring(limit + 4) + L" bytes long: longer than the "
                                  + std::to_wstring(limit) + L" bytes a file name can have.";
        // find, not equality: the box may hold more text around this sentence.
        EXPECT_NE(hook.boxTexts()[0].find(said), std::wstring::npos) << platform::wideToUtf8(hook.boxTexts()[0]);
        EXPECT_EQ(hook.boxTexts()[1], L"NC program Created. \n" + platform::utf8ToWide(stem + ".nc"));
    }
}
