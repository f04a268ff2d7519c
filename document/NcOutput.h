#pragma once
// What the two NC roads share: choosing the NC file from a post-processor
// definition, the post run, and the three files of the CNC simulator: the
// start script "cncScript.zek", the definition script written by pellor and
// the load list "autoload.temp". Narrow paths are UTF-8.

#include <string>

// Chooses the NC file for the definition: NC folder, extension and filter
// from zekpp (Swedish messages), then the save dialog. 1 chosen (ncPath set),
// 0 cancelled, -2 a query failed (the binding has shown why).
int ChooseNcFileW(const std::wstring& definition, std::wstring& ncPath);

// A failed post run in one box: the library's text (it names the NC file
// when that could not be written), then the translated "Error occurred
// during post processing.".
std::string PostFailureText(const std::string& libraryText);

// The narrow NC road: 1 or 2 as the post run returns them (ncPath set), -1
// post-processing failed, -2 a definition query failed, -3 no machining
// file, 0 cancelled, any other value as the binding returned it.
int PostProcessToNc(const std::string& definition, const std::string& beaPath, std::string& ncPath);

// The start script: one line without a line end, in our temporary folder.
// The wide form writes the path in UTF-8, the narrow one as it is.
void WriteSimulatorScriptW(const std::wstring& ncPath, bool turning, double sizeX, double sizeY, double sizeZ,
                           double zeroX, double zeroY);
void WriteSimulatorScript(const std::string& ncPath, bool turning, double sizeX, double sizeY, double sizeZ,
                          double zeroX, double zeroY);
// The start script's line.
std::string SimulatorScriptText(const std::string& ncPath, bool turning, double sizeX, double sizeY, double sizeZ,
                                double zeroX, double zeroY);

// Has pellor (libpellor.so in the program folder) write the definition
// script. A library or export that is missing is said as a file that could
// not be written, with the loader's reason; pellor says its own failures.
void WriteSimulatorDefinition(const std::wstring& scriptPath, const std::wstring& beaPath, double sizeX,
                              double sizeY, double sizeZ, double zeroX, double zeroY);

// The load list in our temporary folder: the NC path (UTF-8), CR LF, the
// machine file name, CR LF and one zero byte. True when written.
bool WriteAutoloadFile(const std::wstring& ncPath, const std::string& machineFile);

// The files' paths in our temporary folder ("" when there is none).
std::string SimulatorScriptPath();
std::string AutoloadFilePath();
