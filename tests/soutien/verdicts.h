// A test whose suite could not be set up fails, with the set-up's reason. GoogleTest skips every
// test of a suite whose SetUpTestSuite failed (a demo instance that never answered, its fixture's
// exception): its programme exits in failure, but each test's output says « SKIPPED », which
// CTest counts as skipped, not failed, and shows without a word. This listener records the
// suite's failure again in each of its tests as it starts, so that each test fails and says why.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mirevo_tests {

class EchecDeMiseEnPlace : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (!suite || !suite->ad_hoc_test_result().Failed()) return;
        std::string raisons;
        const ::testing::TestResult& resultat = suite->ad_hoc_test_result();
        for (int i = 0; i < resultat.total_part_count(); ++i) {
            const ::testing::TestPartResult& partie = resultat.GetTestPartResult(i);
            if (partie.failed()) raisons += std::string("\n") + partie.message();
        }
        ADD_FAILURE_AT(test.file(), test.line())
            << "La mise en place de la suite " << test.test_suite_name() << " a échoué :" << raisons;
    }
};

// Called by the tests' main after InitGoogleTest: the listener comes after the printer, which
// shows the failure it records.
inline void installer_les_verdicts() { ::testing::UnitTest::GetInstance()->listeners().Append(new EchecDeMiseEnPlace); }

}  // namespace mirevo_tests
