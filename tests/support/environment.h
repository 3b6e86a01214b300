/*
 * Records each variable's prior state before changing it, then undoes the records in the
 * destructor.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets environment variables for a scope and puts the old values back.
class TEnvironmentScope {
  public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied now, since setenv may invalidate the pointer from getenv.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~TEnvironmentScope() {
        // Newest first, so a name set twice ends at its oldest saved value.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    // nullopt means the variable was unset, not empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
