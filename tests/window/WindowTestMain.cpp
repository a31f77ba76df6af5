// The main of the real-window test binaries: like GoogleTest's own, but a run
// in which every test skipped (no display) exits with kSkippedExitCode, which
// ctest reports as skipped rather than passed.
#include <gtest/gtest.h>

namespace {
constexpr int kSkippedExitCode = 77;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0) return result;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
    return kSkippedExitCode;
  return 0;
}
