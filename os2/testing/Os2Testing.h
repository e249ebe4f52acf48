// Test support for the stand-in: a fresh root per test, and the reset of all its state.
#pragma once

#include <string>

namespace os2::testing
{
// Makes a new empty root under the host's temporary directory, switches the stand-in to it and
// removes it again on destruction (switching back to the environment's root).
class FreshRoot
{
public:
    FreshRoot();
    ~FreshRoot();
    FreshRoot(const FreshRoot&) = delete;
    FreshRoot& operator=(const FreshRoot&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
} // namespace os2::testing
