// The language file holds every text the program asks for: each key written
// in a lookup call or in a control table of the sources has a non-empty
// English and Swedish text, and no section name holds a character that a key
// is written with "_" for ("%", "|", a line break), which no lookup could find.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// section -> language code -> text
std::map<std::string, std::map<std::string, std::string>> readLanguageFile(const std::string& bytes)
{
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::map<std::string, std::string>* current = nullptr;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &sections[line.substr(1, line.size() - 2)];
        } else if (current) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                (*current)[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return sections;
}

// Reads the C++ string literals (L"..." too, adjacent ones joined) at pos;
// false when there is none. The escapes give their bytes.
bool readLiterals(const std::string& src, size_t& pos, std::string& out)
{
    bool any = false;
    out.clear();
    for (;;) {
        size_t p = pos;
        while (p < src.size() && std::isspace(static_cast<unsigned char>(src[p])))
            ++p;
        if (p < src.size() && src[p] == 'L')
            ++p;
        if (p >= src.size() || src[p] != '"')
            return any;
        for (++p; p < src.size() && src[p] != '"'; ++p) {
            if (src[p] != '\\') {
                out += src[p];
                continue;
            }
            const char e = src[++p];
            if (e == 'x') {
                int v = 0;
                while (p + 1 < src.size() && std::isxdigit(static_cast<unsigned char>(src[p + 1])))
                    v = v * 16 + std::stoi(std::string(1, src[++p]), nullptr, 16);
                out += static_cast<char>(v);
            } else {
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
        }
        pos = p + 1;
        any = true;
    }
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The keys of one source file: first arguments of the lookups that are
// literals, and the key column of the control tables
// ({id, K::Kind, "text", x, y, cx, cy, "key"}).
void collectKeys(const std::string& src, std::set<std::string>& keys)
{
    std::string literal;
    for (const char* call : {"GetLangText(", "GetLangTextW(", "TranslateText(", "TranslateTextW(", "LangText("}) {
        const std::string name = call;
        for (size_t at = src.find(name); at != std::string::npos; at = src.find(name, at + 1)) {
            if (at > 0 && identifierChar(src[at - 1]))
                continue;
            size_t p = at + name.size();
            if (readLiterals(src, p, literal))
                keys.insert(literal);
        }
    }
    for (size_t at = src.find("K::"); at != std::string::npos; at = src.find("K::", at + 1)) {
        size_t p = at + 3;
        while (p < src.size() && identifierChar(src[p]))
            ++p;
        if (p >= src.size() || src[p] != ',')
            continue;
        ++p;
        if (!readLiterals(src, p, literal))
            continue;
        // Four places, then the key.
        int commas = 0;
        while (p < src.size() && commas < 5 && src[p] != '}' && src[p] != '"') {
            if (src[p] == ',')
                ++commas;
            ++p;
        }
        if (commas == 5 && readLiterals(src, p, literal) && !literal.empty())
            keys.insert(literal);
    }
}

std::string sectionOf(std::string key)
{
    for (char& c : key)
        if (c == '\n' || c == '%' || c == '|')
            c = '_';
    return key;
}

} // namespace

TEST(LanguageFile, HoldsEveryKeyTheProgramAsksForInBothLanguages)
{
    const fs::path source = TARNVIK_SOURCE_DIR;
    const auto sections = readLanguageFile(readFile(source / "data" / "language.ini"));
    std::set<std::string> keys;
    for (const char* folder : {"shared", "document", "model", "shell", "platform", "update"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            // Below the source folder, which may itself lie in a folder named tests.
            const std::string path = "/" + entry.path().lexically_relative(source).generic_string();
            if (path.find("/tests/") != std::string::npos || path.find("/fuzz/") != std::string::npos)
                continue;
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                collectKeys(readFile(entry.path()), keys);
        }
    }
    // The scan finds the lookups and the tables (a broken scan finds nothing).
    EXPECT_GT(keys.size(), 120u);
    EXPECT_TRUE(keys.count("Error read font character (%c) in file %s"));
    EXPECT_TRUE(keys.count("IDC_CREATECNC_LABEL_PRGNR"));
    for (const std::string& key : keys) {
        const auto section = sections.find(sectionOf(key));
        ASSERT_NE(section, sections.end()) << "no section for \"" << key << "\"";
        for (const char* language : {"ENG", "SVE"}) {
            const auto text = section->second.find(language);
            EXPECT_TRUE(text != section->second.end() && !text->second.empty()) << language << " \"" << key << "\"";
        }
    }
    for (const auto& [name, texts] : sections)
        EXPECT_EQ(name.find_first_of("%|\n"), std::string::npos) << "[" << name << "] can never be found";
}

TEST(LanguageFile, KeyScanReadsLiteralsAndTables)
{
    std::set<std::string> keys;
    collectKeys("x = GetLangText(\"A\\xe4\" \"b\"); y = MyGetLangText(\"no\"); GetLangTextW(L\"W\\n\");\n"
                "{1, K::Static, \"text\", 7, y + 2, 70, 9, \"KEY_1\"}, {2, K::Edit, \"\", 1, 2, 3, 4, \"\"},",
                keys);
    EXPECT_EQ(keys, (std::set<std::string>{"A\xe4" "b", "W\n", "KEY_1"}));
}
