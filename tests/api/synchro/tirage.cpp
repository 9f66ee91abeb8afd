// CTest label: synchro
// The paged pull of changes against the demo instance: a pull cut midway resumes where it
// stopped and ends with the rows of an uncut one; the purge after a complete pull only when it
// could have seen everything; the changes and deletions of a differential pull, never over the
// rows that waiting writes still touch; one resource's failure kept to that resource.
#include "poste.h"

#include "soutien/stockage.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace soutien_synchro;

namespace {

const QString ELEVES = QStringLiteral("eleves");

bool get_de(const Requete& q, const QString& ressource) {
    return q.methode == QLatin1String("GET") &&
           q.url.contains(synchro::PREFIXE_RESSOURCES + ressource + QLatin1Char('/'));
}

Reponse reponse(int statut, const QByteArray& corps) {
    Reponse rep;
    rep.statut = statut;
    rep.entetes = {{"Content-Type", "application/json"}};
    rep.corps = corps;
    return rep;
}

}  // namespace

TEST(Tirage, RepriseApresCoupureCommeSansCoupure) {
    Poste p;
    p.instance.poser_taille_page(10);
    const int total = static_cast<int>(p.serveur_entier(ELEVES).size());
    ASSERT_GT(total, 60);

    // The uncut pull, into a mirror of its own, with its progress at every page.
    soutien::DossierTemporaire ailleurs;
    miroir::Miroir entier(ailleurs.chemin(), COMPTE);
    std::vector<synchro::Avancement> avancees;
    const synchro::Rapport r0 = synchro::tirer(p.client, entier, {ELEVES}, nullptr, {},
                                               [&](const synchro::Avancement& a) { avancees.push_back(a); });
    EXPECT_EQ(r0.tirees, total);
    EXPECT_EQ(r0.ressources, 1);
    EXPECT_TRUE(r0.inacheves.isEmpty());
    ASSERT_EQ(static_cast<int>(avancees.size()), 1 + (total + 9) / 10);
    EXPECT_EQ(avancees.front(), (synchro::Avancement{1, 1, ELEVES, 0}));
    EXPECT_EQ(avancees[1].lignes, 10);
    EXPECT_EQ(avancees.back(), (synchro::Avancement{1, 1, ELEVES, total}));

    // The link falls on page 5: pages 1 to 4 stay, with a cursor to page 5.
    int pages = 0;
    p.relais.couper = [&](const Requete& q) { return get_de(q, ELEVES) && ++pages == 5; };
    synchro::Rapport r1;
    EXPECT_THROW(synchro::tirer(p.client, p.miroir, {ELEVES}, &r1), HorsLigne);
    p.relais.couper = nullptr;
    EXPECT_TRUE(r1.hors_ligne);
    EXPECT_EQ(p.miroir.lister(ELEVES).size(), 40u);
    auto curseur = p.miroir.etat_tirage(ELEVES);
    ASSERT_TRUE(curseur);
    EXPECT_TRUE(curseur->reprise.contains(QStringLiteral("apres="))) << curseur->reprise.toStdString();
    EXPECT_FALSE(curseur->reprise.startsWith(QStringLiteral("http")));
    EXPECT_EQ(curseur->tours, 1);
    EXPECT_EQ(curseur->complet, 1);
    EXPECT_FALSE(curseur->horodatage.isEmpty());
    EXPECT_TRUE(p.miroir.depuis(ELEVES).isEmpty());
    const QString reprise = curseur->reprise;
    const QString horodatage = curseur->horodatage;
    const long long generation = curseur->generation;

    // A row the server does not have: a pull spread over several runs never purges.
    p.miroir.poser(ELEVES, std::vector<Json>{Json{{"id", "fantome"}, {"nom", "Fantôme"}}});

    // Resumed, then stopped after one page: the cursor keeps the pull's stamp and generation.
    const int vues_avant = static_cast<int>(p.relais.vues.size());
    int appels = 0;
    synchro::Rapport r2 =
        synchro::tirer(p.client, p.miroir, {ELEVES}, nullptr, {}, {}, 0, [&] { return ++appels > 1; });
    EXPECT_EQ(r2.inacheves, QStringList{ELEVES});
    EXPECT_EQ(r2.tirees, 10);
    EXPECT_EQ(p.relais.vues[static_cast<size_t>(vues_avant)].url, p.instance.racine_api() + reprise);
    curseur = p.miroir.etat_tirage(ELEVES);
    ASSERT_TRUE(curseur);
    EXPECT_EQ(curseur->tours, 2);
    EXPECT_EQ(curseur->horodatage, horodatage);
    EXPECT_EQ(curseur->generation, generation);

    const synchro::Rapport r3 = synchro::tirer(p.client, p.miroir, {ELEVES}, nullptr, {}, {}, 4);
    EXPECT_TRUE(r3.inacheves.isEmpty());
    EXPECT_EQ(r3.tirees, total - 50);
    EXPECT_EQ(r3.retirees, 0);
    EXPECT_FALSE(p.miroir.etat_tirage(ELEVES));
    EXPECT_EQ(p.miroir.depuis(ELEVES), horodatage);  // the first page's stamp, not the last's
    EXPECT_EQ(p.miroir.revision_tiree(), 4);

    // The same rows as the uncut pull, and the stranger still there.
    std::map<QString, Json> coupe = p.miroir_entier(ELEVES);
    ASSERT_EQ(coupe.erase(QStringLiteral("fantome")), 1u);
    std::map<QString, Json> sans_coupure;
    for (const Json& l : entier.lister(ELEVES)) sans_coupure[valeurs::texte_de(l, "id")] = l;
    EXPECT_EQ(coupe.size(), static_cast<size_t>(total));
    EXPECT_TRUE(coupe == sans_coupure);
}

TEST(Tirage, PurgeSeulementApresUnTirageCompletQuiAToutVu) {
    Poste p;
    const auto serveur = p.serveur_entier();
    ASSERT_FALSE(serveur.empty());
    p.miroir.poser(MATIERES, std::vector<Json>{Json{{"id", "perimee"}}, Json{{"id", "gardee"}}});
    p.miroir.poser(MATIERES, std::vector<Json>{Json{{"id", "d-ici"}, {"nom", "Tapée ici"}}}, true);
    const synchro::Proteges proteges = synchro::fixes({QStringLiteral("gardee")});

    // The server announces more rows than its pages hold: nothing is purged.
    p.relais.retoucher = [](const Requete& q, Reponse& rep) {
        if (!get_de(q, MATIERES)) return;
        Json page = *json::lire(rep.corps);
        page["count"] = page["count"].get<long long>() + 1;
        rep.corps = json::octets(json::compact(page));
    };
    synchro::Rapport r = synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, proteges);
    p.relais.retoucher = nullptr;
    EXPECT_EQ(r.retirees, 0);
    EXPECT_TRUE(p.miroir.lire(MATIERES, QStringLiteral("perimee")));

    // A differential pull never purges either.
    r = synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, proteges);
    EXPECT_EQ(r.retirees, 0);
    EXPECT_TRUE(p.miroir.lire(MATIERES, QStringLiteral("perimee")));
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), QStringLiteral("modifie_depuis=")), 1);

    // Whole again, every id seen: what the server no longer has goes, but for the rows typed
    // here and the protected ones.
    p.miroir.oublier_depuis(MATIERES);
    r = synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, proteges);
    EXPECT_EQ(r.retirees, 1);
    EXPECT_FALSE(p.miroir.lire(MATIERES, QStringLiteral("perimee")));
    EXPECT_TRUE(p.miroir.lire(MATIERES, QStringLiteral("gardee")));
    EXPECT_TRUE(p.locale(QStringLiteral("d-ici")));
    EXPECT_EQ(p.miroir_entier().size(), serveur.size() + 2);
}

TEST(Tirage, ChangementsDuServeurSaufSousLesEcrituresEnAttente) {
    Poste p;
    const QString change = QStringLiteral("t-change"), supprime = QStringLiteral("t-supprime"),
                  tape = QStringLiteral("t-tape"), tape_supprime = QStringLiteral("t-tape-supprime");
    for (const QString& id : {change, supprime, tape, tape_supprime}) {
        ASSERT_EQ(p.serveur(QStringLiteral("POST"), synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'),
                            Json{{"id", json::utf8(id)}, {"nom", "Avant"}, {"code", "AV"}})
                      .statut,
                  201);
    }
    synchro::tirer(p.client, p.miroir, {MATIERES});
    const QString depuis = p.miroir.depuis(MATIERES);
    ASSERT_FALSE(depuis.isEmpty());

    // Waiting writes on two rows, which the server changes and deletes meanwhile.
    p.modifier(tape, Json{{"nom", "Tapée ici"}});
    p.modifier(tape_supprime, Json{{"nom", "Tapée aussi"}});
    p.serveur(QStringLiteral("POST"), synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'),
              Json{{"id", "nouvelle"}, {"nom", "Nouvelle"}, {"code", "NV"}});
    p.serveur(QStringLiteral("PATCH"), Poste::chemin(change), Json{{"nom", "Changée là-bas"}});
    p.serveur(QStringLiteral("PATCH"), Poste::chemin(tape), Json{{"nom", "Changée là-bas"}});
    p.serveur(QStringLiteral("DELETE"), Poste::chemin(supprime));
    p.serveur(QStringLiteral("DELETE"), Poste::chemin(tape_supprime));

    p.client.ecole = QStringLiteral("une-ecole");
    const synchro::Rapport r =
        synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, [&] { return p.file.objets_en_attente(); });
    EXPECT_EQ(p.client.ecole, QStringLiteral("une-ecole"));
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), QStringLiteral("ecole=")), 0);
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), QStringLiteral("modifie_depuis=") +
                                                          QString::fromLatin1(QUrl::toPercentEncoding(depuis))),
              1);
    EXPECT_EQ(r.tirees, 2);
    EXPECT_EQ(r.retirees, 1);
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("nouvelle")), p.ligne_serveur(QStringLiteral("nouvelle")));
    EXPECT_EQ(p.miroir.lire(MATIERES, change), p.ligne_serveur(change));
    EXPECT_FALSE(p.miroir.lire(MATIERES, supprime));
    EXPECT_TRUE(p.locale(tape));
    EXPECT_EQ(p.miroir.lire(MATIERES, tape)->value("nom", ""), "Tapée ici");
    EXPECT_TRUE(p.locale(tape_supprime));
    EXPECT_NE(p.miroir.depuis(MATIERES), depuis);
}

TEST(Tirage, UneRessourceEnEchecNArretePasLesAutres) {
    Poste p;
    const QString inconnue = QStringLiteral("inconnue");
    const QString classes = QStringLiteral("classes");

    // A refusal says nothing; a server failure and an unreadable page are noted; the others are
    // pulled all the same, and the revision waits for a clean pull.
    p.relais.remplacer = [](const Requete& q) -> std::optional<Reponse> {
        if (get_de(q, ELEVES) && !q.url.contains(QLatin1String("apres=")))
            return reponse(500, R"({"detail": "Panne."})");
        if (get_de(q, QStringLiteral("cycles")) && q.url.contains(QLatin1String("apres="))) return reponse(200, "[1]");
        return std::nullopt;
    };
    soutien::JournalCapture journal;
    synchro::Rapport r = synchro::tirer(
        p.client, p.miroir, {inconnue, ELEVES, MATIERES, QStringLiteral("cycles"), classes}, nullptr, {}, {}, 7);
    p.relais.remplacer = nullptr;
    EXPECT_EQ(r.erreurs, (QStringList{QStringLiteral("eleves : Panne. (500)")}));
    EXPECT_EQ(r.ressources, 3);  // matieres, cycles (one page only), classes
    EXPECT_EQ(p.miroir.revision_tiree(), 0);
    EXPECT_EQ(journal.messages().filter(QStringLiteral("Tirage de eleves : statut 500.")).size(), 1);
    EXPECT_FALSE(p.miroir_entier(classes).empty());

    // A page after the first that is not a page: unreadable, noted and logged with its stack.
    soutien::JournalCapture journal2;
    p.relais.remplacer = [](const Requete& q) -> std::optional<Reponse> {
        if (get_de(q, ELEVES) && q.url.contains(QLatin1String("apres="))) return reponse(200, "[1, 2]");
        return std::nullopt;
    };
    p.miroir.vider();
    r = synchro::tirer(p.client, p.miroir, {ELEVES, MATIERES}, nullptr, {}, {}, 7);
    EXPECT_EQ(r.erreurs, (QStringList{QStringLiteral("eleves : réponse illisible (page de liste attendue)")}));
    EXPECT_EQ(r.ressources, 1);
    EXPECT_EQ(journal2.erreurs_contenant(QStringLiteral("Tirage de eleves : réponse illisible.")), 1);
    // A body that is not JSON at all: unreadable too.
    p.relais.remplacer = [](const Requete& q) -> std::optional<Reponse> {
        if (get_de(q, MATIERES)) return reponse(200, "<html>Portail</html>");
        return std::nullopt;
    };
    const synchro::Rapport r_html = synchro::tirer(p.client, p.miroir, {MATIERES});
    p.relais.remplacer = nullptr;
    ASSERT_EQ(r_html.erreurs.size(), 1);
    EXPECT_TRUE(r_html.erreurs[0].startsWith(QStringLiteral("matieres : réponse illisible (")))
        << r_html.erreurs[0].toStdString();
    EXPECT_EQ(journal2.erreurs_contenant(QStringLiteral("Tirage de matieres : réponse illisible.")), 1);
    EXPECT_EQ(p.miroir.lister(ELEVES).size(), 100u);  // the first page stays, with its cursor
    EXPECT_TRUE(p.miroir.etat_tirage(ELEVES));

    // A resumed page the server refuses: its cursor goes and the resource is pulled from its
    // since point in the same run (kept, it would be refused at every run).
    p.miroir.noter_tirage(MATIERES, QStringLiteral("/ressources/matieres/?apres=perdu"), QString(), 5, true, 1);
    p.miroir.noter_tirage(ELEVES, QStringLiteral("/ressources/eleves/?apres=perdu"), QString(), 5, true, 1);
    r = synchro::tirer(p.client, p.miroir, {inconnue, ELEVES, MATIERES}, nullptr, {}, {}, 7);
    EXPECT_TRUE(r.erreurs.isEmpty());
    EXPECT_TRUE(r.inacheves.isEmpty());
    EXPECT_EQ(r.ressources, 2);
    EXPECT_FALSE(p.miroir.etat_tirage(MATIERES));
    EXPECT_FALSE(p.miroir.etat_tirage(ELEVES));
    EXPECT_FALSE(p.miroir.depuis(ELEVES).isEmpty());
    EXPECT_EQ(p.miroir_entier(ELEVES).size(), p.serveur_entier(ELEVES).size());
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), QStringLiteral("apres=perdu")), 2);
    EXPECT_EQ(p.miroir.revision_tiree(), 7);  // a refusal alone leaves the report clean

    // The sign-in ended: the pull stops there, the next resources neither pulled nor listed.
    p.client.poser_jetons(api::client::Jetons(p.client.jetons()->acces, QStringLiteral("jeton-inconnu")));
    p.instance.expirer_les_jetons();
    soutien::JournalCapture journal3;
    r = synchro::tirer(p.client, p.miroir, {MATIERES, ELEVES});
    EXPECT_TRUE(r.session_a_renouveler);
    EXPECT_TRUE(r.inacheves.isEmpty());
    EXPECT_EQ(r.ressources, 0);
    EXPECT_EQ(journal3.messages().filter(QStringLiteral("Tirage arrêté : session à renouveler.")).size(), 1);

    // A stop asked before the pull lists every resource as unfinished and pulls none.
    r = synchro::tirer(p.client, p.miroir, {MATIERES, ELEVES}, nullptr, {}, {}, 9, [] { return true; });
    EXPECT_EQ(r.inacheves, (QStringList{MATIERES, ELEVES}));
    EXPECT_EQ(p.miroir.revision_tiree(), 7);
}
