// CTest label: listes
// The absences screen: the subtitle from the server's own counts (over a bare server that counts
// more than it sends, or sends no row but homework due), its wording in the singular and plural,
// how a row reads (hours, a tone that follows the status code and never its label), where a row
// leads (the pupil the mirror's absence names, or the absence itself), and the list of the demo
// instance's school-life account. Each screen shown, read by its menu's « Actualiser », its rows
// double-clicked.
#include "ui/etablissement/listes_bureau.h"

#include "api/client.h"
#include "soutien/clavier_souris.h"
#include "soutien/serveur_json.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/api/listes_relais.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
namespace ae = api::etablissement;

// Reads the label the header shows, so the tests compare the displayed wording and not the value
// of the function that builds it.
QString sous_titre(const EcranTableau& e) { return e.entete->sous_titre->text(); }

// A bare server answering every request with the JSON `corps`.
using Brut = soutien::ServeurJson;

// One row as the server sends it. Only the id and the pupil's name depend on i, so a cell reading
// "Élève 1" identifies its row; the other fields are the same in every row.
Json absence(int i) {
    return Json{{"id", i},
                {"eleve", "Élève " + std::to_string(i)},
                {"classe_nom", "CM2"},
                {"date", "2026-01-10"},
                {"type_absence", "absence"},
                {"type_libelle", "Absence"},
                {"moment_libelle", "Matin"},
                {"heures", 2},
                {"statut", "en_attente"},
                {"statut_libelle", "En attente"}};
}

// Three servers, each with its own screen, take the subtitle through its forms: counts larger than
// the rows sent, counts without rows, then no data. Each server is declared before the screen that
// uses its client, so it is destroyed after it.
TEST(AbsencesBrut, le_sous_titre_dit_les_comptes_du_serveur) {
    Json lignes = Json::array();
    // 200 rows are sent against a total of 240: that gap brings in the closing clause about the
    // rows displayed.
    for (int i = 1; i <= 200; ++i) lignes.push_back(absence(i));
    Brut plein(Json{{"absences", lignes}, {"total", 240}, {"a_traiter", 3}, {"devoirs_a_rendre", 1}});
    EcranAbsences e(&plein.client, nullptr);
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    // The first figure is the server's total (240) and the last is the number of rows received
    // (200), so neither can stand in for the other.
    EXPECT_EQ(sous_titre(e), QStringLiteral("240 absences · 3 justificatifs à traiter · 1 devoir à rendre · les 200 "
                                            "plus récentes sont affichées"));
    ASSERT_EQ(e.tableau->rowCount(), 200);
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 0), QStringLiteral("Élève 1"));
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 2), QStringLiteral("10 janv. 2026"));

    // No row, but homework due: an empty table under the counts.
    Brut devoirs(Json{{"absences", Json::array()}, {"total", 0}, {"a_traiter", 0}, {"devoirs_a_rendre", 2}});
    EcranAbsences d(&devoirs.client, nullptr);
    ASSERT_TRUE(listes::lire(d));
    // The zero count of justifications leaves no clause, and with 0 rows for a total of 0 nothing
    // is said about a partial list.
    EXPECT_EQ(sous_titre(d), QStringLiteral("0 absences · 2 devoirs à rendre"));
    EXPECT_EQ(d.tableau->rowCount(), 0);

    // Nothing at all: the empty sentence.
    Brut rien(Json::object());
    // The reply has none of the expected keys; the reading must still succeed and count as an
    // empty list.
    EcranAbsences r(&rien.client, nullptr);
    ASSERT_TRUE(listes::lire(r));
    EXPECT_EQ(sous_titre(r), QStringLiteral("Aucune absence enregistrée sur cette école."));
}

TEST(Absences, resume_au_singulier_et_au_pluriel) {
    // Builds the counts and the rows independently, so a case can announce more absences than it
    // holds: vie(3, 5, 2, 3) has 3 rows for a total of 5.
    const auto vie = [](int lignes, long long total, long long a_traiter, long long devoirs) {
        ae::VieScolaire v{.total = total, .a_traiter = a_traiter, .devoirs_a_rendre = devoirs};
        for (int i = 0; i < lignes; ++i) v.lignes.append(ae::Absence{.identifiant = QString::number(i)});
        return v;
    };
    // A zero count drops its clause, and the displayed-rows clause appears only when the total
    // exceeds the rows. The total alone yields no text: 7 absences with no row and no homework
    // give an empty string, while one homework due is enough to bring the whole sentence back.
    const struct {
        ae::VieScolaire vie;
        const char* attendu;
    } cas[] = {
        {vie(1, 1, 1, 0), "1 absences · 1 justificatif à traiter"},
        {vie(2, 2, 0, 1), "2 absences · 1 devoir à rendre"},
        {vie(3, 5, 2, 3),
         "5 absences · 2 justificatifs à traiter · 3 devoirs à rendre · les 3 plus récentes sont affichées"},
        {vie(0, 0, 4, 0), ""},  // neither a row nor homework: nothing to say
        {vie(0, 7, 0, 0), ""},
        {vie(0, 7, 0, 1), "7 absences · 1 devoir à rendre · les 0 plus récentes sont affichées"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(resume_des_absences(c.vie), QString::fromUtf8(c.attendu));
    }
}

TEST(Absences, heures_type_et_ton_qui_suit_le_code) {
    // This test starts no server and never reads the list: the client only serves to construct the
    // screen, whose cells are then asked for directly.
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranAbsences e(&client, nullptr);
    // The first five fields are the input, the last five the expected reading. The second case
    // holds the fallbacks: an empty status label shows the code "en_attente", an empty type label
    // shows the type code "retard", 0 hours become a dash, and a date not in year-month-day form
    // is shown unchanged.
    const struct {
        const char* statut;
        const char* libelle;
        long long heures;
        const char* type_libelle;
        const char* date;
        QString etat, ton, heures_lues, type, date_lue;
    } cas[] = {
        {"justifiee", "Validée", 2, "Absence", "2026-01-10", "Validée", "ok", "2 h", "Absence", "10 janv. 2026"},
        {"en_attente", "", 0, "", "10/01/2026", "en_attente", "alerte", "\u2014", "retard", "10/01/2026"},
        {"non_justifiee", "Non justifiée", 1, "Retard", "2026-02-01", "Non justifiée", "erreur", "1 h", "Retard",
         "1 févr. 2026"},
        {"refusee", "Refusée", 3, "Absence", "2026-03-02", "Refusée", "erreur", "3 h", "Absence", "2 mars 2026"},
        // A label the server words as a settled state keeps the colour of its code.
        {"autre", "Justifiée", 4, "Absence", "2026-03-02", "Justifiée", "neutre", "4 h", "Absence", "2 mars 2026"},
        {"", "", 0, "Absence", "", "", "neutre", "\u2014", "Absence", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.statut);
        // The type code stays "retard" in every case, even under the label "Absence", so a cell
        // that took the code while a label exists would fail.
        const ae::Absence a{.identifiant = "1",
                            .eleve = "Awa Diop",
                            .classe = "CM2",
                            .date = QString::fromUtf8(c.date),
                            .type_absence = "retard",
                            .type_libelle = QString::fromUtf8(c.type_libelle),
                            .moment = "Matin",
                            .heures = c.heures,
                            .statut = QString::fromUtf8(c.statut),
                            .statut_libelle = QString::fromUtf8(c.libelle)};
        const std::vector<Valeur> cases = e.cellules(a);
        // Must stop the test when the count differs, since the lines below index up to cases[6].
        // Their std::get also throws if a cell holds the other kind of value, plain text or styled
        // cell.
        ASSERT_EQ(cases.size(), 7u);
        EXPECT_EQ(std::get<tableau::Cellule>(cases[0]), (tableau::Cellule{.texte = "Awa Diop", .fort = true}));
        EXPECT_EQ(std::get<QString>(cases[1]), QStringLiteral("CM2"));
        EXPECT_EQ(std::get<QString>(cases[2]), c.date_lue);
        EXPECT_EQ(std::get<QString>(cases[3]), c.type);
        EXPECT_EQ(std::get<QString>(cases[4]), QStringLiteral("Matin"));
        EXPECT_EQ(std::get<tableau::Cellule>(cases[5]), (tableau::Cellule{.texte = c.heures_lues, .nombre = true}));
        // Tones expected by code: "justifiee" gives ok, "en_attente" alerte, "non_justifiee" and
        // "refusee" erreur, and an unlisted or empty code neutre.
        EXPECT_EQ(std::get<tableau::Cellule>(cases[6]), (tableau::Cellule{.texte = c.etat, .ton = c.ton}));
    }
}

TEST(Absences, une_ligne_mene_a_l_eleve_du_miroir_ou_a_l_absence) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranAbsences e(&client, nullptr);
    // The three outcomes of the lookup: 41 is in the mirror with a pupil, 42 is not in it, 43 is
    // in it with a null pupil.
    const ae::Absence nommee{.identifiant = "41"}, inconnue{.identifiant = "42"}, sans_eleve{.identifiant = "43"};
    // Without a mirror: the absence itself.
    EXPECT_EQ(e.cible(nommee), (Cible{{QStringLiteral("absences"), QStringLiteral("41")}}));

    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir(dossier.chemin(), QStringLiteral("127.0.0.1|vie-scolaire"));
    // Identifiers are JSON numbers here but strings in the absence and in the target: "41" has to
    // match 41, and pupil 7 comes out as "7".
    miroir.poser(QStringLiteral("absences"), Json::parse(R"([{"id": 41, "eleve": 7, "date": "2026-01-10"},
                                                           {"id": 43, "eleve": null}])"));
    // The mirror is given to the screen already built, so the same absence 41 that led to itself
    // above now leads to its pupil.
    e.miroir = &miroir;
    const struct {
        const ae::Absence* absence;
        Cible attendue;
    } cas[] = {
        {&nommee, Cible{{QStringLiteral("eleves"), QStringLiteral("7")}}},
        {&inconnue, Cible{{QStringLiteral("absences"), QStringLiteral("42")}}},
        {&sans_eleve, Cible{{QStringLiteral("absences"), QStringLiteral("43")}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.absence->identifiant.toStdString());
        EXPECT_EQ(e.cible(*c.absence), c.attendue);
    }
    // An empty identifier opens nothing, mirror or not.
    EXPECT_EQ(e.cible(ae::Absence{}), (Cible{{QStringLiteral("absences"), QString()}}));
}

TEST(AbsencesInstance, la_liste_du_compte_de_vie_scolaire) {
    soutien::InstanceDemo instance;
    listes::Relais relais;
    auto client = listes::client_de(instance, relais, QString::fromUtf8(MIREVO_VIE_SCOLAIRE_IDENTIFIANT),
                                    QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    // The school is set on the client before any absence is read, taken from the first one the
    // account lists.
    client->ecole = valeurs::texte_de(client->get(QStringLiteral("/moi/"))["ecoles"][0], "id");
    // A direct reading through the same client, kept as the reference for the subtitle and the
    // rows of the screen.
    const auto [vie, provenance] = ae::absences(*client);
    // Without a row the comparison loop would check nothing and there would be no row 0 to
    // double-click.
    ASSERT_FALSE(vie.lignes.isEmpty());
    EcranAbsences e(client.get(), nullptr);
    std::vector<std::pair<bool, QString>> reseau;
    QObject::connect(&e, &ecran::EcranMetier::reseau, [&](bool l, const QString& d) { reseau.emplace_back(l, d); });
    // Forgets the requests made so far, the direct reading of the absences included; otherwise the
    // count of one below would not be the screen's alone.
    relais.adresses.clear();
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    EXPECT_EQ(relais.vers(QStringLiteral("/absences/")).size(), 1);
    EXPECT_EQ(sous_titre(e), resume_des_absences(vie));
    EXPECT_TRUE(sous_titre(e).startsWith(QString::number(vie.total) + QStringLiteral(" absences")));
    ASSERT_EQ(e.tableau->rowCount(), vie.lignes.size());
    for (int r = 0; r < vie.lignes.size(); ++r) {
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 0), vie.lignes[r].eleve);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 2), date_courte(vie.lignes[r].date));
    }
    ASSERT_FALSE(reseau.empty());
    // Only the last network signal is checked: reachable, with an empty detail.
    EXPECT_EQ(reseau.back(), (std::pair{true, QString()}));
    std::vector<QString> ouvertes;
    QObject::connect(&e, &EcranTableau::ouvrir_ressource,
                     [&](const QString& r, const QVariantMap&) { ouvertes.push_back(r); });
    // The whole list of opened resources is compared, so a double click that emitted the signal
    // twice would fail too.
    soutien::double_cliquer_la_ligne(e.tableau, 0);
    EXPECT_EQ(ouvertes, std::vector<QString>{QStringLiteral("absences")});  // no mirror: the absence itself
}

}  // namespace
