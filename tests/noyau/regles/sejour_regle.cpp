// CTest label: entrees_et_sorties
// The stay rule on rows as the instance writes them: who is in the school on a day, which months
// he owes and at which fee, for an enrolment on the year's first day, an arrival during the year,
// a departure, a return, a cancelled enrolment and a change of class to another fee; and who is
// in the school by his pupil row alone, as a local copy's class lists read it.
#include "regles/sejour.h"

#include <gtest/gtest.h>

namespace {

// An October–July year.
std::vector<std::pair<int, int>> annee() {
    std::vector<std::pair<int, int>> m;
    for (int k = 0; k < 10; ++k) m.emplace_back((9 + k) % 12 + 1, k < 3 ? 2026 : 2027);
    return m;
}

struct Cas {
    const char* nom;
    Json inscription;
    std::vector<long long> dus;         // October to July, at 8 000 a month
    std::vector<const char*> presents;  // days he is in
    std::vector<const char*> absents;   // days he is not
};

TEST(SejourRegle, QuiEstDansLEcoleEtCeQuIlDoit) {
    const long long m = 8000;
    const Cas cas[] = {
        {"inscrit au premier jour",
         Json{{"statut", "validee"}, {"date_inscription", "2026-09-20"}},
         {m, m, m, m, m, m, m, m, m, m},
         {"2026-10-01", "2027-07-31"},
         {}},
        {"arrivé le 15 janvier",
         Json{{"statut", "validee"}, {"date_inscription", "2027-01-15"}},
         {0, 0, 0, m, m, m, m, m, m, m},
         {"2027-01-15"},
         {"2027-01-14", "2026-10-01"}},
        {"parti le 14 janvier: janvier commencé reste dû",
         Json{{"statut", "validee"},
              {"date_inscription", "2026-10-01"},
              {"sorties", Json::array({Json{{"depart", "2027-01-14"}, {"retour", nullptr}}})}},
         {m, m, m, m, 0, 0, 0, 0, 0, 0},
         {"2027-01-13"},
         {"2027-01-14", "2027-03-01"}},
        {"parti le 1er février: février n'est pas dû",
         Json{{"statut", "validee"},
              {"date_inscription", "2026-10-01"},
              {"sorties", Json::array({Json{{"depart", "2027-02-01"}, {"retour", nullptr}}})}},
         {m, m, m, m, 0, 0, 0, 0, 0, 0},
         {"2027-01-31"},
         {"2027-02-01"}},
        {"parti en janvier, revenu en mars",
         Json{{"statut", "validee"},
              {"date_inscription", "2026-10-01"},
              {"sorties", Json::array({Json{{"depart", "2027-01-14"}, {"retour", "2027-03-10"}}})}},
         {m, m, m, m, 0, m, m, m, m, m},
         {"2027-01-13", "2027-03-10"},
         {"2027-02-15", "2027-03-09"}},
        {"inscription annulée",
         Json{{"statut", "annulee"}, {"date_inscription", "2026-10-01"}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {},
         {"2026-10-01", "2027-01-10"}},
        {"changé pour une classe à 11 000 le 4 février",
         Json{{"statut", "validee"},
              {"date_inscription", "2026-10-01"},
              {"paliers", Json::array({Json{{"jour", "2027-02-04"}, {"mensualite", 11000}}})}},
         {m, m, m, m, 11000, 11000, 11000, 11000, 11000, 11000},
         {"2027-02-04"},
         {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const sejour::Sejour s = sejour::depuis(c.inscription);
        EXPECT_EQ(sejour::dus_des_mois(s, annee(), 10 * m, 0), c.dus);
        for (const char* j : c.presents) EXPECT_TRUE(sejour::present(s, QDate::fromString(j, Qt::ISODate))) << j;
        for (const char* j : c.absents) EXPECT_FALSE(sejour::present(s, QDate::fromString(j, Qt::ISODate))) << j;
    }
}

TEST(SejourRegle, LeDepartEstNommeParSonJour) {
    const sejour::Sejour s =
        sejour::depuis(Json{{"statut", "validee"}, {"sorties", Json::array({Json{{"depart", "2027-01-14"}}})}});
    EXPECT_EQ(sejour::parti_depuis(s, QDate(2027, 2, 1)), QDate(2027, 1, 14));
    EXPECT_FALSE(sejour::parti_depuis(s, QDate(2027, 1, 13)).has_value());
    EXPECT_EQ(sejour::depart_ecrit(QStringLiteral("Awa Diallo"), QDate(2027, 1, 14)),
              QStringLiteral("Awa Diallo a quitté l'établissement le 14/01/2027"));
}

// A pupil row as the instance writes it: his state, his departures, the enrolment that puts him
// in his class cancelled or not.
TEST(SejourRegle, LaLigneDeLEleveDitSIlEstDansLEcole) {
    const struct {
        const char* nom;
        Json eleve;
        std::vector<const char*> presents, absents;
    } cas[] = {
        {"actif, jamais parti", Json{{"is_active", true}, {"etat", "actif"}}, {"2026-10-01", "2027-06-30"}, {}},
        {"parti le 14 janvier",
         Json{{"is_active", false},
              {"etat", "inactif"},
              {"date_depart", "2027-01-14"},
              {"sorties", Json::array({Json{{"depart", "2027-01-14"}, {"retour", nullptr}}})}},
         {"2027-01-13"},
         {"2027-01-14", "2027-05-02"}},
        {"parti puis revenu le 10 mars",
         Json{{"is_active", true},
              {"etat", "actif"},
              {"sorties", Json::array({Json{{"depart", "2027-01-14"}, {"retour", "2027-03-10"}}})}},
         {"2027-01-13", "2027-03-10"},
         {"2027-02-01"}},
        {"inactif sans départ noté: hors de l'école depuis toujours",
         Json{{"etat", "inactif"}},
         {},
         {"2026-10-01", "2027-03-01"}},
        {"inactif, son jour de départ seul noté",
         Json{{"is_active", false}, {"date_depart", "2027-02-01"}},
         {"2027-01-31"},
         {"2027-02-01"}},
        {"son inscription annulée", Json{{"is_active", true}, {"sans_inscription", true}}, {}, {"2026-10-01"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const char* j : c.presents)
            EXPECT_TRUE(sejour::eleve_present(c.eleve, QDate::fromString(j, Qt::ISODate))) << j;
        for (const char* j : c.absents)
            EXPECT_FALSE(sejour::eleve_present(c.eleve, QDate::fromString(j, Qt::ISODate))) << j;
    }
}

}  // namespace
