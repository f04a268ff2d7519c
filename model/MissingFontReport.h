#pragma once
// A document of a thousand texts in a font that cannot be used would otherwise
// ask for a thousand clicks: while a report is open, each text that cannot use
// its font is counted under its message, and the report shows one box for
// each message (so for each font) with the number of texts. Reports nest: an
// inner one hands what it gathered to the outer one, so a load inside a
// command still shows each font once.

#include <string>
#include <utility>
#include <vector>

namespace model {

class MissingFontReport {
public:
    MissingFontReport();
    // Shows what is left (see Show); a report left by an exception shows nothing,
    // since what it counted was never taken.
    ~MissingFontReport();
    MissingFontReport(const MissingFontReport&) = delete;
    MissingFontReport& operator=(const MissingFontReport&) = delete;

    // One box for each message, in the order first met, with its count; or,
    // inside another report, hands the counts to that one. Empties the report.
    void Show();
    // Forgets what was counted (what was read is thrown away).
    void Discard() { counts_.clear(); }
    bool empty() const { return counts_.empty(); }

private:
    friend void ReportMissingFont(const std::wstring& message, int texts);
    void add(const std::wstring& message, int texts);

    MissingFontReport* outer_;
    int exceptions_;
    std::vector<std::pair<std::wstring, int>> counts_;
};

// Texts that cannot use a font: message names the font. Counted in the open
// report, or shown at once (with its count) when none is open.
void ReportMissingFont(const std::wstring& message, int texts = 1);

// The box of one font: the message, then the number of texts that use it.
std::wstring MissingFontText(const std::wstring& message, int texts);

} // namespace model
