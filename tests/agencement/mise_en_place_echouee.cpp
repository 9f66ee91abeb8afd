// CTest label: rien_en_vol
// A test whose suite could not be set up fails with the set-up's reason, and is never reported
// skipped: this programme starts itself on a suite whose SetUpTestSuite fails (by an exception,
// as a demo instance that never answers throws, or by a failed assertion) and reads its verdicts
// as CTest reads them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdlib>
#include <stdexcept>

namespace {

const char* const VARIABLE = "MIREVO_ESSAI_MISE_EN_PLACE";

// The suite is registered only in the child started by the test below, with the way its set-up
// fails in the variable.
class SuiteSansMiseEnPlace : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        const QString maniere = qEnvironmentVariable(VARIABLE);
        if (maniere == QLatin1String("exception"))
            throw std::runtime_error("L'instance de démonstration n'a pas annoncé son port à temps.");
        if (maniere == QLatin1String("assertion")) FAIL() << "La base modèle est attendue en vain.";
    }
    void TestBody() override { SUCCEED(); }
};

const bool enregistree = [] {
    if (std::getenv(VARIABLE) == nullptr) return false;
    for (const char* nom : {"premier", "second"}) {
        ::testing::RegisterTest("SuiteSansMiseEnPlace", nom, nullptr, nullptr, __FILE__, __LINE__,
                                []() -> SuiteSansMiseEnPlace* { return new SuiteSansMiseEnPlace; });
    }
    return true;
}();

TEST(MiseEnPlaceEchouee, chaque_test_de_la_suite_echoue_avec_la_raison_et_aucun_n_est_saute) {
    ASSERT_FALSE(enregistree);
    struct Cas {
        const char* maniere;
        const char* raison;
    };
    for (const Cas& cas : {Cas{"exception", "n'a pas annoncé son port à temps."},
                           Cas{"assertion", "La base modèle est attendue en vain."}}) {
        SCOPED_TRACE(cas.maniere);
        QProcess enfant;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VARIABLE), QString::fromLatin1(cas.maniere));
        enfant.setProcessEnvironment(env);
        enfant.setProcessChannelMode(QProcess::MergedChannels);
        // Each test alone, as CTest runs it.
        for (const char* nom : {"premier", "second"}) {
            enfant.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=SuiteSansMiseEnPlace.") + QString::fromLatin1(nom)});
            ASSERT_TRUE(enfant.waitForFinished(120000));
            const QString sortie = QString::fromUtf8(enfant.readAll());
            EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit);
            EXPECT_NE(enfant.exitCode(), 0) << sortie.toStdString();
            // What gtest_discover_tests gives CTest as the skip's mark.
            EXPECT_FALSE(sortie.contains(QStringLiteral("[  SKIPPED ]"))) << sortie.toStdString();
            EXPECT_TRUE(
                sortie.contains(QStringLiteral("[  FAILED  ] SuiteSansMiseEnPlace.") + QString::fromLatin1(nom)))
                << sortie.toStdString();
            EXPECT_TRUE(sortie.contains(QStringLiteral("La mise en place de la suite SuiteSansMiseEnPlace a échoué")))
                << sortie.toStdString();
            EXPECT_TRUE(sortie.contains(QString::fromUtf8(cas.raison))) << sortie.toStdString();
        }
    }
}

}  // namespace
