// CTest label: petits_ecrans
// The walk over every screen of the menu on a school computer of 1024 x 600: the demo school's
// head (then its teacher) signed in through the window, the window at 1016 x 560, each screen of
// the menu opened by its rail entry and its panel row; on each, from the visible widgets: the main
// table shows its first five rows without scrolling, no title, header, figure or button text is
// cut without its whole text in a tooltip, nothing lies past the window's right edge, and the
// floating search button covers no control and no cell that says something.
#include "ui/kit/base_mesures.h"

#include "stockage/config.h"

#include <QSet>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace petits_ecrans;

namespace {

// One signed-in window per account, for the walks of its menu groups.
struct Compte {
    std::unique_ptr<soutien::InstanceDemo> instance;
    std::unique_ptr<essai::Poste> poste;
    espace::Espace* espace = nullptr;

    void entrer(const QString& identifiant, const QString& mot_de_passe) {
        instance = std::make_unique<soutien::InstanceDemo>();
        poste = std::make_unique<essai::Poste>(*instance);
        Fenetre& f = petits_ecrans::entrer(*poste, identifiant, mot_de_passe);
        espace = poste->espace();
        f.resize(PETITE_FENETRE);
        tourner(100);
    }
    void sortir() {
        espace = nullptr;
        poste.reset();
        instance.reset();
    }
};

// The screens still to mend at 1016 x 560, walked and their faults printed: none now; every screen
// must have no fault.
const QSet<QString> ENCORE_A_REPRENDRE = {};

// Walks the screens of `codes`; the faults of each screen, said screen by screen.
void marcher(Compte& compte, const QStringList& codes) {
    ASSERT_NE(compte.espace, nullptr);
    espace::Espace& e = *compte.espace;
    ASSERT_EQ(e.window()->size(), PETITE_FENETRE);
    int vus = 0;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const bool ouvert = ouvrir(e, code);
        EXPECT_TRUE(ouvert) << code.toStdString() << " ne s'ouvre pas par le rail et le volet";
        if (!ouvert) continue;
        ++vus;
        const QStringList fautes = fautes_de_l_ecran(e);
        if (ENCORE_A_REPRENDRE.contains(code)) {
            std::printf("petits écrans : %s, encore à reprendre :\n  %s\n", code.toUtf8().constData(),
                        fautes.join(QStringLiteral("\n  ")).toUtf8().constData());
            continue;
        }
        EXPECT_TRUE(fautes.isEmpty()) << code.toStdString() << " à 1016 x 560 :\n  "
                                      << fautes.join(QStringLiteral("\n  ")).toStdString();
    }
    std::printf("petits écrans : %d écrans parcourus\n", vus);
    EXPECT_EQ(vus, codes.size());
}

QStringList codes_du_groupe(const espace::Espace& e, const QString& cle) {
    QStringList r;
    for (const QString& code : codes_du_menu(e))
        if (groupe_de(e, code) == cle) r << code;
    return r;
}

class MarcheDirection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        compte_ = new Compte;
        compte_->entrer(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
    }
    static void TearDownTestSuite() {
        compte_->sortir();
        delete compte_;
        compte_ = nullptr;
    }
    // Every group of the head's rail is walked by one of the tests below.
    static void marcher_le_groupe(const QString& cle) {
        ASSERT_NE(compte_->espace, nullptr) << "la connexion de la direction n'a pas abouti";
        const QStringList codes = codes_du_groupe(*compte_->espace, cle);
        ASSERT_FALSE(codes.isEmpty()) << cle.toStdString();
        marcher(*compte_, codes);
    }
    static Compte* compte_;
};
Compte* MarcheDirection::compte_ = nullptr;

}  // namespace

TEST_F(MarcheDirection, le_rail_n_a_que_les_groupes_parcourus) {
    ASSERT_NE(compte_->espace, nullptr);
    QStringList groupes;
    for (const espace::GroupeEtEntrees& g : compte_->espace->groupes) groupes << g.first.cle;
    EXPECT_EQ(groupes, (QStringList{QStringLiteral("tableau_de_bord"), QStringLiteral("scolarite"),
                                    QStringLiteral("finances"), QStringLiteral("systeme"), QStringLiteral("moi")}));
}

TEST_F(MarcheDirection, le_tableau_de_bord) { marcher_le_groupe(QStringLiteral("tableau_de_bord")); }

TEST_F(MarcheDirection, la_scolarite) { marcher_le_groupe(QStringLiteral("scolarite")); }

TEST_F(MarcheDirection, les_finances) { marcher_le_groupe(QStringLiteral("finances")); }

TEST_F(MarcheDirection, le_systeme) { marcher_le_groupe(QStringLiteral("systeme")); }

TEST_F(MarcheDirection, son_compte) { marcher_le_groupe(QStringLiteral("moi")); }

// The teacher's menu, walked the same way.
TEST(MarcheEnseignant, chaque_ecran_de_son_menu) {
    Compte compte;
    compte.entrer(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ASSERT_NE(compte.espace, nullptr) << "la connexion de l'enseignant n'a pas abouti";
    const QStringList codes = codes_du_menu(*compte.espace);
    ASSERT_FALSE(codes.isEmpty());
    marcher(compte, codes);
    compte.sortir();
}
