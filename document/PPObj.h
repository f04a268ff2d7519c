#pragma once
// The main program's binding to the post-processor library zekpp
// ("zekpp.dll", libzekpp.so in the program folder).
//
// Static operations (definition queries and post runs) load the library at
// every call; the object operations write one machining file and keep the
// library from PPObj::CreateBeaFileExt to PPObj::CloseBeaFile. Every failure
// of the binding or of the library is shown in a message box with a fixed
// text (never looked up in the language file). The library, once loaded,
// stays loaded until the process ends.
//
// Texts are narrow (Windows-1252 or UTF-8 paths), wide paths std::wstring.
// A path longer than the binding's 511-character buffers is refused with a
// message, never cut.

#include <string>

#include "platform/DynamicLibrary.h"

class PPObj {
public:
    // Capacities of the binding's buffers, terminating NUL included.
    static constexpr size_t kPathBufferSize = 512;
    static constexpr size_t kHeaderBufferSize = 256;
    static constexpr size_t kTextBufferSize = 512;
    static constexpr size_t kErrorBufferSize = 256;
    static constexpr int kErrorSizePassed = 255;
    static constexpr size_t kResultBufferSize = 512;

    PPObj() = default;
    ~PPObj() = default; // the library stays loaded
    PPObj(const PPObj&) = delete;
    PPObj& operator=(const PPObj&) = delete;

    // ---- definition queries: 1 success (result set), 0 failure (shown; result unchanged)
    // turn: the library's turn flag (callers pass 0); swedish: non-zero picks the
    // Swedish message table.
    static int GetPpNCExtFilter(const std::string& definition, int turn, std::string& filter, int swedish);
    static int GetPpNCExtFilterW(const std::wstring& definition, int turn, std::string& filter, int swedish);
    static int GetPpNcExt(const std::string& definition, int turn, std::string& extension, int swedish);
    static int GetPpNcExtW(const std::wstring& definition, int turn, std::string& extension, int swedish);
    // The NC folder; a relative folder is made absolute against the
    // definition's folder (empty when that cannot be done).
    static int GetPpNCPath(const std::string& definition, int turn, std::string& folder, int swedish);
    static int GetPpNCPathW(const std::wstring& definition, int turn, std::string& folder, int swedish);

    // ---- post runs: 1 written, 2 written with a second NC file (its name in
    // secondNc), -1 the library failed (its text shown, or handed to failure
    // when given, for the caller's one box), 0 library or export missing
    // (shown). filter and reserved: callers pass 0.
    static int Post(const std::string& definition, const std::string& beaFile, const std::string& ncFile,
                    int filter, int reserved, std::string& secondNc, int swedish, std::string* failure = nullptr);
    static int PostW(const std::wstring& definition, const std::wstring& beaFile, const std::wstring& ncFile,
                     int filter, int reserved, std::wstring& secondNc, int swedish, std::string* failure = nullptr);

    // ---- the machining file
    // Loads the library and creates the file: 1 created, -1 not (reason shown).
    int CreateBeaFileExt(const std::string& path, const std::string& name, const std::string& text, int turn,
                         double partX, double partY, double partZ, double startX, double startY, double startZ);
    void WriteBeaParam(int id, double value);
    // The tool block of one text: its name, tool text, tool number (id 6) and
    // value (id 14).
    void WriteTool(const std::string& name, int toolNumber, const std::string& toolText, double value);
    void WriteBeaText(const std::string& text);
    void WriteBeaToolText(const std::string& text);
    void WriteBeaFastTravel(double x, double y, double z);
    void WriteBeaLine(double x, double y, double z);
    void WriteBeaArc_XYZ(int clockwise, double x, double y, double z, double centreX, double centreY);
    // Closes the machining file and lets go of the library handle. False when
    // there was nothing to close, an export was missing, a call of this file
    // failed before or the library could not write the whole file.
    bool CloseBeaFile();
    // A write call of this file failed (no file open or an export missing).
    // The first failure is shown; the later calls are skipped without a
    // message, so a file of many texts gives one message, not one per call.
    bool Failed() const { return m_failed; }

    // True between a CreateBeaFileExt (whatever its result) and a successful CloseBeaFile.
    bool HasLibrary() const { return m_library.isLoaded(); }

private:
    // The export of the kept library; null, with the first failure shown, when
    // there is none or a call failed before.
    template <class Fn>
    Fn Export(const char* name, const char* missingText);

    platform::DynamicLibrary m_library;
    bool m_failed = false;
    std::string m_path; // the machining file, for its failure message
};
