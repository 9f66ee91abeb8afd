// CTest label: fiche_eleve
// The pupil's record rebuilt from a mirror of rows written straight into SQLite, and the text of
// a server value.
#include "stockage/miroir.h"
#include "socle/json.h"
#include "soutien/soutien.h"
#include "ui/fiche/fiche_eleve.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks how fiche::depuis_le_miroir turns a pupil's row and the mirror's lists into one record:
// which enrolment is current, which payments and absences are kept and in what order, and which
// keys stay null. The record tests write rows through MiroirDeFiche, build the record for AWA,
// then read the returned Json by key. Enrolments and absences reach the pupil through "eleve",
// payments through the "inscription" they name, so a payment counts only with its enrolment in
// place. The last test needs no mirror and covers the text helpers.
const QString COMPTE = QStringLiteral("127.0.0.1:8765|demo");

// Members are destroyed in reverse order, so the folder, declared first, outlives the mirror whose
// files it holds; the mirror is closed before either goes.
struct MiroirDeFiche {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<miroir::Miroir> miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
    ~MiroirDeFiche() { miroir->fermer(); }
    void poser(const QString& nom, const std::vector<Json>& lignes) const { miroir->poser(nom, lignes, false); }
};

// Keeps order and duplicates, so one comparison checks content and sequence together. Every entry
// must have an "id", because looking up a missing key in a const Json is undefined.
QStringList ids(const Json& liste) {
    QStringList l;
    for (const Json& v : liste) l << json::chaine(v["id"]);
    return l;
}

// "e1" is the id the rows below refer to. The status, its tone and the phone without a guardian's
// name are filled in so that the tests can see what the record blanks, keeps or refuses to build
// from them.
const Json AWA = Json{{"id", "e1"},
                      {"nom_complet", "Awa Diarra"},
                      {"classe", "c1"},
                      {"classe_nom", "CM2 A"},
                      {"statut_libelle", "Radiée"},
                      {"ton", "coral"},
                      {"tuteur_telephone", "70 00 00 00"}};

TEST(FicheDepuisLeMiroir, LInscriptionCouranteEstLaPremiereValideeSinonLaPremiere) {
    struct Cas {
        const char* statuts[3];
        const char* courante;
    };
    // With two validated rows the earlier, i2, wins over i3; with none, i1 is taken even though it
    // is only pending.
    for (const Cas& cas : {Cas{{"en_attente", "validee", "validee"}, "i2"}, Cas{{"en_attente", "annulee", ""}, "i1"}}) {
        MiroirDeFiche m;
        std::vector<Json> inscriptions;
        for (int k = 0; k < 3; ++k)
            inscriptions.push_back(Json{{"id", "i" + std::to_string(k + 1)},
                                        {"eleve", "e1"},
                                        {"statut", cas.statuts[k]},
                                        {"classe_nom", "Classe " + std::to_string(k + 1)},
                                        {"annee_libelle", "2026-2027"}});
        // Validated but another pupil's: it must be neither the current enrolment nor in the list.
        inscriptions.push_back(Json{{"id", "autre"}, {"eleve", "e2"}, {"statut", "validee"}});
        m.poser(QStringLiteral("inscriptions"), inscriptions);
        const Json f = fiche::depuis_le_miroir(m.miroir.get(), AWA);
        EXPECT_EQ(f["inscription"]["id"], cas.courante) << cas.courante;
        // The rows hold neither field, yet the two differ: the date is present as null, while the
        // class key is left out.
        EXPECT_EQ(f["inscription"]["date_inscription"], nullptr);
        EXPECT_EQ(f["inscription"].count("classe"), 0u);
        // The list keeps the pupil's enrolments whatever their status, in the order written.
        EXPECT_EQ(ids(f["scolarite"]["inscriptions"]), (QStringList{"i1", "i2", "i3"}));
    }
}

TEST(FicheDepuisLeMiroir, LesVersementsSansLesAnnulesEtAuPlusCent) {
    MiroirDeFiche m;
    m.poser(QStringLiteral("inscriptions"), {Json{{"id", "i1"}, {"eleve", "e1"}, {"statut", "validee"}},
                                             Json{{"id", "i2"}, {"eleve", "e1"}, {"statut", "validee"}}});
    std::vector<Json> versements;
    // Arrival order mixes the two enrolments; the record takes the first enrolment's payments first.
    for (int k = 0; k < 120; ++k)
        versements.push_back(
            Json{{"id", "v" + std::to_string(k)}, {"inscription", k % 2 ? "i1" : "i2"}, {"statut", "paye"}});
    // Cancelled rows must go before the cut at 100: counted first, this one would take a place
    // after v119 and leave 99 payments.
    versements.push_back(Json{{"id", "annule"}, {"inscription", "i1"}, {"statut", "annule"}});
    m.poser(QStringLiteral("encaissements"), versements);
    const Json f = fiche::depuis_le_miroir(m.miroir.get(), AWA);
    const QStringList pris = ids(f["scolarite"]["versements"]);
    // Stops the test here on a wrong size, since at(59) and at(60) below need that many entries.
    ASSERT_EQ(pris.size(), 100);
    EXPECT_EQ(pris.first(), QStringLiteral("v1"));
    // The 60 odd numbers, v1 to v119, belong to i1 and fill places 0 to 59; i2 gives the 40 left,
    // v0 to v78 by twos.
    EXPECT_EQ(pris.at(59), QStringLiteral("v119"));
    EXPECT_EQ(pris.at(60), QStringLiteral("v0"));
    EXPECT_EQ(pris.last(), QStringLiteral("v78"));
    EXPECT_FALSE(pris.contains(QStringLiteral("annule")));

    // Few payments: the one without a state stays, the cancelled one goes.
    MiroirDeFiche petit;
    petit.poser(QStringLiteral("inscriptions"), {Json{{"id", "i1"}, {"eleve", "e1"}}});
    petit.poser(QStringLiteral("encaissements"), {Json{{"id", "sans"}, {"inscription", "i1"}},
                                                  Json{{"id", "annule"}, {"inscription", "i1"}, {"statut", "annule"}},
                                                  Json{{"id", "paye"}, {"inscription", "i1"}, {"statut", "paye"}}});
    EXPECT_EQ(ids(fiche::depuis_le_miroir(petit.miroir.get(), AWA)["scolarite"]["versements"]),
              (QStringList{"sans", "paye"}));
}

TEST(FicheDepuisLeMiroir, LesCentAbsencesLesPlusRecentesSansHeures) {
    MiroirDeFiche m;
    std::vector<Json> absences;
    for (int k = 0; k < 150; ++k) {
        // ISO dates sort as text in calendar order. Rows are written oldest first, so a149
        // (2026-05-30) leading and a50 (2026-02-20) closing prove a descending sort made before
        // the cut.
        const QString jour = QDate(2026, 1, 1).addDays(k).toString(Qt::ISODate);
        absences.push_back(Json{{"id", "a" + std::to_string(k)}, {"eleve", "e1"}, {"date", jour.toStdString()}});
    }
    // Later than all of the pupil's own dates, so it would come first if absences were not
    // filtered by pupil.
    absences.push_back(Json{{"id", "autre"}, {"eleve", "e2"}, {"date", "2027-01-01"}});
    m.poser(QStringLiteral("absences"), absences);
    const Json f = fiche::depuis_le_miroir(m.miroir.get(), AWA);
    const QStringList pris = ids(f["absences"]["lignes"]);
    ASSERT_EQ(pris.size(), 100);
    EXPECT_EQ(pris.first(), QStringLiteral("a149"));
    EXPECT_EQ(pris.last(), QStringLiteral("a50"));
    // The key must exist and be null: unknown hours are not zero hours.
    EXPECT_TRUE(f["absences"].contains("heures"));
    EXPECT_EQ(f["absences"]["heures"], nullptr);
}

TEST(FicheDepuisLeMiroir, CeQueSeulLeServeurSaitEstNulEtLEtatSEfface) {
    MiroirDeFiche m;
    const Json f = fiche::depuis_le_miroir(m.miroir.get(), AWA);
    // A phone without a guardian's name is no guardian.
    EXPECT_EQ(f["tuteur"], nullptr);
    // AWA carries "Radiée" and "coral", so empty texts here show that the row's own values were
    // overwritten.
    EXPECT_EQ(f["eleve"]["statut_libelle"], "");
    EXPECT_EQ(f["eleve"]["ton"], "");
    EXPECT_EQ(f["eleve"]["tuteur_telephone"], "70 00 00 00");
    for (const char* cle : {"echeancier", "reste_a_payer", "credit", "resultats", "inscription"})
        EXPECT_EQ(f[cle], nullptr) << cle;
    EXPECT_FALSE(f.contains("documents"));
    QStringList cles;
    for (const auto& [cle, v] : f.items()) cles << QString::fromStdString(cle);
    // The expected order is not alphabetical, so this also pins the order in which the keys are
    // inserted.
    EXPECT_EQ(cles, (QStringList{"eleve", "tuteur", "inscription", "echeancier", "reste_a_payer", "credit", "resultats",
                                 "periodes", "absences", "scolarite"}));

    // A guardian's name alone gives a guardian of empty texts and no identifier; no mirror, empty lists.
    Json avec = AWA;
    avec["tuteur_nom"] = "Fanta Diarra";
    const Json g = fiche::depuis_le_miroir(nullptr, avec);
    // Whole-object equality, so an extra key such as an id would fail; the phone comes from the
    // pupil's "tuteur_telephone".
    EXPECT_EQ(g["tuteur"], (Json{{"nom_complet", "Fanta Diarra"},
                                 {"lien_libelle", ""},
                                 {"telephone", "70 00 00 00"},
                                 {"quartier", ""},
                                 {"profession", ""}}));
    EXPECT_TRUE(g["scolarite"]["inscriptions"].empty());
    EXPECT_TRUE(g["scolarite"]["versements"].empty());
    EXPECT_TRUE(g["absences"]["lignes"].empty());
}

TEST(FicheTexte, LeTexteDUneValeurDuServeur) {
    // The text depends on the Json type, not just the value: 12 and 12.0 are equal numbers but
    // print differently. Booleans are capitalised and null gives an empty text.
    const std::vector<std::pair<Json, QString>> cas = {
        {Json(12), QStringLiteral("12")},       {Json(12.0), QStringLiteral("12.0")},
        {Json(12.5), QStringLiteral("12.5")},   {Json(true), QStringLiteral("True")},
        {Json(false), QStringLiteral("False")}, {Json(nullptr), QString()},
        {Json("Awa"), QStringLiteral("Awa")},
    };
    for (const auto& [valeur, attendu] : cas) EXPECT_EQ(fiche::_texte(valeur), attendu) << valeur.dump();
    // Blanks alone count as empty and give the dash, while 0 is a real value and stays.
    EXPECT_EQ(fiche::_ou_tiret(Json("   ")), QStringLiteral("\u2014"));
    EXPECT_EQ(fiche::_ou_tiret(Json(0)), QStringLiteral("0"));
}

}  // namespace
