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

// The leading number of the value ("." as decimal point). False (value unchanged) when the key
// is missing or its number is damaged: not finite ("inf", "nan", beyond the range of a double),
// or cut short by the read limit (a cut number is not the number stored).
bool ReadIniNumber(const std::string& section, const std::string& key, double& value);

// SetIniFile(path), then ReadIniNumber.
bool ReadIniDouble(double& value, const std::string& section, const std::string& key, const std::string& path);

} // namespace pellor
