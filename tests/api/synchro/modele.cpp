// A model of the synchronisation against the demo instance: random sequences of gestures made
// offline (creations, edits, deletions, some of them refused), changes made on the server by
// someone else, and synchronisations cut in every way (no answer before the request leaves, an
// answer lost on its way back, a status worth retrying, a stop), each followed by a pull that
// may be cut too. The model follows what the server must hold from each write it receives, in
// the order it receives them. After a final synchronisation: the queue is empty, every write was
// sent again only after its answer was lost, every refused write is in the refusals and no
// other, the server holds what the model says, and the mirror equals the server.
#include "poste.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <random>

using namespace soutien_synchro;

namespace {

struct Champs {
    QString nom;
    QString code;
    bool operator==(const Champs&) const = default;
};

bool valable(const Champs& c) { return !c.nom.isEmpty() && !c.code.isEmpty(); }

bool geree(const QString& id) { return id.startsWith(QLatin1String("mod-")) || id.startsWith(QLatin1String("srv-")); }

struct Modele {
    std::map<QString, Champs> serveur;    // what the server must hold of the rows of the run
    QSet<QString> refusees;               // operations whose refusal reached the workstation
    std::map<std::string, int> repondues; // writes (verb, address, body) that got an answer
};

class Scenario {
public:
    explicit Scenario(unsigned graine) : alea_(graine) {
        p_.horloge = &horloge_;
        p_.instance.poser_taille_page(7);
        p_.relais.pendant = [this](const Requete& q) { avant_livraison(q); };
        p_.relais.ensuite = [this](const Requete& q, const Reponse* rep) { apres_livraison(q, rep); };
        const synchro::Rapport r = synchro::tirer(p_.client, p_.miroir, {MATIERES});
        EXPECT_TRUE(r.erreurs.isEmpty());
    }

    void derouler(int pas) {
        for (int i = 0; i < pas && !::testing::Test::HasFailure(); ++i) {
            horloge_.avancer(1000);
            const int d = tirage(100);
            if (d < 25) {
                creer();
            } else if (d < 45) {
                modifier();
            } else if (d < 55) {
                supprimer();
            } else if (d < 70) {
                changer_sur_le_serveur();
            } else {
                synchroniser(true);
            }
        }
    }

    void verifier_la_fin() {
        for (int i = 0; i < 6 && (i == 0 || p_.file.nombre() > 0); ++i) synchroniser(false);
        EXPECT_EQ(p_.file.nombre(), 0);
        // The server holds what the model says, row by row.
        std::map<QString, Champs> vu;
        const auto serveur = p_.serveur_entier();
        for (const auto& [id, ligne] : serveur) {
            if (geree(id)) vu[id] = {valeurs::texte_de(ligne, "nom"), valeurs::texte_de(ligne, "code")};
        }
        EXPECT_EQ(vu.size(), modele_.serveur.size());
        for (const auto& [id, champs] : modele_.serveur) {
            const auto it = vu.find(id);
            ASSERT_NE(it, vu.end()) << id.toStdString();
            EXPECT_EQ(it->second.nom, champs.nom) << id.toStdString();
            EXPECT_EQ(it->second.code, champs.code) << id.toStdString();
        }
        // The refusals are those the server gave, and only those.
        QSet<QString> rejets;
        for (const auto& r : p_.file.rejets()) {
            rejets.insert(r.identifiant);
            EXPECT_FALSE(r.raison.isEmpty());
        }
        EXPECT_EQ(rejets, modele_.refusees);
        // The mirror is the server, with nothing left to send.
        EXPECT_TRUE(p_.miroir.locaux(MATIERES).empty());
        const auto miroir = p_.miroir_entier();
        EXPECT_EQ(miroir.size(), serveur.size());
        for (const auto& [id, ligne] : serveur) {
            const auto it = miroir.find(id);
            ASSERT_NE(it, miroir.end()) << id.toStdString();
            EXPECT_EQ(it->second, ligne) << id.toStdString();
        }
    }

    int refus() const { return static_cast<int>(modele_.refusees.size()); }
    int coupures() const { return coupures_; }

private:
    int tirage(int n) { return std::uniform_int_distribution<int>(0, n - 1)(alea_); }

    QString valeur(const char* prefixe) {
        if (tirage(10) == 0) return {};  // refused by the server
        return QString::fromLatin1(prefixe) + QString::number(tirage(1000));
    }

    // A row of the run the user sees in the mirror; half of the time one that a waiting write
    // touches already (where gestures fold into one another).
    std::optional<QString> visible() {
        QStringList ids;
        const QSet<QString> en_attente = p_.file.objets_en_attente();
        const bool attente = tirage(2) == 0 && !en_attente.isEmpty();
        for (const auto& [id, ligne] : p_.miroir_entier()) {
            if (geree(id) && (!attente || en_attente.contains(id))) ids << id;
        }
        if (ids.isEmpty()) return std::nullopt;
        return ids[tirage(static_cast<int>(ids.size()))];
    }

    void creer() {
        const QString id = QStringLiteral("mod-") + QString::number(++creations_);
        p_.creer(id, Json{{"nom", json::utf8(valeur("Matière "))}, {"code", json::utf8(valeur("C"))}});
    }

    void modifier() {
        const auto id = visible();
        if (!id) return;
        const char* cle = tirage(2) ? "nom" : "code";
        p_.modifier(*id, Json{{cle, json::utf8(valeur(cle))}});
    }

    void supprimer() {
        const auto id = visible();
        if (!id) return;
        p_.supprimer(*id);
    }

    void changer_sur_le_serveur() {
        const int d = tirage(3);
        if (d == 0 || modele_.serveur.empty()) {
            const QString id = QStringLiteral("srv-") + QString::number(++creations_);
            const Champs c{QStringLiteral("Serveur ") + id, QStringLiteral("S")};
            ASSERT_EQ(p_.serveur(QStringLiteral("POST"), synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'),
                                 Json{{"id", json::utf8(id)}, {"nom", json::utf8(c.nom)}, {"code", json::utf8(c.code)}})
                          .statut,
                      201);
            modele_.serveur[id] = c;
            return;
        }
        auto it = modele_.serveur.begin();
        std::advance(it, tirage(static_cast<int>(modele_.serveur.size())));
        const QString id = it->first;
        if (d == 1) {
            const QString nom = QStringLiteral("Changée là-bas ") + QString::number(tirage(1000));
            ASSERT_EQ(p_.serveur(QStringLiteral("PATCH"), Poste::chemin(id), Json{{"nom", json::utf8(nom)}}).statut, 200);
            it->second.nom = nom;
        } else {
            ASSERT_EQ(p_.serveur(QStringLiteral("DELETE"), Poste::chemin(id)).statut, 204);
            modele_.serveur.erase(it);
        }
    }

    // ---- what the server does with each write it receives ----

    static std::string cle(const Requete& q) {
        return q.methode.toStdString() + ' ' + q.url.toStdString() + ' ' + q.corps.toStdString();
    }
    bool ecriture(const Requete& q) const {
        return q.methode != QLatin1String("GET") && q.url.contains(synchro::PREFIXE_RESSOURCES + MATIERES);
    }

    void avant_livraison(const Requete& q) {
        if (!ecriture(q)) return;
        // Once answered, a write never goes again.
        EXPECT_EQ(modele_.repondues[cle(q)], 0) << cle(q);
        en_cours_.clear();
        for (const auto& op : p_.file.file()) {
            if (op.methode.toUpper() == q.methode && p_.instance.racine_api() + op.url == q.url &&
                json::octets(json::compact(op.corps)) == q.corps) {
                en_cours_ = op.identifiant;
            }
        }
        EXPECT_FALSE(en_cours_.isEmpty()) << cle(q);
        if (perdre_) {
            perdre_ = false;
            perdue_ = true;
            p_.instance.poser_pannes(0, 0, 1.0);
        }
    }

    void apres_livraison(const Requete& q, const Reponse* rep) {
        if (!ecriture(q)) return;
        if (perdue_) {
            perdue_ = false;
            p_.instance.poser_pannes(0, 0, 0);
        }
        const Json corps = json::lire(q.corps).value_or(Json::object());
        const QString reste = q.url.mid((p_.instance.racine_api() + synchro::PREFIXE_RESSOURCES + MATIERES).size() + 1);
        int attendu = 0;  // 2: accepted, 4: refused, 404 for a deletion already done
        if (q.methode == QLatin1String("POST")) {
            const QString id = valeurs::texte_de(corps, "id");
            if (modele_.serveur.count(id)) {
                attendu = 2;
            } else {
                const Champs c{valeurs::texte_de(corps, "nom"), valeurs::texte_de(corps, "code")};
                attendu = valable(c) ? 2 : 4;
                if (attendu == 2) modele_.serveur[id] = c;
            }
        } else {
            const QString id = reste.left(reste.size() - 1);
            auto it = modele_.serveur.find(id);
            if (q.methode == QLatin1String("DELETE")) {
                attendu = it == modele_.serveur.end() ? 404 : 2;
                if (it != modele_.serveur.end()) modele_.serveur.erase(it);
            } else if (it == modele_.serveur.end()) {
                attendu = 4;
            } else {
                Champs c = it->second;
                if (corps.contains("nom")) c.nom = valeurs::texte_de(corps, "nom");
                if (corps.contains("code")) c.code = valeurs::texte_de(corps, "code");
                attendu = valable(c) ? 2 : 4;
                if (attendu == 2) it->second = c;
            }
        }
        if (!rep) {
            ++coupures_;
            return;
        }
        ++modele_.repondues[cle(q)];
        if (attendu == 404) {
            EXPECT_EQ(rep->statut, 404) << cle(q);
        } else {
            EXPECT_EQ(rep->statut / 100, attendu) << cle(q) << " " << rep->corps.toStdString();
        }
        if (attendu == 4) modele_.refusees.insert(en_cours_);
    }

    // ---- one synchronisation, faults drawn at random ----

    void synchroniser(bool pannes) {
        // 0 none, 1 no answer, 2 an answer lost on its way back, 3 a status worth retrying, 4 a stop.
        static constexpr int MODES[20] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4};
        const int mode = pannes ? MODES[tirage(20)] : 0;
        const int k = 1 + tirage(2);
        int requetes = 0, ecritures = 0, operations = 0;
        auto& relais = p_.relais;
        if (mode == 1) {
            relais.couper = [&, k](const Requete&) { return ++requetes == k; };
        } else if (mode == 2) {
            relais.couper = [&, k](const Requete& q) {
                if (ecriture(q) && ++ecritures == k) perdre_ = true;
                return false;
            };
        } else if (mode == 3) {
            relais.remplacer = [&, k](const Requete& q) -> std::optional<Reponse> {
                if (!ecriture(q) || ++ecritures != k) return std::nullopt;
                Reponse rep;
                rep.statut = 503;
                rep.entetes = {{"Content-Type", "application/json"}};
                rep.corps = R"({"detail": "Indisponible."})";
                return rep;
            };
        }
        const synchro::Arret arret = mode == 4 ? synchro::Arret([&, k] { return ++operations > k; }) : synchro::Arret();
        const synchro::Rapport r = synchro::rejouer(p_.client, p_.file, &p_.miroir, arret);
        EXPECT_FALSE(r.session_a_renouveler);
        if (!r.hors_ligne) {
            // The rows that waiting writes touch come out of the pull as they went in.
            std::map<QString, std::optional<Json>> gardees;
            for (const QString& id : p_.file.objets_en_attente()) gardees[id] = p_.miroir.lire(MATIERES, id);
            try {
                synchro::tirer(p_.client, p_.miroir, {MATIERES}, nullptr, [this] { return p_.file.objets_en_attente(); });
            } catch (const HorsLigne&) {
                ++coupures_;
            }
            for (const auto& [id, ligne] : gardees) EXPECT_EQ(p_.miroir.lire(MATIERES, id), ligne) << id.toStdString();
        }
        relais.couper = nullptr;
        relais.remplacer = nullptr;
        perdre_ = false;
    }

    std::mt19937 alea_;
    soutien::HorlogeFactice horloge_;
    Poste p_;
    Modele modele_;
    int creations_ = 0;
    int coupures_ = 0;
    QString en_cours_;
    bool perdre_ = false;
    bool perdue_ = false;
};

}  // namespace

TEST(ModeleSynchro, SequencesAleatoiresJusquALaSynchronisationFinale) {
    Scenario s(20261221u);
    s.derouler(220);
    s.verifier_la_fin();
    // The run went through refusals and cuts, not only through the easy road.
    EXPECT_GT(s.refus(), 0);
    EXPECT_GT(s.coupures(), 0);
}
