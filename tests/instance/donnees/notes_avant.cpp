// CTest label: donnees_justes
// The demo instance's grade write with the state each line replaces: written over that state,
// left alone when it already holds the line, refused as a conflict (409, « conflit », both states,
// a French sentence, the grid as it stands) when the mark changed elsewhere meanwhile, the other
// lines of the same write landing all the same; a line without it is written as before. And a
// grade sheet queued by the earlier workstation (every line, no replaced state) replays without
// writing over a mark changed elsewhere.
#include "api/client.h"
#include "api/enseignant.h"
#include "api/enseignant_notes.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Devoir {
    QString evaluation;
    std::vector<Json> lignes;  // as the server gave them
};

// The teacher's « Devoir n° 2 » of his first class, and its grid.
Devoir devoir_2(api::client::ClientApi& client) {
    Devoir d;
    const auto [ens, provenance] = api::enseignant::enseignement(client);
    if (ens.classes.isEmpty()) return d;
    const Json liste = client.get(QStringLiteral("/evaluations/?classe=") + ens.classes.front().identifiant);
    for (const Json& e : valeurs::champ(liste, "results"))
        if (valeurs::texte_ou_vide(e, "titre").startsWith(QStringLiteral("Devoir n° 2")) &&
            valeurs::champ(e, "modifiable") == true)
            d.evaluation = valeurs::texte_ou_vide(e, "id");
    if (d.evaluation.isEmpty()) return d;
    const Json grille = client.get(api::enseignant::chemin_du_tableau(d.evaluation));
    for (const Json& l : valeurs::champ(grille, "lignes"))
        if (valeurs::champ(l, "absent") != true) d.lignes.push_back(l);
    return d;
}

Json ligne(const Json& eleve, const char* valeur, const char* appreciation) {
    return Json{{"eleve", valeurs::champ(eleve, "eleve")},
                {"valeur", valeur ? Json(valeur) : Json()},
                {"absent", false},
                {"appreciation", appreciation}};
}

Json avec_avant(Json l, const Json& avant) {
    l["avant"] = Json{{"valeur", valeurs::champ(avant, "valeur")},
                      {"absent", valeurs::champ(avant, "absent")},
                      {"appreciation", valeurs::champ(avant, "appreciation")}};
    return l;
}

std::map<std::string, Json> par_eleve(const Json& grille) {
    std::map<std::string, Json> r;
    for (const Json& l : valeurs::champ(grille, "lignes")) r[valeurs::texte_ou_vide(l, "eleve").toStdString()] = l;
    return r;
}

std::string eleve(const Json& l) { return valeurs::texte_ou_vide(l, "eleve").toStdString(); }

struct NotesAvant : ::testing::Test {
    soutien::InstanceDemo instance;
    api::client::ClientApi prof{instance.racine_api()};
    Devoir d;
    QString chemin;
    void SetUp() override {
        prof.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
        d = devoir_2(prof);
        ASSERT_FALSE(d.evaluation.isEmpty());
        ASSERT_GE(d.lignes.size(), 4u);
        chemin = api::enseignant::chemin_du_tableau(d.evaluation);
    }
    soutien::InstanceDemo::Reponse poster(const Json& lignes) {
        return instance.appeler(QStringLiteral("POST"),
                                QStringLiteral("/evaluations/") + d.evaluation + QStringLiteral("/notes/"),
                                Json{{"notes", lignes}}, instance.jeton());
    }
    std::map<std::string, Json> grille() { return par_eleve(prof.get(chemin)); }
};

}  // namespace

TEST_F(NotesAvant, chaque_ligne_ecrite_sur_ce_qu_elle_remplace) {
    const Json& a = d.lignes[0];
    const Json& b = d.lignes[1];
    const Json& c = d.lignes[2];
    const Json& x = d.lignes[3];
    // Elsewhere, c changes after the teacher read the grid.
    ASSERT_EQ(poster(Json::array({ligne(c, "11.00", "Revu (direction)")})).statut, 200);

    // a over what was read; b already holds what is sent (an answer lost: nothing to do); c read
    // before it changed: refused; x without a replaced state: written whatever it held.
    Json b_tel_quel = ligne(b, nullptr, "");
    b_tel_quel["valeur"] = valeurs::champ(b, "valeur");
    b_tel_quel["appreciation"] = valeurs::champ(b, "appreciation");
    Json b_ancien = b;
    b_ancien["valeur"] = "0.25";
    const auto r = poster(Json::array({avec_avant(ligne(a, "7.5", "Repris"), a), avec_avant(b_tel_quel, b_ancien),
                                       avec_avant(ligne(c, "9", "Mieux"), c), ligne(x, "19", "Excellent")}));
    ASSERT_EQ(r.statut, 409) << r.corps.toStdString();
    EXPECT_EQ(valeurs::champ(r.json, "erreur"), "conflit");
    const QString nom_c = valeurs::texte_ou_vide(c, "nom_complet");
    EXPECT_EQ(valeurs::texte_ou_vide(r.json, "detail"),
              QStringLiteral("La note de ") + nom_c +
                  QStringLiteral(" a changé ailleurs depuis votre lecture, elle n'est pas remplacée. Les autres sont "
                                 "enregistrées."));
    const QList<api::enseignant::ConflitNote> conflits = api::enseignant::ConflitNote::depuis(r.json);
    ASSERT_EQ(conflits.size(), 1);
    EXPECT_EQ(conflits[0].eleve.toStdString(), eleve(c));
    EXPECT_EQ(conflits[0].nom_complet, nom_c);
    EXPECT_EQ(conflits[0].serveur.valeur, QStringLiteral("11.00"));
    EXPECT_EQ(conflits[0].serveur.appreciation, QStringLiteral("Revu (direction)"));
    EXPECT_EQ(conflits[0].poste.valeur, QStringLiteral("9.00"));
    EXPECT_EQ(conflits[0].poste.appreciation, QStringLiteral("Mieux"));
    // The grid as it stands comes with the refusal.
    EXPECT_EQ(valeurs::texte_ou_vide(par_eleve(valeurs::champ(r.json, "serveur"))[eleve(a)], "valeur"),
              QStringLiteral("7.50"));

    auto g = grille();
    EXPECT_EQ(valeurs::texte_ou_vide(g[eleve(a)], "valeur"), QStringLiteral("7.50"));
    EXPECT_EQ(g[eleve(b)], b);
    EXPECT_EQ(valeurs::texte_ou_vide(g[eleve(c)], "valeur"), QStringLiteral("11.00"));
    EXPECT_EQ(valeurs::texte_ou_vide(g[eleve(x)], "valeur"), QStringLiteral("19.00"));

    // The same write again (a replay whose answer was lost): only c is still refused.
    const auto encore = poster(Json::array({avec_avant(ligne(a, "7.5", "Repris"), a)}));
    EXPECT_EQ(encore.statut, 200) << encore.corps.toStdString();
    // Over the state the conflict showed, the teacher's mark goes; « 11 » names « 11.00 ».
    Json vu = g[eleve(c)];
    vu["valeur"] = "11";
    EXPECT_EQ(poster(Json::array({avec_avant(ligne(c, "9", "Mieux"), vu)})).statut, 200);
    EXPECT_EQ(valeurs::texte_ou_vide(grille()[eleve(c)], "valeur"), QStringLiteral("9.00"));
}

TEST_F(NotesAvant, une_ligne_refusee_n_ecrit_rien_meme_a_cote_d_un_conflit) {
    const Json& a = d.lignes[0];
    const Json& c = d.lignes[2];
    ASSERT_EQ(poster(Json::array({ligne(c, "11.00", "Revu")})).statut, 200);
    const auto r = poster(Json::array({avec_avant(ligne(a, "35", ""), a), avec_avant(ligne(c, "9", ""), c)}));
    EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
    auto g = grille();
    EXPECT_EQ(g[eleve(a)], a);
    EXPECT_EQ(valeurs::texte_ou_vide(g[eleve(c)], "valeur"), QStringLiteral("11.00"));
}

TEST_F(NotesAvant, une_feuille_gardee_par_la_version_d_avant_ne_remplace_rien_d_autrui) {
    soutien::DossierTemporaire dossier;
    const QString compte = QStringLiteral("demo|") + config::DEMO_ENSEIGNANT_IDENTIFIANT;
    const Json& a = d.lignes[0];
    const Json& x = d.lignes[1];
    {
        // As the earlier version queued it: every line of the grid, a changed, none naming what
        // it replaces. No gesture of this version writes that form: it is put in the queue.
        attente::FileDattente ancienne(dossier.chemin(), compte);
        Json notes_ = Json::array();
        for (const Json& l : d.lignes) {
            Json n = ligne(l, nullptr, "");
            n["valeur"] = valeurs::champ(l, "valeur");
            n["appreciation"] = valeurs::champ(l, "appreciation");
            if (eleve(l) == eleve(a)) n["valeur"] = "6.00";
            notes_.push_back(n);
        }
        ancienne.empiler(QStringLiteral("Notes — Devoir n° 2"), QStringLiteral("POST"), chemin,
                         Json{{"notes", notes_}, {"lignes", Json::array()}}, QStringLiteral("notes:") + d.evaluation);
        ancienne.fermer();
    }
    // Meanwhile the head changes x.
    ASSERT_EQ(poster(Json::array({ligne(x, "19.00", "Excellent (direction)")})).statut, 200);

    // The new version opens the queue and replays it.
    attente::FileDattente file(dossier.chemin(), compte);
    const std::vector<attente::Operation> gardees = file.file();
    ASSERT_EQ(gardees.size(), 1u);
    for (const Json& l : valeurs::champ(gardees.front().corps, "notes"))
        EXPECT_TRUE(valeurs::champ(l, "avant").is_object()) << json::compact(l);
    const synchro::Rapport rapport = synchro::rejouer(prof, file, nullptr);
    EXPECT_EQ(rapport.abandonnees, 1);
    EXPECT_EQ(file.nombre(), 0);

    // x keeps the head's mark, the lines nobody changed are as they were; the teacher's changed
    // mark and the head's are both kept with the refusal, to be settled on the grid.
    auto g = grille();
    EXPECT_EQ(valeurs::texte_ou_vide(g[eleve(x)], "valeur"), QStringLiteral("19.00"));
    for (std::size_t i = 2; i < d.lignes.size(); ++i) EXPECT_EQ(g[eleve(d.lignes[i])], d.lignes[i]);
    const std::optional<attente::Rejet> rejet = file.rejet(QStringLiteral("notes:") + d.evaluation);
    ASSERT_TRUE(rejet.has_value());
    QStringList en_conflit;
    for (const auto& c : api::enseignant::ConflitNote::depuis(rejet->reponse)) en_conflit << c.eleve;
    en_conflit.sort();
    QStringList attendus{QString::fromStdString(eleve(a)), QString::fromStdString(eleve(x))};
    attendus.sort();
    EXPECT_EQ(en_conflit, attendus);
    file.fermer();
}
