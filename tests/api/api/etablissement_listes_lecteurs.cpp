// CTest label: etablissement_listes
// The scope lists, the head's figures and the notifications read from answers a test server
// writes by hand: counts that are the server's only, guardians' children, class labels, amounts
// withheld, series absent or empty, the three shapes of the notifications, and what the read cache
// keeps of a filtered read.
#include "api/client.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

using namespace api::etablissement;
using api::client::ClientApi;

// A bare server answering each path (before "?") with its body, 404 otherwise.
struct Brut {
    // Keyed by the path after "/api/v1"; the values are bodies alone, the handler adds status and
    // headers. Erasing an entry turns its path into a 404.
    std::map<QByteArray, QByteArray> corps;
    std::mutex garde;
    // Declared last, so it is destroyed first, while the map and the lock its handler uses still
    // exist.
    soutien::ServeurBrut serveur{[this](soutien::ServeurBrut&, int fd, const QByteArray& requete) {
        // Takes the second word of the request line and cuts it before "?": "GET
        // /api/v1/eleves/?q=aw HTTP/1.1" gives "/api/v1/eleves/".
        const QByteArray cible =
            QString::fromLatin1(requete).section(QLatin1Char(' '), 1, 1).section(QLatin1Char('?'), 0, 0).toLatin1();
        QByteArray reponse;
        {
            // Held until the answer is built, because `it` points into the map.
            std::lock_guard<std::mutex> l(garde);
            const auto it = corps.find(cible.mid(static_cast<qsizetype>(std::strlen("/api/v1"))));
            reponse =
                it == corps.end()
                    ? QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                    : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(it->second.size()) + "\r\n\r\n" + it->second;
        }
        soutien::ServeurBrut::ecrire(fd, reponse);
    }};
    // The handler looks at the target alone, so the values of these two tokens have no bearing on
    // the answers.
    ClientApi client() {
        return ClientApi(QString::fromUtf8(serveur.adresse()) + QStringLiteral("/api/v1"),
                         api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    }
};

TEST(Listes, le_total_est_celui_du_serveur_et_jamais_le_nombre_de_lignes) {
    Brut brut;
    // There is no `total` here and one entry, 4, is not an object: two pupils are read, and the
    // total must stay 0 instead of becoming 2.
    brut.corps["/eleves/"] = R"({"eleves": [{"id": 1, "nom_complet": "Awa Koné", "classe_nom": null,
                                             "reste_a_payer": "15000.50"}, 4, {"nom_complet": "Issa"}]})";
    // The total is a text, "7", for two guardians. Among the first one's children "x" is not an
    // object and is skipped; the second one's `enfants` is a single object, not a list, and gives
    // no child.
    brut.corps["/parents/"] = R"({"parents": [
        {"id": "t1", "nom_complet": "Moussa Diarra", "lien_display": "Père",
         "enfants": [{"nom_complet": "Awa Diarra", "classe_nom": "6e A"}, {"nom_complet": "Issa Diarra"}, "x"]},
        {"id": "t2", "nom_complet": "Mariam Traoré", "enfants": {"nom_complet": "Ali"}}], "total": "7"})";
    // An object where the list is expected gives no rows, but the server's count of 350 is still
    // read.
    brut.corps["/enseignants/"] = R"({"enseignants": {"id": 1}, "total": 350})";
    brut.corps["/ecoles/"] =
        R"({"ecoles": [{"id": "e1", "nom": "Les Baobabs", "eleves": 240, "classes": 12.7}], "total": 1})";
    brut.corps["/classes-etablissement/"] = R"({"classes": [{"id": "c1", "nom": "6e A", "ecole_nom": "Les Baobabs"},
                                                             {"id": "c2", "nom": "6e B", "ecole_nom": null}]})";
    ClientApi client = brut.client();

    const auto [eleves_, total_eleves, provenance] = eleves(client);
    EXPECT_TRUE(provenance.en_ligne());
    ASSERT_EQ(eleves_.size(), 2);
    EXPECT_EQ(total_eleves, 0);
    EXPECT_EQ(eleves_[0],
              (EleveInscrit{.identifiant = QStringLiteral("1"), .nom_complet = QStringLiteral("Awa Koné")}));
    // An absent `id` reads as an empty identifier; the row is kept all the same.
    EXPECT_EQ(eleves_[1].identifiant, QString());

    const auto [tuteurs, total_tuteurs, p2] = parents(client);
    ASSERT_EQ(tuteurs.size(), 2);
    EXPECT_EQ(total_tuteurs, 7);
    EXPECT_EQ(tuteurs[0].lien, QStringLiteral("Père"));
    // A child without a class keeps the separator, so splitting on it still yields two parts, the
    // second one empty.
    EXPECT_EQ(tuteurs[0].enfants, (QStringList{QStringLiteral("Awa Diarra · 6e A"), QStringLiteral("Issa Diarra · ")}));
    EXPECT_TRUE(tuteurs[1].enfants.isEmpty());

    const auto [profs, total_profs, p3] = enseignants(client);
    EXPECT_TRUE(profs.isEmpty());
    EXPECT_EQ(total_profs, 350);
    const auto [ecoles_, total_ecoles, p4] = ecoles(client);
    ASSERT_EQ(ecoles_.size(), 1);
    // 12.7 is cut to 12, not rounded to 13.
    EXPECT_EQ(ecoles_[0].classes, 12);
    EXPECT_EQ(total_ecoles, 1);

    const auto [classes, total_classes, p5] = classes_etablissement(client);
    ASSERT_EQ(classes.size(), 2);
    EXPECT_EQ(total_classes, 0);
    EXPECT_EQ(classes[0].libelle(), QStringLiteral("6e A · Les Baobabs"));
    // A null school leaves the class name alone, with no separator hanging after it.
    EXPECT_EQ(classes[1].libelle(), QStringLiteral("6e B"));
    // An instance that does not serve the list says so with its status.
    brut.corps.erase("/classes-etablissement/");
    // The reader lets the 404 through as `ErreurApi`. An empty list would look the same as a
    // school that has no classes.
    try {
        classes_etablissement(client);
        ADD_FAILURE() << "a missing list was read";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 404);
    }
}

TEST(Listes, chiffres_de_la_direction_retenus_absents_et_series) {
    // A withheld figure must stay distinct from a zero, hence the optionals. `encaissements` is
    // optional too: none when the key is absent, an empty series when the server sends [].
    // `absences` has no such state and is simply empty in both cases.
    const struct {
        const char* corps;
        std::optional<long long> reste, taux;
        std::optional<Serie> encaissements;
        Serie absences;
    } cas[] = {
        {R"({"ecole_nom": "LB", "eleves": 240, "reste_a_recouvrer": 1250000, "taux_recouvrement": 64,
             "graphiques": {"encaissements": [{"libelle": "oct.", "valeur": 150000}], "absences": []}})",
         1250000,
         64,
         Serie{{QStringLiteral("oct."), 150000.0}},
         {}},
        {R"({"reste_a_recouvrer": 12.0, "taux_recouvrement": "12"})", std::nullopt, std::nullopt, std::nullopt, {}},
        {R"({"reste_a_recouvrer": 0, "taux_recouvrement": 0, "graphiques": {"encaissements": [],
             "absences": [{"libelle": "nov.", "valeur": "3"}]}})",
         0, 0, Serie{}, Serie{{QStringLiteral("nov."), 3.0}}},
        {R"({"graphiques": [{"libelle": "oct.", "valeur": 1}]})", std::nullopt, std::nullopt, std::nullopt, {}},
        {R"(null)", std::nullopt, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.corps);
        // A new server for each case, so no answer is left over from the one before.
        Brut brut;
        brut.corps["/direction/"] = c.corps;
        ClientApi client = brut.client();
        const auto [chiffres, provenance] = direction(client);
        EXPECT_TRUE(provenance.en_ligne());
        // In the second case 12.0 and "12" both give none: a figure counts when it is a JSON
        // integer. In the third, 0 is an integer and must come out as 0, which does not equal
        // none.
        EXPECT_EQ(chiffres.reste_a_recouvrer, c.reste);
        EXPECT_EQ(chiffres.taux_recouvrement, c.taux);
        // The value of a point is read more loosely than the two figures: "3" becomes 3.0 in the
        // `absences` of the third case. In the fourth, `graphiques` is a list, so neither series
        // can be found in it.
        EXPECT_EQ(chiffres.encaissements, c.encaissements);
        EXPECT_EQ(chiffres.absences, c.absences);
    }
}

TEST(Listes, absences_comptees_par_le_serveur) {
    Brut brut;
    // Two usable rows against a total of 350, and one row waiting against 12 to handle: counting
    // the rows could not give these numbers. [1] is not an object and is skipped.
    brut.corps["/absences/"] = R"({"absences": [{"id": "a1", "eleve": "Awa", "heures": 1.5, "statut": "en_attente"},
                                                 {"id": "a2", "heures": "4"}, [1]],
                                   "total": 350, "a_traiter": 12, "devoirs_a_rendre": 3})";
    ClientApi client = brut.client();
    const VieScolaire v = absences(client).first;
    ASSERT_EQ(v.lignes.size(), 2);
    // Hours are whole: 1.5 is cut to 1, and the text "4" on the next row is read as 4.
    EXPECT_EQ(v.lignes[0].heures, 1);
    EXPECT_EQ(v.lignes[1].heures, 4);
    EXPECT_EQ(v.total, 350);
    EXPECT_EQ(v.a_traiter, 12);
    EXPECT_EQ(v.devoirs_a_rendre, 3);
    // With an object in place of the list there are no rows, the total of 2 is kept, and the two
    // absent counts fall back to their defaults.
    brut.corps["/absences/"] = R"({"absences": {"id": "a1"}, "total": 2})";
    EXPECT_EQ(absences(client).first, (VieScolaire{.total = 2}));
}

// A server in memory, for the reads kept and served offline.
struct Memoire {
    std::map<QString, QByteArray> corps;
    bool coupe = false;
    QStringList urls;
    // The function given to the client stands in for the network and captures `this`, so the
    // `Memoire` must outlive the client. Setting `coupe` later cuts a client that already exists.
    ClientApi client() {
        return ClientApi(
            QStringLiteral("https://ecole.example/api/v1"), std::nullopt,
            [this](const api::client::Requete& r) -> api::client::Reponse {
                // Noted before the cut is tested, so `urls` holds failed attempts too, in the
                // order they were made.
                urls.append(r.url);
                if (coupe) throw HorsLigne(QStringLiteral("Connexion refusée."));
                api::client::Reponse rep;
                rep.statut = 200;
                rep.entetes = {{"Content-Type", "application/json"}};
                const QString chemin =
                    r.url.mid(QStringLiteral("https://ecole.example/api/v1").size()).section(QLatin1Char('?'), 0, 0);
                // A path that was not filled in gets status 200 with an empty body.
                rep.corps = corps[chemin];
                return rep;
            });
    }
};

TEST(Listes, notifications_en_liste_en_page_sans_resultats_et_relues_du_cache) {
    // Declared before the cache, so the directory is removed after the cache is destroyed.
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("direction"));
    Memoire m;
    ClientApi client = m.client();
    // A bare list, a page, a page without `results`, and `results` that is not a list. The last
    // two give an empty list, not an error, and the entry 3 in the first is skipped.
    const struct {
        const char* corps;
        QStringList titres;
    } cas[] = {
        {R"([{"id": 1, "titre": "Un", "lu": true}, 3, {"id": 2, "titre": "Deux"}])", {"Un", "Deux"}},
        {R"({"count": 30, "next": "https://ecole.example/api/v1/notifications/?page=2",
             "results": [{"id": 1, "titre": "Un"}]})",
         {"Un"}},
        {R"({"count": 0, "next": null})", {}},
        {R"({"results": {"id": 1}})", {}},
    };
    // The cache is passed on every turn and stays filled from one to the next, yet while the
    // server answers each read must show the new answer.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.corps);
        m.corps[QStringLiteral("/notifications/")] = c.corps;
        QStringList titres;
        for (const Notification& n : notifications(client, &cache).first) titres.append(n.titre);
        EXPECT_EQ(titres, c.titres);
    }
    // The second answer names a page 2; following it would make five requests.
    EXPECT_EQ(m.urls.size(), 4);  // one request each, the next page never followed

    // The list the notifications screen writes back, with exactly the eight keys, reads as the server's.
    const Json reecrite = Json::parse(R"([{"id": "n1", "type_notif": "paiement", "type_display": "Paiement",
        "titre": "Versement", "corps": "Reçu 12", "lien": "/paiements/0b1c2d3e-aaaa/", "lu": true,
        "created_at": "2026-12-20T08:00:00Z"}])");
    // Stored under the root and path the reader itself uses, with no school because the client has
    // none chosen. It takes the place of what the online reads above left there.
    cache.poser(client.racine(), QStringLiteral("/notifications/"), reecrite);
    m.coupe = true;
    const auto [gardees, provenance] = notifications(client, &cache);
    EXPECT_FALSE(provenance.en_ligne());
    ASSERT_EQ(gardees.size(), 1);
    // Three keys change name on the way: `type_display` becomes `type_libelle`, `lu` becomes `lue`
    // and `created_at` becomes `quand`, which stays the text the server sent.
    EXPECT_EQ(gardees[0], (Notification{.identifiant = QStringLiteral("n1"),
                                        .type_notif = QStringLiteral("paiement"),
                                        .type_libelle = QStringLiteral("Paiement"),
                                        .titre = QStringLiteral("Versement"),
                                        .corps = QStringLiteral("Reçu 12"),
                                        .lien = QStringLiteral("/paiements/0b1c2d3e-aaaa/"),
                                        .lue = true,
                                        .quand = QStringLiteral("2026-12-20T08:00:00Z")}));
}

TEST(Listes, une_lecture_filtree_n_est_jamais_gardee_une_lecture_sans_filtre_l_est) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("direction"));
    Memoire m;
    ClientApi client = m.client();
    m.corps[QStringLiteral("/eleves/")] = R"({"eleves": [{"id": "e1", "nom_complet": "Awa"}], "total": 1})";
    m.corps[QStringLiteral("/parents/")] = R"({"parents": [{"id": "t1"}], "total": 1})";
    const Parametres q{{QStringLiteral("q"), QStringLiteral("aw")}};
    const Parametres classe{{QStringLiteral("classe"), QStringLiteral("c1")}};

    EXPECT_EQ(std::get<1>(eleves(client, &cache, q)), 1);
    EXPECT_EQ(std::get<1>(parents(client, &cache, classe)), 1);
    // The cache is addressed by path, without the filter: a filtered answer stored here would
    // later be served as the complete list.
    EXPECT_FALSE(cache.lire(client.racine(), QStringLiteral("/eleves/")).has_value());
    EXPECT_FALSE(cache.lire(client.racine(), QStringLiteral("/parents/")).has_value());
    // Shows that the filters did travel; otherwise the absence from the cache would be that of a
    // plain read.
    EXPECT_TRUE(m.urls[0].endsWith(QStringLiteral("/eleves/?q=aw"))) << m.urls[0].toStdString();
    EXPECT_TRUE(m.urls[1].endsWith(QStringLiteral("/parents/?classe=c1"))) << m.urls[1].toStdString();
    // An empty mapping is an unfiltered read: kept, and served offline.
    const auto [lus, total, p] = eleves(client, &cache, Parametres{});
    EXPECT_TRUE(cache.lire(client.racine(), QStringLiteral("/eleves/")).has_value());
    // The result is not used: the call puts the unfiltered guardians in the cache, so that the
    // filtered read below fails with a list at hand.
    parents(client, &cache);

    m.coupe = true;
    // No filter argument and an empty one are the same read, so this finds what `Parametres{}`
    // stored.
    const auto [gardes, total_garde, hors] = eleves(client, &cache);
    EXPECT_EQ(gardes, lus);
    EXPECT_EQ(total_garde, total);
    EXPECT_FALSE(hors.en_ligne());
    EXPECT_FALSE(std::get<2>(eleves(client, &cache, Parametres{})).en_ligne());
    // The whole list is kept, yet a filtered read does not fall back on it: its rows and total
    // would not be those asked for.
    EXPECT_THROW(eleves(client, &cache, q), HorsLigne);
    EXPECT_THROW(eleves(client, &cache, classe), HorsLigne);
    EXPECT_THROW(parents(client, &cache, q), HorsLigne);
    // Without a cache argument the copy on disk is out of reach, so the cut shows as it is.
    EXPECT_THROW(eleves(client), HorsLigne);
}

}  // namespace
