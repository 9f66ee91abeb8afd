// CTest label: l_eleve_et_sa_famille_dans_le_groupe
// A family is of every school one of its children was in. Two schools of the group set up unlike
// the demo (Douala in Cameroon, Parakou in Benin, a September–June year), the clock on a day of
// November; Awa and her brother Samuel enrolled in Douala under one guardian, whose family the
// instance opens in Douala. Each road by which a copy or a person finds a school's families is
// read for each school, as the demo's account (the whole group, a school asked) and as an account
// of that school alone: the resource's list, its changes since a stamp taken before the step, the
// snapshot stream, the office's list and the family's record. Walked as a school lives it: first
// Douala only; Awa moved to Parakou, then the family is of both (the pull of changes brings it to
// Parakou's copies); back in Douala ten days later, still of both (she was in Parakou this year),
// its row unchanged.
#include "soutien/fabrique_ecole.h"
#include "soutien/instance_a_l_horloge.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
Json j(const QString& t) { return json::utf8(t); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

struct FamilleDeChaqueEcole : soutien::InstanceALHorloge {
    struct Ecole {
        QString nom, ecole, annee, classe;
        QString compte, jeton;  // an account of this school alone, its token
    };
    std::vector<Ecole> ecoles;
    QString awa, samuel, famille;
    int y = 0;  // the year's September

    void SetUp() override {
        InstanceALHorloge::SetUp();
        // A day of November of a September–June year.
        const QDate a = aujourdhui();
        y = a.month() >= 11 ? a.year() + 1 : a.year();
        aller(QDate(y, 11, 14));
        jeton = instance->jeton();
        try {
            const soutien::FabriqueEcole f(*instance, QStringLiteral("Les écoles de la famille"));
            const soutien::NiveauDUnCycle premier = soutien::premier_niveau_d_un_cycle(*instance);
            ASSERT_FALSE(premier.cycle.isEmpty());
            const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
            const struct {
                const char *nom, *sigle, *ville, *pays, *classe, *compte;
                long long tarif;
            } defs[] = {{"Collège Les Manguiers — Douala", "CLMD", "Douala", "Cameroun", "5e Bonapriso",
                         "secretaire-douala", 16000},
                        {"Collège Le Baobab — Parakou", "CLBP", "Parakou", "Bénin", "5e Banikanni",
                         "secretaire-parakou", 9500}};
            for (const auto& d : defs) {
                Ecole e;
                e.nom = QString::fromUtf8(d.nom);
                f.ecole(d.nom, d.sigle, d.ville, premier.cycle, libelle.c_str(), iso(QDate(y, 9, 1)).c_str(),
                        iso(QDate(y + 1, 6, 30)).c_str(), e.ecole, e.annee, d.pays);
                e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", d.classe},
                                                                   {"niveau", j(premier.niveau)},
                                                                   {"capacite", 35},
                                                                   {"tarif_mensuel", d.tarif},
                                                                   {"frais_inscription", 5000},
                                                                   {"annee_scolaire", j(e.annee)},
                                                                   {"ecole", j(e.ecole)}});
                instance->creer_compte(Json{{"identifiant", d.compte},
                                            {"mot_de_passe", "secret-mirevo"},
                                            {"droits", Json::array({"scolarite", "familles"})},
                                            {"ecoles", Json::array({j(e.ecole)})}});
                e.compte = QString::fromLatin1(d.compte);
                e.jeton = instance->jeton(e.compte, QStringLiteral("secret-mirevo"));
                ecoles.push_back(e);
            }
        } catch (const Erreur& erreur) {
            FAIL() << erreur.message().toStdString();
        }
        const auto inscrire = [&](const char* prenom) {
            const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"),
                                   Json{{"prenom", prenom},
                                        {"nom", "Tchoupo"},
                                        {"sexe", "F"},
                                        {"date_naissance", "2013-05-02"},
                                        {"classe", j(ecoles[0].classe)},
                                        {"annee_scolaire", j(ecoles[0].annee)},
                                        {"date_inscription", iso(QDate(y, 9, 1))},
                                        {"ecole", j(ecoles[0].ecole)},
                                        {"tuteur_nom", "Odile Tchoupo"},
                                        {"tuteur_telephone", "+237 6 77 12 34 56"}});
            EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
            return texte(r.json, "id");
        };
        awa = inscrire("Awa");
        samuel = inscrire("Samuel");
        ASSERT_FALSE(awa.isEmpty() || samuel.isEmpty());
        famille = texte(valeurs::champ(lire(QStringLiteral("/eleves/") + awa + QStringLiteral("/")), "tuteur"), "id");
        ASSERT_FALSE(famille.isEmpty());
        ASSERT_EQ(
            texte(valeurs::champ(lire(QStringLiteral("/eleves/") + samuel + QStringLiteral("/")), "tuteur"), "id"),
            famille)
            << "one guardian, one family";
    }

    // Awa's row given the school `k` and its class.
    void changer(int k) {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + awa + QStringLiteral("/"),
                               Json{{"ecole", j(ecoles[k].ecole)}, {"classe", j(ecoles[k].classe)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    }

    // The ids a page walk of `chemin` gives (its `results`), read with `jeton_lu`.
    std::set<QString> ids(const QString& chemin, const QString& jeton_lu) const {
        std::set<QString> r;
        QString c = chemin;
        while (!c.isEmpty()) {
            const auto rep = instance->appeler(QStringLiteral("GET"), c, nullptr, jeton_lu);
            EXPECT_EQ(rep.statut, 200) << c.toStdString() << " " << rep.corps.toStdString();
            c.clear();
            if (!rep.json.is_object()) break;
            for (const Json& l : valeurs::champ(rep.json, "results")) r.insert(texte(l, "id"));
            const QString suivante = texte(rep.json, "next");
            if (const qsizetype ou = suivante.indexOf(QStringLiteral("/api/v1/")); ou >= 0) c = suivante.mid(ou + 7);
        }
        return r;
    }

    // The family's ids the snapshot stream sends `jeton_lu`, and whether the plan announced as
    // many family rows as it sent.
    std::pair<std::set<QString>, bool> instantane(const QString& jeton_lu) const {
        const auto rep = instance->appeler(QStringLiteral("GET"), QStringLiteral("/instantane/?ressources=parents"),
                                           nullptr, jeton_lu);
        EXPECT_EQ(rep.statut, 200);
        std::set<QString> r;
        long long annonces = -1, envoyes = 0;
        for (const QByteArray& t : rep.corps.split('\n')) {
            const auto l = json::lire(t.toStdString());
            if (!l || !l->is_object()) continue;
            if (l->contains("plan"))
                for (const Json& e : (*l)["plan"])
                    if (e.value("ressource", "") == "parents") annonces = e.value("lignes", -1LL);
            if (l->contains("lignes") && (*l)["lignes"].is_array())
                for (const Json& x : (*l)["lignes"]) {
                    ++envoyes;
                    r.insert(texte(x, "id"));
                }
        }
        return {r, annonces == envoyes};
    }

    // Every road by which the school `k` finds its families: whether it finds Awa's.
    struct Route {
        const char* nom;
        std::function<bool(const FamilleDeChaqueEcole&, int, const QString& depuis)> trouve;
    };
    static const std::vector<Route>& routes() {
        static const std::vector<Route> r = {
            {"/ressources/parents/?ecole=",
             [](const FamilleDeChaqueEcole& t, int k, const QString&) {
                 return t.ids(QStringLiteral("/ressources/parents/?taille=2&ecole=") + t.ecoles[k].ecole, t.jeton)
                     .count(t.famille);
             }},
            {"/ressources/parents/ (compte de l'école)",
             [](const FamilleDeChaqueEcole& t, int k, const QString&) {
                 return t.ids(QStringLiteral("/ressources/parents/?taille=2"), t.ecoles[k].jeton).count(t.famille);
             }},
            {"/ressources/parents/?modifie_depuis= (compte de l'école)",
             [](const FamilleDeChaqueEcole& t, int k, const QString& depuis) {
                 return t
                     .ids(QStringLiteral("/ressources/parents/?modifie_depuis=") +
                              QString::fromUtf8(QUrl::toPercentEncoding(depuis)),
                          t.ecoles[k].jeton)
                     .count(t.famille);
             }},
            {"/instantane/ (compte de l'école)",
             [](const FamilleDeChaqueEcole& t, int k, const QString&) {
                 const auto [familles, juste] = t.instantane(t.ecoles[k].jeton);
                 EXPECT_TRUE(juste) << "the plan announces the family rows the stream sends";
                 return familles.count(t.famille) > 0;
             }},
            {"/parents/?ecole=",
             [](const FamilleDeChaqueEcole& t, int k, const QString&) {
                 const Json l = t.lire(QStringLiteral("/parents/?ecole=") + t.ecoles[k].ecole);
                 for (const Json& f : valeurs::champ(l, "parents"))
                     if (texte(f, "id") == t.famille) return true;
                 return false;
             }},
            {"/parents/<id>/ (compte de l'école)",
             [](const FamilleDeChaqueEcole& t, int k, const QString&) {
                 const auto r = t.instance->appeler(QStringLiteral("GET"),
                                                    QStringLiteral("/parents/") + t.famille + QStringLiteral("/"),
                                                    nullptr, t.ecoles[k].jeton);
                 EXPECT_TRUE(r.statut == 200 || r.statut == 404) << r.corps.toStdString();
                 return r.statut == 200;
             }},
        };
        return r;
    }

    // The server's stamp of now, for the pull of what changes after it.
    QString horodatage() const {
        return texte(lire(QStringLiteral("/ressources/parents/?taille=1")), "horodatage_serveur");
    }

    void verifier(const char* etape, const std::set<int>& siennes, const QString& depuis,
                  const std::set<int>& changees) const {
        SCOPED_TRACE(etape);
        for (const Route& r : routes())
            for (int k = 0; k < static_cast<int>(ecoles.size()); ++k) {
                const bool modifs = std::string(r.nom).find("modifie_depuis") != std::string::npos;
                const bool attendu = modifs ? changees.count(k) > 0 : siennes.count(k) > 0;
                EXPECT_EQ(r.trouve(*this, k, depuis), attendu) << r.nom << " — " << ecoles[k].nom.toStdString();
            }
    }
};

TEST_F(FamilleDeChaqueEcole, UneFamilleEstDeChaqueEcoleOuUnDeSesEnfantsFut) {
    if (HasFatalFailure()) return;
    QString depuis = horodatage();
    verifier("avant tout changement d'école", {0}, depuis, {});
    changer(1);
    if (HasFatalFailure()) return;
    verifier("Awa à Parakou", {0, 1}, depuis, {0, 1});
    aller(aujourdhui().addDays(10));
    for (auto& e : ecoles) e.jeton = instance->jeton(e.compte, QStringLiteral("secret-mirevo"));
    depuis = horodatage();
    changer(0);
    if (HasFatalFailure()) return;
    // Back in Douala: her family stays of Parakou, where she spent days this year, and its row
    // did not change (nothing new to pull).
    verifier("Awa revenue à Douala", {0, 1}, depuis, {});
    // The family's row names both schools, its own first.
    const Json ligne = lire(QStringLiteral("/ressources/parents/") + famille + QStringLiteral("/"));
    EXPECT_EQ(texte(ligne, "ecole"), ecoles[0].ecole);
    EXPECT_EQ(valeurs::champ(ligne, "ecoles"), Json::array({j(ecoles[0].ecole), j(ecoles[1].ecole)}));
}

}  // namespace
