// Converts a Hershey font of the "jhf" format (one glyph a record: a 5-digit
// number, a 3-digit count of coordinate pairs, the left and right margins as
// a letter pair, then letter pairs of points with " R" lifting the pen; the
// letter 'R' is 0, Y grows downwards, the baseline lies at 9) into a stroke
// font file of the program ("*.fnt"): the codes 32 to 255 of Windows-1252,
// the ASCII glyphs as the font has them and the accented Western and Nordic
// letters composed from a base letter and an accent mark.
//
//   hershey2fnt <font.jhf> <font.fnt>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A point in font units: x counts from the glyph's left margin and y grows upwards from the
// baseline.
struct Pt {
    double x, y;
};
using Polyline = std::vector<Pt>;

// One character's strokes. A code the font does not supply keeps defined false, and advance is the
// horizontal step to the next glyph.
struct Glyph {
    bool defined = false;
    double advance = 0;
    std::vector<Polyline> lines;
};

// The output covers codes kFirst to kLast inclusive, 224 entries, and glyph i of the jhf file
// stands for code kFirst + i.
constexpr int kFirst = 32;
constexpr int kLast = 255;
// A point letter b maps to y = 9 - (b - 'R'), so 'R' lies 9 above the baseline and '[' lands on it
// at 0.
constexpr double kBaseline = 9.0;

bool parseJhf(const std::string& text, std::vector<Glyph>& glyphs)
{
    // Line breaks are dropped first because records may wrap across lines; all offsets below count
    // record characters only.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r')
            s.push_back(c);
    size_t pos = 0;
    // Each record needs its 8-character header. The 5-digit glyph number is never read, so records
    // map to codes by their order alone.
    while (pos + 8 <= s.size()) {
        const std::string countText = s.substr(pos + 5, 3);
        int count = 0;
        // The count is right-aligned in its three columns, so leading blanks are skipped, and an
        // all-blank count fails the whole parse.
        size_t first = countText.find_first_not_of(' ');
        if (first == std::string::npos)
            return false;
        auto [p, ec] = std::from_chars(countText.data() + first, countText.data() + countText.size(), count);
        // from_chars stops at the first non-digit without an error. A count below 1 cannot hold
        // the margin pair and fails the parse.
        if (ec != std::errc() || count < 1)
            return false;
        pos += 8;
        // The count includes the margin pair, so a record spans 2 * count characters after its
        // header, and a truncated record fails the parse.
        if (pos + 2 * static_cast<size_t>(count) > s.size())
            return false;
        Glyph g;
        g.defined = true;
        // Margins are letters relative to 'R'. For example, "IZ" gives left -9 and right 8, so the
        // advance is 17.
        const int left = s[pos] - 'R';
        const int right = s[pos + 1] - 'R';
        g.advance = right - left;
        Polyline current;
        // Pair 0 is the margin pair, so points start at pair 1.
        for (int i = 1; i < count; ++i) {
            const char a = s[pos + 2 * i], b = s[pos + 2 * i + 1];
            // " R" ends the current stroke, and a stroke of a single point is dropped rather than
            // written.
            if (a == ' ' && b == 'R') {
                if (current.size() > 1)
                    g.lines.push_back(current);
                current.clear();
                continue;
            }
            // x is shifted by the left margin so the glyph starts at 0; with left -9, a point
            // letter 'R' lands at x 9.
            current.push_back(Pt{static_cast<double>(a - 'R' - left), kBaseline - (b - 'R')});
        }
        // The last stroke has no closing " R" and is flushed here.
        if (current.size() > 1)
            g.lines.push_back(current);
        pos += 2 * static_cast<size_t>(count);
        glyphs.push_back(std::move(g));
        // A blank is skipped only while five blanks follow from it, so the last four blanks of a
        // run stay and are read as the next header's leading columns.
        while (pos < s.size() && s[pos] == ' ' && s.compare(pos, 5, "     ") == 0)
            ++pos; // stray padding between records
    }
    // Success needs at least one record; trailing characters shorter than a header are ignored.
    return !glyphs.empty();
}

struct Box {
    // The box starts inverted so the first point sets all four sides. empty() holds until then,
    // and cx of an empty box is 0.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    bool empty() const { return x0 > x1; }
    double cx() const { return (x0 + x1) / 2; }
};

Box boxOf(const std::vector<Polyline>& lines)
{
    Box b;
    for (const auto& l : lines)
        for (const Pt& p : l) {
            b.x0 = std::min(b.x0, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

// The lines scaled by s about the box's bottom centre and moved so that
// this point lies at (x, y).
std::vector<Polyline> placed(const std::vector<Polyline>& lines, double s, double x, double y)
{
    const Box b = boxOf(lines);
    std::vector<Polyline> out;
    for (const auto& l : lines) {
        Polyline q;
        for (const Pt& p : l)
            q.push_back(Pt{(p.x - b.cx()) * s + x, (p.y - b.y0) * s + y});
        out.push_back(q);
    }
    return out;
}

enum class Accent { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla, Stroke };

// Builds accented glyphs and ligatures out of the parsed glyphs. It only holds a reference to
// them, so the vector must outlive the composer and stay unchanged.
class Composer {
public:
    explicit Composer(const std::vector<Glyph>& ascii) : ascii_(ascii) {}

    const Glyph* base(char c) const
    {
        // The index follows parseJhf's order, code minus 32. Codes below space or beyond the
        // parsed glyphs give null.
        const int i = static_cast<unsigned char>(c) - kFirst;
        if (i < 0 || i >= static_cast<int>(ascii_.size()) || !ascii_[i].defined)
            return nullptr;
        return &ascii_[i];
    }

    bool compose(char letter, Accent accent, Glyph& out) const
    {
        const Glyph* b = base(letter);
        // A missing base, or a base without strokes (a blank), gets no accent, and the caller
        // leaves that code undefined.
        if (!b || b->lines.empty())
            return false;
        // The result starts as a copy of the base, so it keeps the base letter's advance.
        out = *b;
        if (letter == 'i' && accent != Accent::Cedilla) {
            // A dotless i carries the accent: the dot is the short stroke high above the stem.
            const Box stem = boxOf(out.lines);
            std::vector<Polyline> kept;
            for (const auto& l : out.lines)
                if (boxOf({l}).y0 < stem.y1 - 5)
                    kept.push_back(l);
            if (!kept.empty())
                out.lines = kept;
        }
        const Box box = boxOf(out.lines);
        // Marks sit 2 units above the letter's top (the dotless top for i) and are centred on its
        // box. y grows upwards, so top + 4 is higher than top.
        const double top = box.y1 + 2.0;
        const double cx = box.cx();
        std::vector<Polyline> mark;
        switch (accent) {
        case Accent::Grave:
            mark = {{{cx - 2, top + 4}, {cx + 1, top}}};
            break;
        case Accent::Acute:
            mark = {{{cx - 1, top}, {cx + 2, top + 4}}};
            break;
        case Accent::Circumflex:
            mark = {{{cx - 3, top}, {cx, top + 3}, {cx + 3, top}}};
            break;
        case Accent::Tilde:
            if (const Glyph* t = base('~'); t && !t->lines.empty())
                mark = placed(t->lines, 6.0 / std::max(1.0, boxOf(t->lines).x1 - boxOf(t->lines).x0), cx, top);
            else
                mark = {{{cx - 3, top}, {cx - 1, top + 2}, {cx + 1, top}, {cx + 3, top + 2}}};
            break;
        case Accent::Diaeresis:
            if (const Glyph* d = base('.'); d && !d->lines.empty()) {
                // Two unscaled copies of the font's '.' are placed 2.5 units either side of the
                // centre.
                for (double dx : {-2.5, 2.5})
                    for (const auto& l : placed(d->lines, 1.0, cx + dx, top))
                        mark.push_back(l);
            } else {
                mark = {{{cx - 3, top}, {cx - 2, top + 1}}, {{cx + 2, top}, {cx + 3, top + 1}}};
            }
            break;
        case Accent::Ring:
            if (const Glyph* o = base('o'); o && !o->lines.empty())
                mark = placed(o->lines, 5.0 / std::max(1.0, boxOf(o->lines).y1 - boxOf(o->lines).y0), cx, top);
            else
                mark = {{{cx - 2, top}, {cx + 2, top}, {cx + 2, top + 4}, {cx - 2, top + 4}, {cx - 2, top}}};
            break;
        case Accent::Cedilla:
            // The cedilla hangs from the letter's bottom, reaching 6 units below it.
            mark = {{{cx, box.y0}, {cx, box.y0 - 2}, {cx + 2, box.y0 - 4}, {cx - 2, box.y0 - 6}}};
            break;
        case Accent::Stroke:
            // The stroke is a diagonal from bottom left to top right, reaching 1 unit past the box
            // on each side.
            mark = {{{box.x0 - 1, box.y0 - 1}, {box.x1 + 1, box.y1 + 1}}};
            break;
        }
        for (const auto& l : mark)
            out.lines.push_back(l);
        return true;
    }

    // Two letters side by side (Æ, æ), the second overlapping the first a little.
    bool ligature(char a, char b, Glyph& out) const
    {
        const Glyph* ga = base(a);
        const Glyph* gb = base(b);
        if (!ga || !gb)
            return false;
        out = *ga;
        // The second letter starts at 70% of the first's advance, so advances 20 and 17 give a
        // shift of 14 and a total advance of 31. Both letters only need to be defined, so blanks
        // still combine.
        const double shift = ga->advance * 0.7;
        for (auto l : gb->lines) {
            for (Pt& p : l)
                p.x += shift;
            out.lines.push_back(l);
        }
        out.advance = shift + gb->advance;
        return true;
    }

private:
    const std::vector<Glyph>& ascii_;
};

// Gives the shortest locale-independent decimal text that reads back as the same double.
std::string number(double v)
{
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, p);
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 for wrong usage and 1 for read, format or write failures.
    if (argc != 3) {
        std::cerr << "usage: hershey2fnt <font.jhf> <font.fnt>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "hershey2fnt: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::vector<Glyph> ascii;
    if (!parseJhf(buffer.str(), ascii)) {
        std::cerr << "hershey2fnt: " << argv[1] << " is not a Hershey font\n";
        return 1;
    }

    std::map<int, Glyph> glyphs;
    // Only codes 32 to 126 come from the font directly. Glyphs past 126 in the file are ignored,
    // and higher codes come only from the composer.
    for (size_t i = 0; i < ascii.size() && kFirst + static_cast<int>(i) <= 126; ++i)
        glyphs[kFirst + static_cast<int>(i)] = ascii[i];

    const Composer composer(ascii);
    struct Composite {
        int code;
        char base;
        Accent accent;
    };
    // Each row holds a code, its base letter and its accent. A row whose base is missing or blank
    // leaves its code as -1.
    const Composite table[] = {
        {192, 'A', Accent::Grave},     {193, 'A', Accent::Acute},     {194, 'A', Accent::Circumflex},
        {195, 'A', Accent::Tilde},     {196, 'A', Accent::Diaeresis}, {197, 'A', Accent::Ring},
        {199, 'C', Accent::Cedilla},   {200, 'E', Accent::Grave},     {201, 'E', Accent::Acute},
        {202, 'E', Accent::Circumflex}, {203, 'E', Accent::Diaeresis}, {204, 'I', Accent::Grave},
        {205, 'I', Accent::Acute},     {206, 'I', Accent::Circumflex}, {207, 'I', Accent::Diaeresis},
        {209, 'N', Accent::Tilde},     {210, 'O', Accent::Grave},     {211, 'O', Accent::Acute},
        {212, 'O', Accent::Circumflex}, {213, 'O', Accent::Tilde},     {214, 'O', Accent::Diaeresis},
        {216, 'O', Accent::Stroke},    {217, 'U', Accent::Grave},     {218, 'U', Accent::Acute},
        {219, 'U', Accent::Circumflex}, {220, 'U', Accent::Diaeresis}, {221, 'Y', Accent::Acute},
        {224, 'a', Accent::Grave},     {225, 'a', Accent::Acute},     {226, 'a', Accent::Circumflex},
        {227, 'a', Accent::Tilde},     {228, 'a', Accent::Diaeresis}, {229, 'a', Accent::Ring},
        {231, 'c', Accent::Cedilla},   {232, 'e', Accent::Grave},     {233, 'e', Accent::Acute},
        {234, 'e', Accent::Circumflex}, {235, 'e', Accent::Diaeresis}, {236, 'i', Accent::Grave},
        {237, 'i', Accent::Acute},     {238, 'i', Accent::Circumflex}, {239, 'i', Accent::Diaeresis},
        {241, 'n', Accent::Tilde},     {242, 'o', Accent::Grave},     {243, 'o', Accent::Acute},
        {244, 'o', Accent::Circumflex}, {245, 'o', Accent::Tilde},     {246, 'o', Accent::Diaeresis},
        {248, 'o', Accent::Stroke},    {249, 'u', Accent::Grave},     {250, 'u', Accent::Acute},
        {251, 'u', Accent::Circumflex}, {252, 'u', Accent::Diaeresis}, {253, 'y', Accent::Acute},
        {255, 'y', Accent::Diaeresis},
    };
    for (const Composite& c : table) {
        Glyph g;
        if (composer.compose(c.base, c.accent, g))
            glyphs[c.code] = g;
    }
    Glyph lig;
    // lig is reused for both ligatures, which is fine because the map keeps a copy of each.
    if (composer.ligature('A', 'E', lig))
        glyphs[198] = lig;
    if (composer.ligature('a', 'e', lig))
        glyphs[230] = lig;

    std::ostringstream out;
    // The header gives the entry count (224) and the first code, followed by one entry per code in
    // ascending order.
    out << (kLast - kFirst + 1) << " " << kFirst << "\n";
    for (int code = kFirst; code <= kLast; ++code) {
        auto it = glyphs.find(code);
        if (it == glyphs.end() || !it->second.defined) {
            out << "-1\n";
            continue;
        }
        const Glyph& g = it->second;
        const std::string name = "g" + std::to_string(code);
        if (g.lines.empty()) {
            // A blank: one pen-up move across its advance, so that measuring it gives its width.
            out << "1 " << number(g.advance) << " " << name << "\n0 " << number(g.advance) << " 0\n";
            continue;
        }
        // The entry header counts points, not polylines. Each polyline writes its first point with
        // 0 (move) and the rest with 1 (draw).
        size_t strokes = 0;
        for (const auto& l : g.lines)
            strokes += l.size();
        out << strokes << " " << number(g.advance) << " " << name << "\n";
        for (const auto& l : g.lines) {
            out << "0 " << number(l[0].x) << " " << number(l[0].y) << "\n";
            for (size_t i = 1; i < l.size(); ++i)
                out << "1 " << number(l[i].x) << " " << number(l[i].y) << "\n";
        }
    }
    // The file is opened only once all the text is built. close comes before the check so that
    // buffered write errors show, and a failed write removes the partial file.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "hershey2fnt: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
