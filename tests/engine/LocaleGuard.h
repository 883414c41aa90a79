#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

namespace vellumark::test {

// Sets the locale variables the name order reads, and puts them back after.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* all, const char* collate = nullptr, const char* lang = nullptr)
    {
        const char* values[] = {all, collate, lang};
        for (size_t i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(kNames[i], values[i]);
        }
    }
    ~LocaleGuard()
    {
        for (size_t i = 0; i < 3; ++i)
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

private:
    static void Set(const char* name, const char* value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::optional<std::string> saved_[3];
};

} // namespace vellumark::test
