// Every engine test runs on a fresh stand-in root: its drive map and current directories are
// the test program's own, and nothing is written into the user's root.
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
class FreshRootEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_root = std::make_unique<os2::testing::FreshRoot>(); }
    void TearDown() override { m_root.reset(); }

private:
    std::unique_ptr<os2::testing::FreshRoot> m_root;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FreshRootEnvironment);
} // namespace
