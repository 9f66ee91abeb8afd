#include "instantane.h"

#include "valeurs.h"

#include <QDateTime>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace instantane {

namespace {

const QString FIN_PREMATUREE = QStringLiteral("Le téléchargement s'est arrêté avant la fin.");

[[noreturn]] void illisible(long long numero, const QString& raison) {
    throw FluxIllisible(QStringLiteral("La ligne %1 de l'instantané est illisible : %2").arg(numero).arg(raison));
}

// A true value: anything but false, null, zero, "", [] and {}.
bool vrai(const Json& message, std::string_view cle) {
    const auto it = message.find(cle);
    return it != message.end() && !valeurs::vide(*it);
}

bool present(const Json& message, std::string_view cle) { return message.find(cle) != message.end(); }

QSet<QString> lire(const synchro::Proteges& proteges) { return proteges ? proteges() : QSet<QString>(); }

// Lines at least this long are decoded on a worker thread; shorter ones where they are stored.
constexpr qsizetype DECODAGE_A_PART = 65536;
// Lines decoded ahead of the one being stored, at most, and their bytes: the memory held stays
// that of a few batches, and of one line alone when a line is larger.
constexpr size_t EN_AVANCE = 3;
constexpr qsizetype OCTETS_EN_AVANCE = 8 * 1024 * 1024;

// One line of the stream, decoded.
struct Lue {
    enum Defaut { aucun, pas_json, pas_objet };
    Json message;
    Defaut defaut = aucun;
};

Lue lire_ligne(const QByteArray& ligne) {
    Lue lue;
    lue.message = Json::parse(ligne.constBegin(), ligne.constEnd(), nullptr, false);
    if (lue.message.is_discarded()) {
        lue.defaut = Lue::pas_json;
    } else if (!lue.message.is_object()) {
        lue.defaut = Lue::pas_objet;
    }
    return lue;
}

// The state of one run: what the stream said so far and where the rest goes.
class Rangement {
public:
    Rangement(miroir::Miroir& miroir, synchro::Rapport& rapport, const synchro::Proteges& proteges,
              const synchro::Progression& progression, std::function<void()> essentiel)
        : miroir_(miroir),
          rapport_(rapport),
          proteges_(proteges),
          progression_(progression),
          essentiel_(std::move(essentiel)),
          reprise_(miroir.etat_instantane()) {}

    const QString& ressource() const { return ressource_; }

    // The query: the missing resources, then the resume point when its resource is still missing
    // and one of its batches was stored.
    api::client::Params parametres(const QStringList& manquantes) const {
        api::client::Params p{{QStringLiteral("ressources"), manquantes.join(QLatin1Char(','))}};
        if (reprise_ && manquantes.contains(reprise_->ressource) && !reprise_->apres.isEmpty()) {
            p.emplace_back(QStringLiteral("reprise"), reprise_->ressource);
            p.emplace_back(QStringLiteral("apres"), reprise_->apres);
        }
        return p;
    }

    // Stores one message; true when it ended the stream. `numero` names the line in a failure.
    bool ranger(const Json& message, long long numero) {
        numero_ = numero;
        if (vrai(message, "fin")) {
            essentiel_atteint();
            return true;
        }
        if (present(message, "plan")) {
            lire_le_plan(valeurs::champ(message, "plan"));
        } else if (present(message, "horodatage")) {
            commencer(nom(message), valeurs::texte(valeurs::champ(message, "horodatage")));
        } else if (present(message, "lignes")) {
            const QString r = nom(message);
            const auto apres = message.find("apres");
            if (apres == message.end()) illisible(numero_, QStringLiteral("le lot de « %1 » n'a pas de curseur.").arg(r));
            poser(r, valeurs::champ(message, "lignes"), valeurs::texte(*apres));
        } else if (vrai(message, "fini")) {
            finir(nom(message));
        } else if (present(message, "echec")) {
            const QString r = nom(message);
            qCWarning(synchro::journal).noquote()
                << QStringLiteral("Instantané : %1 n'a pas pu être lue (%2).")
                       .arg(r, valeurs::texte(valeurs::champ(message, "echec")));
            miroir_.effacer_instantane();
            if (r == ressource_) termine_ = true;
            ressource_rangee(r);
        }
        return false;
    }

private:
    QString nom(const Json& message) const {
        const auto it = message.find("ressource");
        if (it == message.end() || !it->is_string())
            illisible(numero_, QStringLiteral("le nom de la ressource manque ou n'est pas un texte."));
        return json::qstring(it->get_ref<const std::string&>());
    }

    // A batch or an end belongs to the resource whose start came last; anything else means a
    // stream out of order, which is not stored.
    void verifier_en_cours(const QString& r) const {
        if (ressource_.isEmpty() || r != ressource_ || termine_)
            illisible(numero_, QStringLiteral("« %1 » arrive hors de son ordre dans le flux.").arg(r));
    }

    void lire_le_plan(const Json& plan) {
        if (!plan.is_array()) illisible(numero_, QStringLiteral("le plan n'est pas une liste."));
        std::map<QString, int> rangs;
        std::set<QString> attendues;
        int position = 0;
        for (const Json& entree : plan) {
            ++position;
            if (!entree.is_object()) illisible(numero_, QStringLiteral("une entrée du plan n'est pas un objet."));
            const auto lignes = entree.find("lignes");
            if (lignes == entree.end() || !lignes->is_number())
                illisible(numero_, QStringLiteral("une entrée du plan n'annonce pas son nombre de lignes."));
            const QString r = nom(entree);
            rangs[r] = position;
            if (lignes->get<double>() <= static_cast<double>(SEUIL_ESSENTIEL)) attendues.insert(r);
        }
        rangs_ = std::move(rangs);
        attendues_ = std::move(attendues);
        if (attendues_.empty()) essentiel_atteint();
    }

    void commencer(const QString& r, const QString& horodatage) {
        ressource_ = r;
        termine_ = false;
        if (reprise_ && reprise_->ressource == r) {
            // Resumed: the rows stored before the cut and after it carry one generation, and the
            // time-stamp written at the end is that of the first start.
            horodatage_ = reprise_->horodatage;
            generation_ = reprise_->generation;
        } else {
            horodatage_ = horodatage;
            generation_ = QDateTime::currentMSecsSinceEpoch();
            miroir_.noter_instantane(r, QString(), horodatage_, generation_);
        }
        avancer(r);
    }

    void poser(const QString& r, const Json& lignes, const QString& apres) {
        verifier_en_cours(r);
        if (!lignes.is_array()) illisible(numero_, QStringLiteral("les lignes de « %1 » ne sont pas une liste.").arg(r));
        const QSet<QString> proteges = lire(proteges_);
        std::vector<Json> gardees;
        const bool filtrer = !proteges.isEmpty();
        if (filtrer) {
            gardees.reserve(lignes.size());
            for (const Json& ligne : lignes) {
                if (!ligne.is_object()) continue;
                const auto id = ligne.find("id");
                if (id != ligne.end() && !id->is_null() && proteges.contains(valeurs::texte(*id))) continue;
                gardees.push_back(ligne);
            }
        }
        miroir_.transaction([&] {
            // The mirror skips what is not an object and rows without an identifier.
            rapport_.tirees += filtrer ? miroir_.poser(r, gardees, false, generation_)
                                       : miroir_.poser(r, lignes, false, generation_);
            miroir_.noter_instantane(r, apres, horodatage_, generation_);
        });
        avancer(r);
    }

    void finir(const QString& r) {
        verifier_en_cours(r);
        miroir_.transaction([&] {
            rapport_.retirees += miroir_.purger_non_revus(r, generation_, lire(proteges_));
            miroir_.effacer_tirage(r);
            miroir_.effacer_instantane();
            miroir_.noter_depuis(r, horodatage_);
        });
        termine_ = true;
        rapport_.ressources += 1;
        ressource_rangee(r);
    }

    void ressource_rangee(const QString& r) {
        attendues_.erase(r);
        if (attendues_.empty()) essentiel_atteint();
    }

    void essentiel_atteint() {
        std::function<void()> rappel = std::exchange(essentiel_, {});
        if (rappel) rappel();
    }

    void avancer(const QString& r) {
        if (!progression_) return;
        synchro::Avancement a;
        const auto it = rangs_.find(r);
        a.rang = it == rangs_.end() ? 0 : it->second;
        a.total = static_cast<int>(rangs_.size());
        a.ressource = r;
        a.lignes = rapport_.tirees;
        progression_(a);
    }

    miroir::Miroir& miroir_;
    synchro::Rapport& rapport_;
    const synchro::Proteges& proteges_;
    const synchro::Progression& progression_;
    std::function<void()> essentiel_;
    const std::optional<miroir::EtatInstantane> reprise_;  // read once, when the run starts
    QString ressource_;
    bool termine_ = false;  // the resource of the last start has ended
    QString horodatage_;
    long long generation_ = 0;
    std::map<QString, int> rangs_;
    std::set<QString> attendues_;
    long long numero_ = 0;
};

}  // namespace

QStringList a_charger(miroir::Miroir& miroir, const QStringList& ressources) {
    QStringList manquantes;
    for (const QString& r : ressources) {
        if (miroir.depuis(r).isEmpty()) manquantes << r;
    }
    return manquantes;
}

bool charger(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
             synchro::Rapport& rapport, const synchro::Proteges& proteges, const synchro::Progression& progression,
             const synchro::Arret& arret, std::function<void()> essentiel) {
    const QStringList manquantes = a_charger(miroir, ressources);
    if (manquantes.isEmpty()) {
        if (essentiel) essentiel();
        return true;
    }
    Rangement rangement(miroir, rapport, proteges, progression, std::move(essentiel));
    bool fin = false;
    bool arrete = false;
    long long numero = 0;
    // Stores the next message, in the stream's order; false once nothing more must be read.
    const auto traiter = [&](Lue lue) {
        ++numero;
        if (lue.defaut == Lue::pas_json) illisible(numero, QStringLiteral("ce n'est pas un texte JSON."));
        if (lue.defaut == Lue::pas_objet) illisible(numero, QStringLiteral("ce n'est pas un objet JSON."));
        if (rangement.ranger(lue.message, numero)) {
            fin = true;
            return false;
        }
        if (arret && arret()) {
            rapport.inacheves << (rangement.ressource().isEmpty() ? manquantes.first() : rangement.ressource());
            arrete = true;
            return false;
        }
        return true;
    };
    // A large line is decoded on a worker thread while the batches before it are stored, a few
    // lines ahead at most; messages are still stored one after the other, in order.
    std::deque<std::pair<std::future<Lue>, qsizetype>> a_ranger;
    qsizetype en_avance = 0;  // bytes of the lines waiting in `a_ranger`
    const auto suivante = [&] {
        Lue lue = a_ranger.front().first.get();
        en_avance -= a_ranger.front().second;
        a_ranger.pop_front();
        return lue;
    };
    const auto prete = [](const std::future<Lue>& f) {
        return f.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
    };
    try {
        client.lignes(CHEMIN, rangement.parametres(manquantes), [&](const QByteArray& ligne) {
            a_ranger.emplace_back(std::async(ligne.size() < DECODAGE_A_PART ? std::launch::deferred : std::launch::async,
                                             [ligne] { return lire_ligne(ligne); }),
                                  ligne.size());
            en_avance += ligne.size();
            while (!a_ranger.empty() && (a_ranger.size() > EN_AVANCE || prete(a_ranger.front().first) ||
                                         (a_ranger.size() > 1 && en_avance > OCTETS_EN_AVANCE))) {
                if (!traiter(suivante())) return false;
            }
            return true;
        });
    } catch (const HorsLigne&) {
        // What arrived whole before the cut is stored, so that the next run resumes after it.
        while (!fin && !arrete && !a_ranger.empty() && traiter(suivante())) {
        }
        if (fin) return true;
        throw;
    }
    while (!fin && !arrete && !a_ranger.empty() && traiter(suivante())) {
    }
    if (fin) return true;
    if (arrete) return false;
    throw HorsLigne(FIN_PREMATUREE);
}

}  // namespace instantane
