// CTest label: equipe_pedagogique
// The teaching-team screen's saves on the demo instance: a removal, a creation and the head
// teacher set to nobody, online and with the instance stopped (kept, shown at once, replayed
// once); a class changed on the server since it was read (409) and a teacher of the other school
// (400), refused with the server's sentence, with the writes before the refusal done once only.
#include "equipe_pedagogique_poste.h"
#include "soutien/acces/etablissement.h"

#include <QUuid>

#include <algorithm>

namespace {

using namespace essai_equipe;

const QString CLASSE = QStringLiteral("6e année A");

// The three changes of a save: the first held subject emptied, the first free subject given the
// first listed teacher, the head teacher set to nobody. Returns (removed assignment, subject given).
std::pair<QString, QString> trois_changements(Poste& p) {
    EcranEquipe& e = *p.ecran;
    int tenue = -1, libre = -1;
    for (int r = 0; r < e.tableau->rowCount(); ++r) {
        const bool prise = !p.ligne(r)->currentData().toString().isEmpty();
        if (prise && tenue < 0) tenue = r;
        if (!prise && libre < 0) libre = r;
    }
    EXPECT_GE(tenue, 0);
    EXPECT_GE(libre, 0);
    if (tenue < 0 || libre < 0) return {};
    const QString retiree = e.rangees[static_cast<std::size_t>(tenue)].affectation;
    Poste::prendre(p.ligne(tenue), 0);
    Poste::prendre(p.ligne(libre), 1);
    Poste::prendre(e.choix_principal, 0);
    return {retiree, e.rangees[static_cast<std::size_t>(libre)].matiere};
}

std::vector<Json> de_la_classe(miroir::Miroir& m, const QString& classe) {
    return m.lister(QStringLiteral("affectations-enseignant"), QString(),
                    Json{{"classe", miroir::meme_texte(json::utf8(classe))}});
}

bool contient(const std::vector<Json>& lignes, const QString& id) {
    return std::any_of(lignes.begin(), lignes.end(), [&](const Json& l) { return t(l, "id") == id; });
}

TEST(EquipeEcritures, en_ligne_trois_changements_puis_rien) {
    soutien::InstanceDemo instance;
    Poste p(instance, true, 1);
    const Json classe = p.classe_nommee(CLASSE);
    const QString id = t(classe, "id");
    p.voir_la_classe(id);
    const QString premier = t(p.ecran->enseignants.front(), "id");
    const auto [retiree, matiere] = trois_changements(p);
    ASSERT_FALSE(retiree.isEmpty());
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "3 changements enregistrés.");
    EXPECT_EQ(p.ecran->bandeau->ton, "info");
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.files, 0);
    EXPECT_EQ(p.reseau.back(), std::make_pair(true, QString()));

    // On the server: the assignment gone, the new one under a UUID the workstation drew, the class
    // without head teacher.
    api::client::ClientApi lecteur = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const std::vector<Json> servies = affectations_du_serveur(lecteur, id);
    EXPECT_FALSE(contient(servies, retiree));
    std::vector<Json> nouvelles;
    for (const Json& a : servies)
        if (t(a, "matiere") == matiere) nouvelles.push_back(a);
    ASSERT_EQ(nouvelles.size(), 1u);
    const QString cree = t(nouvelles.front(), "id");
    EXPECT_FALSE(QUuid::fromString(cree).isNull()) << cree.toStdString();
    EXPECT_EQ(QUuid::fromString(cree).version(), QUuid::Random);
    EXPECT_EQ(t(nouvelles.front(), "reference_client"), cree);
    EXPECT_EQ(t(nouvelles.front(), "enseignant"), premier);
    EXPECT_TRUE(lecteur.get("/ressources/classes/" + id + "/")["professeur_principal"].is_null());
    // In the mirror, as the server answered.
    const std::vector<Json> miroir_ = de_la_classe(p.miroir, id);
    EXPECT_FALSE(contient(miroir_, retiree));
    ASSERT_TRUE(contient(miroir_, cree));
    EXPECT_TRUE(p.miroir.lire("classes", id).value()["professeur_principal"].is_null());

    // Reloaded on the first class; the same class again: nothing left to change.
    EXPECT_EQ(p.ecran->choix_classe_->currentIndex(), 0);
    p.voir_la_classe(id);
    EXPECT_EQ(p.ecran->choix_principal->currentIndex(), 0);
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "Rien n'a changé.");
}

TEST(EquipeEcritures, sans_reseau_garde_montre_puis_rejoue_une_fois) {
    soutien::InstanceDemo instance;
    Poste p(instance, true, 1);
    const Json classe = p.classe_nommee(CLASSE);
    const QString id = t(classe, "id");
    p.voir_la_classe(id);
    const QString premier = t(p.ecran->enseignants.front(), "id");
    const QString nom_premier = essai::acces(*p.ecran)._nom(premier);
    instance.arreter();
    const auto [retiree, matiere] = trois_changements(p);
    ASSERT_FALSE(retiree.isEmpty());
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "3 changements gardés sur ce poste, envoyés au retour de la connexion.");
    EXPECT_EQ(p.ecran->bandeau->ton, "alerte");
    EXPECT_EQ(p.files, 1);
    EXPECT_NE(std::find(p.reseau.begin(), p.reseau.end(), std::make_pair(false, QStringLiteral("gardé sur ce poste"))),
              p.reseau.end());

    // Three waiting writes, each under its identifier.
    const std::vector<attente::Operation> ops = p.file.file();
    ASSERT_EQ(ops.size(), 3u);
    std::map<QString, const attente::Operation*> par_methode;
    for (const auto& o : ops) par_methode[o.methode] = &o;
    ASSERT_EQ(par_methode.size(), 3u);
    EXPECT_EQ(par_methode["DELETE"]->identifiant, "suppr:" + retiree);
    EXPECT_EQ(par_methode["DELETE"]->url, "/ressources/affectations-enseignant/" + retiree + "/");
    const attente::Operation& post = *par_methode["POST"];
    const QString cree = t(post.corps, "id");
    EXPECT_EQ(QUuid::fromString(cree).version(), QUuid::Random);
    EXPECT_EQ(t(post.corps, "reference_client"), cree);
    EXPECT_EQ(post.identifiant, "equipe:" + cree);
    EXPECT_TRUE(post.creation);
    EXPECT_EQ(post.libelle, "Équipe " + CLASSE + " : post");
    EXPECT_EQ(par_methode["PATCH"]->identifiant, "principal:" + id);
    EXPECT_TRUE(par_methode["PATCH"]->corps.contains("professeur_principal"));
    EXPECT_TRUE(par_methode["PATCH"]->corps["professeur_principal"].is_null());
    EXPECT_EQ(par_methode["PATCH"]->corps["si_inchange_depuis"], classe["updated_at"]);

    // The mirror shows the new team at once, with its names.
    const std::vector<Json> miroir_ = de_la_classe(p.miroir, id);
    EXPECT_FALSE(contient(miroir_, retiree));
    const Json locale = p.miroir.lire(QStringLiteral("affectations-enseignant"), cree).value();
    EXPECT_EQ(locale["_local"], true);
    EXPECT_EQ(t(locale, "enseignant_nom"), nom_premier);
    EXPECT_EQ(t(locale, "classe_nom"), CLASSE);
    EXPECT_FALSE(t(locale, "matiere_nom").isEmpty());
    const Json classe_locale = p.miroir.lire(QStringLiteral("classes"), id).value();
    EXPECT_TRUE(classe_locale["professeur_principal"].is_null());
    EXPECT_EQ(t(classe_locale, "professeur_principal_nom"), "");
    EXPECT_EQ(classe_locale["_local"], true);
    p.voir_la_classe(id);
    int rang = -1;
    for (int r = 0; r < p.ecran->tableau->rowCount(); ++r)
        if (p.ecran->rangees[static_cast<std::size_t>(r)].matiere == matiere) rang = r;
    ASSERT_GE(rang, 0);
    EXPECT_EQ(p.ligne(rang)->currentText(), nom_premier);
    EXPECT_EQ(p.ecran->choix_principal->currentIndex(), 0);

    // Back online, the replay sends each write once.
    instance.redemarrer();
    p.client.connecter(instance.identifiant(), instance.mot_de_passe());
    synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.file.nombre(), 0);
    api::client::ClientApi lecteur = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const std::vector<Json> servies = affectations_du_serveur(lecteur, id);
    EXPECT_FALSE(contient(servies, retiree));
    EXPECT_EQ(std::count_if(servies.begin(), servies.end(), [&](const Json& a) { return t(a, "matiere") == matiere; }),
              1);
    EXPECT_TRUE(contient(servies, cree));
    EXPECT_TRUE(lecteur.get("/ressources/classes/" + id + "/")["professeur_principal"].is_null());
}

TEST(EquipeEcritures, classe_changee_sur_le_serveur_refusee_409) {
    soutien::InstanceDemo instance;
    Poste p(instance);
    const Json classe = p.classe_nommee(CLASSE);
    const QString id = t(classe, "id");
    p.voir_la_classe(id);
    // Someone else changes the class after it was read.
    const QString jeton = instance.jeton();
    ASSERT_EQ(instance.appeler("PATCH", "/ressources/classes/" + id + "/", Json{{"salle", "B12"}}, jeton).statut, 200);
    const auto perime =
        instance.appeler("PATCH", "/ressources/classes/" + id + "/",
                         Json{{"professeur_principal", nullptr}, {"si_inchange_depuis", classe["updated_at"]}}, jeton);
    ASSERT_EQ(perime.statut, 409);
    const QString phrase = QString::fromStdString(perime.json.value("detail", std::string()));
    ASSERT_FALSE(phrase.isEmpty());

    Poste::prendre(p.ecran->choix_principal, 0);
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "L'établissement a répondu : " + phrase);
    EXPECT_EQ(p.ecran->bandeau->ton, "erreur");
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(t(p.miroir.lire("classes", id).value(), "professeur_principal"), t(classe, "professeur_principal"));
    // The choice stays as entered.
    EXPECT_EQ(p.ecran->choix_principal->currentIndex(), 0);
}

TEST(EquipeEcritures, enseignant_de_l_autre_ecole_refuse_400_sans_rien_creer_deux_fois) {
    soutien::InstanceDemo instance;
    Poste p(instance, false, 3);
    EcranEquipe& e = *p.ecran;
    const Json classe = p.classe_nommee(CLASSE);
    const QString id = t(classe, "id");
    p.voir_la_classe(id);
    // A teacher of each school among the listed ones.
    int d_ici = -1, d_ailleurs = -1;
    for (int i = 0; i < static_cast<int>(e.enseignants.size()); ++i) {
        const QString ecole = t(e.enseignants[static_cast<std::size_t>(i)], "ecole");
        if (ecole == p.premiere_ecole && d_ici < 0) d_ici = i;
        if (ecole == p.autre_ecole && d_ailleurs < 0) d_ailleurs = i;
    }
    ASSERT_GE(d_ici, 0);
    ASSERT_GE(d_ailleurs, 0);
    const QString ailleurs = t(e.enseignants[static_cast<std::size_t>(d_ailleurs)], "id");
    // The instance's own word on such an assignment.
    const auto refus =
        instance.appeler("POST", "/ressources/affectations-enseignant/",
                         Json{{"enseignant", json::utf8(ailleurs)}, {"classe", json::utf8(id)}}, instance.jeton());
    ASSERT_EQ(refus.statut, 400);
    const QString phrase = QString::fromStdString(refus.json.value("detail", std::string()));
    EXPECT_TRUE(phrase.contains(CLASSE)) << refus.corps.toStdString();

    // Three free subjects: one of this school, one of the other, one of this school again.
    std::vector<int> libres;
    for (int r = 0; r < e.tableau->rowCount(); ++r)
        if (p.ligne(r)->currentData().toString().isEmpty()) libres.push_back(r);
    ASSERT_GE(libres.size(), 3u);
    const auto rang_de = [&](int i) {
        return Poste::rang(p.ligne(0), t(e.enseignants[static_cast<std::size_t>(i)], "id"));
    };
    Poste::prendre(p.ligne(libres[0]), rang_de(d_ici));
    Poste::prendre(p.ligne(libres[1]), rang_de(d_ailleurs));
    Poste::prendre(p.ligne(libres[2]), rang_de(d_ici));
    const QString m0 = e.rangees[static_cast<std::size_t>(libres[0])].matiere;
    const QString m2 = e.rangees[static_cast<std::size_t>(libres[2])].matiere;
    api::client::ClientApi lecteur = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const auto combien = [&](const QString& matiere) {
        const std::vector<Json> l = affectations_du_serveur(lecteur, id);
        return std::count_if(l.begin(), l.end(), [&](const Json& a) { return t(a, "matiere") == matiere; });
    };

    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "L'établissement a répondu : " + phrase);
    EXPECT_EQ(e.bandeau->ton, "erreur");
    EXPECT_EQ(p.files, 0);
    // The first done, the others not tried; the grid not reloaded, the choices as entered.
    EXPECT_EQ(combien(m0), 1);
    EXPECT_EQ(combien(m2), 0);
    EXPECT_EQ(e.choix_classe_->currentData().toString(), id);
    EXPECT_EQ(p.ligne(libres[1])->currentData().toString(), ailleurs);
    EXPECT_EQ(p.ligne(libres[2])->currentText(),
              essai::acces(e)._nom(t(e.enseignants[static_cast<std::size_t>(d_ici)], "id")));

    // Saved again as it is: the first is not created twice, the refusal comes back.
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "L'établissement a répondu : " + phrase);
    EXPECT_EQ(combien(m0), 1);
    EXPECT_EQ(combien(m2), 0);
    // The other school's teacher taken back: the third goes, the first still once.
    Poste::prendre(p.ligne(libres[1]), 0);
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "1 changement enregistré.");
    EXPECT_EQ(combien(m0), 1);
    EXPECT_EQ(combien(m2), 1);
}

}  // namespace
