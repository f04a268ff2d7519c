/*
 * Builds the simulator's definition script from tools read out of a machining file, the tool
 * register or the turn-tool registry. Each road (CreateDefFile*, CreateDefFileMill*,
 * CreateDefFileTurn) first gathers tools through the reader wrapper, the register parser or
 * ReadTurnTool, then opens the script with OpenScript, writes every line through WhriteToDefFile
 * and ends with CloseDefFile. The calls must come in that order: writes and closes do nothing
 * until a script is open. The open file, m_open, m_writeFailed and m_fileError are shared by these
 * calls, so any failed write makes the close discard the new script rather than put it in place.
 * Failures store their text with AddErrorStr and return negative codes that the outer roads remap.
 */
#include "pellor/CPellorDll.h"

#include "pellor/PellorIni.h"
#include "pellor/PellorMessages.h"
#include "pellor/TurnToolRegistry.h"
#include "pellor/ZekppReader.h"

#include "platform/CNumber.h"
#include "platform/FileWrite.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <cstring>

namespace {

// Opening lines of every milling script: units, machine kind and material, written right after the
// byte-order mark.
constexpr const char* kMillHeader =
    "$Millimeters\n"
    "$Mill\n"
    "$DefineMaterial \"N:Aluminium\" 0 160 160 170 0 0 0 1\n";
// Closing lines of a milling script, written after the workpiece and every tool definition.
constexpr const char* kScriptEnd =
    "$ReadBromDefinedTool\n"
    "M17\n";

constexpr std::size_t kSkippedLineSize = 255; // each of the register's two first lines: at most 254 characters

// A number with the given decimals in the C locale; a zero never carries a minus sign.
std::string Num(double value, int decimals) { return platform::cFormatFixedUnsignedZero(value, decimals); }

std::string Int(long long value)
{
    return platform::cFormatInt(value);
}

// A UTF-8 path inside a Windows-1252 error text.
std::string PathText(const std::string& utf8Path)
{
    return platform::wideToCp1252(platform::utf8ToWide(utf8Path));
}

std::string PathText(const std::wstring& widePath)
{
    return platform::wideToCp1252(widePath);
}

// Walks the tool records of an open machining file; onTool is called for each. 1, or -9 when
// the reader cannot go on (the reader is closed either way).
template <class OnTool>
int ReadToolRecords(const pellor::ZekppReader& reader, OnTool onTool)
{
    // getNextObj returns 0 at the end of the file and a negative value when reading broke off.
    // Only records whose current type is 1 reach onTool. Both exits close the reader, so callers
    // never close it themselves.
    for (;;) {
        const int next = reader.getNextObj();
        if (next == 0)
            break;
        if (next < 0) {
            reader.closeFile();
            return -9;
        }
        if (reader.getCurType() == 1)
            onTool();
    }
    reader.closeFile();
    return 1;
}

// Each tool record becomes one BeaParam appended to params. Entries already in params are kept, so
// the vector grows across calls.
int ReadParams(const pellor::ZekppReader& reader, std::vector<BeaParam>& params)
{
    reader.isTurn();
    return ReadToolRecords(reader, [&] {
        BeaParam p;
        // The reader fills the fields through pointers in its own parameter order, which differs
        // from the field order of BeaParam. first is not passed and stays -1.
        reader.getCurParams(1, &p.toolNumber, &p.registerNumber, &p.length, p.toolText, &p.radius, &p.value10,
                            &p.value11, &p.speed, &p.value4, &p.option1Clear, &p.feed, &p.depth);
        // Forces a terminator in case the reader filled all 504 bytes, so toolText is always a
        // valid C string.
        p.toolText[kBeaToolTextSize - 1] = '\0';
        params.push_back(p);
    });
}

std::string ReadFailedText(const std::string& path)
{
    return "Can't read bea file, the reader stopped inside the file\n" + path;
}

// Converts to float without an out-of-range conversion: values beyond ±FLT_MAX become ±infinity
// instead.
float ToFloat(double value)
{
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

// Reads the numbers of one register line in the order first, diameter, length, further1,
// further2, toolIndex, last. False when the line does not hold all seven.
bool ParseRegisterLine(std::string_view line, CPellorDll::ftool& tool)
{
    // Parses one integer at the front of the remaining line and consumes it. A value outside int16
    // is clamped, so 40000 becomes 32767. used == 0 means no number was found there.
    auto integer = [&line](std::int16_t& out) {
        std::size_t used = 0;
        const long long value = platform::cParseLong(line, &used);
        if (used == 0)
            return false;
        out = static_cast<std::int16_t>(std::clamp<long long>(value, INT16_MIN, INT16_MAX));
        line.remove_prefix(used);
        return true;
    };
    // The same for a real number, kept as a double; narrowing to float happens only after all
    // seven numbers were read.
    auto real = [&line](double& out) {
        std::size_t used = 0;
        const double value = platform::cParseDouble(line, &used);
        if (used == 0)
            return false;
        out = value;
        line.remove_prefix(used);
        return true;
    };
    double length = 0, further1 = 0, further2 = 0, last = 0;
    // Fields are collected in a local record so a line that fails midway leaves the caller's table
    // entry unchanged.
    CPellorDll::ftool read;
    if (!integer(read.first) || !real(read.diameter) || !real(length) || !real(further1) || !real(further2)
        || !integer(read.toolIndex) || !real(last))
        return false;
    read.length = ToFloat(length);
    read.further1 = ToFloat(further1);
    read.further2 = ToFloat(further2);
    read.last = ToFloat(last);
    tool = read;
    return true;
}

// Reads up to a line feed, which is dropped. Returns true for a line ended by a line feed, even an
// empty one, and for a last line with characters but no line feed. Returns false only at end of
// file with nothing read.
bool ReadWholeLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n')
            return true;
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

} // namespace

CPellorDll::CPellorDll() = default;

// Closes a script still open without putting it in place; m_replacing handles its own cleanup.
CPellorDll::~CPellorDll()
{
    if (m_file)
        std::fclose(m_file);
}

// ---- the script file ----

bool CPellorDll::OpenScript(const std::string& utf8Path)
{
    // Any script still open is closed unfinished. State is reset so that a new script starts with
    // no recorded failure.
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_open = false;
    m_writeFailed = false;
    // An empty path never reaches the system, so ENOENT is set ahead as the reason ScriptFailure
    // will report.
    m_fileError = ENOENT;
    if (utf8Path.empty())
        return false;
    // errno is cleared so that the reason captured belongs to this open alone.
    errno = 0;
    // The stream is written beside the final place; only CloseDefFile's putInPlace replaces the
    // old script.
    m_file = m_replacing.open(utf8Path);
    m_fileError = errno;
    if (!m_file)
        return false;
    static const char kBom[] = "\xEF\xBB\xBF";
    // A failed mark still leaves the script open and returns true. The recorded failure makes
    // CloseDefFile discard it later.
    if (std::fwrite(kBom, 1, 3, m_file) != 3)
        failWrite();
    m_open = true;
    return true;
}

int CPellorDll::OpenPellorFile(std::string path)
{
    return OpenScript(path) ? 1 : -1;
}

int CPellorDll::OpenPellorFileW(std::wstring path)
{
    return OpenScript(platform::wideToUtf8(path)) ? 1 : -1;
}

int CPellorDll::CloseDefFile()
{
    // Returns 0 without side effects when nothing is open, for example after a failed OpenScript.
    if (!m_open || !m_file)
        return 0;
    errno = 0;
    const bool closed = std::fclose(m_file) == 0;
    if (!closed)
        failWrite();
    m_file = nullptr;
    m_open = false;
    // A script written whole replaces the one before; one that failed leaves it as it was.
    if (!closed || m_writeFailed) {
        // discard drops the partial file so the previous script stays untouched.
        m_replacing.discard();
        return -1;
    }
    errno = 0;
    // The stream closed cleanly but could not replace the old script. errno was cleared so
    // failWrite records this step's reason.
    if (!m_replacing.putInPlace()) {
        failWrite();
        return -1;
    }
    return 1;
}

int CPellorDll::WhriteToDefFile(std::string text)
{
    // Nothing is written and 0 returned while no script is open. Roads that ignore an open failure
    // still reach CloseDefFile, which then returns 0.
    if (!m_open || !m_file)
        return 0;
    std::string lines;
    lines.reserve(text.size() + 16);
    // Line ends are normalised: "a\r\nb\n" becomes "a\r\nb\r\n". Carriage returns are dropped
    // first, so one already present is never doubled.
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            lines += "\r\n";
        else
            lines.push_back(c);
    }
    // The caller's text is taken as Windows-1252 and stored as UTF-8, matching the byte-order mark
    // written at open.
    const std::string bytes = platform::wideToUtf8(platform::cp1252ToWide(lines));
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        failWrite();
        return 0;
    }
    return 1;
}

void CPellorDll::failWrite()
{
    // Only the first failure's errno is kept, so a later failure such as the close does not
    // overwrite the original cause.
    if (!m_writeFailed)
        m_fileError = errno;
    m_writeFailed = true;
}

std::string CPellorDll::ScriptFailure(const std::wstring& scriptPath) const
{
    // The system's reason comes from the first recorded failure code, or ENOENT for an empty path.
    return "Error creating pellor-file. WhriteToDefFile() failed.\n" + PathText(scriptPath) + "\n"
           + platform::wideToCp1252(platform::writeErrorText(platform::wideToUtf8(scriptPath), m_fileError));
}

// ---- script lines ----

int CPellorDll::AddMillTool(int toolNumber, double diameter, double length)
{
    // Diameter and length are printed with two decimals; the zeros and the empty name are fixed
    // fields of the line.
    return WhriteToDefFile("$DefineMillTool \"N:\" " + Int(toolNumber) + " 0.00 0.00 0.00 " + Num(diameter, 2) + " "
                           + Num(length, 2) + " 0\n");
}

bool CPellorDll::CreateMillDefFile(std::string path)
{
    // A failed header write closes the script at once, and the close discards it because the write
    // failure was recorded.
    if (OpenPellorFile(path) != 1)
        return false;
    if (WhriteToDefFile(kMillHeader) != 1) {
        CloseDefFile();
        return false;
    }
    return true;
}

bool CPellorDll::CreateTurnDefFile(std::string path)
{
    return OpenPellorFile(path) == 1;
}

int CPellorDll::SetMillPart(double a, double b, double c, double d, double e, double f)
{
    // Negates offsets for the part line; zero is passed through unchanged instead of becoming
    // -0.0.
    auto negated = [](double v) { return v != 0.0 ? -v : v; };
    // The return value is ignored on purpose; a failed write is recorded and turns up when
    // CloseDefFile returns -1.
    WhriteToDefFile("$DefineMillWorkpiece \"N::M:Aluminium\" 0 " + Num(a, 2) + " " + Num(b, 2) + " " + Num(c, 2) + "\n"
                    + "$AddDefinedPart 0 " + Num(negated(d), 2) + " " + Num(negated(e), 2) + " " + Num(negated(f), 2)
                    + "\n");
    return 1;
}

bool CPellorDll::SetTurnPart(double a, double b, double c)
{
    // The lathe header carries its own units and machine lines. The first two sizes are written in
    // the order b, a.
    return WhriteToDefFile("$Millimeters (Alarm if not mm set)\n"
                           "$Lathe (Alarm if not lathe machine)\n"
                           "$DefineLatheWorkpiece \"N::M:\" 0 "
                           + Num(b, 6) + " " + Num(a, 6) + " " + Num(c, 6) + "\n" + "$AddDefinedPart 0\n")
        == 1;
}

void CPellorDll::AddMillTools(const std::vector<BeaParam>& params)
{
    // Only the first record for each tool number is written; later records with the same number
    // are skipped.
    std::vector<int> seen;
    for (const BeaParam& p : params) {
        if (ExcistsInList(p.toolNumber, seen))
            continue;
        // The record holds a radius, while the script line takes a diameter: radius 3 gives 6.00.
        AddMillTool(p.toolNumber, 2.0 * p.radius, p.length);
        seen.push_back(p.toolNumber);
    }
}

int CPellorDll::AddTurnToolParam(int toolNumber, double noseRadius, std::string)
{
    // Opens a tool block without #END_TOOL, because the caller still writes the cutter and holder
    // points before closing it. The nose radius is first rounded up to hundredths by RndDbl.
    return WhriteToDefFile("#BEGIN_TOOL " + Int(toolNumber) + "\t;\tIndex\n"
                           "EXT\t;\tTooltype (EXT, INT, DRILL)\n"
                           "4\t; \tCutter thickness\n"
                           "10\t;\tHolder thickness\n"
                           "0\t;\tCenter of nose radius X\n"
                           "0\t;\tCenter of nose radius Y\n"
                           + Num(RndDbl(noseRadius), 1) + "\t;\tNose radius\n"
                           "0\t;\tHolder offset X (internal tools)\n"
                           "0\t;\tHolder offset Z (internal tools)\n"
                           "0\t;\tDrill diameter\n"
                           "0\t;\tDrill length\n"
                           "0\t;\tDrill tip angle\n"
                           "0\t;\tHolder length (internal tools)\n"
                           "10\t;\tTool clamp offset X\n"
                           "-30\t;\tTool clamp offset Y (negative = move up)\n");
}

int CPellorDll::AddTurnDrillToolParam(int toolNumber, double diameter, double length, double tipAngle, std::string)
{
    // A drill block is complete in itself, #END_TOOL included, so no points follow it.
    return WhriteToDefFile("#BEGIN_TOOL " + Int(toolNumber) + "\t;\tIndex\n"
                           "DRILL\t;\tTooltype (EXT, INT, DRILL)\n"
                           "0\t; \tCutter thickness\n"
                           "0\t;\tHolder thickness\n"
                           "0\t;\tCenter of nose radius X\n"
                           "0\t;\tCenter of nose radius Y\n"
                           "0\t;\tNose radius\n"
                           "0\t;\tHolder offset X (internal tools)\n"
                           "0\t;\tHolder offset Z (internal tools)\n"
                           + Num(RndDbl(diameter), 1) + "\t;\tDrill diameter\n" + Num(RndDbl(length), 1)
                           + "\t;\tDrill length\n" + Num(RndDbl(tipAngle), 1) + "\t;\tDrill tip angle\n"
                           "0\t;\tHolder length (internal tools)\n"
                           "0\t;\tTool clamp offset X\n"
                           "0\t;\tTool clamp offset Y (negative = move up)\n"
                           "#END_TOOL\n");
}

int CPellorDll::AddTurnToolCutterPoint(double x, double y)
{
    // The y coordinate is written negated. Both values are rounded up to hundredths before being
    // printed with one decimal.
    return WhriteToDefFile(Num(RndDbl(x), 1) + "," + Num(RndDbl(-y), 1) + "\n");
}

int CPellorDll::AddTurnToolHolderPoint(double x, double y)
{
    return AddTurnToolCutterPoint(x, y);
}

double CPellorDll::RndDbl(double value)
{
    // A value that is a whole number of hundredths but for the rounding of its
    // binary form (1.1 is 1.100000000000000089, and times 100 a little above
    // 110) keeps those hundredths; anything further from them rounds up.
    double scaled = value * 100.0;
    // Example for 1.234: scaled is 123.4, far from 123, so ceil gives 124 and the result is 1.24.
    const double nearest = std::nearbyint(scaled);
    // The tolerance grows with the size of the value. For 1.1 the product 110.00000000000001 lies
    // within about 1e-13 of 110 and snaps to it, so ceil does not turn it into 111.
    if (std::fabs(scaled - nearest) <= 4 * std::numeric_limits<double>::epsilon() * std::fabs(nearest))
        scaled = nearest;
    return std::ceil(scaled) / 100.0;
}

// ---- errors ----

void CPellorDll::AddErrorStr(std::string text)
{
    m_lastError = std::move(text);
}

int CPellorDll::ShowErrorMsgBox()
{
    return pellor::ShowMessage(m_lastError);
}

// ---- lists ----

bool CPellorDll::ExcistsInList(int value, const std::vector<int>& list)
{
    // Linear search; the lists here are short, one entry per distinct tool.
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool CPellorDll::ExcistsInList(int value, const std::list<int>& list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// ---- reading a machining file ----

int CPellorDll::GetBeaParams(std::string beaPath, std::vector<BeaParam>& params)
{
    pellor::ZekppReader reader;
    std::string error;
    // A load failure returns the loader's own code and text unchanged.
    const int loaded = pellor::LoadZekppReader(pellor::ZekppOpen::Narrow, true, reader, error);
    if (loaded != 1) {
        AddErrorStr(error);
        return loaded;
    }
    // Returns -8 after storing a text that names the file.
    if (reader.openFile(beaPath.c_str()) != 1) {
        AddErrorStr("Can't open bea file\n" + PathText(beaPath));
        return -8;
    }
    const int result = ReadParams(reader, params);
    if (result != 1)
        AddErrorStr(ReadFailedText(PathText(beaPath)));
    return result;
}

int CPellorDll::GetBeaParamsW(std::wstring beaPath, std::vector<BeaParam>& params)
{
    pellor::ZekppReader reader;
    std::string error;
    const int loaded = pellor::LoadZekppReader(pellor::ZekppOpen::Wide, true, reader, error);
    if (loaded != 1) {
        AddErrorStr(error);
        return loaded;
    }
    if (reader.openFileW(beaPath.c_str()) != 1) {
        // The text has no path, unlike the narrow version; a read failure further on still names
        // the file.
        AddErrorStr("Can't open bea file, GetBeaParamsW() -> ReadBeaOpenFileW()");
        return -8;
    }
    const int result = ReadParams(reader, params);
    if (result != 1)
        AddErrorStr(ReadFailedText(PathText(beaPath)));
    return result;
}

int CPellorDll::GetToolIndexInBea(std::string beaPath, std::vector<int>& indexes, bool* isTurn)
{
    pellor::ZekppReader reader;
    std::string error;
    const int loaded = pellor::LoadZekppReader(pellor::ZekppOpen::Narrow, false, reader, error);
    if (loaded != 1) {
        AddErrorStr(error);
        return loaded;
    }
    if (reader.openFile(beaPath.c_str()) != 1) {
        AddErrorStr("Can't open bea file\n" + PathText(beaPath));
        return -8;
    }
    // The turn flag is read before any records are walked. isTurn may be null when the caller does
    // not need it.
    const bool turn = reader.isTurn() != 0;
    if (isTurn)
        *isTurn = turn;
    const int result = ReadToolRecords(reader, [&] {
        int toolNumber = 0;
        int registerNumber = 0;
        // Only the register number is collected; the tool number is read and dropped.
        reader.getCurToolNr(&toolNumber, &registerNumber);
        if (!ExcistsInList(registerNumber, indexes))
            indexes.push_back(registerNumber);
    });
    if (result != 1)
        AddErrorStr(ReadFailedText(PathText(beaPath)));
    return result;
}

// ---- the tool register ----

bool CPellorDll::GetHovmarkeToolRegister(std::string path, ftool* table, int* count)
{
    int read = 0;
    // A file that cannot be opened still gives *count = 1 and false.
    if (std::FILE* file = platform::openRegularFileStream(path)) {
        char skipped[kSkippedLineSize];
        // The register's first two lines are headers and are skipped, up to two lines at most.
        for (int i = 0; i < 2; ++i) {
            if (!std::fgets(skipped, sizeof skipped, file))
                break;
        }
        std::string line;
        // Stops at the first line that does not hold seven numbers, at end of file, or when the
        // table is full. A null table reads nothing.
        while (table && read < kToolRegisterSize && ReadWholeLine(file, line)) {
            if (!ParseRegisterLine(line, table[read]))
                break;
            ++read;
        }
        std::fclose(file);
    }
    // The count includes one extra on purpose; callers subtract one to get the record count.
    if (count)
        *count = read + 1;
    return read > 0;
}

// ---- the script roads ----

int CPellorDll::CreateDefFileMillW(std::wstring scriptPath, std::wstring beaPath, double partX, double partY,
                                   double partZ, double zeroX, double zeroY)
{
    std::vector<BeaParam> params;
    if (GetBeaParamsW(beaPath, params) != 1) {
        AddErrorStr("Error creating pellor-file. GetBeaParamsW() failed.");
        return -1;
    }
    // The open result is not checked here; on failure the header write returns 0, which leads to
    // the -3 path below.
    OpenPellorFileW(scriptPath);
    if (WhriteToDefFile(kMillHeader) != 1) {
        CloseDefFile();
        // One box names the script and the system's reason.
        AddErrorStr(ScriptFailure(scriptPath));
        return -3;
    }
    // partZ appears twice: as the workpiece height and as the third part offset, so the part line
    // gets -zeroX, -zeroY and -partZ.
    SetMillPart(partX, partY, partZ, zeroX, zeroY, partZ);
    AddMillTools(params);
    WhriteToDefFile(kScriptEnd);
    if (CloseDefFile() != 1) {
        AddErrorStr(ScriptFailure(scriptPath));
        return -3;
    }
    return 1;
}

int CPellorDll::CreateDefFileMill(std::string scriptPath, std::string beaPath, double partX, double partY,
                                  double partZ, double zeroX, double zeroY)
{
    std::vector<BeaParam> params;
    if (GetBeaParams(beaPath, params) != 1)
        return -1; // the reader's text tells why
    if (!CreateMillDefFile(scriptPath)) {
        AddErrorStr("Error creating pellor-file\n" + PathText(scriptPath));
        return -2;
    }
    SetMillPart(partX, partY, partZ, zeroX, zeroY, partZ);
    AddMillTools(params);
    WhriteToDefFile(kScriptEnd);
    if (CloseDefFile() != 1) {
        AddErrorStr("Error writing pellor-file\n" + PathText(scriptPath));
        return -2;
    }
    return 1;
}

int CPellorDll::CreateDefFileMill(std::string scriptPath, std::vector<int> toolIndexes, std::string toolRegisterPath,
                                  double a, double b, double c, double d, double e)
{
    std::vector<ftool> table(kToolRegisterSize);
    int count = 0;
    if (!GetHovmarkeToolRegister(toolRegisterPath, table.data(), &count)) {
        AddErrorStr("Error reading tool regestry.\n" + PathText(toolRegisterPath));
        return -1;
    }
    // GetHovmarkeToolRegister's count is the number of records plus one.
    const int recordsRead = count - 1;
    if (!CreateMillDefFile(scriptPath)) {
        AddErrorStr("Error creating pellor-file\n" + PathText(scriptPath));
        return -2;
    }
    SetMillPart(a, b, c, d, e, c);
    // The last record of a full table is read but not searched.
    const auto end = table.begin() + std::min(recordsRead, kToolRegisterSize - 1);
    for (int index : toolIndexes) {
        // Looks the index up by the register line's toolIndex field, not by its position in the
        // table.
        const auto found = std::find_if(table.begin(), end, [index](const ftool& t) { return t.toolIndex == index; });
        if (found == end) {
            AddErrorStr("Cant find till tool wiindex:" + Int(index) + " in toolreg:\n" + PathText(toolRegisterPath));
            CloseDefFile();
            return -3;
        }
        AddMillTool(index, found->diameter, found->length);
    }
    WhriteToDefFile(kScriptEnd);
    if (CloseDefFile() != 1) {
        AddErrorStr("Error writing pellor-file\n" + PathText(scriptPath));
        return -2;
    }
    return 1;
}

int CPellorDll::CreateDefFileTurn(std::string scriptPath, std::vector<int> toolIndexes, std::string turnRegistryPath,
                                  double a, double b, double c, double d)
{
    if (!CreateTurnDefFile(scriptPath)) {
        AddErrorStr("Can't create pellor-file\n" + PathText(scriptPath));
        return -1;
    }
    if (!SetTurnPart(a, b, c)) {
        CloseDefFile();
        AddErrorStr("Can't set turn part\n" + PathText(scriptPath));
        return -2;
    }
    // Example: b = 50 and d = 10 give 50 - 10 - 23 = 17, written as "G92 Z17.00".
    WhriteToDefFile("G92 Z" + Num(RndDbl(b - d - 23.0), 2) + "\n");
    WhriteToDefFile("$BlockSpindleRot\n$ReadBromDefinedTool\n");
    WhriteToDefFile("$SetG28pos " + Num(2.0 * a, 6) + " 0 " + Num(2.0 * b, 6) + "\n");
    WhriteToDefFile("M17 (Must end the defines w. M17 before lathe tools defines)\n");
    WhriteToDefFile("\n");

    for (int index : toolIndexes) {
        pellor::TurnTool tool;
        // Any read result other than kTurnToolOk stops the script, which is closed and so
        // discarded or left incomplete.
        const int read = pellor::ReadTurnTool(turnRegistryPath, index, &tool);
        if (read != pellor::kTurnToolOk) {
            AddErrorStr(pellor::GetTurnToolErrorText(turnRegistryPath, index, read));
            CloseDefFile();
            return -3;
        }
        const pellor::TurnToolParams& p = tool.params;
        // A left drill goes in as a single drill block built from height, width and tip angle,
        // with no outline points.
        if (p.toolType == "DrillLeft") {
            AddTurnDrillToolParam(p.toolNr, p.height, p.width, p.tipAngleDrill, p.toolName);
            continue;
        }
        // A drill written by its outline: one whose tip reaches far beyond the tool
        // would put points out of all proportion into the script.
        if (p.toolType == "DrillRight" && !pellor::DrillOutlineFits(p.width, p.height, p.tipAngleDrill)) {
            AddErrorStr(pellor::GetTurnToolErrorText(turnRegistryPath, index, pellor::kTurnToolBadParams));
            CloseDefFile();
            return -3;
        }
        // Every other tool also goes under its number times 101 while that fits two digits.
        std::vector<int> numbers{p.toolNr};
        // Example: tool 5 gives blocks 5 and 505, while 100 gives only block 100. The lower bound
        // keeps a negative number times 101 from overflowing int.
        if (p.toolNr <= 99 && p.toolNr >= INT_MIN / 101)
            numbers.push_back(p.toolNr * 101);
        for (int blockNumber : numbers) {
            AddTurnToolParam(blockNumber, p.noseRadius, p.toolName);
            WhriteToDefFile("INSERT_DEF\n");
            for (const pellor::TurnToolPoint& point : tool.cutter)
                AddTurnToolCutterPoint(point.x, point.y);
            WhriteToDefFile("HOLDER_DEF\n");
            for (const pellor::TurnToolPoint& point : tool.holder)
                AddTurnToolHolderPoint(point.x, point.y);
            WhriteToDefFile("#END_TOOL");
            WhriteToDefFile("\n");
        }
    }
    if (CloseDefFile() != 1) {
        AddErrorStr("Error writing pellor-file\n" + PathText(scriptPath));
        return -2;
    }
    return 1;
}

int CPellorDll::CreateDefFile(std::string scriptPath, std::string beaPath, std::string toolRegisterPath,
                              std::string turnRegistryPath, double a, double b, double c, double d, double e)
{
    std::vector<int> indexes;
    bool isTurn = false;
    // Any negative reader result becomes -1 before a script is created.
    if (GetToolIndexInBea(beaPath, indexes, &isTurn) < 0)
        return -1;
    if (isTurn) {
        // Register numbers in a lathe file are one above the registry indexes, so each is shifted
        // down by one.
        for (int& index : indexes)
            index -= 1;
        // The first two sizes are passed swapped and c is replaced by 0. Turn codes -1, -2 and -3
        // become -4, -5 and -6.
        const int result = CreateDefFileTurn(scriptPath, indexes, turnRegistryPath, b, a, 0.0, d);
        return result < 0 ? result - 3 : result;
    }
    const int result = CreateDefFileMill(scriptPath, indexes, toolRegisterPath, a, b, c, d, e);
    // A milling register or script failure (-1 or -2) is reported as -3, the same code as a
    // missing index.
    return result == -1 || result == -2 ? -3 : result;
}

bool CPellorDll::GetTurnToolType(std::string registryPath, int index, char* out)
{
    // Selects the registry file before the value lookup; the section name is TOOL followed by the
    // index.
    pellor::SetIniFile(registryPath);
    std::string type;
    if (out && pellor::ReadIniValue("TOOL" + std::to_string(index), "ToolType", type)) {
        // Copies at most 254 characters plus a terminator, so out must hold 255 bytes.
        const std::size_t n = std::min<std::size_t>(type.size(), 254);
        std::memcpy(out, type.data(), n);
        out[n] = '\0';
    }
    return true;
}
