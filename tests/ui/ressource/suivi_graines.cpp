// CTest label: bureau_usage
// The demo school as the office's lists read it from the instance: every list the office opens
// holds rows, the columns those lists show are filled on every row, the chart of journals holds
// each code once with its label and type, and the rooms are those the timetable names.
#include "soutien/banc_des_parcours.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

struct Liste {
    const char* ressource;
    std::vector<const char*> remplies;  // keys every row fills
};

// Each key is looked up in the JSON rows the server returns for that resource, so an entry must
// use the row's own key names. One row with a blank key is enough to fail its list.
const Liste LISTES[] = {
    {"salles", {"nom", "capacite", "type_salle"}},
    {"modeles-paie", {"pays", "libelle", "date_effet"}},
    {"rubriques-paie", {"code", "libelle", "nature", "base"}},
    {"modeles-documents", {"nom", "type_document", "ecole"}},
    {"documents-delivres", {"reference", "eleve_nom", "delivre_le", "delivre_par_nom", "code_verification"}},
    {"affectations-surveillance", {"user", "annee_scolaire"}},
    {"depenses-recurrentes", {"libelle", "montant", "frequence", "date_debut"}},
    {"budgets", {"annee_scolaire", "budget_prevu"}},
    {"budgets-categorie", {"budget", "categorie", "montant_prevu"}},
    {"remplacements", {"absent", "remplacant", "date_debut", "date_fin"}},
    {"personnel", {"est_actif"}},
    {"ecoles-externes", {"pays"}},
    {"conges", {"nb_jours", "portee"}},
    {"pieces-comptables", {"numero_piece"}},
    {"comptes", {"last_login"}},
};

// Only null and the empty string count as blank: `est_actif` at false or `nb_jours` at 0 passes as
// filled.
bool rempli(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    // The type test has to come before `get_ref`, which throws when the value is not a string; a
    // number such as 40 stops at `!v.is_string()` and counts as filled.
    return !v.is_null() && !(v.is_string() && v.get_ref<const std::string&>().empty());
}

}  // namespace

TEST(BureauSuiviGraines, LesListesDuBureauOntDesLignesEtLeursColonnesSontRemplies) {
    for (const Liste& l : LISTES) {
        SCOPED_TRACE(l.ressource);
        const std::vector<Json> lignes = lignes_du_serveur(QString::fromLatin1(l.ressource));
        // An empty list would otherwise pass unnoticed, since the loop below would have no row to
        // check. EXPECT rather than ASSERT lets the remaining lists be tested after a failure.
        EXPECT_FALSE(lignes.empty()) << "the demo school has " << l.ressource;
        for (const Json& ligne : lignes)
            for (const char* cle : l.remplies) EXPECT_TRUE(rempli(ligne, cle)) << cle << " in " << ligne.dump();
    }
}

TEST(BureauSuiviGraines, LesJournauxSontUniquesEtNommes) {
    const std::vector<Json> journaux = lignes_du_serveur(QStringLiteral("journaux"));
    ASSERT_FALSE(journaux.empty());
    // A closed set: a journal whose type is not among these five fails the test.
    const QSet<QString> types = {QStringLiteral("achats"), QStringLiteral("ventes"), QStringLiteral("tresorerie"),
                                 QStringLiteral("paie"), QStringLiteral("od")};
    QSet<QString> codes;
    for (const Json& j : journaux) {
        const QString code = texte_de(j, "code");
        // Looked up before the insertion, or every code would find itself and be reported as a
        // duplicate.
        EXPECT_FALSE(codes.contains(code)) << "journal " << code.toStdString() << " twice";
        codes.insert(code);
        EXPECT_FALSE(texte_de(j, "intitule").isEmpty()) << j.dump();
        EXPECT_TRUE(types.contains(texte_de(j, "type_journal"))) << j.dump();
    }
    EXPECT_TRUE(codes.contains(QStringLiteral("CA")) && codes.contains(QStringLiteral("OD")));
}

TEST(BureauSuiviGraines, LesSallesSontCellesDeLEmploiDuTemps) {
    // Both sets hold "school|room" keys, so "e1|Salle 2" and "e2|Salle 2" stay two different
    // rooms.
    QSet<QString> salles, nommees;
    for (const Json& s : lignes_du_serveur(QStringLiteral("salles")))
        salles.insert(texte_de(s, "ecole") + QLatin1Char('|') + texte_de(s, "nom"));
    // A slot without a room is left out; it would add "e1|", a key that matches no named room.
    for (const Json& c : lignes_du_serveur(QStringLiteral("creneaux")))
        if (!texte_de(c, "salle").isEmpty())
            nommees.insert(texte_de(c, "ecole") + QLatin1Char('|') + texte_de(c, "salle"));
    ASSERT_FALSE(nommees.isEmpty());
    // The inclusion is checked one way: a room that no slot names is accepted.
    for (const QString& n : nommees) EXPECT_TRUE(salles.contains(n)) << n.toStdString();
    bool salle_1_a_4 = true;
    for (int k = 1; k <= 4; ++k) {
        bool trouvee = false;
        // The bar in the suffix ties the match to the whole name: for k = 1, "e1|Salle 1" matches
        // but "e1|Salle 11" and "e1|Grande Salle 1" do not. Any school may supply the room, so the
        // four can come from different schools.
        for (const QString& s : salles) trouvee = trouvee || s.endsWith(QStringLiteral("|Salle ") + QString::number(k));
        salle_1_a_4 = salle_1_a_4 && trouvee;
    }
    EXPECT_TRUE(salle_1_a_4);
}
