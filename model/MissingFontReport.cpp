#include "model/MissingFontReport.h"

#include "model/DocumentServices.h"
#include "platform/MessageHook.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cwctype>
#include <exception>

namespace model {

namespace {

// The innermost open report (the user-interface thread's).
MissingFontReport*& openReport()
{
    static MissingFontReport* report = nullptr;
    return report;
}

} // namespace

MissingFontReport::MissingFontReport() : outer_(openReport()), exceptions_(std::uncaught_exceptions())
{
    openReport() = this;
}

MissingFontReport::~MissingFontReport()
{
    openReport() = outer_;
    if (std::uncaught_exceptions() > exceptions_)
        return;
    try {
        Show();
    } catch (...) {
        // A box that cannot be shown must not end the program from a destructor.
    }
}

namespace {

// Fonts are found by name in any letter case, so their messages are compared so too.
bool SameFont(const std::wstring& a, const std::wstring& b)
{
    return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

} // namespace

void MissingFontReport::add(const std::wstring& message, int texts)
{
    for (auto& [known, count] : counts_) {
        if (SameFont(known, message)) {
            count += texts;
            return;
        }
    }
    counts_.emplace_back(message, texts);
}

void MissingFontReport::Show()
{
    std::vector<std::pair<std::wstring, int>> counts;
    counts.swap(counts_);
    for (const auto& [message, texts] : counts) {
        if (outer_)
            outer_->add(message, texts);
        else
            platform::showMessageBox(MissingFontText(message, texts));
    }
}

void ReportMissingFont(const std::wstring& message, int texts)
{
    if (MissingFontReport* report = openReport())
        report->add(message, texts);
    else
        platform::showMessageBox(MissingFontText(message, texts));
}

std::wstring MissingFontText(const std::wstring& message, int texts)
{
    std::wstring line = platform::cp1252ToWide(LangText("Texts in this font: %d"));
    const size_t at = line.find(L"%d");
    if (at != std::wstring::npos)
        line.replace(at, 2, std::to_wstring(texts));
    return message + L"\n" + line;
}

} // namespace model
