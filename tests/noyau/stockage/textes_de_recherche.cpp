// CTest label: vitesse_miroir
// The search texts the mirror keeps beside the rows of the search's targets: each write, change,
// removal and purge is seen by the very next search, and nothing else is made again for it; a base
// whose texts are missing (an older base) or stale (a writer that keeps no texts, texts of another
// form) gives the results of a base whose texts were all made afresh.
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "soutien/soutien.h"
#include "stockage/base.h"
#include "stockage/miroir.h"
#include "stockage/recherche.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using recherche::Resultat;

namespace {

const QString COMPTE = QStringLiteral("https://ecole.example|direction");
const QString ELEVES = QStringLiteral("eleves");

Json eleve(const std::string& id, const std::string& nom, const std::string& annee = "y1") {
    return {{"id", id},
            {"nom_complet", nom},
            {"matricule", "M-" + id},
            {"classe_nom", "6e A"},
            {"annee_scolaire", annee},
            {"par_annee", {{annee, {{"classe_nom", "6e A"}}}}}};
}

std::vector<Json> ecole_de_depart() {
    return {eleve("e1", "Awa Traoré"), eleve("e2", "Moussa Diarra"), eleve("e3", "Fanta Keïta"),
            eleve("e4", "Oumar Sangaré"), eleve("e5", "Awa Cissé")};
}

QStringList ids(miroir::Miroir& m, const QString& terme, const recherche::Portee& portee = {}) {
    QStringList l;
    for (const Resultat& r : recherche::chercher(m, terme, portee, {ELEVES})) l.append(r.identifiant);
    return l;
}

// The stored text of a row, read straight from the base ("" when it has none).
std::string texte_de(miroir::Miroir& m, const QString& ressource, const QString& id) {
    const std::string t = m.table(ressource).toStdString();
    base::Requete q =
        m.connexion().preparer_une("SELECT x.texte FROM " + t + " AS r JOIN " + std::string(miroir::PREFIXE_TEXTES) +
                                   t + " AS x ON x.rid = r.rowid WHERE r.id = ?");
    q.lier(1, id);
    return q.pas() ? std::string(q.texte(0)) : std::string();
}

// Puts a mark at the end of a row's text (its words are still found): a search that made the
// texts again would lose it.
const std::string MARQUE = "\nmarque intacte";
void marquer(miroir::Miroir& m, const QString& id) {
    const std::string t = m.table(ELEVES).toStdString();
    base::Requete q = m.connexion().preparer_une("UPDATE " + std::string(miroir::PREFIXE_TEXTES) + t +
                                                 " SET texte = texte || char(10) || 'marque intacte' WHERE rid = "
                                                 "(SELECT rowid FROM " +
                                                 t + " WHERE id = ?)");
    q.lier(1, id);
    q.executer();
}

long long compter(miroir::Miroir& m, const std::string& sql) {
    base::Requete q = m.connexion().preparer_une(sql);
    return q.pas() ? q.entier(0) : -1;
}

// Every term a test looks up, with the reference results: those of a fresh mirror where the same
// rows were written by the mirror itself.
const QStringList TERMES = {"awa",  "traore", "diarra",    "keita",  "sangare", "cisse",
                            "m-e3", "zz",     "fanta awa", "bintou", "kadia"};

std::map<QString, QStringList> resultats(miroir::Miroir& m) {
    std::map<QString, QStringList> r;
    for (const QString& t : TERMES) r[t] = ids(m, t);
    return r;
}

std::map<QString, QStringList> reference(miroir::Miroir& source) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir neuf(dossier.chemin(), COMPTE);
    neuf.poser(ELEVES, source.lister(ELEVES));
    return resultats(neuf);
}

// A raw writer, as an older workstation would write: the row's JSON without any text.
void ecrire_brut(miroir::Miroir& m, const std::string& sql, const std::vector<std::string>& valeurs) {
    base::Requete q = m.connexion().preparer_une(sql);
    for (size_t i = 0; i < valeurs.size(); ++i) q.lier(static_cast<int>(i + 1), valeurs[i]);
    q.executer();
}

}  // namespace

TEST(TextesDeRecherche, ChaqueEcritureEstVueParLaRechercheSuivante) {
    // Each gesture of the mirror's writers, then what the next search finds. Row e4 is never
    // touched: its text is replaced by a mark, which stays, so no search made the texts again.
    struct Cas {
        const char* nom;
        std::function<void(miroir::Miroir& fenetre, const QString& dossier)> geste;
        QString terme;
        QStringList attendus;
        recherche::Portee portee{};
    };
    const std::vector<Cas> cas = {
        {"une ligne nouvelle",
         [](miroir::Miroir& m, const QString&) { m.poser(ELEVES, std::vector<Json>{eleve("e6", "Bintou Touré")}); },
         "bintou",
         {"e6"}},
        {"une ligne changée par un tirage",
         [](miroir::Miroir& m, const QString&) { m.poser(ELEVES, std::vector<Json>{eleve("e2", "Kadia Diarra")}); },
         "kadia",
         {"e2"}},
        {"son ancien nom n'est plus trouvé",
         [](miroir::Miroir& m, const QString&) { m.poser(ELEVES, std::vector<Json>{eleve("e2", "Kadia Diarra")}); },
         "moussa",
         {}},
        {"une ligne changée sur ce poste",
         [](miroir::Miroir& m, const QString&) {
             m.modifier_localement(ELEVES, "e1", {{"nom_complet", "Awa Kadia"}});
         },
         "kadia",
         {"e1"}},
        {"une ligne changée dans une autre année",
         [](miroir::Miroir& m, const QString&) {
             // A row of every year (no year of its own), shown in the viewed year by its values of it.
             Json e = eleve("e3", "Fanta Keïta");
             e.erase("annee_scolaire");
             e["par_annee"]["y0"] = {{"matricule", "ANCIEN-KADIA"}};
             m.poser(ELEVES, std::vector<Json>{e});
         },
         "ancien-kadia",
         {"e3"},
         {.annees = {"y0"}}},
        {"une ligne changée par une autre connexion",
         [](miroir::Miroir&, const QString& dossier) {
             miroir::Miroir synchro(dossier, COMPTE);
             synchro.poser(ELEVES, std::vector<Json>{eleve("e5", "Kadia Cissé")});
         },
         "kadia cisse",
         {"e5"}},
        {"une ligne retirée", [](miroir::Miroir& m, const QString&) { m.retirer(ELEVES, {"e1"}); }, "awa", {"e5"}},
        {"des lignes purgées après un tirage complet",
         [](miroir::Miroir& m, const QString&) {
             m.poser(ELEVES, std::vector<Json>{eleve("e1", "Awa Traoré"), eleve("e4", "Oumar Sangaré")}, false, 7);
             m.purger_non_revus(ELEVES, 7, {"e4"});
         },
         "awa",
         {"e1"}},
        {"la même page tirée de nouveau",
         [](miroir::Miroir& m, const QString&) { m.poser(ELEVES, ecole_de_depart()); },
         "awa",
         {"e1", "e5"}},
        {"un premier remplissage sans index",
         [](miroir::Miroir& m, const QString&) {
             m.vider();
             ASSERT_TRUE(m.differer_les_index(ELEVES));
             m.poser(ELEVES, std::vector<Json>{eleve("e7", "Awa Bintou"), eleve("e8", "Moussa Sow")}, false, 9);
             // Written twice within the fill: the second JSON decides.
             m.poser(ELEVES, std::vector<Json>{eleve("e8", "Kadia Sow")}, false, 9);
             m.retablir_les_index(ELEVES);
         },
         "sow",
         {"e8"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire dossier;
        miroir::Miroir fenetre(dossier.chemin(), COMPTE);
        fenetre.poser(ELEVES, ecole_de_depart());
        ASSERT_EQ(ids(fenetre, "awa"), (QStringList{"e1", "e5"}));
        marquer(fenetre, "e4");
        c.geste(fenetre, dossier.chemin());
        EXPECT_EQ(ids(fenetre, c.terme, c.portee), c.attendus);
        if (fenetre.lire(ELEVES, "e4")) {
            EXPECT_TRUE(texte_de(fenetre, ELEVES, "e4").ends_with(MARQUE));
        }
        // Exactly one text per row, whatever the gesture.
        EXPECT_EQ(compter(fenetre, "SELECT count(*) FROM r_eleves"),
                  compter(fenetre, "SELECT count(*) FROM recherche_r_eleves"));
    }
}

TEST(TextesDeRecherche, UnePageTireeDeNouveauNeRefaitAucunTexte) {
    // An unchanged row written again keeps its text as it is (the mark stays); a row whose JSON
    // changed, even outside its searched values, gets a text made from its new JSON.
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    m.poser(ELEVES, ecole_de_depart());
    marquer(m, "e4");
    marquer(m, "e2");
    std::vector<Json> page = ecole_de_depart();
    page[1]["classe_nom"] = "5e B";
    m.poser(ELEVES, page, false, 3);
    EXPECT_TRUE(texte_de(m, ELEVES, "e4").ends_with(MARQUE));
    EXPECT_EQ(texte_de(m, ELEVES, "e2"), "moussa diarra m-e2\nmoussa diarra m-e2");
}

TEST(TextesDeRecherche, UneBaseSansTextesLesFaitUneFois) {
    // A base written before the texts existed: resource tables without a table of texts, their
    // triggers or the form they were made in. The first mirror to use the table makes them all,
    // once; the searches then give what a mirror whose rows were written afresh gives.
    soutien::DossierTemporaire dossier;
    std::map<QString, QStringList> attendu;
    {
        miroir::Miroir ancien(dossier.chemin(), COMPTE);
        ancien.poser(ELEVES, ecole_de_depart());
        ancien.poser(QStringLiteral("parents"), std::vector<Json>{{{"id", "p1"}, {"nom_complet", "Awa Parent"}}});
        attendu = reference(ancien);
        ancien.connexion().executer(
            "DROP TRIGGER recherche_r_eleves_change; DROP TRIGGER recherche_r_eleves_retrait; "
            "DROP TRIGGER recherche_r_parents_change; DROP TRIGGER recherche_r_parents_retrait; "
            "DROP TABLE recherche_r_eleves; DROP TABLE recherche_r_parents; DROP TABLE regles_de_recherche");
    }
    miroir::Miroir m(dossier.chemin(), COMPTE);
    EXPECT_EQ(resultats(m), attendu);
    EXPECT_EQ(compter(m, "SELECT count(*) FROM recherche_r_eleves"), 5);
    EXPECT_EQ(recherche::chercher(m, "awa parent", {}, {QStringLiteral("parents")}).size(), 1);
    // Made once: a mark put in now stays through later searches and later mirrors.
    marquer(m, "e4");
    EXPECT_EQ(resultats(m), attendu);
    miroir::Miroir suivant(dossier.chemin(), COMPTE);
    EXPECT_EQ(resultats(suivant), attendu);
    EXPECT_TRUE(texte_de(suivant, ELEVES, "e4").ends_with(MARQUE));
}

TEST(TextesDeRecherche, DesTextesRassisSontRefaits) {
    // Each way a text can go stale, then the results against those of a mirror written afresh.
    struct Cas {
        const char* nom;
        std::function<void(miroir::Miroir&)> geste;
        bool miroir_suivant;  // seen by a mirror opened afterwards rather than by the one that wrote
    };
    const std::vector<Cas> cas = {
        {"un autre écrivain change le JSON d'une ligne",
         [](miroir::Miroir& m) {
             ecrire_brut(m, "UPDATE r_eleves SET charge = ?1 WHERE id = 'e2'", {eleve("e2", "Kadia Diarra").dump()});
         },
         false},
        {"un autre écrivain ajoute une ligne",
         [](miroir::Miroir& m) {
             ecrire_brut(m,
                         "INSERT INTO r_eleves (compte, id, ecole_id, updated_at, charge, n_compte) VALUES (?1, 'e9', "
                         "NULL, '', ?2, (SELECT numero FROM numeros_de_compte WHERE compte = ?1))",
                         {COMPTE.toStdString(), eleve("e9", "Bintou Kadia").dump()});
         },
         false},
        {"un autre écrivain retire une ligne et en ajoute une à sa place",
         [](miroir::Miroir& m) {
             const std::string dernier = std::to_string(compter(m, "SELECT max(rowid) FROM r_eleves"));
             ecrire_brut(m, "DELETE FROM r_eleves WHERE rowid = " + dernier, {});
             ecrire_brut(m,
                         "INSERT INTO r_eleves (rowid, compte, id, ecole_id, updated_at, charge, n_compte) VALUES (" +
                             dernier +
                             ", ?1, 'e9', NULL, '', ?2, (SELECT numero FROM numeros_de_compte WHERE compte = ?1))",
                         {COMPTE.toStdString(), eleve("e9", "Kadia Bintou").dump()});
         },
         false},
        {"des textes d'une autre forme",
         [](miroir::Miroir& m) {
             m.connexion().executer("UPDATE regles_de_recherche SET regle = '0 nom_complet' WHERE nom = 'r_eleves'; "
                                    "UPDATE recherche_r_eleves SET texte = 'rassis'");
         },
         true},
        {"un texte perdu",
         [](miroir::Miroir& m) { m.connexion().executer("DELETE FROM recherche_r_eleves WHERE rid = 3"); }, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        m.poser(ELEVES, ecole_de_depart());
        ASSERT_EQ(ids(m, "awa"), (QStringList{"e1", "e5"}));
        c.geste(m);
        if (c.miroir_suivant) {
            miroir::Miroir suivant(dossier.chemin(), COMPTE);
            EXPECT_EQ(resultats(suivant), reference(suivant));
        } else {
            EXPECT_EQ(resultats(m), reference(m));
        }
        EXPECT_EQ(compter(m, "SELECT count(*) FROM r_eleves"), compter(m, "SELECT count(*) FROM recherche_r_eleves"));
    }
}

TEST(TextesDeRecherche, SeulesLesCiblesOntDesTextes) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    m.poser(QStringLiteral("notes"), std::vector<Json>{{{"id", "n1"}, {"valeur", 12}}});
    EXPECT_EQ(m.textes(QStringLiteral("notes")), QString());
    EXPECT_EQ(m.textes(QStringLiteral("pieces-comptables")), QStringLiteral("recherche_r_pieces_comptables"));
    EXPECT_EQ(compter(m, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'recherche_r_notes%'"), 0);
    // The tables of texts are not resource tables: erasing the account leaves none behind.
    m.poser(ELEVES, ecole_de_depart());
    EXPECT_FALSE(m.tables_de_ressources().contains(QStringLiteral("recherche_r_eleves")));
    m.vider();
    EXPECT_EQ(compter(m, "SELECT count(*) FROM recherche_r_eleves"), 0);
}

TEST(TextesDeRecherche, LeTexteEstLeTextePlieDeLaRegle) {
    // The text of a row is its searched values joined by a space and folded as `texte::plat`
    // folds, whatever the script, for values of every kind; then one line per year.
    const recherche::Cible& parents = recherche::CIBLES()[1];  // nom_complet, telephone
    ASSERT_EQ(parents.ressource, QStringLiteral("parents"));
    const std::vector<Json> valeurs = {"Awa TRAORÉ",
                                       "Aïssata Keïta",
                                       "ŒUVRE Straße",
                                       "İstanbul",
                                       "e\u0301le\u0300ve",
                                       "ΟΔΟΣ ΣΟΦΟΣ",
                                       "Ивановa",
                                       "N'Diaye-Koné 😀",
                                       "ﬁ²",
                                       "ǅemal ǈ",
                                       "\t tab ",
                                       "",
                                       12,
                                       12.5,
                                       -3,
                                       true,
                                       false,
                                       nullptr,
                                       Json::array({1}),
                                       Json{{"a", "B"}},
                                       "\xC3",
                                       "\xCD\xB0\xCE\x86"};
    for (const Json& nom : valeurs) {
        for (const Json& telephone : {Json("+223 76 12"), Json("ÉTÉ"), Json(0), Json("Σ")}) {
            SCOPED_TRACE(nom.dump(-1, ' ', false, Json::error_handler_t::replace) + " / " + telephone.dump());
            const Json ligne = {{"id", "p"}, {"nom_complet", nom}, {"telephone", telephone}};
            auto forme = [](const Json& v) { return valeurs::vide(v) ? QString() : valeurs::texte(v); };
            const std::string attendu =
                texte::plat(forme(nom) + QLatin1Char(' ') + forme(telephone)).toUtf8().toStdString();
            EXPECT_EQ(recherche::texte_de_recherche(parents, ligne), attendu);
        }
    }
    // A pupil: the row as it stands, then each year of `par_annee` as that year shows it.
    const recherche::Cible& eleves = recherche::CIBLES()[0];  // nom_complet, matricule
    const Json eleve = {
        {"id", "e"},
        {"nom_complet", "Awa Sidibé"},
        {"matricule", "M-1"},
        {"par_annee",
         {{"y0", {{"matricule", "ANCIEN"}}}, {"y1", "pas un objet"}, {"y2", {{"nom_complet", "Awa S."}}}}}};
    EXPECT_EQ(recherche::texte_de_recherche(eleves, eleve), "awa sidibe m-1\nawa sidibe ancien\nawa s. m-1");
}
