#pragma once
// The typed settings of the main program on top of the settings file
// (SettingsFile.h): integers as "%d", doubles as "%f" (six decimals, decimal
// point, whatever the locale). Store 1 is the current user's, store 2 all users'.

#include <optional>
#include <string>

class SettingsSnapshot;
namespace platform {
struct FileError;
}

// The texts the typed writers store.
std::wstring SettingIntText(int value);
std::wstring SettingDoubleText(double value);

// The outcome of the write as WriteIniValueW gives it (SettingsFile.h).
bool WriteSettingInt(int store, const std::string& key, int value, platform::FileError* why = nullptr);
bool WriteSettingDouble(int store, const std::string& key, double value, platform::FileError* why = nullptr);
bool WriteSettingIntW(const std::wstring& key, int value, platform::FileError* why = nullptr);

// False without a message when the key is missing or empty; a stored text that
// is no number shows the number check's message and then "Settingvalue %s.
// incorrect numeric value" naming the key, and gives false. The out value is
// changed only on success.
bool ReadSettingInt(int store, const std::string& key, int* value);
bool ReadSettingDouble(int store, const std::string& key, double* value);
// The same for a number that a field shows: a number outside the field's
// limits min to max (inclusive) is refused as a damaged text is, with the
// setting-value message naming the key, false and the out value unchanged.
bool ReadSettingIntInRange(int store, const std::string& key, int min, int max, int* value);
bool ReadSettingDoubleInRange(int store, const std::string& key, double min, double max, double* value);
// The same from a snapshot of the store (SettingsFile.h), with the same checks and messages.
bool ReadSettingInt(const SettingsSnapshot& from, const std::string& key, int* value);
bool ReadSettingDouble(const SettingsSnapshot& from, const std::string& key, double* value);
bool ReadSettingDoubleInRange(const SettingsSnapshot& from, const std::string& key, double min, double max,
                              double* value);

// The default milling parameters (store 1), written in one write. Note the
// two orders: the writer takes the clearance height before the depth, the
// reader the depth first.
void WriteDefaultCamParams(int toolNr, double toolDia, double fastHeightZ, double depthZ,
                           double feedXY, double feedZ, double speed);
// A key that cannot be read gets the default of the unit in use (inch, or
// when not given "Settings.UseInch"): millimetres 1, 0.5, -1.0, 2.0, 200,
// 100, 2000; inches 1, 0.05, -0.1, 0.4, 200, 100, 2000.
void ReadDefaultCamParams(int* toolNr, double* toolDia, double* depthZ, double* fastHeightZ,
                          double* feedXY, double* feedZ, double* speed, std::optional<bool> inch = std::nullopt);

// Deletes the store's settings file; true when a file was deleted. A store
// kept as a link is emptied through it instead, and the link stays. False
// when there was no file, and with the reason (why's kind other than None)
// when the file is there but could not be read, its writer would refuse it
// (platform::storeWritable), it could not be deleted or emptied, or its
// folder is no folder; such a file is left as it was.
bool DeleteSettingsFile(int store, platform::FileError* why = nullptr);
// Deletes the older version's per-user "Tarnvik4/settings.ini"; true when a file was deleted.
bool DeleteOldSettingsFile();
// Removes the key from the older version's all-users "Tarnvik4/settings.ini".
void DeleteOldIniKey(const std::string& key);
