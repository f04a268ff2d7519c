#pragma once
// LC_ALL, LC_MESSAGES and LANG set to one locale (or none) for the length of
// a scope; the machine's values come back at its end.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platformtest {

class LocaleVariables {
public:
    // null: none of them set.
    explicit LocaleVariables(const char* locale)
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            if (locale)
                ::setenv(name, locale, 1);
            else
                ::unsetenv(name);
        }
    }
    ~LocaleVariables()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    LocaleVariables(const LocaleVariables&) = delete;
    LocaleVariables& operator=(const LocaleVariables&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

} // namespace platformtest
