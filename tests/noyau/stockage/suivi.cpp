// CTest label: stockage_suite
// Bookkeeping of the mirror: pull time-stamps, resumable pulls, the snapshot's resume point, the
// API revision of the rows and the stored profile, each per account.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

// The two keys share everything up to the bar and differ only in the name after it, so a lookup
// that ignored that last part would mix the accounts and fail the tests below.
const QString A = QStringLiteral("https://ecole.example|awa");
const QString B = QStringLiteral("https://ecole.example|binta");

// Both mirrors open the same directory under different account keys, so each test can check that
// what one account writes stays out of the other's answers. The directory is declared first
// because members are built in order and destroyed in reverse: it exists before the mirrors open
// and outlives them.
class Suivi : public ::testing::Test {
protected:
    DossierTemporaire d;
    Miroir a{d.chemin(), A};
    Miroir b{d.chemin(), B};
};

}  // namespace

TEST_F(Suivi, RienDeNoteAuDepart) {
    // Absence takes three forms: an empty string or list, 0 for the revision, and an empty
    // optional for the rest. QString equality treats null and empty alike, so this check accepts
    // either.
    EXPECT_EQ(a.depuis(QStringLiteral("eleves")), QString());
    EXPECT_TRUE(a.ressources_tirees().isEmpty());
    EXPECT_EQ(a.revision_tiree(), 0);
    EXPECT_FALSE(a.profil());
    EXPECT_FALSE(a.etat_tirage(QStringLiteral("eleves")));
    EXPECT_FALSE(a.etat_instantane());
}

TEST_F(Suivi, HorodatagesParCompteEtParRessource) {
    a.noter_depuis(QStringLiteral("eleves"), QStringLiteral("2025-10-01T08:00:00.123456Z"));
    a.noter_depuis(QStringLiteral("eleves"), QStringLiteral("2025-10-02T08:00:00Z"));
    b.noter_depuis(QStringLiteral("eleves"), QStringLiteral("autre compte"));
    a.noter_depuis(QStringLiteral("justificatifs-absence"), QStringLiteral("t2"));
    a.noter_depuis(QStringLiteral("absences"), QStringLiteral("t3"));

    EXPECT_EQ(a.depuis(QStringLiteral("eleves")), QStringLiteral("2025-10-02T08:00:00Z"));
    EXPECT_EQ(b.depuis(QStringLiteral("eleves")), QStringLiteral("autre compte"));
    // List equality depends on order: the names were noted as eleves, justificatifs-absence,
    // absences, and must come back sorted.
    EXPECT_EQ(a.ressources_tirees(), QStringList({QStringLiteral("absences"), QStringLiteral("eleves"),
                                                  QStringLiteral("justificatifs-absence")}));
    EXPECT_EQ(b.ressources_tirees(), QStringList({QStringLiteral("eleves")}));
    // The raw count spans both accounts. Three notes were made for eleves, two by the first
    // account and one by the second, so 2 means that a repeated note replaces its row instead of
    // adding one.
    EXPECT_EQ(soutien::valeur_brute(a.chemin(), "SELECT COUNT(*) FROM synchro WHERE ressource = 'eleves'"),
              QStringLiteral("2"));

    a.oublier_depuis(QStringLiteral("eleves"));
    EXPECT_EQ(a.depuis(QStringLiteral("eleves")), QString());
    EXPECT_EQ(b.depuis(QStringLiteral("eleves")), QStringLiteral("autre compte"));
}

TEST_F(Suivi, EtatDUnTirageInacheve) {
    // The missing generation is read back as 0 and the false flag as 0, so a reader of the state
    // can't tell an absent generation from a zero one.
    a.noter_tirage(QStringLiteral("notes"), QStringLiteral("/ressources/notes/?page=3"), QStringLiteral("t0"),
                   std::nullopt, false, 2);
    auto etat = a.etat_tirage(QStringLiteral("notes"));
    ASSERT_TRUE(etat);
    EXPECT_EQ(etat->compte, A);
    EXPECT_EQ(etat->ressource, QStringLiteral("notes"));
    EXPECT_EQ(etat->reprise, QStringLiteral("/ressources/notes/?page=3"));
    EXPECT_EQ(etat->horodatage, QStringLiteral("t0"));
    EXPECT_EQ(etat->generation, 0);
    EXPECT_EQ(etat->complet, 0);
    EXPECT_EQ(etat->tours, 2);

    // A second note replaces the whole state: the empty time-stamp overwrites t0 instead of
    // leaving it in place. The generation is far above 2147483647, so it also checks that the
    // value isn't cut to 32 bits.
    a.noter_tirage(QStringLiteral("notes"), QStringLiteral("/ressources/notes/?page=4"), QString(), 1767225600000, true,
                   3);
    etat = a.etat_tirage(QStringLiteral("notes"));
    EXPECT_EQ(etat->reprise, QStringLiteral("/ressources/notes/?page=4"));
    EXPECT_EQ(etat->horodatage, QString());
    EXPECT_EQ(etat->generation, 1767225600000);
    EXPECT_EQ(etat->complet, 1);
    EXPECT_FALSE(b.etat_tirage(QStringLiteral("notes")));
    a.effacer_tirage(QStringLiteral("notes"));
    EXPECT_FALSE(a.etat_tirage(QStringLiteral("notes")));
}

TEST_F(Suivi, UnSeulPointDeRepriseDeLInstantane) {
    a.noter_instantane(QStringLiteral("eleves"), QString(), QStringLiteral("t1"), 11);
    a.noter_instantane(QStringLiteral("eleves"), QStringLiteral("e500"), QStringLiteral("t1"), 11);
    // Moving to another resource replaces the resume point too: the account's three notes leave
    // one row, which with the other account's makes the 2 counted below.
    a.noter_instantane(QStringLiteral("notes"), QString(), QStringLiteral("t2"), 12);
    b.noter_instantane(QStringLiteral("classes"), QStringLiteral("c1"), QStringLiteral("t9"), 19);
    const auto etat = a.etat_instantane();
    ASSERT_TRUE(etat);
    EXPECT_EQ(etat->ressource, QStringLiteral("notes"));
    EXPECT_EQ(etat->apres, QString());
    EXPECT_EQ(etat->horodatage, QStringLiteral("t2"));
    EXPECT_EQ(etat->generation, 12);
    EXPECT_EQ(soutien::valeur_brute(a.chemin(), "SELECT COUNT(*) FROM instantane"), QStringLiteral("2"));
    a.effacer_instantane();
    EXPECT_FALSE(a.etat_instantane());
    EXPECT_EQ(b.etat_instantane()->apres, QStringLiteral("c1"));
}

TEST_F(Suivi, OublierLesHorodatagesGardeLesLignesLaFormeEtLeProfil) {
    a.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", "e1"}}});
    a.noter_depuis(QStringLiteral("eleves"), QStringLiteral("t1"));
    a.noter_tirage(QStringLiteral("notes"), QStringLiteral("p2"), QStringLiteral("t1"), 5, true, 1);
    a.noter_instantane(QStringLiteral("notes"), QStringLiteral("n1"), QStringLiteral("t1"), 5);
    a.noter_revision(7);
    a.poser_profil(Json{{"nom", "Awa"}});
    b.noter_depuis(QStringLiteral("eleves"), QStringLiteral("t1"));

    // This drops the time-stamps, the unfinished pull and the snapshot's resume point together,
    // for this account alone.
    a.oublier_les_horodatages();
    EXPECT_TRUE(a.ressources_tirees().isEmpty());
    EXPECT_FALSE(a.etat_tirage(QStringLiteral("notes")));
    EXPECT_FALSE(a.etat_instantane());
    EXPECT_EQ(a.revision_tiree(), 7);
    EXPECT_TRUE(a.profil());
    EXPECT_EQ(a.compter(QStringLiteral("eleves")), 1);
    EXPECT_EQ(b.ressources_tirees().size(), 1);
}

TEST_F(Suivi, UnePageEtSonEtatLandentEnsembleOuPasDuTout) {
    EXPECT_THROW(a.transaction([&] {
        a.poser(QStringLiteral("notes"), std::vector<Json>{{{"id", "n1"}}}, false, 3);
        a.noter_tirage(QStringLiteral("notes"), QStringLiteral("p2"), QStringLiteral("t0"), 3, true, 1);
        // Thrown after both writes, so there is something to undo. The exception must also leave
        // the transaction call with its type intact, for the caller to see the failure.
        throw base::ErreurBase(13, QStringLiteral("disque plein"));
    }),
                 base::ErreurBase);
    EXPECT_EQ(a.compter(QStringLiteral("notes")), 0);
    EXPECT_FALSE(a.etat_tirage(QStringLiteral("notes")));
}

TEST_F(Suivi, RevisionEtProfil) {
    a.noter_revision(3);
    a.noter_revision(4);
    b.noter_revision(9);
    EXPECT_EQ(a.revision_tiree(), 4);

    const Json moi = {{"identifiant", "awa"},
                      {"nom_complet", "Awa Traoré"},
                      {"ecoles", {{{"id", "s1"}, {"nom", "Lycée Askia Mohamed"}}}},
                      {"droits", {"scolarite", "compta_saisie"}},
                      {"enseignant", nullptr}};
    a.poser_profil(moi);
    EXPECT_EQ(a.profil(), moi);
    EXPECT_FALSE(b.profil());
    EXPECT_TRUE(soutien::valeur_brute(a.chemin(), "SELECT charge FROM profil").contains(QStringLiteral("Awa Traoré")));
    // A new profile replaces the old one without merging, so the name, schools and rights stored
    // before must be gone.
    a.poser_profil(Json{{"identifiant", "awa"}});
    EXPECT_EQ(a.profil(), Json({{"identifiant", "awa"}}));
}
