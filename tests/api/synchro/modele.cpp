// CTest label: convergence
// A model of the synchronisation against the demo instance, over two resources that refer to one
// another: subjects (`matieres`) and their attachments to levels (`matieres-niveau`, each naming a
// subject). Random sequences of gestures made offline: creations, edits and deletions, some of
// them refused (an empty field, a coefficient that is not a number, an attachment to a subject the
// server does not have, the deletion of a subject still attached); changes made on the server by
// someone else meanwhile, on the same rows, those created there included; and synchronisations
// cut in every way (no answer before the request leaves, an answer lost on its way back, a status
// worth retrying, a stop, the sign-in lost during the replay, a gesture made while a write is on
// its way), each followed by a pull. The model follows what the server must hold from each write
// it receives, in the order it receives them.
//
// After a final synchronisation: the queue is empty, every write was sent again only after its
// answer was lost, every refused write is listed once in the refusals, and nothing else is (a
// write refused again replaces its entry, another write refused under the same name is listed
// beside it), the server holds what the model says, and the mirror is the server, nothing in it
// left local. A failing run prints its seed and says which rows differ and how.
//
// By hand: MIREVO_MODELE_GRAINE (one seed, or a range "A-B", both included) and MIREVO_MODELE_PAS
// (the steps of each run) replace the default run of the first test.
#include "poste.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

using namespace soutien_synchro;

namespace {

const QString RATTACHEMENTS = QStringLiteral("matieres-niveau");
const QStringList RESSOURCES = {MATIERES, RATTACHEMENTS};

constexpr unsigned GRAINE_PAR_DEFAUT = 20261221u;
constexpr int PAS_PAR_DEFAUT = 220;
constexpr int PAS_INTEGRATION = 400;

struct Matiere {
    QString nom;
    QString code;
};
bool valable(const Matiere& m) { return !m.nom.isEmpty() && !m.code.isEmpty(); }

struct Rattachement {
    QString matiere;
    QString niveau;
    QString coefficient;  // as sent: empty for none
};

// A coefficient the server takes: none, or a number.
bool coefficient_valable(const QString& c) {
    bool ok = false;
    c.toDouble(&ok);
    return c.isEmpty() || ok;
}

bool geree(const QString& id) { return id.startsWith(QLatin1String("mod-")) || id.startsWith(QLatin1String("srv-")); }

std::string texte(const QString& s) { return s.toStdString(); }
std::string texte(const Json& j) { return j.dump(); }

// ---- the seeds and steps asked by hand ----

std::optional<int> pas_demandes() {
    bool ok = false;
    const int pas = qEnvironmentVariableIntValue("MIREVO_MODELE_PAS", &ok);
    return ok && pas > 0 ? std::optional<int>(pas) : std::nullopt;
}

std::vector<unsigned> graines_demandees() {
    const QString valeur = qEnvironmentVariable("MIREVO_MODELE_GRAINE").trimmed();
    if (valeur.isEmpty()) return {};
    const QStringList bornes = valeur.split(QLatin1Char('-'));
    bool ok_a = false, ok_b = false;
    const unsigned a = bornes.value(0).trimmed().toUInt(&ok_a);
    const unsigned b = bornes.size() == 2 ? bornes[1].trimmed().toUInt(&ok_b) : a;
    if (!ok_a || (bornes.size() == 2 && !ok_b) || bornes.size() > 2 || b < a) {
        ADD_FAILURE() << "MIREVO_MODELE_GRAINE attend une graine ou un intervalle A-B : " << texte(valeur);
        return {};
    }
    std::vector<unsigned> graines;
    for (unsigned g = a; g <= b; ++g) graines.push_back(g);
    return graines;
}

int echecs_du_test() {
    const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed() ? 1 : 0;
    return n;
}

struct Modele {
    std::map<QString, Matiere> matieres;  // what the server must hold of the rows of the run
    std::map<QString, Rattachement> rattachements;
    // The writes whose refusal reached the workstation, by the name of the write they were queued
    // under (a version set aside under "<name>#<version>" counts under its name), each once.
    std::map<QString, std::set<std::string>> refusees;
    std::map<std::string, int> repondues;  // writes (verb, address, body) that got an answer
    std::map<std::string, int> refaites;   // ... and how many times a gesture made them

    bool rattachee(const QString& matiere) const {
        for (const auto& [id, r] : rattachements) {
            if (r.matiere == matiere) return true;
        }
        return false;
    }
    // Whether no attachment but `id` already weighs `matiere` on `niveau`: the server keeps one per
    // level and subject.
    bool libre(const QString& matiere, const QString& niveau, const QString& id) const {
        for (const auto& [autre, r] : rattachements)
            if (autre != id && r.matiere == matiere && r.niveau == niveau) return false;
        return true;
    }
    bool rattachement_valable(const Rattachement& r, const QString& id) const {
        return !r.matiere.isEmpty() && matieres.count(r.matiere) && coefficient_valable(r.coefficient) &&
               libre(r.matiere, r.niveau, id);
    }
};

class Scenario {
public:
    Scenario(unsigned graine, int pas) : graine_(graine), pas_(pas), alea_(graine), debut_(echecs_du_test()) {
        p_.horloge = &horloge_;
        p_.instance.poser_taille_page(7);
        p_.relais.pendant = [this](const Requete& q) { avant_livraison(q); };
        p_.relais.ensuite = [this](const Requete& q, const Reponse* rep) { apres_livraison(q, rep); };
        const synchro::Rapport r = synchro::tirer(p_.client, p_.miroir, RESSOURCES);
        EXPECT_TRUE(r.erreurs.isEmpty());
        for (const auto& [id, ligne] : p_.serveur_entier(QStringLiteral("niveaux"))) niveaux_ << id;
        EXPECT_FALSE(niveaux_.isEmpty());
    }

    bool echoue() const { return echecs_du_test() > debut_; }
    int refus() const {
        int n = 0;
        for (const auto& [nom, ecritures] : modele_.refusees) n += static_cast<int>(ecritures.size());
        return n;
    }
    int coupures() const { return coupures_; }
    int fois(const std::string& evenement) const {
        const auto it = evenements_.find(evenement);
        return it == evenements_.end() ? 0 : it->second;
    }

    void derouler() {
        for (int i = 0; i < pas_ && !echoue(); ++i) {
            horloge_.avancer(1000);
            const int d = tirage(100);
            if (d < 15) {
                creer_matiere();
            } else if (d < 23) {
                creer_rattachement();
            } else if (d < 43) {
                modifier();
            } else if (d < 52) {
                supprimer();
            } else if (d < 67) {
                changer_sur_le_serveur();
            } else {
                synchroniser(true);
            }
        }
    }

    void verifier_la_fin() {
        if (echoue()) return;
        // The synchronisation as the workstation runs it, until nothing waits.
        for (int i = 0; i < 6 && (i == 0 || p_.file.nombre() > 0); ++i) {
            const synchro::Rapport r = synchro::synchroniser(p_.client, p_.file, p_.miroir, RESSOURCES);
            EXPECT_FALSE(r.session_a_renouveler || r.hors_ligne) << r.libelle().toStdString();
            EXPECT_TRUE(r.erreurs.isEmpty()) << r.erreurs.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(p_.file.nombre(), 0) << file_en_texte();

        // The server holds what the model says, row by row.
        std::ostringstream ecarts;
        const auto matieres = p_.serveur_entier(MATIERES);
        const auto rattachements = p_.serveur_entier(RATTACHEMENTS);
        comparer_au_modele(matieres, modele_.matieres, ecarts, [](const Json& l, const Matiere& m) {
            return valeurs::texte_de(l, "nom") == m.nom && valeurs::texte_de(l, "code") == m.code;
        });
        comparer_au_modele(rattachements, modele_.rattachements, ecarts, [](const Json& l, const Rattachement& r) {
            const QString c = valeurs::texte_de(l, "coefficient");
            const bool meme_coefficient =
                c.isEmpty() == r.coefficient.isEmpty() && (c.isEmpty() || c.toDouble() == r.coefficient.toDouble());
            return valeurs::texte_de(l, "matiere") == r.matiere && valeurs::texte_de(l, "niveau") == r.niveau &&
                   meme_coefficient;
        });
        EXPECT_TRUE(ecarts.str().empty()) << "Le serveur ne tient pas ce que dit le modèle :\n" << ecarts.str();

        // The refusals are those the server gave, and only those: each refused write listed once,
        // never more entries than writes refused.
        std::map<QString, std::multiset<std::string>> rejets;
        for (const auto& r : p_.file.rejets()) {
            rejets[nom_d_ecriture(r.identifiant)].insert(refusee(r.methode, r.url, r.corps));
            EXPECT_FALSE(r.raison.isEmpty()) << texte(r.identifiant);
        }
        std::map<QString, std::multiset<std::string>> attendus;
        for (const auto& [nom, ecritures] : modele_.refusees)
            attendus[nom] = std::multiset<std::string>(ecritures.begin(), ecritures.end());
        EXPECT_EQ(rejets, attendus) << "refus notés :\n"
                                    << refus_en_texte(rejets) << "refus du serveur :\n"
                                    << refus_en_texte(attendus);

        // The mirror is the server, with nothing left local.
        std::ostringstream miroir;
        QSet<QString> ids;
        comparer_le_miroir(MATIERES, matieres, miroir, ids);
        comparer_le_miroir(RATTACHEMENTS, rattachements, miroir, ids);
        EXPECT_TRUE(miroir.str().empty()) << "Le miroir n'est pas le serveur :\n"
                                          << miroir.str() << journal_en_texte(ids);
    }

private:
    int tirage(int n) { return std::uniform_int_distribution<int>(0, n - 1)(alea_); }
    void noter(const std::string& evenement, const std::string& detail = {}) {
        ++evenements_[evenement];
        journal_.push_back(evenement + (detail.empty() ? "" : " " + detail));
    }

    QString valeur(const char* prefixe) {
        if (tirage(10) == 0) return {};  // refused by the server
        return QString::fromLatin1(prefixe) + QString::number(tirage(1000));
    }
    QString coefficient() {
        const int d = tirage(10);
        if (d == 0) return QStringLiteral("x");  // refused by the server
        if (d == 1) return {};
        return QString::number(d);
    }
    QString nouvel_id(const char* prefixe) { return QString::fromLatin1(prefixe) + QString::number(++creations_); }

    // A row of the run the user sees in the mirror, in `ressource` or in either; half of the time
    // one that a waiting write touches already (where gestures fold into one another).
    std::optional<std::pair<QString, QString>> visible(const QString& ressource = {}) {
        std::vector<std::pair<QString, QString>> lignes;
        const QSet<QString> en_attente = p_.file.objets_en_attente();
        const bool attente = tirage(2) == 0 && !en_attente.isEmpty();
        for (const QString& r : RESSOURCES) {
            if (!ressource.isEmpty() && r != ressource) continue;
            for (const auto& [id, ligne] : p_.miroir_entier(r)) {
                if (geree(id) && (!attente || en_attente.contains(id))) lignes.emplace_back(r, id);
            }
        }
        if (lignes.empty()) return std::nullopt;
        return lignes[static_cast<size_t>(tirage(static_cast<int>(lignes.size())))];
    }

    // The subject an attachment names: one the mirror shows, sometimes none (refused).
    QString matiere_visible() {
        if (tirage(12) == 0) return {};
        const auto m = visible(MATIERES);
        return m ? m->second : QString();
    }

    // ---- gestures made on the workstation ----

    void creer_matiere() {
        const QString id = nouvel_id("mod-");
        noter("création", texte(id));
        p_.creer(id, Json{{"nom", json::utf8(valeur("Matière "))}, {"code", json::utf8(valeur("C"))}});
        apres_geste(id);
    }

    void creer_rattachement() {
        const QString id = nouvel_id("mod-r-");
        noter("création", texte(id));
        p_.creer_dans(RATTACHEMENTS, id,
                      Json{{"matiere", json::utf8(matiere_visible())},
                           {"niveau", json::utf8(niveaux_[tirage(static_cast<int>(niveaux_.size()))])},
                           {"coefficient", json::utf8(coefficient())}});
        apres_geste(id);
    }

    void modifier(const std::optional<std::pair<QString, QString>>& cible = std::nullopt) {
        const auto l = cible ? cible : visible();
        if (!l) return;
        const auto& [ressource, id] = *l;
        Json champs;
        if (ressource == MATIERES) {
            const char* cle = tirage(2) ? "nom" : "code";
            champs = Json{{cle, json::utf8(valeur(cle))}};
        } else if (tirage(2)) {
            champs = Json{{"coefficient", json::utf8(coefficient())}};
        } else {
            champs = Json{{"matiere", json::utf8(matiere_visible())}};
        }
        noter("modification", texte(id) + " " + champs.dump());
        p_.modifier_dans(ressource, id, champs);
        apres_geste(id);
    }

    void supprimer(const std::optional<std::pair<QString, QString>>& cible = std::nullopt) {
        const auto l = cible ? cible : visible();
        if (!l) return;
        noter("suppression", texte(l->second));
        p_.supprimer_dans(l->first, l->second);
        apres_geste(l->second);
    }

    // A write the user made again, identical to one already answered (the same value typed
    // again within the same second), may go once more.
    void apres_geste(const QString& objet) {
        for (const auto& op : p_.file.file()) {
            if (op.objet == objet) ++modele_.refaites[cle(op)];
        }
    }

    // A gesture made while a write is on its way: on the row it touches half of the time.
    void geste_pendant(const attente::Operation& envoyee) {
        noter("geste pendant la requête", texte(envoyee.identifiant));
        const bool meme_ligne = tirage(2) == 0 && !envoyee.ressource.isEmpty() &&
                                p_.miroir.lire(envoyee.ressource, envoyee.objet).has_value();
        const std::optional<std::pair<QString, QString>> cible =
            meme_ligne ? std::optional(std::pair(envoyee.ressource, envoyee.objet)) : std::nullopt;
        const int d = tirage(10);
        if (d < 6) {
            modifier(cible);
        } else if (d < 8) {
            supprimer(cible);
        } else if (tirage(2)) {
            creer_matiere();
        } else {
            creer_rattachement();
        }
    }

    // ---- someone else, on the server ----

    template <class T> QString au_hasard(const std::map<QString, T>& lignes) {
        auto it = lignes.begin();
        std::advance(it, tirage(static_cast<int>(lignes.size())));
        return it->first;
    }

    void changer_sur_le_serveur() {
        const int d = tirage(6);
        const QString chemin_m = synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/');
        const QString chemin_r = synchro::PREFIXE_RESSOURCES + RATTACHEMENTS + QLatin1Char('/');
        if (d == 0 || modele_.matieres.empty()) {
            const QString id = nouvel_id("srv-");
            const Matiere m{QStringLiteral("Serveur ") + id, QStringLiteral("S")};
            noter("serveur : création", texte(id));
            ASSERT_EQ(p_.serveur(QStringLiteral("POST"), chemin_m,
                                 Json{{"id", json::utf8(id)}, {"nom", json::utf8(m.nom)}, {"code", json::utf8(m.code)}})
                          .statut,
                      201);
            modele_.matieres[id] = m;
        } else if (d == 1) {
            const QString id = au_hasard(modele_.matieres);
            const bool nom = tirage(2) == 0;
            const QString v =
                (nom ? QStringLiteral("Changée là-bas ") : QStringLiteral("L")) + QString::number(tirage(1000));
            noter("serveur : modification", texte(id));
            ASSERT_EQ(
                p_.serveur(QStringLiteral("PATCH"), Poste::chemin(id), Json{{nom ? "nom" : "code", json::utf8(v)}})
                    .statut,
                200);
            (nom ? modele_.matieres[id].nom : modele_.matieres[id].code) = v;
        } else if (d == 2) {
            const QString id = au_hasard(modele_.matieres);
            const bool rattachee = modele_.rattachee(id);
            noter("serveur : suppression", texte(id));
            ASSERT_EQ(p_.serveur(QStringLiteral("DELETE"), Poste::chemin(id)).statut, rattachee ? 409 : 204);
            if (!rattachee) modele_.matieres.erase(id);
        } else if (d == 3 || modele_.rattachements.empty()) {
            const QString id = nouvel_id("srv-r-");
            Rattachement r;
            // A level and subject not weighed yet (the server refuses a second weight).
            for (int essai = 0; essai < 20 && (r.matiere.isEmpty() || !modele_.libre(r.matiere, r.niveau, id)); ++essai)
                r = Rattachement{au_hasard(modele_.matieres), niveaux_[tirage(static_cast<int>(niveaux_.size()))],
                                 QString::number(1 + tirage(9))};
            if (!modele_.libre(r.matiere, r.niveau, id)) return;
            noter("serveur : création", texte(id));
            ASSERT_EQ(p_.serveur(QStringLiteral("POST"), chemin_r,
                                 Json{{"id", json::utf8(id)},
                                      {"matiere", json::utf8(r.matiere)},
                                      {"niveau", json::utf8(r.niveau)},
                                      {"coefficient", json::utf8(r.coefficient)}})
                          .statut,
                      201);
            modele_.rattachements[id] = r;
        } else if (d == 4) {
            const QString id = au_hasard(modele_.rattachements);
            Json champs;
            const bool coefficient = tirage(2) != 0;
            const QString matiere = coefficient ? QString() : au_hasard(modele_.matieres);
            if (coefficient || !modele_.libre(matiere, modele_.rattachements[id].niveau, id)) {
                modele_.rattachements[id].coefficient = QString::number(1 + tirage(9));
                champs = Json{{"coefficient", json::utf8(modele_.rattachements[id].coefficient)}};
            } else {
                modele_.rattachements[id].matiere = matiere;
                champs = Json{{"matiere", json::utf8(modele_.rattachements[id].matiere)}};
            }
            noter("serveur : modification", texte(id));
            ASSERT_EQ(p_.serveur(QStringLiteral("PATCH"), Poste::chemin(id, RATTACHEMENTS), champs).statut, 200);
        } else {
            const QString id = au_hasard(modele_.rattachements);
            noter("serveur : suppression", texte(id));
            ASSERT_EQ(p_.serveur(QStringLiteral("DELETE"), Poste::chemin(id, RATTACHEMENTS)).statut, 204);
            modele_.rattachements.erase(id);
        }
    }

    // ---- what the server does with each write it receives ----

    static std::string cle(const Requete& q) {
        return texte(q.methode) + ' ' + texte(q.url) + ' ' + q.corps.toStdString();
    }
    std::string cle(const attente::Operation& op) const {
        return texte(op.methode.toUpper()) + ' ' + texte(p_.instance.racine_api() + op.url) + ' ' +
               json::compact(op.corps);
    }
    // The name a refusal is listed under, without what sets a version or an earlier refusal apart
    // ("<name>#<version>", "<name>#<moment>").
    static QString nom_d_ecriture(QString identifiant) {
        static const QRegularExpression mis_a_part(QStringLiteral("(#[0-9]+)+$"));
        return identifiant.remove(mis_a_part);
    }
    // A refused write as the workstation keeps it to be typed again.
    static std::string refusee(const QString& methode, const QString& url, const Json& corps) {
        return texte(methode.toUpper()) + ' ' + texte(url) + ' ' + json::compact(corps);
    }
    // The operation a write carries: one of the queue, or of the list the replay read at its
    // start (a gesture may have replaced it since: the replay sends what it read).
    std::optional<attente::Operation> operation_de(const Requete& q) {
        std::optional<attente::Operation> trouvee;
        for (const std::vector<attente::Operation>& ops : {lues_, p_.file.file()}) {
            for (const auto& op : ops) {
                if (op.methode.toUpper() == q.methode && p_.instance.racine_api() + op.url == q.url &&
                    json::octets(json::compact(op.corps)) == q.corps) {
                    trouvee = op;
                }
            }
        }
        return trouvee;
    }

    // The resource a write goes to, and the rest of its address; empty for what is not a write of
    // the run's resources.
    std::pair<QString, QString> adresse(const Requete& q) const {
        if (q.methode == QLatin1String("GET")) return {};
        for (const QString& r : RESSOURCES) {
            const QString debut = p_.instance.racine_api() + synchro::PREFIXE_RESSOURCES + r + QLatin1Char('/');
            if (q.url.startsWith(debut)) return {r, q.url.mid(debut.size())};
        }
        return {};
    }

    void avant_livraison(const Requete& q) {
        const auto [ressource, reste] = adresse(q);
        if (ressource.isEmpty()) return;
        // Once answered, a write never goes again, unless the user made it again.
        EXPECT_LE(modele_.repondues[cle(q)], std::max(0, modele_.refaites[cle(q)] - 1)) << cle(q) << '\n'
                                                                                        << journal_en_texte();
        en_cours_ = operation_de(q);
        EXPECT_TRUE(en_cours_.has_value()) << cle(q) << '\n' << journal_en_texte();
        ++ecritures_;
        if (ecritures_ != declencheur_) return;
        if (mode_ == Mode::perdue) {
            perdue_ = true;
            p_.instance.poser_pannes(0, 0, 1.0);
        } else if (mode_ == Mode::session) {
            noter("session perdue");
            session_perdue_ = true;
            p_.client.poser_jetons(api::client::Jetons(p_.client.jetons()->acces, QStringLiteral("jeton-inconnu")));
            p_.instance.expirer_les_jetons();
        } else if (mode_ == Mode::geste && en_cours_) {
            geste_pendant(*en_cours_);
        }
    }

    // Applies to the model one write as the server receives it; the class of its answer: 2
    // accepted, 4 refused, 404 a deletion of what is not there.
    int recevoir(const QString& ressource, const QString& methode, const QString& id, const Json& corps) {
        const bool est_matiere = ressource == MATIERES;
        if (methode == QLatin1String("POST")) {
            if (est_matiere ? modele_.matieres.count(id) : modele_.rattachements.count(id)) return 2;
            if (est_matiere) {
                const Matiere m{valeurs::texte_de(corps, "nom"), valeurs::texte_de(corps, "code")};
                if (!valable(m)) return 4;
                modele_.matieres[id] = m;
                return 2;
            }
            const Rattachement r{valeurs::texte_de(corps, "matiere"), valeurs::texte_de(corps, "niveau"),
                                 valeurs::texte_de(corps, "coefficient")};
            if (!modele_.rattachement_valable(r, id)) return 4;
            modele_.rattachements[id] = r;
            return 2;
        }
        if (est_matiere) {
            auto it = modele_.matieres.find(id);
            if (methode == QLatin1String("DELETE")) {
                if (it == modele_.matieres.end()) return 404;
                if (modele_.rattachee(id)) return 4;
                modele_.matieres.erase(it);
                return 2;
            }
            if (it == modele_.matieres.end()) return 4;
            Matiere m = it->second;
            if (corps.contains("nom")) m.nom = valeurs::texte_de(corps, "nom");
            if (corps.contains("code")) m.code = valeurs::texte_de(corps, "code");
            if (!valable(m)) return 4;
            it->second = m;
            return 2;
        }
        auto it = modele_.rattachements.find(id);
        if (methode == QLatin1String("DELETE")) {
            if (it == modele_.rattachements.end()) return 404;
            modele_.rattachements.erase(it);
            return 2;
        }
        if (it == modele_.rattachements.end()) return 4;
        Rattachement r = it->second;
        if (corps.contains("matiere")) r.matiere = valeurs::texte_de(corps, "matiere");
        if (corps.contains("coefficient")) r.coefficient = valeurs::texte_de(corps, "coefficient");
        if (!modele_.rattachement_valable(r, id)) return 4;
        it->second = r;
        return 2;
    }

    void apres_livraison(const Requete& q, const Reponse* rep) {
        const auto [ressource, reste] = adresse(q);
        if (ressource.isEmpty()) return;
        if (perdue_) {
            perdue_ = false;
            p_.instance.poser_pannes(0, 0, 0);
        }
        // Without a sign-in the server did nothing with it.
        if (session_perdue_ && rep && rep->statut == 401) return;
        const Json corps = json::lire(q.corps).value_or(Json::object());
        const QString id =
            q.methode == QLatin1String("POST") ? valeurs::texte_de(corps, "id") : reste.left(reste.size() - 1);
        // A write sent again under the name of one the server applied is answered as it was then,
        // without being applied twice.
        QString nom;
        for (const auto& [entete, valeur] : q.entetes)
            if (entete.compare(api::client::ENTETE_ECRITURE, Qt::CaseInsensitive) == 0) nom = valeur;
        const QString appliquee =
            nom.isEmpty() ? QString() : nom + QLatin1Char(' ') + q.methode + QLatin1Char(' ') + q.url;
        int attendu = 0;
        if (!appliquee.isEmpty() && appliquees_.contains(appliquee)) {
            attendu = appliquees_.value(appliquee);
        } else {
            attendu = recevoir(ressource, q.methode, id, corps);
            if (!appliquee.isEmpty() && attendu == 2) appliquees_.insert(appliquee, attendu);
        }
        if (!rep) {
            ++coupures_;
            noter("réponse perdue", cle(q));
            return;
        }
        ++modele_.repondues[cle(q)];
        if (attendu == 404) {
            EXPECT_EQ(rep->statut, 404) << cle(q);
        } else {
            EXPECT_EQ(rep->statut / 100, attendu) << cle(q) << " " << rep->corps.toStdString();
        }
        if (attendu == 4 && en_cours_) {
            modele_.refusees[nom_d_ecriture(en_cours_->identifiant)].insert(
                refusee(en_cours_->methode, en_cours_->url, en_cours_->corps));
            noter("refus", texte(en_cours_->identifiant));
        }
    }

    // ---- one synchronisation, faults drawn at random ----

    enum class Mode { aucune, coupee, perdue, retentee, arret, session, geste };

    void synchroniser(bool pannes) {
        static constexpr Mode MODES[24] = {Mode::aucune,   Mode::aucune, Mode::coupee, Mode::coupee,   Mode::coupee,
                                           Mode::coupee,   Mode::coupee, Mode::perdue, Mode::perdue,   Mode::perdue,
                                           Mode::perdue,   Mode::perdue, Mode::perdue, Mode::retentee, Mode::retentee,
                                           Mode::retentee, Mode::arret,  Mode::arret,  Mode::arret,    Mode::session,
                                           Mode::session,  Mode::geste,  Mode::geste,  Mode::geste};
        mode_ = pannes ? MODES[tirage(24)] : Mode::aucune;
        declencheur_ = 1 + tirage(2);
        ecritures_ = 0;
        int requetes = 0, operations = 0;
        auto& relais = p_.relais;
        if (mode_ == Mode::coupee) {
            relais.couper = [&, k = declencheur_](const Requete& q) {
                if (++requetes != k) return false;
                noter("coupure", texte(q.methode) + " " + texte(q.url));
                return true;
            };
        } else if (mode_ == Mode::retentee) {
            relais.remplacer = [&, k = declencheur_](const Requete& q) -> std::optional<Reponse> {
                // The write was counted on its way (avant_livraison).
                if (adresse(q).first.isEmpty() || ecritures_ != k) return std::nullopt;
                noter("503", cle(q));
                Reponse rep;
                rep.statut = 503;
                rep.entetes = {{"Content-Type", "application/json"}};
                rep.corps = R"({"detail": "Indisponible."})";
                return rep;
            };
        }
        const synchro::Arret arret = mode_ == Mode::arret
                                         ? synchro::Arret([&, k = declencheur_] { return ++operations > k; })
                                         : synchro::Arret();
        noter("synchronisation");
        lues_ = p_.file.file();
        const synchro::Rapport r = synchro::rejouer(p_.client, p_.file, &p_.miroir, arret);
        EXPECT_EQ(r.session_a_renouveler, session_perdue_);
        if (session_perdue_) {
            // Signed in again, as the window asks; the next synchronisation resumes.
            p_.client.connecter(p_.instance.identifiant(), p_.instance.mot_de_passe());
            p_.jeton = p_.instance.jeton();
        } else if (!r.hors_ligne) {
            // The rows that waiting writes touch come out of the pull as they went in.
            std::map<QString, std::optional<Json>> gardees;
            for (const QString& id : p_.file.objets_en_attente()) {
                for (const QString& res : RESSOURCES) gardees[res + QLatin1Char('/') + id] = p_.miroir.lire(res, id);
            }
            try {
                synchro::tirer(p_.client, p_.miroir, RESSOURCES, nullptr,
                               [this] { return p_.file.objets_en_attente(); });
            } catch (const HorsLigne&) {
                ++coupures_;
            }
            for (const auto& [cle, ligne] : gardees) {
                const qsizetype barre = cle.indexOf(QLatin1Char('/'));
                EXPECT_EQ(p_.miroir.lire(cle.left(barre), cle.mid(barre + 1)), ligne) << texte(cle);
            }
        }
        relais.couper = nullptr;
        relais.remplacer = nullptr;
        perdue_ = false;
        session_perdue_ = false;
        mode_ = Mode::aucune;
    }

    // ---- what a failure says ----

    template <class T, class F>
    void comparer_au_modele(const std::map<QString, Json>& serveur, const std::map<QString, T>& modele,
                            std::ostringstream& ecarts, F meme) {
        for (const auto& [id, ligne] : serveur) {
            if (!geree(id)) continue;
            const auto it = modele.find(id);
            if (it == modele.end()) {
                ecarts << "  " << texte(id) << " : sur le serveur, pas dans le modèle " << texte(ligne) << '\n';
            } else if (!meme(ligne, it->second)) {
                ecarts << "  " << texte(id) << " : le serveur tient " << texte(ligne) << '\n';
            }
        }
        for (const auto& [id, valeur] : modele) {
            if (!serveur.count(id)) ecarts << "  " << texte(id) << " : dans le modèle, pas sur le serveur\n";
        }
    }

    void comparer_le_miroir(const QString& ressource, const std::map<QString, Json>& serveur,
                            std::ostringstream& ecarts, QSet<QString>& ids) {
        const auto miroir = p_.miroir_entier(ressource);
        for (const auto& [id, ligne] : miroir) {
            const bool locale = p_.locale(id, ressource);
            const auto it = serveur.find(id);
            if (it == serveur.end() || it->second != ligne || locale) ids.insert(id);
            if (it == serveur.end()) {
                ecarts << "  " << texte(ressource) << '/' << texte(id) << " : fantôme" << (locale ? " (locale)" : "")
                       << ", le serveur ne l'a pas ; le miroir tient " << texte(ligne) << '\n';
            } else if (it->second != ligne || locale) {
                ecarts << "  " << texte(ressource) << '/' << texte(id) << (locale ? " : locale" : " : périmée")
                       << "\n    miroir  " << texte(ligne) << "\n    serveur " << texte(it->second) << '\n';
            }
        }
        for (const auto& [id, ligne] : serveur) {
            if (!miroir.count(id)) {
                ids.insert(id);
                ecarts << "  " << texte(ressource) << '/' << texte(id) << " : absente du miroir ; le serveur tient "
                       << texte(ligne) << '\n';
            }
        }
    }

    static std::string refus_en_texte(const std::map<QString, std::multiset<std::string>>& refus) {
        std::ostringstream s;
        for (const auto& [nom, ecritures] : refus)
            for (const std::string& e : ecritures) s << "  " << texte(nom) << ' ' << e << '\n';
        return s.str();
    }

    std::string file_en_texte() {
        std::ostringstream s;
        for (const auto& op : p_.file.file()) {
            s << "  " << texte(op.identifiant) << ' ' << texte(op.methode) << ' ' << texte(op.url) << ' '
              << op.corps.dump() << '\n';
        }
        return s.str();
    }

    // The events that name one of `ids`, then the last ones.
    std::string journal_en_texte(const QSet<QString>& ids = {}) const {
        std::ostringstream s;
        if (!ids.isEmpty()) {
            s << "Événements de la graine " << graine_ << " sur ces lignes :\n";
            for (size_t i = 0; i < journal_.size(); ++i) {
                for (const QString& id : ids) {
                    const std::string mot = texte(id);
                    const size_t at = journal_[i].find(mot);
                    const size_t apres = at + mot.size();
                    if (at != std::string::npos && (apres == journal_[i].size() ||
                                                    !std::isdigit(static_cast<unsigned char>(journal_[i][apres])))) {
                        s << "  #" << i << ' ' << journal_[i] << '\n';
                        break;
                    }
                }
            }
        }
        s << "Derniers événements de la graine " << graine_ << " :\n";
        for (size_t i = journal_.size() > 40 ? journal_.size() - 40 : 0; i < journal_.size(); ++i) {
            s << "  #" << i << ' ' << journal_[i] << '\n';
        }
        return s.str();
    }

    unsigned graine_;
    int pas_;
    std::mt19937 alea_;
    int debut_;
    soutien::HorlogeFactice horloge_;
    Poste p_;
    Modele modele_;
    QStringList niveaux_;
    int creations_ = 0;
    int coupures_ = 0;
    QHash<QString, int> appliquees_;  // the writes applied, by their name and request
    std::optional<attente::Operation> en_cours_;
    std::vector<attente::Operation> lues_;  // the queue as the replay read it
    Mode mode_ = Mode::aucune;
    int declencheur_ = 0;
    int ecritures_ = 0;
    bool perdue_ = false;
    bool session_perdue_ = false;
    std::map<std::string, int> evenements_;
    std::vector<std::string> journal_;
};

// One run from `graine`; on failure, the command that runs it again.
bool executer(unsigned graine, int pas) {
    SCOPED_TRACE(::testing::Message() << "graine " << graine << ", " << pas << " pas");
    Scenario s(graine, pas);
    s.derouler();
    s.verifier_la_fin();
    if (!s.echoue()) return true;
    std::cout << "Graine en échec : " << graine << " (MIREVO_MODELE_GRAINE=" << graine << " MIREVO_MODELE_PAS=" << pas
              << ")" << std::endl;
    return false;
}

}  // namespace

// The default run, or the seeds and steps asked by hand.
TEST(ModeleSynchro, SequencesAleatoiresJusquALaSynchronisationFinale) {
    const std::vector<unsigned> demandees = graines_demandees();
    const int pas = pas_demandes().value_or(PAS_PAR_DEFAUT);
    if (!demandees.empty()) {
        std::vector<unsigned> echecs;
        for (const unsigned g : demandees) {
            if (!executer(g, pas)) echecs.push_back(g);
            std::cout << "Graine " << g << " faite (" << echecs.size() << " en échec jusqu'ici)." << std::endl;
        }
        std::ostringstream liste;
        for (const unsigned g : echecs) liste << ' ' << g;
        std::cout << demandees.size() - echecs.size() << " graine(s) sur " << demandees.size() << " passent à " << pas
                  << " pas." << (echecs.empty() ? "" : " En échec :") << liste.str() << std::endl;
        return;
    }
    Scenario s(GRAINE_PAR_DEFAUT, pas);
    s.derouler();
    s.verifier_la_fin();
    // The run went through refusals, cuts and every kind of fault, not only through the easy road.
    EXPECT_GT(s.refus(), 0);
    EXPECT_GT(s.coupures(), 0);
    for (const char* evenement : {"coupure", "réponse perdue", "503", "session perdue", "geste pendant la requête"}) {
        EXPECT_GT(s.fois(evenement), 0) << evenement;
    }
    if (s.echoue()) std::cout << "Graine en échec : " << GRAINE_PAR_DEFAUT << std::endl;
}

// The seeds of the integration runs: fifty fixed seeds of four hundred steps each, one test each
// so that they run side by side.
class ModeleSynchroGraines : public ::testing::TestWithParam<unsigned> {};

TEST_P(ModeleSynchroGraines, QuatreCentsPas) { executer(GetParam(), PAS_INTEGRATION); }

INSTANTIATE_TEST_SUITE_P(Integration, ModeleSynchroGraines, ::testing::Range(1u, 51u));
