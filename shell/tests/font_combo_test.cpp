// The font list's pop-up preview on the real widget: its width from the
// sample text, its place beside the list, and "Error!" for a font that
// cannot be made.

#include "ShellTestEnv.h"

#include "shell/CFontCombo.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

using shelltest::ShellEnv;

void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// True when a pixel inside the box's frame is not white.
bool hasInk(const QImage& image)
{
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

class FontComboPreview : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        // The face the box's own font resolves to.
        plain = QFontInfo(QGuiApplication::font()).family().toStdString();
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(plain))) << plain;
        for (const std::string& name : {plain, std::string(kMissing)})
            fonts.push_back(std::make_unique<CFontList>(name, platform::FontMetrics{}, platform::kTrueTypeFontType));
        window = std::make_unique<QWidget>();
        window->setGeometry(200, 150, 400, 60);
        combo = new CFontCombo(window.get());
        combo->setGeometry(120, 20, 180, 24);
        combo->m_ownerDraw = true;
        combo->Fill(&fonts, nullptr);
        window->show();
        pump();
    }

    // Opens the list on the font's row and gives the preview as shown.
    const QLabel& open(const std::string& font)
    {
        combo->SelectFont(font);
        combo->showPopup();
        pump();
        return *combo->PreviewWindow();
    }
    void TearDown() override
    {
        window.reset();
        ShellEnv::TearDown();
    }
    void close()
    {
        combo->hidePopup();
        pump();
    }

    static constexpr const char* kMissing = "Tarnvik No Such Face";
    std::string plain;
    CFontCombo::TrueTypeList fonts;
    std::unique_ptr<QWidget> window;
    CFontCombo* combo = nullptr;
};

// 33 pixels a character below 14 characters (8 more below 4), else the
// maximum of 470; to the right of the list the window shows half of it.
TEST_F(FontComboPreview, WidthFollowsTheSampleTextAndThePlace)
{
    struct Case {
        const char* sample;
        bool right;
        int width;
    };
    const Case cases[] = {
        {"AaBbCcDd", true, 264},        {"AaBbCcDd", false, 264},  {"Abc", false, 107},
        {"AbCd", true, 132},            {"AaBbCcDdEeFfG", true, 429}, {"AaBbCcDdEeFfGg", false, 470},
        {"AaBbCcDdEeFfGgHhIi", true, 470},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + (c.right ? " right" : " left"));
        combo->m_sampleText = c.sample;
        combo->m_sampleTextW = std::wstring(c.sample, c.sample + std::strlen(c.sample));
        combo->m_previewRight = c.right;
        window->move(c.right ? 0 : 360, 150); // room on the side it opens to
        pump();
        const QLabel& preview = open(plain);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(combo->m_previewWidth, c.width);
        const QRect list(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        if (c.right)
            EXPECT_EQ(preview.geometry(), QRect(list.right() + 1, list.bottom() + 1, c.width / 2, 80));
        else
            EXPECT_EQ(preview.geometry(), QRect(list.left() - c.width, list.bottom() + 1, c.width, 80));
        close();
        EXPECT_FALSE(preview.isVisible());
    }
}

// A face that cannot be made shows "Error!" instead of the sample, in the
// box's own font (the picture that font gives the text "Error!"), and is not
// taken as the current font.
TEST_F(FontComboPreview, AFontThatCannotBeMadeShowsError)
{
    combo->m_previewRight = false;
    combo->m_sampleTextW = L"Error!";
    open(plain);
    const QImage error = combo->PreviewImage().copy();
    close();
    ASSERT_TRUE(hasInk(error));

    combo->m_sampleTextW = L"AaBbCcDd";
    open(plain);
    const QImage sample = combo->PreviewImage().copy();
    EXPECT_EQ(combo->m_currentFontName, plain);
    // The highlight moves to the missing face.
    const bool below = combo->FindFont(kMissing) > combo->FindFont(plain);
    QTest::keyClick(combo->view(), below ? Qt::Key_Down : Qt::Key_Up);
    pump();
    const QImage missing = combo->PreviewImage().copy();
    EXPECT_EQ(combo->m_currentFontName, plain);
    close();
    EXPECT_TRUE(missing == error) << (hasInk(missing) ? "another picture" : "nothing drawn");
    EXPECT_FALSE(missing == sample);
}

// A list near an edge of the screen opens its preview on the side of the list
// where it stays on the screen (the wizard's list opens it to the left, the
// properties pane's too; the default is to the right).
TEST_F(FontComboPreview, PreviewStaysOnTheScreen)
{
    const QRect screen = combo->screen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint window; // the top left corner of the list's window
        bool right;
        bool expectRight, expectBelow;
    };
    const Case cases[] = {
        {"left edge, opened to the left", screen.topLeft() + QPoint(0, 100), false, true, true},
        {"right edge, opened to the right", QPoint(screen.right() - 300, screen.top() + 100), true, false, true},
        {"bottom edge", QPoint(screen.left() + 300, screen.bottom() - 60), false, false, false},
        {"room on the left", QPoint(screen.left() + 300, screen.top() + 100), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->move(c.window);
        combo->setGeometry(0, 20, 180, 24);
        pump();
        combo->m_previewRight = c.right;
        const QLabel& preview = open(plain);
        const QRect list(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        const QRect shown = preview.geometry();
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y();
        EXPECT_EQ(shown.left(), c.expectRight ? list.right() + 1 : list.left() - shown.width());
        EXPECT_EQ(shown.top(), c.expectBelow ? list.bottom() + 1 : list.top() - shown.height());
        close();
    }
}

} // namespace
