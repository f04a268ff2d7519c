/*
 * Tests the Qt progress window: its captions in each locale, the bar and title after progress
 * steps, the Cancel question through a scripted message hook, and, with a Swedish system locale,
 * that the real Qt question shows no English words. All tests share one QApplication made on first
 * use, and LocaleGuard puts the updater's locale back after each test, since it is a single global
 * value that windows read when built.
 */
#include "update/UpdateTexts.h"
#include "update/qt/TfrmProgress.h"

#include "platform/MessageHook.h"
#include "platform/qt/QtMessageHook.h"
#include "platform/qt/tests/SystemLanguage.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QApplication& App()
{
    // Static because QApplication keeps a reference to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "update_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class LocaleGuard {
public:
    explicit LocaleGuard(int locale) : saved_(update::ThreadLocale()) { update::SetThreadLocale(locale); }
    ~LocaleGuard() { update::SetThreadLocale(saved_); }

private:
    int saved_;
};

QPushButton* CancelButton(QWidget& form)
{
    return form.findChild<QPushButton*>();
}

TEST(TfrmProgress, CaptionsFollowTheLanguage)
{
    App();
    struct Case {
        int locale;
        const char *title, *button, *overall, *file;
    } cases[] = {
        {1053, "Programuppdatering", "Avbryt", "Totalt förlopp:", "Aktuell fil:"},
        {1033, "Software update", "Cancel", "Total progress:", "Current file:"},
    };
    // Each form is destroyed at the end of its iteration, so the final check proves both windows
    // popped the wait cursor they pushed.
    for (const Case& c : cases) {
        LocaleGuard guard(c.locale);
        update::TfrmProgress form;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(CancelButton(form)->text(), QString::fromUtf8(c.button));  // no accelerator
        QStringList labels;
        for (const QLabel* label : form.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.overall)));
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.file)));
        EXPECT_EQ(form.size(), QSize(430, 272));
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(TfrmProgress, StepsMoveTheBarAndTheTitle)
{
    App();
    LocaleGuard english(update::kLocaleEnglish);
    update::TfrmProgress form;
    form.Show();
    // Maximum 4 stepped twice from 0 gives value 2, which the title shows as 50%.
    form.SetMaximum(4);
    form.SetPosition(0);
    form.StepProgress();
    form.StepProgress();
    EXPECT_EQ(form.findChild<QProgressBar*>()->value(), 2);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Software update \u2014 Updating ... 50%"));
    // Only this window carries the progress: Qt would add a display name to every window's caption.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    form.SetCurrentFile("a.fnt 10 byte...");
    form.SetStatusText("Uppdaterar...");
    QStringList labels;
    for (const QLabel* label : form.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("a.fnt 10 byte..."));
    EXPECT_TRUE(labels.contains("Uppdaterar..."));
    form.Close();
}

TEST(TfrmProgress, CancelButtonAsksFirst)
{
    App();
    LocaleGuard english(update::kLocaleEnglish);
    platform::ScriptedMessageHook hook;
    // The scripted answers are taken in order: No to the first question leaves the run going, Yes
    // to the second cancels it.
    hook.answerBoxes({platform::IDNO, platform::IDYES});
    update::TfrmProgress form;
    CancelButton(form)->click();
    EXPECT_FALSE(form.Cancelled());
    CancelButton(form)->click();
    EXPECT_TRUE(form.Cancelled());
    ASSERT_EQ(hook.boxes().size(), 2u);
    // The question box is captioned with the translated Cancel text.
    EXPECT_EQ(hook.boxes()[0].caption, L"Cancel");
}

// On a Swedish system the question's buttons speak Swedish too, as the updater's texts do.
TEST(TfrmProgress, CancelQuestionSpeaksTheSystemLanguage)
{
    App();
    systemlanguage::SystemLocale swedish("sv_SE.UTF-8");
    // The locale is read from the environment after SystemLocale sets it, so the updater's own
    // texts are Swedish as well as the system's.
    LocaleGuard locale(update::LocaleFromEnvironment());
    platform::QtMessageHook boxes;
    platform::MessageHook* previous = platform::setMessageHook(&boxes);
    update::TfrmProgress form;
    form.Show();
    QStringList texts;
    // click() blocks inside the modal box's event loop, so this zero-delay timer runs there, while
    // the box is open, reads its texts and answers No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        texts << box->windowTitle() << box->text();
        for (const QAbstractButton* button : box->buttons())
            texts << button->text();
        box->button(QMessageBox::No)->click();
    });
    CancelButton(form)->click();
    platform::setMessageHook(previous);
    EXPECT_FALSE(form.Cancelled());
    // Title, question text and the two Yes and No buttons.
    ASSERT_EQ(texts.size(), 4);
    for (const QString& text : texts)
        EXPECT_EQ(systemlanguage::englishWords(text), QStringList()) << text.toStdString();
    form.Close();
}

} // namespace
