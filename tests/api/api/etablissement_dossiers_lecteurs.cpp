// CTest label: etablissement_dossiers
// The pupil record, the class payments and the year transition read from answers written by
// hand: the query of the transition and the body of the carry-over as they travel, empty answers,
// the class grid read by position with its totals from `bilan` only, identifiers that stay one
// path segment, what is kept for offline and what is never kept.
#include "api/client.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <map>
#include <mutex>

namespace {

using namespace api::etablissement;
using api::client::ClientApi;

// Builds a whole HTTP answer. `statut` is pasted straight after the version, so it must carry code
// and reason, as in "200 OK". The length is counted in bytes of `corps`, which is what
// Content-Length means: an "é" in UTF-8 counts for two.
QByteArray http(const char* statut, const QByteArray& corps) {
    return QByteArray("HTTP/1.1 ") + statut + "\r\nContent-Type: application/json\r\nConnection: close\r\n" +
           "Content-Length: " + QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
}

// A raw server: each request's line and body recorded; the answer of a path (before "?") given
// by `reponses`, else 204.
struct Brut {
    // Held while the handler records a request and picks its answer, and while the two accessors
    // below read the last record.
    std::mutex garde;
    // Keyed by the path after "/api/v1", slashes included, as in "/passage-annee/". Each value is
    // a full answer with its status line, as `http` builds it. The method plays no part in the
    // lookup: a GET and a POST on one path get the same answer.
    std::map<QByteArray, QByteArray> reponses;
    // Filled together, one entry each per request, so the same index in both lists describes the
    // same request.
    QList<QByteArray> cibles, corps;
    // Declared after the lock, the map and the lists that its handler uses: members are built in
    // order of declaration and destroyed in reverse, so these exist before the server starts and
    // outlast it.
    soutien::ServeurBrut serveur{[this](soutien::ServeurBrut&, int fd, QByteArray requete) {
        // The body may come after the head: read what Content-Length announces.
        const qsizetype fin = requete.indexOf("\r\n\r\n");
        // Header names are case-insensitive, hence the lowered copy. The body is later cut from
        // `requete` itself, whose case is untouched.
        const QByteArray tete = requete.left(fin).toLower();
        const qsizetype i = tete.indexOf("content-length:");
        qsizetype longueur = 0;
        if (i >= 0) {
            const qsizetype fin_ligne = tete.indexOf("\r\n", i);
            // 15 is the length of "content-length:". When this header is the last one, no line end
            // follows it in `tete`, which stops before the blank line, and -1 takes all that
            // remains.
            longueur = tete.mid(i + 15, fin_ligne < 0 ? -1 : fin_ligne - i - 15).trimmed().toLongLong();
        }
        // The body starts at `fin + 4`, after the blank line. With `fin` at 100 and 45 bytes
        // announced, reading goes on until the request holds 149 bytes. Without a blank line there
        // is no body to wait for.
        while (fin >= 0 && requete.size() < fin + 4 + longueur) {
            char tampon[4096];
            const auto n = ::recv(fd, tampon, sizeof tampon, 0);
            // 0 means the peer has closed and a negative value an error; in both cases no more
            // bytes will come, and the loop would otherwise spin.
            if (n <= 0) break;
            requete.append(tampon, n);
        }
        // The target is the second word of the request line, query included. `value(1)` yields an
        // empty array when there is no such word.
        const QByteArray cible = requete.left(requete.indexOf("\r\n")).split(' ').value(1);
        QByteArray r;
        {
            std::lock_guard<std::mutex> l(garde);
            // Recorded before the answer is written, so a test whose call has returned finds its
            // own request at the end of the lists.
            cibles.append(cible);
            corps.append(requete.mid(fin + 4));
            // 7 is the length of "/api/v1": "/api/v1/passage-annee/?cible=a2" is looked up as
            // "/passage-annee/".
            const auto it = reponses.find(cible.mid(7).split('?').value(0));
            r = it == reponses.end() ? QByteArray("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n") : it->second;
        }
        soutien::ServeurBrut::ecrire(fd, r);
    }};
    ClientApi client() {
        return ClientApi(QString::fromUtf8(serveur.adresse()) + QStringLiteral("/api/v1"),
                         api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    }
    QByteArray derniere_cible() {
        std::lock_guard<std::mutex> l(garde);
        // With no request yet the index is -1, for which `value` returns an empty array instead of
        // reading out of bounds.
        return cibles.value(cibles.size() - 1);
    }
    QByteArray dernier_corps() {
        std::lock_guard<std::mutex> l(garde);
        return corps.value(corps.size() - 1);
    }
};

TEST(Dossiers, passage_envoie_ses_parametres_dans_l_ordre_et_reconduire_ses_trois_cles) {
    Brut brut;
    ClientApi client = brut.client();
    // An empty argument is left out of the query instead of being sent as "cible=", and the rest
    // keep the order source, cible, classe. In a query the space of "c 1" travels as "+", where a
    // path segment has "%20".
    const struct {
        QString source, cible, classe;
        const char* cible_http;
    } cas[] = {
        {{}, {}, {}, "/api/v1/passage-annee/"},
        {{}, QStringLiteral("a2"), {}, "/api/v1/passage-annee/?cible=a2"},
        {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("c 1"),
         "/api/v1/passage-annee/?source=a1&cible=a2&classe=c+1"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cible_http);
        EXPECT_EQ(passage(client, c.source, c.cible, c.classe), Json::object());  // 204: an empty mapping
        EXPECT_EQ(brut.derniere_cible(), QByteArray(c.cible_http));
    }
    // The chosen school is the only parameter the client adds.
    client.ecole = QStringLiteral("e1");
    passage(client);
    EXPECT_EQ(brut.derniere_cible(), QByteArray("/api/v1/passage-annee/?ecole=e1"));
    // Cleared so that the targets expected of the carry-over below have no `ecole` in them.
    client.ecole.clear();

    EXPECT_EQ(reconduire(client, QStringLiteral("a1"), QStringLiteral("a2"), {}), Json::object());
    EXPECT_EQ(brut.derniere_cible(), QByteArray("/api/v1/passage-annee/"));
    // Compared as text so that the order of the keys counts too, and an empty list of rows must
    // still travel as "lignes":[]. A body that is not JSON becomes null here and fails the
    // comparison.
    EXPECT_EQ(json::lire(brut.dernier_corps()).value_or(Json()).dump(), R"({"source":"a1","cible":"a2","lignes":[]})");
    // The rows are out of order, i2 before i1, and one has a null class: both must arrive as
    // given, the null not dropped.
    const std::vector<Json> lignes = {Json{{"inscription", "i2"}, {"resultat", "admis"}, {"classe", nullptr}},
                                      Json{{"inscription", "i1"}, {"resultat", "redouble"}, {"classe", "c1"}}};
    brut.reponses["/passage-annee/"] = http("200 OK", R"({"crees": 1, "ignores": 1, "cible_libelle": "2027-2028"})");
    EXPECT_EQ(reconduire(client, QStringLiteral("a1"), QStringLiteral("a2"), lignes)["crees"], 1);
    EXPECT_EQ(json::lire(brut.dernier_corps()).value_or(Json()),
              (Json{{"source", "a1"}, {"cible", "a2"}, {"lignes", lignes}}));
}

TEST(Dossiers, grille_de_classe_par_position_et_totaux_du_bilan_seul) {
    Brut brut;
    ClientApi client = brut.client();
    // Amounts come as text, number or null, and entries that are not objects (3, "x", 7) sit among
    // the columns, months and pupils. The reader has to skip those and keep its place with the
    // rest.
    brut.reponses["/classes/c1/paiements/"] = http("200 OK", R"({
        "classe": "c1", "classe_nom": "6e A", "annee_libelle": "2026-2027", "mensualite": "12500.00",
        "colonnes": [{"libelle": "nov. 2026", "echu": true}, {"libelle": "oct. 2026"}, 3, {"libelle": "déc. 2026", "echu": 1}],
        "eleves": [
          {"inscription": "i2", "eleve": "e2", "nom": "Bintou", "matricule": "M-2",
           "mois": [{"mois": 11, "annee": 2026, "du": null, "verse": "2500.5", "etat": "partielle"},
                    "x", {"mois": 10, "annee": 2026, "du": 12500, "verse": 12500, "etat": "soldee"}],
           "du": "25000", "verse": 15000, "en_retard": 1, "taux": 60, "etat": "retard"},
          7,
          {"nom": "Awa", "mois": {"mois": 10}}],
        "bilan": {"a_jour": 1, "en_retard": 1, "du": "40000.00", "verse": 15000, "reste": "25000"}})");
    // No cache is passed, so the answer can come from the server alone.
    const auto [s, provenance] = paiements_classe(client, nullptr, QStringLiteral("c1"));
    EXPECT_TRUE(provenance.en_ligne());
    EXPECT_EQ(s.classe_nom, QStringLiteral("6e A"));
    EXPECT_EQ(s.mensualite, 12500);
    // The entry 3 is dropped, and a column is due on a JSON true alone: an absent `echu` and the
    // number 1 both read as false.
    EXPECT_EQ(s.colonnes, (QList<std::pair<QString, bool>>{{QStringLiteral("nov. 2026"), true},
                                                           {QStringLiteral("oct. 2026"), false},
                                                           {QStringLiteral("déc. 2026"), false}}));
    ASSERT_EQ(s.eleves.size(), 2);
    const ElevePaye& b = s.eleves[0];
    ASSERT_EQ(b.mois.size(), 2);
    // A null amount reads as 0 and "2500.5" loses its fraction, giving 2500.
    EXPECT_EQ(b.mois[0],
              (MoisPaye{.mois = 11, .annee = 2026, .du = 0, .verse = 2500, .etat = QStringLiteral("partielle")}));
    EXPECT_EQ(b.mois[1].mois, 10);  // the server's order, never sorted
    EXPECT_EQ(b.du, 25000);
    EXPECT_EQ(b.reste, 0);  // absent: 0
    EXPECT_EQ(b.en_retard, 1);
    // `mois` is an object here, not a list, so this pupil has no month at all; the other fields
    // keep their defaults.
    EXPECT_EQ(s.eleves[1], (ElevePaye{.nom = QStringLiteral("Awa")}));
    // The totals are the server's, not the sums of the pupils.
    EXPECT_EQ(s.du, 40000);
    EXPECT_EQ(s.verse, 15000);
    // No pupil row carries `reste`, so adding them up would give 0; 25000 can come from `bilan`
    // alone.
    EXPECT_EQ(s.reste, 25000);
    EXPECT_EQ(s.a_jour, 1);

    // Null, a list, a text, then no `bilan` key at all: each must leave the totals at 0 without
    // losing the pupils.
    for (const char* bilan : {R"("bilan": null)", R"("bilan": [1, 2])", R"("bilan": "40000")", R"("autre": 1)"}) {
        SCOPED_TRACE(bilan);
        brut.reponses["/classes/c2/paiements/"] =
            http("200 OK", QByteArray(R"({"eleves": [{"nom": "Awa", "du": 10}], )") + bilan + "}");
        const SituationClasse sans = paiements_classe(client, nullptr, QStringLiteral("c2")).first;
        ASSERT_EQ(sans.eleves.size(), 1);
        EXPECT_EQ(sans.eleves[0].du, 10);
        // The one pupil owes 10, yet the class total stays 0: nothing is added up to replace the
        // totals.
        EXPECT_EQ(std::tuple(sans.a_jour, sans.en_retard, sans.du, sans.verse, sans.reste), std::tuple(0, 0, 0, 0, 0));
    }
    // An empty answer (204): a whole record of defaults.
    EXPECT_EQ(paiements_classe(client, nullptr, QStringLiteral("vide")).first, SituationClasse{});
    EXPECT_EQ(fiche_eleve(client, nullptr, QStringLiteral("vide")).first, Json::object());
}

TEST(Dossiers, un_identifiant_reste_un_seul_segment) {
    Brut brut;
    ClientApi client = brut.client();
    // Letters, digits and "-._~" stay as they are; other characters become the percent-encoded
    // bytes of their UTF-8 form. "." and ".." alone are encoded because URL normalisation would
    // resolve them and change the path, while the dots inside "a..b" have no such effect.
    const struct {
        const char* identifiant;
        const char* segment;
    } cas[] = {
        {"a/b c", "a%2Fb%20c"},       {"x?y#z", "x%3Fy%23z"},       {"..", "%2E%2E"}, {".", "%2E"},
        {"élève", "%C3%A9l%C3%A8ve"}, {"0b9e-4f_.~", "0b9e-4f_.~"}, {"a..b", "a..b"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.identifiant);
        EXPECT_EQ(_segment(QString::fromUtf8(c.identifiant)), QString::fromUtf8(c.segment));
        fiche_eleve(client, nullptr, QString::fromUtf8(c.identifiant));
        // The target is compared as it arrived, so an identifier encoded twice ("%252F") would
        // show here even though `_segment` is right.
        EXPECT_EQ(brut.derniere_cible(), QByteArray("/api/v1/eleves/") + c.segment + "/");
        paiements_classe(client, nullptr, QString::fromUtf8(c.identifiant));
        EXPECT_EQ(brut.derniere_cible(), QByteArray("/api/v1/classes/") + c.segment + "/paiements/");
    }
}

// A server in memory that can stop answering, or refuse.
struct Memoire {
    // Keyed by the path as it travels, still percent-encoded and without its query. With status
    // 200, a path with no entry gets an empty body.
    std::map<QString, QByteArray> corps;
    bool coupe = false;
    int statut = 200;
    QStringList urls;
    // The function passed in takes the place of the network. It captures `this`, so the `Memoire`
    // must outlive its clients; changes to `coupe` or `statut` apply from the next request.
    ClientApi client() {
        return ClientApi(
            QStringLiteral("https://ecole.example/api/v1"), std::nullopt,
            [this](const api::client::Requete& r) -> api::client::Reponse {
                // Noted before the cut is tested, so attempts that fail are listed as well.
                urls.append(r.methode + QLatin1Char(' ') + r.url);
                if (coupe) throw HorsLigne(QStringLiteral("Connexion refusée."));
                api::client::Reponse rep;
                rep.statut = statut;
                rep.entetes = {{"Content-Type", "application/json"}};
                const QString chemin =
                    r.url.mid(QStringLiteral("https://ecole.example/api/v1").size()).section(QLatin1Char('?'), 0, 0);
                // Any status from 400 up gets the same refusal, whatever the path.
                rep.corps =
                    statut >= 400 ? QByteArray(R"({"detail": "Classe hors de votre périmètre."})") : corps[chemin];
                return rep;
            });
    }
};

TEST(Dossiers, hors_ligne_la_fiche_et_la_grille_gardees_le_passage_jamais) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("comptable"));
    Memoire m;
    // The identifier "e/1" is one segment, so the entry must be under "e%2F1" to be found.
    m.corps[QStringLiteral("/eleves/e%2F1/")] =
        R"({"eleve": {"nom_complet": "Awa Koné"}, "reste_a_payer": 5000, "autre": [1]})";
    m.corps[QStringLiteral("/classes/c1/paiements/")] = R"({"classe_nom": "6e A", "bilan": {"du": 100}})";
    m.corps[QStringLiteral("/passage-annee/")] = R"({"lignes": []})";
    ClientApi client = m.client();
    client.ecole = QStringLiteral("ec1");
    const auto [fiche, p1] = fiche_eleve(client, &cache, QStringLiteral("e/1"));
    EXPECT_TRUE(p1.en_ligne());
    const Json servie = json::lire(m.corps[QStringLiteral("/eleves/e%2F1/")]).value();
    EXPECT_EQ(fiche, servie);  // unchanged, keys the workstation does not read included
    // This read also stores the grid that the offline reads and the refusal below depend on.
    EXPECT_EQ(paiements_classe(client, &cache, QStringLiteral("c1")).first.du, 100);
    EXPECT_EQ(passage(client)["lignes"], Json::array());

    m.coupe = true;
    // The same call as before the cut: the failure of the request makes the reader turn to the
    // copy kept under this path and school.
    const auto [gardee, p2] = fiche_eleve(client, &cache, QStringLiteral("e/1"));
    EXPECT_FALSE(p2.en_ligne());
    EXPECT_EQ(gardee, servie);
    const auto [grille, p3] = paiements_classe(client, &cache, QStringLiteral("c1"));
    EXPECT_FALSE(p3.en_ligne());
    EXPECT_EQ(grille.classe_nom, QStringLiteral("6e A"));
    EXPECT_THROW(fiche_eleve(client, &cache, QStringLiteral("e2")), HorsLigne);  // nothing kept for it
    EXPECT_THROW(passage(client), HorsLigne);
    EXPECT_THROW(reconduire(client, QStringLiteral("a1"), QStringLiteral("a2"), {}), HorsLigne);
    // Looked up under the school the online read was made with; under another key an absent entry
    // would prove nothing.
    EXPECT_FALSE(cache.lire(client.racine(), QStringLiteral("/passage-annee/"), client.ecole).has_value());

    // A refusal is never hidden by the grid kept.
    m.coupe = false;
    // A 403 is an answer, unlike a cut line, so it must reach the caller although the grid of c1
    // is still in the cache.
    m.statut = 403;
    try {
        paiements_classe(client, &cache, QStringLiteral("c1"));
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "la grille gardée a remplacé le refus";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 403);
        EXPECT_EQ(e.message(), QStringLiteral("Classe hors de votre périmètre."));
    }
}

}  // namespace
