// CTest label: enseignant
// `_lire` and the reads built on it, against a replacement transport that records every request:
// the server first and the cache second, filtered reads never stored, refusals never hidden, the
// viewed year in the request and in the key, answer shapes that cannot be read, and identifiers
// percent-encoded in paths and queries.
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;

// The cut in `Serveur` and the cache lookups both rely on this exact spelling: no final slash,
// since the paths start with one, and the same string must be given to `cache.lire` as to the
// client.
const QString RACINE = QStringLiteral("https://ecole.example/api/v1");

// A server in memory: answers `corps` with `statut`, or no answer at all when `coupe`.
struct Serveur {
    // From 400 up, the status replaces the body: a test that sets 403 gets the fixed refusal
    // whatever `corps` or `par_chemin` hold.
    int statut = 200;
    QByteArray corps = "{}";
    bool coupe = false;
    QStringList urls;  // every address asked, query included
    // Answers by path (before "?"), when given.
    std::map<QString, QByteArray> par_chemin;

    // The transport captures `this`, so the `Serveur` must outlive the client and stay in place.
    // In return, a test can change `corps`, `statut` or `coupe` after building the client, and the
    // next request sees the new value.
    ClientApi client() {
        return ClientApi(RACINE, std::nullopt, [this](const api::client::Requete& r) -> api::client::Reponse {
            // Recorded before the cut is tested, so a request that fails offline still appears in
            // `urls`.
            urls.append(r.url);
            if (coupe) throw HorsLigne(QStringLiteral("Connexion refusée."));
            api::client::Reponse rep;
            rep.statut = statut;
            rep.entetes = {{"Content-Type", "application/json"}};
            const QString chemin = r.url.mid(RACINE.size()).section(QLatin1Char('?'), 0, 0);
            const auto it = par_chemin.find(chemin);
            // Order of choice: a refusal first, then the answer for this path, then the common
            // `corps`.
            rep.corps = statut >= 400            ? QByteArray(R"({"detail": "Refusé."})")
                        : it != par_chemin.end() ? it->second
                                                 : corps;
            return rep;
        });
    }
};

// GoogleTest builds a new fixture for each test, so no stored entry passes from one test to
// another. `cache` is initialised from `dossier` and `horloge` and must stay declared after them,
// because members are built in declaration order.
struct Lecture : ::testing::Test {
    soutien::DossierTemporaire dossier;
    soutien::HorlogeFactice horloge;
    cache::Cache cache{dossier.chemin(), QStringLiteral("awa"), horloge};
    Serveur serveur;
};

TEST_F(Lecture, le_serveur_d_abord_puis_la_reponse_gardee_et_jamais_un_refus_cache) {
    ClientApi client = serveur.client();
    serveur.corps = R"({"classes": [{"id": 1, "nom": "6e A"}]})";
    // This online read also fills the cache; the offline half of the test depends on it.
    auto [charge, provenance] = _lire(client, &cache, QStringLiteral("/mes-classes/"));
    EXPECT_TRUE(provenance.en_ligne());
    EXPECT_EQ(charge, Json::parse(serveur.corps.toStdString()));
    ASSERT_EQ(serveur.urls.size(), 1);

    // Thirty hours are enough to reach the next day whatever the starting hour, and the label
    // checked below then reads "hier".
    horloge.avancer(30LL * 3600 * 1000);
    serveur.coupe = true;
    auto [gardee, depuis_le_cache] = _lire(client, &cache, QStringLiteral("/mes-classes/"));
    // The offline payload must equal the online one; only the provenance tells the caller that it
    // is old.
    EXPECT_EQ(gardee, charge);
    EXPECT_FALSE(depuis_le_cache.en_ligne());
    EXPECT_EQ(depuis_le_cache.libelle(horloge), QStringLiteral("dernière mise à jour hier"));
    // Without a cache, or with nothing stored under the path: offline.
    EXPECT_THROW(_lire(client, nullptr, QStringLiteral("/mes-classes/")), HorsLigne);
    // The cache now holds "/mes-classes/" only, so another path has nothing to fall back on and
    // the loss of connection comes through.
    EXPECT_THROW(_lire(client, &cache, QStringLiteral("/emploi-du-temps/")), HorsLigne);

    // A refusal reaches the caller; the stored entry is neither served nor touched.
    serveur.coupe = false;
    // The server answers again, but with a refusal. Serving the stored classes here would hide
    // from the user that access was denied, so only a missing answer may lead to the cache.
    serveur.statut = 403;
    EXPECT_THROW(enseignement(client, &cache), ErreurApi);
    EXPECT_THROW(emploi_du_temps(client, &cache), ErreurApi);
    // Still the payload of the first read: a 403 neither erases the entry nor replaces it with the
    // refusal's body.
    EXPECT_EQ(cache.lire(RACINE, QStringLiteral("/mes-classes/"))->charge, charge);
}

TEST_F(Lecture, une_lecture_filtree_n_est_ni_gardee_ni_servie) {
    ClientApi client = serveur.client();
    serveur.corps = R"([{"id": 1}])";
    // The unfiltered read stores id 1. The filtered answer below carries id 2, so a mix-up of the
    // two would show in the payload.
    _lire(client, &cache, QStringLiteral("/eleves/"));
    const auto avant = cache.lire(RACINE, QStringLiteral("/eleves/"));
    ASSERT_TRUE(avant.has_value());

    serveur.corps = R"([{"id": 2}])";
    auto [filtree, p] =
        _lire(client, &cache, QStringLiteral("/eleves/"), Parametres{{QStringLiteral("q"), QStringLiteral("awa")}});
    EXPECT_TRUE(p.en_ligne());
    EXPECT_TRUE(serveur.urls.last().endsWith(QStringLiteral("/eleves/?q=awa")));
    // Had the filtered answer been stored under the bare path, the entry would now hold id 2, and
    // a later offline read would pass a partial list off as the whole one.
    EXPECT_EQ(cache.lire(RACINE, QStringLiteral("/eleves/"))->charge, avant->charge);

    serveur.coupe = true;
    // An entry exists for "/eleves/", yet it is not served: it holds the whole list, not the
    // answer to "q=awa".
    EXPECT_THROW(
        _lire(client, &cache, QStringLiteral("/eleves/"), Parametres{{QStringLiteral("q"), QStringLiteral("awa")}}),
        HorsLigne);
    // An empty map of parameters is no filter.
    EXPECT_EQ(_lire(client, &cache, QStringLiteral("/eleves/"), Parametres{}).first, avant->charge);
}

// One client goes through four views in turn: a past year, a path without a year, the open year,
// then no chosen school. The steps share the same cache and later checks reread entries stored by
// earlier ones, so their order matters.
TEST_F(Lecture, l_annee_regardee_dans_la_requete_et_dans_la_cle) {
    ClientApi client = serveur.client();
    client.ecole = QStringLiteral("e1");
    // `active` is not set here, and the first reads treat the year as an archive: it goes into the
    // request and into the key. School "e1" maps to year "a24", hence the key part "e1|a24".
    client.annee = annees::AnneeRegardee{.libelle = QStringLiteral("2024-2025"),
                                         .ids = {QStringLiteral("a24")},
                                         .par_ecole = {{QStringLiteral("e1"), QStringLiteral("a24")}}};
    serveur.corps = R"({"classes": [{"id": 1}]})";
    // A year-scoped path names the year (over the caller's own), and files under "school|year".
    _lire(client, &cache, QStringLiteral("/mes-classes/"));
    const QUrl adresse(serveur.urls.last());
    EXPECT_EQ(adresse.path(), QStringLiteral("/api/v1/mes-classes/"));
    // The parameters are looked for one by one, so their order in the query is free.
    EXPECT_TRUE(serveur.urls.last().contains(QStringLiteral("annee=a24")));
    EXPECT_TRUE(serveur.urls.last().contains(QStringLiteral("ecole=e1")));
    EXPECT_TRUE(cache.lire(RACINE, QStringLiteral("/mes-classes/"), QStringLiteral("e1|a24")).has_value());
    // Nothing may be filed under the school alone: that key belongs to the open year, and last
    // year's classes would later be served as the current ones.
    EXPECT_FALSE(cache.lire(RACINE, QStringLiteral("/mes-classes/"), QStringLiteral("e1")).has_value());
    // The caller asks for "autre" while the client views "a24". The viewed year must replace the
    // parameter, not be added to it: a second "annee=" would leave the choice to the server.
    _lire(client, &cache, QStringLiteral("/emploi-du-temps/"),
          Parametres{{QStringLiteral("annee"), QStringLiteral("autre")}});
    EXPECT_EQ(serveur.urls.last().count(QStringLiteral("annee=")), 1);
    EXPECT_TRUE(serveur.urls.last().contains(QStringLiteral("annee=a24")));

    // A pupil path is not year-scoped: no year, and the school alone in the key.
    serveur.corps = R"([{"id": "p"}])";
    // The archive is still being viewed at this point; the missing year comes from the path, not
    // from a change of state.
    eleves_de(client, Classe{.identifiant = QStringLiteral("7")}, &cache);
    EXPECT_FALSE(serveur.urls.last().contains(QStringLiteral("annee=")));
    EXPECT_TRUE(cache.lire(RACINE, QStringLiteral("/classes/7/eleves/"), QStringLiteral("e1")).has_value());

    // The open year again: stored under the school alone, apart from the archive's answer.
    client.annee->active = true;
    // A different id from the archive's answer, so that the two lookups below can show which entry
    // each key holds.
    serveur.corps = R"({"classes": [{"id": 2}]})";
    _lire(client, &cache, QStringLiteral("/mes-classes/"));
    EXPECT_FALSE(serveur.urls.last().contains(QStringLiteral("annee=")));
    EXPECT_EQ(cache.lire(RACINE, QStringLiteral("/mes-classes/"), QStringLiteral("e1"))->charge["classes"][0]["id"], 2);
    // The archive's entry still holds id 1 after the open year was read on the same path.
    EXPECT_EQ(cache.lire(RACINE, QStringLiteral("/mes-classes/"), QStringLiteral("e1|a24"))->charge["classes"][0]["id"],
              1);

    // The whole scope viewed: an empty key part and never a year.
    client.ecole.clear();
    // The year is an archive again, but with no school selected it is left out of both the request
    // and the key.
    client.annee->active = false;
    _lire(client, &cache, QStringLiteral("/mes-classes/"));
    EXPECT_FALSE(serveur.urls.last().contains(QStringLiteral("annee=")));
    EXPECT_TRUE(cache.lire(RACINE, QStringLiteral("/mes-classes/")).has_value());
}

// Identifiers arrive as numbers or strings and must meet in one form: class 4 is matched by "4"
// and by 4. A repeated subject is kept once, and rows whose subject is missing or null add
// nothing.
TEST_F(Lecture, mes_classes_et_les_matieres_de_chaque_classe) {
    ClientApi client = serveur.client();
    serveur.corps = R"({"classes": [{"id": 4, "nom": "CM1"}, {"id": "5", "nom": "CM2"}],
        "affectations": [{"classe_id": "4", "matiere_nom": "Mathématiques"}, {"classe_id": 4, "matiere_nom": "Anglais"},
                         {"classe_id": "4", "matiere_nom": "Mathématiques"}, {"classe_id": "4", "matiere_nom": "Éducation physique"},
                         {"classe_id": "4", "matiere_nom": "Zoologie"},
                         {"classe_id": "", "matiere_nom": "X"}, {"classe_id": "5"}, {"classe_id": "5", "matiere_nom": null},
                         {"classe_id": "9", "matiere_nom": "Histoire"}]})";
    const Enseignement e = enseignement(client, &cache).first;
    ASSERT_EQ(e.classes.size(), 2);
    // Sorted by character code, not by the rules of the language: "É" (U+00C9) comes after "Z"
    // (U+005A), which puts "Éducation physique" after "Zoologie".
    EXPECT_EQ(e.matieres_de(e.classes[0]),
              (QStringList{QStringLiteral("Anglais"), QStringLiteral("Mathématiques"), QStringLiteral("Zoologie"),
                           QStringLiteral("Éducation physique")}));
    EXPECT_TRUE(e.matieres_de(e.classes[1]).isEmpty());
    // Class 9 is not in `classes`, but its subjects are kept: the two lists are read independently
    // of each other.
    EXPECT_EQ(e.matieres_par_classe.value(QStringLiteral("9")), QStringList{QStringLiteral("Histoire")});

    // Bodies that are read without error, with the expected sizes. `affectations` counts the
    // classes that have subjects, not the rows received. An object or a string in place of a list
    // counts as an empty list.
    const struct {
        const char* corps;
        qsizetype classes, affectations;
    } lisibles[] = {{"", 0, 0},
                    {"null", 0, 0},
                    {"{}", 0, 0},
                    {R"({"classes": [{"id": 1}]})", 1, 0},
                    {R"({"affectations": [{"classe_id": 1, "matiere_nom": "A"}]})", 0, 1},
                    {R"({"classes": {"a": 1}, "affectations": "texte"})", 0, 0}};
    for (const auto& l : lisibles) {
        SCOPED_TRACE(l.corps);
        serveur.corps = l.corps;
        const Enseignement lu = enseignement(client).first;
        EXPECT_EQ(lu.classes.size(), l.classes);
        EXPECT_EQ(lu.matieres_par_classe.size(), l.affectations);
    }
    // Refused although the status is 200: a top level that is neither an object nor empty or null,
    // a boolean or number in place of a list, and a row that is not an object. Returning an empty
    // result would make an unreadable answer look like a teacher without classes.
    for (const char* illisible : {R"([{"id": 1}])", R"("texte")", "true", "3", R"({"classes": true})",
                                  R"({"affectations": 2})", R"({"classes": [null]})", R"({"affectations": [1]})"}) {
        SCOPED_TRACE(illisible);
        serveur.corps = illisible;
        EXPECT_THROW(enseignement(client), ValeurRefusee);
    }
}

TEST_F(Lecture, emploi_du_temps_dans_l_ordre_du_serveur) {
    ClientApi client = serveur.client();
    // Day 3 comes before day 0 and must stay there, since the slots are not sorted on the client.
    // `null` and 4 are skipped, whereas `enseignement` refuses a row that is not an object.
    serveur.corps = R"([{"id": "b", "jour": 3, "heure_debut": "10:00"}, null, 4, {"id": "a", "jour": 0}])";
    const QList<Creneau> creneaux = emploi_du_temps(client).first;
    ASSERT_EQ(creneaux.size(), 2);
    EXPECT_EQ(creneaux[0].identifiant, QStringLiteral("b"));
    EXPECT_EQ(creneaux[1].identifiant, QStringLiteral("a"));
    // An object or a string at the top level gives an empty timetable; only the boolean and the
    // number below are refused.
    for (const char* vide : {"", "null", "{}", R"({"a": {"id": 1}})", R"("texte")"}) {
        serveur.corps = vide;
        EXPECT_TRUE(emploi_du_temps(client).first.isEmpty()) << vide;
    }
    for (const char* illisible : {"true", "3"}) {
        serveur.corps = illisible;
        EXPECT_THROW(emploi_du_temps(client), ValeurRefusee) << illisible;
    }
}

TEST_F(Lecture, appel_du_jour_et_ses_formes) {
    ClientApi client = serveur.client();
    // The day is part of the path string itself. That is how a register can be kept for each day,
    // while a read filtered through `Parametres` is not kept at all.
    EXPECT_EQ(chemin_appel(QStringLiteral("7"), QStringLiteral("2025-09-01")),
              QStringLiteral("/classes/7/appel/?date=2025-09-01"));
    serveur.corps =
        R"({"classe": 7, "classe_nom": "CM1", "date": "2025-09-01", "lignes": [{"eleve": 1, "statut": "absent"}]})";
    const auto [appel, p] = appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-01"), &cache);
    EXPECT_EQ(appel.lignes.size(), 1);
    EXPECT_TRUE(p.en_ligne());
    // Two days, two entries; offline, only the day read is served.
    serveur.coupe = true;
    // The whole `Appel` is compared, so the stored form must give back each compared field, not
    // just the number of lines.
    EXPECT_EQ(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-01"), &cache).first, appel);
    EXPECT_THROW(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-02"), &cache), HorsLigne);
    EXPECT_THROW(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-01")), HorsLigne);
    serveur.coupe = false;
    // An empty body with status 200 is a register with nothing in it, not an error.
    serveur.corps = "";
    EXPECT_EQ(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-03")).first, Appel{});
    for (const char* illisible : {"[1]", R"("x")", "4", "true", R"({"lignes": true})"}) {
        serveur.corps = illisible;
        EXPECT_THROW(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-03")), ValeurRefusee) << illisible;
    }
    serveur.statut = 403;
    // The register of 1 September is in the cache, and the 403 still wins over it.
    EXPECT_THROW(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-09-01"), &cache), ErreurApi);
}

TEST_F(Lecture, les_identifiants_sont_encodes_dans_les_chemins_et_les_requetes) {
    ClientApi client = serveur.client();
    serveur.corps = R"([{"id": "p1"}])";
    // Raw class and day, followed by the two paths expected from them.
    const struct {
        QString classe, jour, eleves, appel;
    } cas[] = {
        // Digits and UUIDs are unchanged, and so are their keys.
        {QStringLiteral("42"), QStringLiteral("2025-03-14"), QStringLiteral("/classes/42/eleves/"),
         QStringLiteral("/classes/42/appel/?date=2025-03-14")},
        {QStringLiteral("0b7e2a4c-19f1-4d6b-9a3e-5c2d8f7a1b60"), QStringLiteral("2025-03-14"),
         QStringLiteral("/classes/0b7e2a4c-19f1-4d6b-9a3e-5c2d8f7a1b60/eleves/"),
         QStringLiteral("/classes/0b7e2a4c-19f1-4d6b-9a3e-5c2d8f7a1b60/appel/?date=2025-03-14")},
        {QStringLiteral("7/../8"), QStringLiteral("2025-03-14&eleve=3"), QStringLiteral("/classes/7%2F..%2F8/eleves/"),
         QStringLiteral("/classes/7%2F..%2F8/appel/?date=2025-03-14%26eleve%3D3")},
        {QStringLiteral("a?b#c"), QStringLiteral("x#y?z"), QStringLiteral("/classes/a%3Fb%23c/eleves/"),
         QStringLiteral("/classes/a%3Fb%23c/appel/?date=x%23y%3Fz")},
        {QStringLiteral("é 1"), QStringLiteral("1"), QStringLiteral("/classes/%C3%A9%201/eleves/"),
         QStringLiteral("/classes/%C3%A9%201/appel/?date=1")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe.toStdString());
        EXPECT_EQ(chemin_eleves(c.classe), c.eleves);
        EXPECT_EQ(chemin_appel(c.classe, c.jour), c.appel);
        eleves_de(client, Classe{.identifiant = c.classe}, &cache);
        // Compared with the address really sent: escaping the path a second time on the way out
        // would turn %2F into %252F.
        EXPECT_EQ(serveur.urls.last(), RACINE + c.eleves);
        // The key is the escaped path too, so lookups must use the output of `chemin_eleves`, not
        // the raw identifier.
        EXPECT_TRUE(cache.lire(RACINE, c.eleves).has_value());
    }
    // Two identifiers that an unescaped path would confuse ask two addresses and keep two entries.
    serveur.corps = R"({"classe": "x", "lignes": [{"eleve": "a"}]})";
    // Unescaped, this day would read as "date=2025-03-14" plus a stray "x", the same date as the
    // next call. One answer has a line and the other none, which lets the offline reads below show
    // which entry they got.
    appel_de(client, QStringLiteral("7"), QStringLiteral("2025-03-14&x"), &cache);
    serveur.corps = R"({"classe": "y", "lignes": []})";
    appel_de(client, QStringLiteral("7"), QStringLiteral("2025-03-14"), &cache);
    EXPECT_NE(serveur.urls[serveur.urls.size() - 2], serveur.urls.last());
    serveur.coupe = true;
    EXPECT_EQ(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-03-14&x"), &cache).first.lignes.size(), 1);
    EXPECT_EQ(appel_de(client, QStringLiteral("7"), QStringLiteral("2025-03-14"), &cache).first.lignes.size(), 0);
    // An empty identifier gives "/classes/" immediately followed by "/eleves/".
    EXPECT_EQ(chemin_eleves(QString()), QStringLiteral("/classes//eleves/"));
}

TEST_F(Lecture, les_eleves_sur_plusieurs_pages_et_un_echec_de_page) {
    ClientApi client = serveur.client();
    // The second page has a path of its own because `Serveur` drops the query when choosing an
    // answer: "?page=2" would get the first page again.
    serveur.par_chemin[QStringLiteral("/classes/3/eleves/")] =
        R"({"count": 3, "next": "https://ecole.example/api/v1/classes/3/eleves-suite/", "results": [{"id": 1}, null, {"id": 2}]})";
    serveur.par_chemin[QStringLiteral("/classes/3/eleves-suite/")] =
        R"({"count": 3, "next": null, "results": [{"id": 3}]})";
    const auto [eleves, p] = eleves_de(client, Classe{.identifiant = QStringLiteral("3")}, &cache);
    // Four entries were received over two pages, and the `null` is dropped.
    ASSERT_EQ(eleves.size(), 3);
    EXPECT_EQ(eleves[2].identifiant, QStringLiteral("3"));
    // The entry stored under the first path is the merged list, so offline reads need no page
    // addresses.
    EXPECT_EQ(cache.lire(RACINE, QStringLiteral("/classes/3/eleves/"))->charge.size(), 3u);
    // A later page refused: ErreurApi, and the stored whole list stays.
    serveur.par_chemin[QStringLiteral("/classes/3/eleves-suite/")] = R"({"next": null, "results": [{"id": 4}]})";
    int appels = 0;
    ClientApi refusant(RACINE, std::nullopt, [&](const api::client::Requete&) -> api::client::Reponse {
        api::client::Reponse rep;
        rep.entetes = {{"Content-Type", "application/json"}};
        // The first request succeeds and the following ones are refused, so the failure falls in
        // the middle of the list.
        rep.statut = appels++ == 0 ? 200 : 403;
        rep.corps = rep.statut == 200 ? serveur.par_chemin[QStringLiteral("/classes/3/eleves/")] : QByteArray("{}");
        return rep;
    });
    EXPECT_THROW(eleves_de(refusant, Classe{.identifiant = QStringLiteral("3")}, &cache), ErreurApi);
    // Page one alone would have left two entries. Three means that nothing is stored until the
    // last page has been read.
    EXPECT_EQ(cache.lire(RACINE, QStringLiteral("/classes/3/eleves/"))->charge.size(), 3u);
}

}  // namespace
