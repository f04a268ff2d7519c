#pragma once
// The library's INI reading: one current INI file for the whole library, values read through
// the Windows profile rules (at most 254 characters), "Error" standing for a missing key.

#include <string>

namespace pellor {

// Makes the path the current INI file. Always true.
bool SetIniFile(const std::string& path);
const std::string& CurrentIniFile();

// The value of the key in the current INI file, or "Error" when it is missing.
std::string ReadIniString(const std::string& section, const std::string& key);

// False when the value is empty or "Error" (a missing key); otherwise copies it to value.
bool ReadIniValue(const std::string& section, const std::string& key, std::string& value);

// SetIniFile(path), ReadIniValue, then the leading number of the text ("." as decimal point).
// False (value unchanged) when the key is missing.
bool ReadIniDouble(double& value, const std::string& section, const std::string& key, const std::string& path);

} // namespace pellor
