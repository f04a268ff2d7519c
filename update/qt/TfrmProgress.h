#pragma once
// The updater's one window: status line, current file, overall progress and Cancel, on a
// background picture. Fixed size, centred, with the hourglass cursor while it exists.

#include "update/ProgressWindow.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace update {

class TfrmProgress : public QWidget, public ProgressWindow {
    Q_OBJECT
public:
    TfrmProgress();
    ~TfrmProgress() override;

    void SetStatusCaption(const std::string& text) override;
    void Show() override;
    void Close() override;
    void ProcessMessages() override;

protected:
    void ShowFileCaption(const std::string& text) override;
    void ShowProgress(int position, int maximum) override;
    void ShowApplicationTitle(const std::string& text) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblOverall = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QString caption_;
    bool closing_ = false;
};

// Windows-1252 text of the updater as a Qt string; "\r\n" and "\r" become line breaks.
QString ToQString(const std::string& ansi);

} // namespace update
