#pragma once
// The writer of the CNC simulator's definition script: units, machine kind, material,
// workpiece and one definition per tool, as UTF-8 text with a byte-order mark and CRLF line
// ends. It reads the tools of a machining file through the reader of libzekpp.so (milling), the
// simulator's tool register (register-based milling) or the turn-tool registry (lathe). One
// script is open at a time; every failure replaces the last error text, which a success leaves.
//
// Narrow paths are UTF-8; narrow texts are Windows-1252. Every member is exported.

#include "pellor/BeaParam.h"
#include "pellor/PellorExport.h"
#include "platform/FileWrite.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

class PELLOR_CLASS CPellorDll {
public:
    // One line of the simulator's tool register. On the line the numbers stand in the order
    // first, diameter, length, further1, further2, toolIndex, last.
    struct ftool {
        std::int16_t first = 0;
        std::int16_t toolIndex = 0; // the index a machining file's register number refers to
        double diameter = 0.0;
        float length = 0.0f;
        float further1 = 0.0f;
        float further2 = 0.0f;
        float last = 0.0f;
    };
    static constexpr int kToolRegisterSize = 500;

    CPellorDll();
    ~CPellorDll();
    CPellorDll(const CPellorDll&) = delete;
    CPellorDll& operator=(const CPellorDll&) = delete;

    // Opens the script (an existing file is replaced) and writes the byte-order mark: 1, or -1
    // when it cannot be created. A script still open is closed first.
    int OpenPellorFile(std::string path);
    int OpenPellorFileW(std::wstring path);
    // 1 when the script was closed with every byte written; 0 when none is open; -1 when a write
    // or the close failed (the script is incomplete).
    int CloseDefFile();
    // Writes the text without its carriage returns, each line feed as CRLF: 1, or 0 when no
    // script is open or the write failed.
    int WhriteToDefFile(std::string text);

    int AddMillTool(int toolNumber, double diameter, double length);
    // Opens the script and writes the milling header; true when both succeeded.
    bool CreateMillDefFile(std::string path);
    bool CreateTurnDefFile(std::string path);
    // The workpiece line (a, b, c) and the part line (-d, -e, -f). Always 1; a failed write
    // shows in CloseDefFile.
    int SetMillPart(double a, double b, double c, double d, double e, double f);
    bool SetTurnPart(double a, double b, double c);

    // The milling script from the tools of a machining file: 1, -1 (machining file not read,
    // no script), -3 (script not created or not completely written).
    int CreateDefFileMillW(std::wstring scriptPath, std::wstring beaPath, double partX, double partY, double partZ,
                           double zeroX, double zeroY);
    // The same from narrow paths: 1, -1 (machining file not read, the reader's text stays),
    // -2 (script not created or not completely written).
    int CreateDefFileMill(std::string scriptPath, std::string beaPath, double partX, double partY, double partZ,
                          double zeroX, double zeroY);
    // Milling script with the sizes of the tool register: 1, -1 register not read, -2 script
    // not created or not completely written, -3 an index missing from the register.
    int CreateDefFileMill(std::string scriptPath, std::vector<int> toolIndexes, std::string toolRegisterPath,
                          double a, double b, double c, double d, double e);
    // Lathe script with the tools of the turn-tool registry: 1, -1 script not created, -2 header
    // or later writes failed, -3 a tool not read from the registry.
    int CreateDefFileTurn(std::string scriptPath, std::vector<int> toolIndexes, std::string turnRegistryPath,
                          double a, double b, double c, double d);
    // The lathe or the register-based milling script, by the machining file's turn flag:
    // 1, -1, -3, -4, -5 or -6.
    int CreateDefFile(std::string scriptPath, std::string beaPath, std::string toolRegisterPath,
                      std::string turnRegistryPath, double a, double b, double c, double d, double e);

    // Append every tool record of the machining file: 1, or -1 to -9 (see ZekppReader.h; -8 the
    // file cannot be opened, -9 the reader could not go on).
    int GetBeaParams(std::string beaPath, std::vector<BeaParam>& params);
    int GetBeaParamsW(std::wstring beaPath, std::vector<BeaParam>& params);
    // The turn flag and the distinct register numbers of the tool records in first-seen order.
    int GetToolIndexInBea(std::string beaPath, std::vector<int>& indexes, bool* isTurn);
    // Reads the tool register into a table of kToolRegisterSize records; *count becomes the
    // number of records read plus one. True when at least one record was read.
    bool GetHovmarkeToolRegister(std::string path, ftool* table, int* count);

    bool ExcistsInList(int value, const std::vector<int>& list);
    bool ExcistsInList(int value, const std::list<int>& list);

    int AddTurnToolParam(int toolNumber, double noseRadius, std::string text);
    int AddTurnDrillToolParam(int toolNumber, double diameter, double length, double tipAngle, std::string text);
    int AddTurnToolCutterPoint(double x, double y);
    int AddTurnToolHolderPoint(double x, double y);

    // Rounds up to hundredths: ceil(100 x) / 100, where a product that differs from a whole
    // number only by the binary representation counts as that number (1.1 stays 1.1).
    static double RndDbl(double value);

    void AddErrorStr(std::string text);
    const std::string& GetLastError() const { return m_lastError; }
    // Shows the last error text in a plain message box; returns its answer.
    int ShowErrorMsgBox();

    // The "ToolType" of a tool of the turn-tool registry copied to out (which holds 255
    // characters); out is left unchanged when the value is missing. Always true.
    static bool GetTurnToolType(std::string registryPath, int index, char* out);

private:
    bool OpenScript(const std::string& utf8Path);
    // A write or the close failed: the first failure's reason is kept.
    void failWrite();
    // The script that could not be written: the fixed text, the file and the reason.
    std::string ScriptFailure(const std::wstring& scriptPath) const;
    void AddMillTools(const std::vector<BeaParam>& params);

    bool m_open = false;
    std::string m_lastError;
    platform::ReplacingStream m_replacing; // the script is written beside its place
    std::FILE* m_file = nullptr;
    bool m_writeFailed = false;
    int m_fileError = 0; // the system's reason of the script file's first failure
};
