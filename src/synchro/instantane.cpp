#include "synchro/instantane.h"

#include "socle/horloge.h"
#include "socle/valeurs.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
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

// What a message of the stream is, told apart in this order (a message that looks like several
// kinds is the first of them).
enum class Sorte { fin, plan, debut, lot, fini, echec, autre };
Sorte sorte_de(const Json& message) {
    if (vrai(message, "fin")) return Sorte::fin;
    if (present(message, "plan")) return Sorte::plan;
    if (present(message, "horodatage")) return Sorte::debut;
    if (present(message, "lignes")) return Sorte::lot;
    if (vrai(message, "fini")) return Sorte::fini;
    if (present(message, "echec")) return Sorte::echec;
    return Sorte::autre;
}

QSet<QString> lire(const synchro::Proteges& proteges) { return proteges ? proteges() : QSet<QString>(); }

// Lines at least this long are decoded on a worker thread; shorter ones where they are stored.
constexpr qsizetype DECODAGE_A_PART = 4096;
// A table filled from empty is filled without its indexes, built once at its end, when the plan
// announces more rows than this for it (or does not announce it): below, dropping and building
// them again costs more than it spares.
constexpr long long SANS_INDEX_DES = 500;
// Lines decoded ahead of the one being stored, at most, and their bytes: the memory held stays
// that of a few batches, and of one line alone when a line is larger.
constexpr size_t EN_AVANCE = 8;
constexpr qsizetype OCTETS_EN_AVANCE = 8 * 1024 * 1024;

// One line of the stream, decoded. The rows of a batch are prepared for the mirror where the line
// is decoded, and their JSON let go there: `lignes` is then null in the message.
struct Lue {
    enum Defaut { aucun, pas_json, pas_objet };
    Json message;
    Defaut defaut = aucun;
    std::optional<std::vector<miroir::LignePreparee>> preparees;
};

Lue lire_ligne(const QByteArray& ligne) {
    Lue lue;
    lue.message = Json::parse(ligne.constBegin(), ligne.constEnd(), nullptr, false);
    if (lue.message.is_discarded()) {
        lue.defaut = Lue::pas_json;
    } else if (!lue.message.is_object()) {
        lue.defaut = Lue::pas_objet;
    } else if (sorte_de(lue.message) == Sorte::lot) {
        const auto lignes = lue.message.find("lignes");
        const auto ressource = lue.message.find("ressource");
        if (lignes->is_array() && ressource != lue.message.end() && ressource->is_string()) {
            lue.preparees = miroir::preparer(json::qstring(ressource->get_ref<const std::string&>()), *lignes);
            *lignes = nullptr;
        }
    }
    return lue;
}

// A few threads that decode lines, kept for the whole reading (one thread per line would cost
// its start, and a fresh allocation cache, each time).
class Decodeurs {
public:
    explicit Decodeurs(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            try {
                fils_.emplace_back([this] { travailler(); });
            } catch (const std::system_error&) {
                break;  // fewer threads; with none, lines are decoded where they are stored
            }
        }
    }
    ~Decodeurs() {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            fini_ = true;
        }
        reveil_.notify_all();
        for (std::thread& f : fils_) f.join();
    }
    // The line decoded by one of the threads, or, without any, when it is asked for.
    std::future<Lue> decoder(const QByteArray& ligne) {
        if (fils_.empty()) return std::async(std::launch::deferred, [ligne] { return lire_ligne(ligne); });
        std::packaged_task<Lue()> tache([ligne] { return lire_ligne(ligne); });
        std::future<Lue> lue = tache.get_future();
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            taches_.push_back(std::move(tache));
        }
        reveil_.notify_one();
        return lue;
    }

private:
    void travailler() {
        for (;;) {
            std::packaged_task<Lue()> tache;
            {
                std::unique_lock<std::mutex> garde(verrou_);
                reveil_.wait(garde, [this] { return fini_ || !taches_.empty(); });
                if (fini_) return;
                tache = std::move(taches_.front());
                taches_.pop_front();
            }
            tache();  // a failure goes into its future
        }
    }

    std::mutex verrou_;
    std::condition_variable reveil_;
    std::deque<std::packaged_task<Lue()>> taches_;
    bool fini_ = false;
    std::vector<std::thread> fils_;
};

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

    // Stores one message; true when it ended the stream. `numero` names the line in a failure;
    // `preparees`, when given, holds the rows of a batch already prepared.
    bool ranger(const Json& message, long long numero, std::vector<miroir::LignePreparee>* preparees = nullptr) {
        numero_ = numero;
        const Sorte sorte = sorte_de(message);
        if (sorte == Sorte::fin) {
            essentiel_atteint();
            return true;
        }
        if (sorte == Sorte::plan) {
            lire_le_plan(valeurs::champ(message, "plan"));
        } else if (sorte == Sorte::debut) {
            commencer(nom(message), valeurs::texte(valeurs::champ(message, "horodatage")));
        } else if (sorte == Sorte::lot) {
            const QString r = nom(message);
            const auto apres = message.find("apres");
            if (apres == message.end())
                illisible(numero_, QStringLiteral("le lot de « %1 » n'a pas de curseur.").arg(r));
            poser(r, valeurs::champ(message, "lignes"), valeurs::texte(*apres), preparees);
        } else if (sorte == Sorte::fini) {
            finir(nom(message));
        } else if (sorte == Sorte::echec) {
            const QString r = nom(message);
            qCWarning(synchro::journal).noquote() << QStringLiteral("Instantané : %1 n'a pas pu être lue (%2).")
                                                         .arg(r, valeurs::texte(valeurs::champ(message, "echec")));
            miroir_.effacer_instantane();
            if (r == ressource_) {
                termine_ = true;
                retablir();
            }
            ressource_rangee(r);
        }
        return false;
    }

    // Builds the indexes a fill left aside, when the stream stops before its resource's end.
    void retablir() {
        if (sans_index_.isEmpty()) return;
        miroir_.retablir_les_index(std::exchange(sans_index_, QString()));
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
        std::map<QString, double> annoncees;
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
            annoncees[r] = lignes->get<double>();
            if (lignes->get<double>() <= static_cast<double>(SEUIL_ESSENTIEL)) attendues.insert(r);
        }
        rangs_ = std::move(rangs);
        annoncees_ = std::move(annoncees);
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
            generation_ = horloge::systeme().epoque_ms();
            miroir_.noter_instantane(r, QString(), horodatage_, generation_);
        }
        // A table filled from empty gets its indexes once, at the resource's end.
        retablir();
        const auto annonce = annoncees_.find(r);
        if ((annonce == annoncees_.end() || annonce->second > static_cast<double>(SANS_INDEX_DES)) &&
            miroir_.differer_les_index(r)) {
            sans_index_ = r;
        }
        avancer(r);
    }

    void poser(const QString& r, const Json& lignes, const QString& apres,
               std::vector<miroir::LignePreparee>* preparees) {
        verifier_en_cours(r);
        // The rows the mirror stores: objects with an identifier.
        std::vector<miroir::LignePreparee> ici;
        if (!preparees) {
            if (!lignes.is_array())
                illisible(numero_, QStringLiteral("les lignes de « %1 » ne sont pas une liste.").arg(r));
            ici = miroir::preparer(r, lignes);
            preparees = &ici;
        }
        const QSet<QString> proteges = lire(proteges_);
        if (!proteges.isEmpty()) {
            std::erase_if(*preparees, [&](const miroir::LignePreparee& l) {
                return proteges.contains(QString::fromStdString(l.id));
            });
        }
        miroir_.transaction([&] {
            rapport_.tirees += miroir_.poser_preparees(r, *preparees, false, generation_);
            miroir_.noter_instantane(r, apres, horodatage_, generation_);
        });
        avancer(r);
    }

    void finir(const QString& r) {
        verifier_en_cours(r);
        miroir_.transaction([&] {
            rapport_.retirees += miroir_.purger_non_revus(r, generation_, lire(proteges_));
            if (sans_index_ == r) miroir_.retablir_les_index(r);
            miroir_.effacer_tirage(r);
            miroir_.effacer_instantane();
            miroir_.noter_depuis(r, horodatage_);
        });
        sans_index_.clear();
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
    std::map<QString, double> annoncees_;  // the rows the plan announces per resource
    std::set<QString> attendues_;
    long long numero_ = 0;
    QString sans_index_;  // the resource whose table is being filled without its indexes
};

// Reads the stream into `rangement`; true at its end, false when `arret` stopped it.
bool remplir(api::client::ClientApi& client, const QStringList& manquantes, synchro::Rapport& rapport,
             const synchro::Arret& arret, Rangement& rangement) {
    bool fin = false;
    bool arrete = false;
    long long numero = 0;
    // Stores the next message, in the stream's order; false once nothing more must be read.
    const auto traiter = [&](Lue& lue) {
        ++numero;
        if (lue.defaut == Lue::pas_json) illisible(numero, QStringLiteral("ce n'est pas un texte JSON."));
        if (lue.defaut == Lue::pas_objet) illisible(numero, QStringLiteral("ce n'est pas un objet JSON."));
        if (rangement.ranger(lue.message, numero, lue.preparees ? &*lue.preparees : nullptr)) {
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
    // The stream is read on a thread of its own while the messages before are stored, so that the
    // network and the mirror's writes overlap; the client is used by that thread alone until it
    // ends. Lines wait in a short queue (a few lines, a few MB, or one line alone when larger),
    // each but the smallest decoded on a worker thread as it arrives, with the rows of a batch
    // made ready for the mirror there; messages are still stored one after the other, in order,
    // and the reading thread frees those stored.
    struct File {
        std::mutex verrou;
        std::condition_variable change;
        std::deque<std::pair<std::future<Lue>, qsizetype>> lignes;
        qsizetype octets = 0;  // bytes of the lines waiting
        bool assez = false;    // nothing more is wanted
        bool close = false;    // the reading ended
        bool coupure = false;  // it ended on a cut of the network
        std::exception_ptr erreur;
        // Messages stored, let go by the reading thread (freeing a batch's rows takes time).
        std::vector<Lue> rangees;
    } file;
    const api::client::Params params = rangement.parametres(manquantes);
    // Declared before the reading thread: they outlive it.
    Decodeurs decodeurs(EN_AVANCE);
    std::thread lecteur([&] {
        try {
            client.lignes(CHEMIN, params, [&](const QByteArray& ligne) {
                std::vector<Lue> rangees;
                {
                    const std::lock_guard<std::mutex> garde(file.verrou);
                    rangees.swap(file.rangees);
                }
                rangees.clear();
                std::future<Lue> lue = ligne.size() < DECODAGE_A_PART
                                           ? std::async(std::launch::deferred, [ligne] { return lire_ligne(ligne); })
                                           : decodeurs.decoder(ligne);
                std::unique_lock<std::mutex> garde(file.verrou);
                file.change.wait(garde, [&] {
                    return file.assez || file.lignes.empty() ||
                           (file.lignes.size() < EN_AVANCE && file.octets + ligne.size() <= OCTETS_EN_AVANCE);
                });
                if (file.assez) return false;
                file.lignes.emplace_back(std::move(lue), ligne.size());
                file.octets += ligne.size();
                file.change.notify_all();
                return true;
            });
        } catch (const HorsLigne&) {
            const std::lock_guard<std::mutex> garde(file.verrou);
            file.erreur = std::current_exception();
            file.coupure = true;
        } catch (...) {
            const std::lock_guard<std::mutex> garde(file.verrou);
            file.erreur = std::current_exception();
        }
        const std::lock_guard<std::mutex> garde(file.verrou);
        file.close = true;
        file.change.notify_all();
    });
    // Whatever ends the storing (the end, a stop, a failure), the reading stops and its thread is
    // joined before the state it uses goes.
    const auto arreter_la_lecture = [&] {
        {
            const std::lock_guard<std::mutex> garde(file.verrou);
            file.assez = true;
        }
        file.change.notify_all();
        if (lecteur.joinable()) lecteur.join();
    };
    struct Garde {
        const std::function<void()> fin;
        ~Garde() { fin(); }
    } garde_lecture{arreter_la_lecture};
    for (;;) {
        std::future<Lue> suivante;
        {
            std::unique_lock<std::mutex> garde(file.verrou);
            file.change.wait(garde, [&] { return !file.lignes.empty() || file.close; });
            // A failure other than a cut drops what waits; after a cut, what arrived whole is
            // stored, so that the next run resumes after it.
            if (file.lignes.empty() || (file.erreur && !file.coupure)) break;
            suivante = std::move(file.lignes.front().first);
            file.octets -= file.lignes.front().second;
            file.lignes.pop_front();
        }
        file.change.notify_all();
        Lue lue = suivante.get();
        const bool suite = traiter(lue);
        {
            const std::lock_guard<std::mutex> garde(file.verrou);
            file.rangees.push_back(std::move(lue));
        }
        if (!suite) break;
    }
    arreter_la_lecture();
    if (file.erreur && !file.coupure) std::rethrow_exception(file.erreur);
    if (fin) return true;
    if (arrete) return false;
    if (file.erreur) std::rethrow_exception(file.erreur);
    throw HorsLigne(FIN_PREMATUREE);
}

}  // namespace

QStringList a_charger(miroir::Miroir& miroir, const QStringList& ressources) {
    // A resource the account may not read is complete for it: there is nothing to load.
    const QSet<QString> refusees = miroir.refusees();
    QStringList manquantes;
    for (const QString& r : ressources) {
        if (!refusees.contains(r) && miroir.depuis(r).isEmpty()) manquantes << r;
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
    try {
        const bool fini = remplir(client, manquantes, rapport, arret, rangement);
        rangement.retablir();
        return fini;
    } catch (...) {
        try {
            rangement.retablir();
        } catch (const std::exception& e) {
            // The next use of the table builds them.
            qCWarning(synchro::journal).noquote()
                << QStringLiteral("Instantané : index non rebâtis (%1).").arg(QString::fromUtf8(e.what()));
        }
        throw;
    }
}

}  // namespace instantane
