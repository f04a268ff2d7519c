/*
 * Keeps one process-wide INI path in a function-local static, and every read uses it. Callers such
 * as ReadIniDouble and the turn-tool reader set it just before reading, so a read is only right if
 * it follows the SetIniFile of its own file. A missing key comes back as "Error".
 */
#include "pellor/PellorIni.h"

#include "platform/CNumber.h"
#include "platform/IniProfile.h"

namespace pellor {

namespace {

constexpr std::size_t kValueBufferSize = 255;
constexpr const char* kMissing = "Error";

std::string& IniFile()
{
    static std::string path;
    return path;
}

} // namespace

bool SetIniFile(const std::string& path)
{
    if (path != IniFile())
        IniFile() = path;
    return true;
}

const std::string& CurrentIniFile()
{
    return IniFile();
}

std::string ReadIniString(const std::string& section, const std::string& key)
{
    return platform::getProfileString(section, key, kMissing, IniFile(), kValueBufferSize);
}

bool ReadIniValue(const std::string& section, const std::string& key, std::string& value)
{
    std::string text = ReadIniString(section, key);
    // A value that is literally "Error" cannot be told apart from a missing key, so it also reads
    // as missing.
    if (text.empty() || text == kMissing)
        return false;
    value = std::move(text);
    return true;
}

bool ReadIniNumber(const std::string& section, const std::string& key, double& value)
{
    std::string text;
    // A 255-character buffer returns at most 254 characters, so a value of 254 may have been cut
    // off and is refused.
    if (!ReadIniValue(section, key, text) || text.size() >= kValueBufferSize - 1)
        return false;
    bool notFinite = false;
    const double read = platform::cParseDouble(text, nullptr, &notFinite);
    if (notFinite)
        return false;
    value = read;
    return true;
}

bool ReadIniDouble(double& value, const std::string& section, const std::string& key, const std::string& path)
{
    SetIniFile(path);
    return ReadIniNumber(section, key, value);
}

} // namespace pellor
