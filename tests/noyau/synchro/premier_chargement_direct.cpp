// CTest label: grande_ecole_vues
// The first download writes each batch of the stream straight into the local copy's tables: the
// tables it leaves (rows, search texts, years, indexes) equal, table by table and row by row,
// those the mirror's ordinary writing of the same rows leaves. One table filled from empty over
// several batches (its indexes set aside and built again at its end, a row sent twice), another
// already holding rows (one the stream no longer names, one changed on this workstation).
#include "api/client.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace api::client;

namespace {

const QString COMPTE = QStringLiteral("ecole.example|direction");
const QString ELEVES = QStringLiteral("eleves");
const QString ENCAISSEMENTS = QStringLiteral("encaissements");

ClientApi client_du_flux(const QByteArray& flux) {
    return ClientApi(QStringLiteral("https://ecole.example/api/v1"), Jetons(QStringLiteral("a"), QStringLiteral("r")),
                     [flux](const Requete&) {
                         Reponse rep;
                         rep.statut = 200;
                         rep.corps = flux;
                         return rep;
                     });
}

// A pupil whose values vary with `i`: texts beyond ASCII, numbers written whole or with a
// decimal point, nulls and absent keys, a class per year for some, a school under either key.
Json eleve(int i, const std::string& suffixe = {}) {
    Json e = {{"id", "e" + std::to_string(i)},
              {"nom", (i % 3 == 0 ? "Ñguyễn Zoé 😀 " : "Martin ") + std::to_string(i) + suffixe},
              {"nom_complet", (i % 3 == 0 ? "Ñguyễn Zoé " : "Martin Paul ") + std::to_string(i) + suffixe},
              {"matricule", i % 5 == 3 ? Json(nullptr) : Json("M-" + std::to_string(1000 + i))},
              {"classe_nom", i % 6 == 2 ? Json(6) : Json("6e " + std::to_string(i % 6))},
              {"updated_at", "2026-01-0" + std::to_string(1 + i % 9) + "T08:00:00Z"}};
    if (i % 2 == 0) {
        e["ecole_id"] = "s1";
    } else {
        e["ecole"] = i % 5 == 0 ? Json(nullptr) : Json("s2");
    }
    if (i % 4 == 0) {
        e["moyenne"] = 12;
    } else if (i % 4 == 1) {
        e["moyenne"] = 12.0;
    } else if (i % 4 == 2) {
        e["moyenne"] = nullptr;
    }
    if (i % 7 == 0) {
        e["classe"] = nullptr;
    } else if (i % 7 != 1) {
        e["classe"] = i % 2 == 0 ? Json("c" + std::to_string(i % 6)) : Json(i % 6);
    }
    if (i % 3 == 1) {
        e["par_annee"] = {{"2024-2025", {{"classe", "c9"}, {"ecole", "s1"}}},
                          {"2025-2026", {{"classe", "c" + std::to_string(i % 6)}}}};
    }
    if (i % 11 == 0) e["annee_scolaire"] = "2025-2026";
    if (i % 13 == 0) e["ecoles"] = Json::array({"s1", "s2"});
    return e;
}

Json encaissement(const std::string& id, const Json& montant, const std::string& inscription) {
    return {{"id", id},
            {"montant", montant},
            {"inscription", inscription},
            {"numero_recu", "R-" + id},
            {"eleve_nom", "Ébène Koné"},
            {"libelle", "Frais d'écolage — 1er trimestre"}};
}

// One page of the stream: the resource's rows and the cursor after them.
struct Lot {
    QString ressource;
    std::vector<Json> lignes;
};

std::string ligne_json(const Json& j) { return j.dump(); }

QByteArray flux_de(const std::vector<Lot>& lots, const std::map<QString, long long>& annonces) {
    Json plan = Json::array();
    for (const auto& [r, n] : annonces) plan.push_back({{"ressource", json::utf8(r)}, {"lignes", n}});
    std::vector<std::string> lignes = {ligne_json({{"plan", plan}})};
    QString en_cours;
    int curseur = 0;
    for (const Lot& lot : lots) {
        if (lot.ressource != en_cours) {
            if (!en_cours.isEmpty())
                lignes.push_back(ligne_json({{"ressource", json::utf8(en_cours)}, {"fini", true}}));
            en_cours = lot.ressource;
            lignes.push_back(
                ligne_json({{"ressource", json::utf8(en_cours)}, {"horodatage", "2026-02-01T10:00:00.000001Z"}}));
        }
        lignes.push_back(ligne_json({{"ressource", json::utf8(lot.ressource)},
                                     {"lignes", lot.lignes},
                                     {"apres", std::to_string(curseur += 10)}}));
    }
    lignes.push_back(ligne_json({{"ressource", json::utf8(en_cours)}, {"fini", true}}));
    lignes.push_back(ligne_json({{"fin", true}}));
    QByteArray flux;
    for (const std::string& l : lignes) flux += QByteArray::fromStdString(l) + '\n';
    return flux;
}

std::vector<std::string> colonnes(miroir::Miroir& m, const std::string& table) {
    std::vector<std::string> noms;
    base::Requete q = m.connexion().preparer("SELECT name FROM pragma_table_info(?)");
    q.lier(1, std::string_view(table));
    while (q.pas()) noms.emplace_back(q.texte(0));
    return noms;
}

std::vector<std::string> lignes_sql(miroir::Miroir& m, const std::string& sql) {
    std::vector<std::string> lignes;
    base::Requete q = m.connexion().preparer(sql);
    while (q.pas()) lignes.emplace_back(q.texte(0));
    return lignes;
}

// What a resource leaves in the base, each table as text rows in a fixed order: every column of
// the rows but their generation (a mark of the run) and rowid (a place); the search texts and the
// years of each row by its identifier, the numbered years and schools by their texts; the indexes
// of these tables by name and definition.
std::map<std::string, std::vector<std::string>> tables_de(miroir::Miroir& m, const QString& ressource) {
    const std::string t = m.table(ressource).toStdString();
    std::map<std::string, std::vector<std::string>> tables;
    std::string champs;
    for (const std::string& c : colonnes(m, t)) {
        if (c == "generation") continue;
        champs += (champs.empty() ? "" : " || '|' || ") + std::string("quote(") + c + ")";
    }
    tables[t] = lignes_sql(m, "SELECT " + champs + " FROM " + t + " ORDER BY n_compte, id");
    for (const std::string& prefixe : {std::string(miroir::PREFIXE_TEXTES), std::string(miroir::PREFIXE_ANNEES)}) {
        const std::string cote = prefixe + t;
        std::vector<std::string> cols = colonnes(m, cote);
        if (cols.empty()) continue;
        std::string vals = "quote(r.id)";
        for (const std::string& c : cols) {
            if (c == "rid") continue;
            if (c == "n_annee" || c == "n_ecole") {
                vals += " || '|' || COALESCE((SELECT texte FROM " + std::string(miroir::NUMEROS_ANNEES_ECOLES) +
                        " WHERE numero = s." + c + "), quote(s." + c + "))";
            } else {
                vals += " || '|' || quote(s." + c + ")";
            }
        }
        tables[cote] = lignes_sql(m, "SELECT " + vals + " FROM " + cote + " s LEFT JOIN " + t +
                                         " r ON r.rowid = s.rid ORDER BY 1");
    }
    tables["index"] =
        lignes_sql(m, "SELECT name || ' ' || COALESCE(sql, '') FROM sqlite_master WHERE type = 'index' AND "
                      "tbl_name IN ('" +
                          t + "', '" + std::string(miroir::PREFIXE_TEXTES) + t + "', '" +
                          std::string(miroir::PREFIXE_ANNEES) + t + "') ORDER BY name");
    return tables;
}

}  // namespace

TEST(PremierChargementDirect, LesTablesEgalesACellesDeLEcritureOrdinaire) {
    // The pupils: three pages of a table that starts empty and is announced large, one row of the
    // first page sent again, changed, in the last; a text row that is no object, a row without id.
    std::vector<Lot> lots;
    int n = 0;
    for (const int taille : {500, 500, 230}) {
        Lot lot{ELEVES, {}};
        for (int k = 0; k < taille; ++k) lot.lignes.push_back(eleve(n++));
        lots.push_back(std::move(lot));
    }
    lots.back().lignes.push_back(eleve(3, " (corrigé)"));
    lots.back().lignes.push_back("pas une ligne");
    lots.back().lignes.push_back({{"nom", "sans identifiant"}});
    // The payments: already in the local copy, one row the stream no longer names, one changed
    // here and not yet sent (kept as it is), one the stream brings again.
    lots.push_back({ENCAISSEMENTS,
                    {encaissement("p1", 12, "i1"), encaissement("p2", 12.0, "i2"), encaissement("p3", "12.50", "i1")}});
    lots.push_back({ENCAISSEMENTS, {encaissement("p4", nullptr, "i3"), encaissement("p5", -0.5, "ï4")}});
    const std::map<QString, long long> annonces = {{ELEVES, n}, {ENCAISSEMENTS, 5}};
    const QByteArray flux = flux_de(lots, annonces);

    soutien::DossierTemporaire dossier_a, dossier_b;
    miroir::Miroir direct(dossier_a.chemin(), COMPTE);
    miroir::Miroir ordinaire(dossier_b.chemin(), COMPTE);
    const std::vector<Json> avant = {encaissement("p0", 40, "i9"), encaissement("p2", 99, "i2")};
    const Json changement = {{"montant", 7.25}, {"libelle", "Changé ici"}};
    for (miroir::Miroir* m : {&direct, &ordinaire}) {
        m->poser(ENCAISSEMENTS, avant, false, 1);
        m->modifier_localement(ENCAISSEMENTS, QStringLiteral("p3"), changement);
    }
    const QSet<QString> proteges = {QStringLiteral("p3")};

    ClientApi client = client_du_flux(flux);
    synchro::Rapport rapport;
    ASSERT_TRUE(instantane::charger(client, direct, {ELEVES, ENCAISSEMENTS}, rapport, [&] { return proteges; }));

    // The same rows through the mirror's ordinary writing, page by page, then the rows the stream
    // did not name, neither protected nor local, taken away.
    std::map<QString, std::set<std::string>> vus;
    long long attendues = 0;
    for (const Lot& lot : lots) {
        std::vector<Json> page;
        for (const Json& l : lot.lignes) {
            if (!l.is_object() || !l.contains("id")) continue;
            const std::string id = l["id"].get<std::string>();
            vus[lot.ressource].insert(id);
            if (proteges.contains(QString::fromStdString(id))) continue;
            page.push_back(l);
        }
        attendues += static_cast<long long>(page.size());
        ordinaire.poser(lot.ressource, page, false);
    }
    QStringList a_retirer;
    for (const Json& l : ordinaire.lister(ENCAISSEMENTS)) {
        const std::string id = l["id"].get<std::string>();
        if (!vus[ENCAISSEMENTS].count(id) && !proteges.contains(QString::fromStdString(id))) {
            a_retirer << QString::fromStdString(id);
        }
    }
    ASSERT_EQ(a_retirer, QStringList{QStringLiteral("p0")});
    ordinaire.retirer(ENCAISSEMENTS, a_retirer);

    EXPECT_EQ(rapport.tirees, attendues);
    EXPECT_EQ(rapport.retirees, 1);
    for (const QString& r : {ELEVES, ENCAISSEMENTS}) {
        SCOPED_TRACE(r.toStdString());
        const auto obtenues = tables_de(direct, r);
        const auto voulues = tables_de(ordinaire, r);
        ASSERT_EQ(obtenues.size(), voulues.size());
        for (const auto& [table, lignes] : voulues) {
            SCOPED_TRACE(table);
            ASSERT_TRUE(obtenues.count(table));
            EXPECT_FALSE(lignes.empty());
            EXPECT_EQ(obtenues.at(table), lignes);
        }
    }
    // What the screens read of them, the same way.
    EXPECT_EQ(direct.lister(ELEVES, QStringLiteral("s1"), Json(), QStringLiteral("nom")),
              ordinaire.lister(ELEVES, QStringLiteral("s1"), Json(), QStringLiteral("nom")));
    EXPECT_EQ(direct.compter(ELEVES, QStringLiteral("s2"), Json(), {QStringLiteral("2024-2025")}),
              ordinaire.compter(ELEVES, QStringLiteral("s2"), Json(), {QStringLiteral("2024-2025")}));
    EXPECT_EQ(direct.locaux(ENCAISSEMENTS), ordinaire.locaux(ENCAISSEMENTS));
    EXPECT_EQ(direct.lire(ELEVES, QStringLiteral("e3")), ordinaire.lire(ELEVES, QStringLiteral("e3")));
    EXPECT_EQ(direct.lire(ELEVES, QStringLiteral("e3")).value_or(Json())["nom"], eleve(3, " (corrigé)")["nom"]);
    EXPECT_EQ(direct.lire(ENCAISSEMENTS, QStringLiteral("p3")).value_or(Json())["libelle"], "Changé ici");
}
