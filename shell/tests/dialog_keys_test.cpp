// The keys of every dialog as a user presses them, in both languages: Enter
// presses the push button that has the focus, else the default one; Escape
// cancels where the dialog has a Cancel (Create NC keeps Escape from closing
// it); every "&" in a text is a working mnemonic, underlined, and Alt with
// its letter presses the button or moves to the field the label names.
#include "ShellTestEnv.h"

#include "document/CTarnvik4View.h"
#include "platform/qt/ControlPanel.h"
#include "platform/qt/QtMessageHook.h"
#include "platform/qt/tests/SystemLanguage.h"
#include "shared/LangText.h"
#include "shell/CAlignInfoDlg.h"
#include "shell/CCamParamDlg2.h"
#include "shell/CCreateCncDlg.h"
#include "shell/CSelectMmInchDlg.h"
#include "shell/CSettingsDlg.h"
#include "shell/CSpeedTxtDlg.h"
#include "shell/CTarnvik4App.h"
#include "shell/CWizardSheet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWizard>

#include <filesystem>
#include <fstream>

namespace {

using shelltest::ShellEnv;

// Keys typed where the keyboard is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard";
    QTest::keyClick(window, key, modifiers);
}

std::string name(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return "button \"" + b->text().toStdString() + "\"";
    if (auto* l = qobject_cast<const QLabel*>(w))
        return "label \"" + l->text().toStdString() + "\"";
    return w ? w->metaObject()->className() : "nothing";
}

// The letter after a single "&" (0: none).
QChar mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1];
        ++i;
    }
    return QChar();
}

// The push buttons a user can reach in the window.
std::vector<QPushButton*> pushButtons(QWidget* window)
{
    std::vector<QPushButton*> out;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
            out.push_back(b);
    }
    return out;
}

class DialogKeys : public ShellEnv {
protected:
    struct Dialog {
        const char* name;
        // Runs the window modally; returns when it has closed.
        std::function<void()> run;
        bool escapeCloses = true;
        // What the user types first where the window opens.
        const char* typed = "";
    };

    // Runs the dialog with the user's part played in it: the window open and
    // active, the clicks on its push buttons recorded. Windows a click opens
    // are closed; the dialog is closed when the part leaves it open.
    void play(const Dialog& d, const std::function<void(QWidget*)>& part)
    {
        bool played = false;
        clicked.clear();
        QTimer::singleShot(0, qApp, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) {
                ADD_FAILURE() << "no window opened";
                return;
            }
            if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); })) {
                ADD_FAILURE() << "the window did not get the keyboard";
                static_cast<QDialog*>(window)->reject();
                return;
            }
            for (const char* c = d.typed; *c; ++c)
                press(static_cast<Qt::Key>(*c));
            shelltest::handlePendingEvents(); // what the window posts at opening
            for (QPushButton* b : window->findChildren<QPushButton*>())
                QObject::connect(b, &QAbstractButton::clicked, b, [this, b] { clicked.push_back(name(b)); });
            // Windows a click opens inside the part are closed.
            QTimer others;
            QObject::connect(&others, &QTimer::timeout, window, [window] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && modal != window)
                    dialog->reject();
            });
            others.start(20);
            part(window);
            played = true;
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
        });
        d.run();
        EXPECT_TRUE(played);
    }

    // Tab from where the dialog opens until the button has the focus.
    static bool tabTo(QWidget* button)
    {
        for (int i = 0; i < 60 && QApplication::focusWidget() != button; ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == button;
    }

    void check(const Dialog& d)
    {
        SCOPED_TRACE(d.name);
        // Enter where the dialog opens, then on every push button in turn.
        std::vector<QString> buttons;
        std::string expected;
        play(d, [&](QWidget* window) {
            for (QPushButton* b : pushButtons(window))
                buttons.push_back(b->text());
            QWidget* focus = QApplication::focusWidget();
            QPushButton* def = nullptr;
            for (QPushButton* b : window->findChildren<QPushButton*>()) {
                if (b->isDefault() && b->isVisible())
                    def = b;
            }
            auto* focused = qobject_cast<QPushButton*>(focus);
            QPushButton* pressed = focused ? focused : def;
            expected = pressed && pressed->isEnabled() ? name(pressed) : std::string();
            press(Qt::Key_Return);
        });
        // (The unit dialog's only button waits for a choice.)
        ASSERT_EQ(clicked.size(), expected.empty() ? 0u : 1u) << "Enter where the dialog opens";
        if (!expected.empty()) {
            EXPECT_EQ(clicked.front(), expected) << "Enter where the dialog opens";
        }
        for (const QString& text : buttons) {
            SCOPED_TRACE(text.toStdString());
            std::string focusedName;
            play(d, [&](QWidget* window) {
                for (QPushButton* b : pushButtons(window)) {
                    if (b->text() != text)
                        continue;
                    ASSERT_TRUE(tabTo(b)) << "Tab does not reach it";
                    focusedName = name(b);
                    press(Qt::Key_Return);
                    return;
                }
            });
            ASSERT_FALSE(clicked.empty()) << "Enter on a focused button pressed nothing";
            EXPECT_EQ(clicked.front(), focusedName) << "Enter on a focused button";
        }

        // Escape.
        bool openAfterEscape = false;
        play(d, [&](QWidget* window) {
            press(Qt::Key_Escape);
            openAfterEscape = window->isVisible();
        });
        EXPECT_EQ(openAfterEscape, !d.escapeCloses) << "Escape";

        // Every mnemonic: underlined, and Alt with its letter acts.
        std::vector<QString> marked;
        play(d, [&](QWidget* window) {
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() && !mnemonicOf(b->text()).isNull())
                    marked.push_back(b->text());
            for (QLabel* l : window->findChildren<QLabel*>())
                if (l->isVisible() && !mnemonicOf(l->text()).isNull())
                    marked.push_back(l->text());
        });
        for (const QString& text : marked) {
            SCOPED_TRACE(text.toStdString());
            std::string wanted, focusAfter;
            bool label = false;
            play(d, [&](QWidget* window) {
                QWidget* w = nullptr;
                for (QWidget* c : window->findChildren<QWidget*>()) {
                    auto* b = qobject_cast<QAbstractButton*>(c);
                    auto* l = qobject_cast<QLabel*>(c);
                    if (c->isVisible() && ((b && b->text() == text) || (l && l->text() == text)))
                        w = c;
                }
                ASSERT_NE(w, nullptr);
                // Underlined: the mark changes the picture of the text.
                const QImage marked = w->grab().toImage();
                auto* b = qobject_cast<QAbstractButton*>(w);
                auto* l = qobject_cast<QLabel*>(w);
                QString plain = text;
                plain.remove(plain.indexOf(QLatin1Char('&')), 1);
                b ? b->setText(plain) : l->setText(plain);
                const QImage unmarked = w->grab().toImage();
                b ? b->setText(text) : l->setText(text);
                EXPECT_NE(marked, unmarked) << "no letter underlined";
                // The keyboard in a field where a plain letter would be typed.
                if (auto* field = window->findChild<QLineEdit*>())
                    field->setFocus(Qt::OtherFocusReason);
                label = l != nullptr;
                ASSERT_TRUE(!l || l->buddy()) << "a label that names no field";
                QWidget* target = l ? l->buddy() : w;
                wanted = name(target) + " " + std::to_string(quintptr(target));
                press(static_cast<Qt::Key>(mnemonicOf(text).toUpper().unicode()), Qt::AltModifier);
                QWidget* focus = QApplication::focusWidget();
                focusAfter = name(focus) + " " + std::to_string(quintptr(focus));
                wanted = label ? wanted : name(target);
                // A mnemonic's click comes after the button's pressed look, on a timer of Qt's.
                if (!label)
                    (void)QTest::qWaitFor([this] { return !clicked.empty(); }, shelltest::kWaitLimitMs);
            });
            if (label) {
                EXPECT_EQ(focusAfter, wanted) << "Alt+letter did not move to the field";
            } else {
                EXPECT_TRUE(!clicked.empty() && clicked.front() == wanted) << "Alt+letter pressed nothing";
            }
        }
        total += marked.size();
    }

    // The buttons clicked, by their texts.
    std::vector<std::string> clicked;
    size_t total = 0;
};

TEST_F(DialogKeys, EnterEscapeAndMnemonicsInEveryDialog)
{
    millimetres();
    std::filesystem::create_directories(programDir + "/PP");
    std::ofstream(programDir + "/PP/Fanuc.fgf") << "F\n";
    for (const std::string language : {"ENG", "SVE"}) {
        SCOPED_TRACE(language);
        WriteLanguage(language);
        systemlanguage::SystemLocale system(language == "SVE" ? "sv_SE.UTF-8" : "en_US.UTF-8");
        CTarnvik4App app;
        ASSERT_TRUE(app.InitInstance({"Tarnvik5"}));
        CTarnvik4Doc& doc = *app.Document();
        platform::QtMessageHook boxes;
        total = 0;
        const Dialog dialogs[] = {
            {"Create NC",
             [&] {
                 std::string progNr = "1000", comment = "Tarnvik";
                 CCreateCncDlg d(&doc.m_inOut);
                 d.SetValues(0, 0, &progNr, &comment, "Fanuc.fgf", programDir + "/PP", 100, 50, 5, 90, 10, 45, 5,
                             100, 0, 50, 0);
                 d.DoModal();
             },
             false},
            {"Favorites", [&] { CSpeedTxtDlg(doc).DoModal(); }},
            {"Settings", [&] { CSettingsDlg().DoModal(); }},
            {"unit", [] { CSelectMmInchDlg().DoModal(); }},
            {"milling parameters", [] { CCamParamDlg2().DoModal(); }},
            {"align help", [] { CAlignInfoDlg().DoModal(); }},
            {"About", [&] { app.OnAppAbout(); }},
            {"message box",
             [&] {
                 boxes.messageBox({L"Save changes?", L"", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION});
             }},
            {"wizard", [&] { app.View()->NewTextWizard(1); }, true, "AB"},
        };
        for (const Dialog& d : dialogs)
            check(d);
        // The Create NC buttons, the message box's Yes and No and the wizard's buttons.
        EXPECT_GE(total, 6u);
    }
}

} // namespace
