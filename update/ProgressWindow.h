#pragma once
// The updater's one window as the run sees it: a status line, the current file, the overall
// progress bar and a cancel button. Each update lets pending window messages run, so the
// window stays painted and Cancel can be clicked. The Qt form implements it; tests use their own.

#include <string>

namespace update {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // The three operations of the run; each lets pending messages run.
    void StepProgress();
    void SetCurrentFile(const std::string& text);
    void SetStatusText(const std::string& text);

    // The bar's range and position, set directly by the run.
    void SetMaximum(int maximum);
    void SetPosition(int position);
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }

    // The status line set directly, without letting messages run.
    virtual void SetStatusCaption(const std::string& text) = 0;

    virtual void Show() = 0;
    virtual void Close() = 0;

    // Lets pending window messages run (the click on Cancel among them).
    virtual void ProcessMessages() = 0;

    // The cancel button: asks whether to abort; Yes sets the cancel flag for the rest of the run.
    void Button1Click();
    bool Cancelled() const { return cancelled_; }

    // The application title for a position and maximum: "Uppdaterar ... 50%" (translated).
    static std::string ProgressTitle(int position, int maximum);

protected:
    // Texts are Windows-1252; the window shows them.
    virtual void ShowFileCaption(const std::string& text) = 0;
    virtual void ShowProgress(int position, int maximum) = 0;
    virtual void ShowApplicationTitle(const std::string& text) = 0;

private:
    int maximum_ = 100;
    int position_ = 0;
    bool cancelled_ = false;
};

} // namespace update
