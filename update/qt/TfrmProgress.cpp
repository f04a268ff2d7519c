/*
 * Builds the updater's progress window as a fixed 430 by 272 Qt widget: labels placed by
 * coordinates over a painted background, a bar and a Cancel button. It fills the ProgressWindow
 * display hooks by writing Windows-1252 texts, through ToQString, into those labels, the bar and
 * the title. FormCreate translates the captions through the form table and sets the wait cursor
 * that FormDestroy restores, pairing them over the window's life. Close marks the close as the
 * program's own so closeEvent accepts it; any other close is turned into a Button1Click.
 */
#include "update/qt/TfrmProgress.h"

#include "update/UpdateTexts.h"

#include "platform/TextCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace update {

namespace {

constexpr int kWidth = 430;
constexpr int kHeight = 272;

// The background: a quiet gradient with a light panel behind the texts.
QPixmap BackgroundPicture()
{
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, kHeight);
    gradient.setColorAt(0.0, QColor(0x2B, 0x4C, 0x7E));
    gradient.setColorAt(1.0, QColor(0xDC, 0xE6, 0xF2));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawRoundedRect(QRect(36, 28, 361, 196), 8, 8);
    return picture;
}

QLabel* MakeLabel(QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setGeometry(left, top, width, height);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

QString ToQString(const std::string& ansi)
{
    QString text = QString::fromStdWString(platform::cp1252ToWide(ansi));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

TfrmProgress::TfrmProgress() : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("TFRMPROGRESS"));
    setFixedSize(kWidth, kHeight);
    setFont(QFont(QStringLiteral("Verdana"), 8));

    // Made first so the later labels, siblings made after it, are painted above the background.
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(BackgroundPicture());

    Label1 = MakeLabel(this, 48, 40, 337, 49);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    lblOverall = MakeLabel(this, 48, 168, 337, 13);
    // Overwritten with the translated caption in FormCreate.
    lblOverall->setText(ToQString(Ansi("Totalt förlopp:")));

    lblFile = MakeLabel(this, 48, 128, 337, 13);
    QFont bold = font();
    bold.setBold(true);
    lblFile->setFont(bold);

    Label2 = MakeLabel(this, 48, 112, 337, 13);
    Label2->setText(ToQString("Aktuell fil:"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(48, 184, 337, 25);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    Button1 = new QPushButton(this);
    Button1->setGeometry(184, 232, 75, 25);
    // The "&" gives the Swedish button an Alt accelerator only until FormCreate replaces the text.
    Button1->setText(ToQString("&Avbryt"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    FormCreate();

    // Centres on the primary screen's free area; without a screen the window stays where Qt puts
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmProgress::~TfrmProgress()
{
    FormDestroy();
}

void TfrmProgress::FormCreate()
{
    // Qt's override cursor is a stack; each window pushes once here and pops once in FormDestroy,
    // so the wait cursor ends with the last window destroyed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setCursor(Qt::WaitCursor);
    caption_ = ToQString(TranslateFormText("Programuppdatering"));
    setWindowTitle(caption_);
    lblOverall->setText(ToQString(TranslateFormText(Ansi("Totalt förlopp:"))));
    // The translated caption has no accelerator in either language.
    Button1->setText(ToQString(TranslateFormText("Avbryt")));
    Label2->setText(ToQString(TranslateFormText("Aktuell fil:")));
}

void TfrmProgress::FormDestroy()
{
    QApplication::restoreOverrideCursor();
    unsetCursor();
}

void TfrmProgress::SetStatusCaption(const std::string& text)
{
    Label1->setText(ToQString(text));
}

void TfrmProgress::Show()
{
    show();
    raise();
    ProcessMessages();
}

void TfrmProgress::Close()
{
    closing_ = true;
    hide();
    ProcessMessages();
}

void TfrmProgress::ProcessMessages()
{
    // Runs pending events for at most 50 ms, keeping the window painted and Cancel clickable
    // between the run's blocking steps.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TfrmProgress::ShowFileCaption(const std::string& text)
{
    lblFile->setText(ToQString(text));
}

void TfrmProgress::ShowProgress(int position, int maximum)
{
    // The range is set on each call, so a new maximum takes effect at once: position 2 with
    // maximum 4 shows the bar half full.
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(position);
}

void TfrmProgress::ShowApplicationTitle(const std::string& text)
{
    // The progress shows in this window's own title, where the desktop's task list reads it;
    // the application's display name would be added to every later message box as well.
    setWindowTitle(caption_ + QStringLiteral(" \u2014 ") + ToQString(text));
}

// closing_ is set only by Close, so any close before it is treated as the user's.
void TfrmProgress::closeEvent(QCloseEvent* event)
{
    // Closing the window from its frame asks the same question as Cancel.
    if (!closing_) {
        event->ignore();
        Button1Click();
        return;
    }
    event->accept();
}

} // namespace update
