#include "instance.h"

#include "donnees/graines.h"
#include "donnees/graines_bureau_suite.h"
#include "routes/decisions.h"
#include "routes/documents.h"
#include "routes/enseignant.h"
#include "routes/oauth.h"
#include "routes/routes.h"
#include "serveur/codage.h"
#include "serveur/ecritures_recues.h"
#include "serveur/reseau.h"
#include "socle/valeurs.h"
#include "stockage/config.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <unistd.h>

namespace instance {

namespace {

// Written to the meta table by semer and compared by preparer, which refuses a base holding
// another value. Changing it therefore shuts out the bases already made.
constexpr const char* FORMAT = "mirevo-instance/1";
// Bodies of the control addresses (tests only).
constexpr std::size_t CORPS_PILOTAGE_MAX = 64 * 1024;
// Workers kept waiting for the next connections, and how long an idle one beyond them stays.
constexpr std::size_t OUVRIERS_PRETS = 8;
constexpr auto REPOS_OUVRIER = std::chrono::seconds(30);
// Where the request's Accept-Encoding is kept once taken from the library's sight: the instance
// chooses the compression of its answers itself (the library would pick brotli, slow on loopback).
constexpr const char* CODAGES_ACCEPTES = "X-Instance-Accept-Encoding";

void ecrire_json(httplib::Response& res, int statut, const Json& corps) {
    res.status = statut;
    res.set_content(json::compact(corps), "application/json");
}

// Searching backwards from position 0 can match only at the start, so a long path is not scanned.
bool commence(const std::string& t, const char* prefixe) { return t.rfind(prefixe, 0) == 0; }

// "Bearer " is 7 characters, so a size above 7 means at least one character of token follows. An
// absent header, another scheme or a bare "Bearer " gives an empty string, which repondre takes as
// not signed in. avant applies the same test to the raw request: change both together.
std::string jeton_porteur(const Requete& r) {
    const std::string a = r.entete("authorization");
    if (a.size() > 7 && (a.compare(0, 7, "Bearer ") == 0 || a.compare(0, 7, "bearer ") == 0)) return a.substr(7);
    return {};
}

}  // namespace

// Opens neither port nor base: that is preparer's work, and its failures are thrown from there.
// perturbateur_ is built from values of options_, so options_ has to be declared before it in the
// class, members being initialised in the order of their declaration.
Instance::Instance(Options options, const horloge::Horloge& horloge)
    : options_(std::move(options)),
      temps_(horloge),
      perturbateur_(options_.pannes, options_.graine),
      tentatives_(temps_) {}

// The stop comes first, or the join would wait on a loop that nothing ends. fil_ is joinable only
// after demarrer; an owner that calls servir on its own thread has nothing to join here.
Instance::~Instance() {
    arreter();
    if (fil_.joinable()) fil_.join();
}

// Builds the helpers in the order of their needs: the base, then the rows, the accesses and the
// carnets that work on it, and last the Services bundle handed to seeds and routes. On a first
// start it runs twice, for the provisional file and then for the final one, with debrancher
// between.
void Instance::brancher(const std::string& chemin, bool provisoire) {
    base_ = std::make_unique<Base>(chemin, provisoire);
    config::restreindre(json::qstring(chemin), config::MODE_FICHIER);
    lignes_ = std::make_unique<Lignes>(*base_, temps_);
    acces_ = std::make_unique<Acces>(*base_, temps_, options_.duree_jeton_s);
    carnets_ = std::make_unique<Carnets>(*base_, *lignes_, temps_);
    services_ = std::make_unique<Services>(Services{options_, temps_, *base_, Schema::demo(), *lignes_, *acces_,
                                                    *carnets_, verrou_, perturbateur_, tentatives_});
}

// Undoes brancher in reverse, so that no helper outlives the base it was given. Resetting an empty
// pointer does nothing, which lets creer_la_base call this after a brancher that failed halfway.
void Instance::debrancher() {
    services_.reset();
    carnets_.reset();
    acces_.reset();
    lignes_.reset();
    base_.reset();
}

// Runs at each start, on old bases as on new ones, so it must accept tables that exist already.
// The flag concerns the rows alone: creer_la_base passes false and has the indexes made once the
// school's rows are in.
void Instance::creer_les_tables(bool index) {
    base_->executer("CREATE TABLE IF NOT EXISTS meta (cle TEXT PRIMARY KEY, valeur TEXT NOT NULL)");
    lignes_->creer_tables(index);
    acces_->creer_tables();
    carnets_->creer_tables();
}

// Needs a transaction opened by the caller. The order matters: the teacher is seeded from the demo
// profile, the marks from the teacher's, and the report cards from the marks. The format goes into
// meta last, within the same transaction, so a base that carries a format is one whose seeding
// went to its end; preparer relies on this to tell an empty base from a filled one.
void Instance::semer() {
    lignes_->vider();
    base_->executer("DELETE FROM carnets; DELETE FROM recus;");
    const Json profil_demo = graines::semer(*services_, options_);
    // The rows the catalogue's decisions work on read the school's rows: by their indexes.
    lignes_->creer_tables(true);
    graines::semer_les_decisions(*services_);
    const std::string profil = json::compact(profil_demo);
    const Json profil_prof = enseignant::semer(*services_, options_, profil_demo);
    enseignant::semer_notes(*services_, profil_prof);
    // The report cards follow every mark of the seed, the teacher's included.
    graines::semer_les_bulletins(*services_);
    graines::semer_le_bureau(*services_);
    const std::string profil_enseignant = json::compact(profil_prof);
    auto q = base_->preparer("INSERT OR REPLACE INTO meta (cle, valeur) VALUES ('format', ?1), ('profil', ?2), "
                             "('profil_enseignant', ?3)");
    q.lier(1, std::string_view(FORMAT)).lier(2, profil).lier(3, profil_enseignant);
    q.faire();
}

// Fills a file beside the final one and renames it when complete: for a base "ecole.db", the work
// is done in "ecole.db.graine". An interruption midway leaves no file under the base's own name,
// so the next start begins again instead of opening half a school.
void Instance::creer_la_base() {
    const std::string provisoire = options_.base + ".graine";
    // Clears what an interrupted creation may have left. A missing file is no error for this call.
    std::filesystem::remove(provisoire);
    try {
        brancher(provisoire, true);
        creer_les_tables(false);
        {
            // The block ends the transaction before the journal mode is changed below, and an
            // exception inside it skips valider.
            Base::Transaction t(*base_);
            semer();
            lignes_->creer_tables(true);
            t.valider();
        }
        // SQLite does not switch to WAL inside a transaction, hence its place after the block. The
        // mode is recorded in the file, so it follows the rename.
        base_->executer("PRAGMA journal_mode=WAL;");
        // The base is let go before the rename: SQLite keeps its WAL in a neighbour file named
        // after the base, and renaming a file still in use would part the two.
        debrancher();
        // On disk before it takes the base's name.
        if (FILE* f = std::fopen(provisoire.c_str(), "rb+")) {
            ::fsync(fileno(f));
            std::fclose(f);
        }
        std::filesystem::rename(provisoire, options_.base);
    } catch (...) {
        // The base is released before its file is removed. The removal takes an error code so that
        // a failure there cannot replace the exception being passed on.
        debrancher();
        std::error_code ignore;
        std::filesystem::remove(provisoire, ignore);
        throw;
    }
}

// Does everything that can fail before serving, and reports a taken port or an unsuitable base by
// throwing Erreur. The steps depend on one another: port, base, tables, seed if needed, accounts,
// routes, then the server's handlers. servir needs the port bound here.
void Instance::preparer() {
    // The port first: an instance refused its port leaves the base as it found it (another
    // instance may be serving it).
    reseau::Delais delais;
    // The options are in seconds and these delays in milliseconds: 5 becomes 5000. The keep-alive
    // timeout set further down takes the idle delay in seconds, unconverted.
    delais.entete_ms = options_.delai_entete_s * 1000;
    delais.corps_ms = options_.delai_corps_s * 1000;
    delais.inactif_ms = options_.delai_inactif_s * 1000;
    serveur_ = std::make_unique<reseau::Serveur>(delais);
    // A worker per connection being served, so that slow or silent clients keep nobody waiting;
    // the connections beyond the bound are refused at once.
    serveur_->new_task_queue = [] {
        // The server takes ownership of the queue returned here, so nothing in this class deletes
        // it.
        return new reseau::Ouvriers(OUVRIERS_PRETS, reseau::CONNEXIONS_MAX + OUVRIERS_PRETS, REPOS_OUVRIER);
    };
    // Answers leave at once: otherwise the small writes of one answer wait for the client's
    // delayed acknowledgement on a kept-alive connection (some 40 ms per request).
    serveur_->set_tcp_nodelay(true);
    // Port 0 lets the system choose. port_ holds the real number in both cases, because origine
    // compares the Host header with it and writes it into the addresses it returns.
    if (options_.port == 0) {
        port_ = serveur_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw Erreur(QStringLiteral("Aucun port libre sur 127.0.0.1."));
    } else {
        if (!serveur_->bind_to_port("127.0.0.1", options_.port))
            throw Erreur(QStringLiteral("Le port %1 de 127.0.0.1 est déjà pris.").arg(options_.port));
        port_ = options_.port;
    }

    // Only a missing file is created by way of the provisional one. A file that exists but is
    // empty is opened as it is and seeded in place further down.
    if (!std::filesystem::exists(options_.base)) creer_la_base();
    brancher(options_.base);

    // A file that is already a base of something else is left alone.
    bool a_des_tables = false, des_notres = false;
    {
        // Three cases: no table at all is an empty base and is accepted; a table named meta marks
        // one of ours; tables without meta, say "clients" and "factures", belong to something
        // else. The check comes before creer_les_tables, which would itself add meta and hide the
        // difference.
        auto q = base_->preparer("SELECT name FROM sqlite_master WHERE type = 'table'");
        while (q.pas()) {
            a_des_tables = true;
            if (q.vue(0) == "meta") des_notres = true;
        }
    }
    if (a_des_tables && !des_notres)
        throw Erreur(QStringLiteral("Le fichier %1 est une base d'autre chose que l'instance de démonstration.")
                         .arg(json::qstring(options_.base)));
    creer_les_tables();
    std::string format, profil, profil_enseignant;
    {
        // A key that is absent leaves its string empty. The block ends the reading statement
        // before the writes that follow.
        auto q = base_->preparer("SELECT cle, valeur FROM meta");
        while (q.pas()) {
            if (q.vue(0) == "format") format = q.texte(1);
            if (q.vue(0) == "profil") profil = q.texte(1);
            if (q.vue(0) == "profil_enseignant") profil_enseignant = q.texte(1);
        }
    }
    // An empty format is not an error: it means the base has never been seeded, which the next
    // steps take care of.
    if (!format.empty() && format != FORMAT)
        throw Erreur(QStringLiteral("La base %1 est d'un autre format (%2).")
                         .arg(json::qstring(options_.base), json::qstring(format)));
    // The base may hold stamps ahead of the machine's clock, for example after an earlier run
    // moved the time forward through /pilotage/horloge/. The clock is brought up to the latest one
    // before anything new is written, so that new rows do not carry older stamps than existing
    // ones.
    temps_.au_moins(lignes_->derniere_estampille());
    if (format.empty()) {
        // An empty file given as the base: seeded in place, in one transaction (its rows are
        // inserted, so the old ones go first).
        Base::Transaction t(*base_);
        base_->executer("DROP INDEX IF EXISTS lignes_ids; DELETE FROM lignes;");
        semer();
        lignes_->creer_tables(true);
        t.valider();
        // The two profiles were read before the seeding and are still empty: they are read again
        // so that the code below serves a fresh base and an old one alike.
        auto q = base_->preparer("SELECT valeur FROM meta WHERE cle = 'profil'");
        if (q.pas()) profil = q.texte(0);
        auto r = base_->preparer("SELECT valeur FROM meta WHERE cle = 'profil_enseignant'");
        if (r.pas()) profil_enseignant = r.texte(0);
    }
    // A profile that is missing, unreadable or not an object becomes an empty object. The user
    // name is taken from the options at each start, so a changed option applies to an existing
    // base too; the copy stored in meta is not rewritten here.
    auto p = json::lire(profil);
    Json profil_compte = p && p->is_object() ? *p : Json::object();
    if (profil_compte.contains("utilisateur") && profil_compte["utilisateur"].is_object())
        profil_compte["utilisateur"]["username"] = options_.identifiant;
    auto pe = json::lire(profil_enseignant);
    Json profil_prof = pe && pe->is_object() ? *pe : Json::object();
    // The teacher's account is optional: without a "utilisateur" object in its profile,
    // poser_les_comptes receives a null pointer in its place.
    const bool avec_enseignant = profil_prof.contains("utilisateur") && profil_prof["utilisateur"].is_object();
    if (avec_enseignant) profil_prof["utilisateur"]["username"] = options_.identifiant_enseignant;
    {
        // Done at each start, for a base just seeded as for an older one. One transaction holds
        // the four steps, so a failure in one does not leave the others applied.
        Base::Transaction t(*base_);
        graines::mettre_a_jour(*services_);
        graines::ranger_les_bulletins(*services_);
        graines::poser_les_comptes(*services_, options_, profil_compte, avec_enseignant ? &profil_prof : nullptr);
        enseignant::dater(*services_);
        t.valider();
    }

    // The paths registered in routeur_ are matched without their "/api/v1" prefix, which api and
    // route_de cut off; those of routeur_oauth_ are matched whole.
    routes::decouverte(routeur_, *services_);
    routes::compte(routeur_, *services_);
    // The document paths lie under the generic row addresses: they are found first.
    routes::documents(routeur_, *services_);
    routes::apercu_de_paie(routeur_, *services_);
    routes::ressources(routeur_, *services_);
    routes::carnets(routeur_, *services_);
    routes::instantane(routeur_, *services_);
    routes::enseignant(routeur_, *services_);
    routes::emploi(routeur_, *services_);
    routes::bureau(routeur_, *services_);
    routes::listes(routeur_, *services_);
    routes::notes(routeur_, *services_);
    routes::dossiers(routeur_, *services_);
    routes::fiches_des_personnes(routeur_, *services_);
    routes::bilans(routeur_, *services_);
    routes::decisions(routeur_, *services_);
    oauth::routes(routeur_oauth_, *services_);

    // The widest bound, known to the library. The narrower one of each route comes from plafond
    // and is applied by avant to the announced length and by avec_corps to the bytes received.
    serveur_->set_payload_max_length(CORPS_MAX);
    serveur_->set_keep_alive_timeout(options_.delai_inactif_s);
    // The checks of the head come before any byte of the body is read, and before the
    // "100 Continue" a client may wait for.
    serveur_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Unhandled lets the library go on to the handlers below; Handled sends at once the
        // refusal that avant has put in the answer.
        return avant(req, res) ? httplib::Server::HandlerResponse::Unhandled
                               : httplib::Server::HandlerResponse::Handled;
    });
    serveur_->set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        // A request that expects "100 Continue" passes through avant here and again in the
        // pre-routing handler, so avant has to give the same result when run twice on one request.
        if (avant(req, res)) return 100;
        // This refusal goes out without the framing of an ordinary answer: it is given here.
        res.set_header("Content-Length", std::to_string(res.body.size()));
        res.set_header("Connection", "close");
        return res.status;
    });
    const auto sans_corps = [this](const httplib::Request& req, httplib::Response& res) { traiter(req, {}, res); };
    // A body is read here, against its route's cap, whatever its framing (length or chunks).
    const auto avec_corps = [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& lecteur) {
        const std::size_t max = plafond(req);
        std::string corps;
        // A length announced is within the cap (checked before): the body takes its room once.
        if (req.has_header("Content-Length"))
            corps.reserve(
                std::min<std::size_t>(max, std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10)));
        bool trop = false;
        const bool lu = lecteur([&](const char* octets, std::size_t n) {
            // Comparing with the room left avoids an addition that could overflow, and corps never
            // exceeds max, so the subtraction cannot wrap. With a cap of 65536 and 65000 bytes
            // held, a piece of 536 is taken and one of 537 stops the reading.
            if (n > max - corps.size()) {
                trop = true;
                return false;
            }
            corps.append(octets, n);
            return true;
        });
        if (!lu) {
            // The rest of the body may still be on its way and would be read as the start of the
            // next request, so the connection closes after the answer. The three cases then run
            // from the most precise cause to the least: cap passed, time run out, body cut short.
            reseau::Serveur::fermer_apres();
            if (trop)
                ecrire_json(
                    res, 413,
                    refus::simple(413, "Le corps de la requête dépasse la taille que cette adresse accepte.").corps);
            else if (reseau::Serveur::corps_expire())
                ecrire_json(res, 408, refus::simple(408, "Le corps de la requête n'est pas arrivé à temps.").corps);
            else
                ecrire_json(res, 400, refus::simple(400, "Le corps de la requête est incomplet.").corps);
            return;
        }
        traiter(req, std::move(corps), res);
    };
    // The write methods are registered twice. The library keeps handlers that take a content
    // reader apart from plain ones and uses them for requests with a body to read; the plain ones
    // receive the requests it finds without any.
    serveur_->Get(".*", sans_corps);
    serveur_->Post(".*", sans_corps);
    serveur_->Put(".*", sans_corps);
    serveur_->Patch(".*", sans_corps);
    serveur_->Delete(".*", sans_corps);
    serveur_->Post(".*", avec_corps);
    serveur_->Put(".*", avec_corps);
    serveur_->Patch(".*", avec_corps);
    serveur_->Delete(".*", avec_corps);
    // The last net, for what is thrown outside repondre, such as a failure in pilotage or avant;
    // repondre turns its own exceptions into answers.
    serveur_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ecrire_json(res, 500, refus::simple(500, "Erreur interne de l'instance.").corps);
    });
    serveur_->elargir_la_file();
}

// Blocks until arreter is called. Without a preparer before it there is no server, and it returns
// at once.
void Instance::servir() {
    if (serveur_) serveur_->listen_after_bind();
}

// The flag is set under the mutex so that a request about to wait out its simulated latency cannot
// miss the notification. Streams read the same flag at each line. May be called again, as the
// destructor does, and before preparer.
void Instance::arreter() {
    {
        std::lock_guard<std::mutex> g(verrou_attente_);
        arret_ = true;
    }
    attente_.notify_all();
    if (serveur_) serveur_->stop();
}

// preparer runs on the caller's thread, so its exceptions reach the caller; only the loop goes to
// the background. The wait is bounded at 5000 turns of 1 ms, about 5 seconds, after which this
// returns even if the loop is not yet running.
void Instance::demarrer() {
    preparer();
    fil_ = std::thread([this] { servir(); });
    // The listening socket is bound already: requests wait in its queue until the loop runs.
    for (int i = 0; i < 5000 && !serveur_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Judges a request on its head alone. True lets it go on; false means res already holds the
// refusal. It also rewrites headers, in a way that bears a second run: Accept-Encoding is then
// gone and its kept copy stays, and the Content-Length it added is simply found.
bool Instance::avant(const httplib::Request& req, httplib::Response& res) {
    reseau::Serveur::entete_lue();
    {
        // The request is the server's own object, handed here read-only (as below).
        auto& entetes = const_cast<httplib::Request&>(req).headers;
        // Several headers are joined into one list: "gzip" and "br" give "gzip, br". The copy is
        // made before the erase, which invalidates the iterators, and the old value under the kept
        // name goes first because the header map accepts duplicates.
        const auto [debut, fin] = entetes.equal_range("Accept-Encoding");
        if (debut != fin) {
            std::string codages;
            for (auto it = debut; it != fin; ++it) codages += (codages.empty() ? "" : ", ") + it->second;
            entetes.erase(debut, fin);
            entetes.erase(CODAGES_ACCEPTES);
            entetes.emplace(CODAGES_ACCEPTES, std::move(codages));
        }
    }
    const bool longueur = req.has_header("Content-Length");
    const bool morceaux = req.has_header("Transfer-Encoding");
    // Only a length written exactly "0" counts as no body. Any other text, "00" or "abc" included,
    // goes through the checks below.
    const bool corps = morceaux || (longueur && req.get_header_value("Content-Length") != "0");
    const auto refuser = [&](int statut, const std::string& phrase) {
        // A body announced and not read: the connection cannot carry another request.
        if (corps) reseau::Serveur::fermer_apres();
        ecrire_json(res, statut, refus::simple(statut, phrase).corps);
        return false;
    };
    // origine reads only the first Host, so a second one would go unexamined.
    if (!req.has_header("Host") || req.get_header_value_count("Host") > 1)
        return refuser(400, "La requête doit nommer un seul hôte (en-tête Host).");
    if (!origine(req)) return refuser(421, "Cette instance ne répond pas sous ce nom d'hôte.");
    const bool ecriture =
        req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
    if (ecriture && !longueur && !morceaux) {
        // Neither length nor chunks: no body (the reader would otherwise wait for the end of the
        // connection). The request is the server's own object, handed here read-only.
        const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
    }
    // Nothing more to check in the head: the account of a request without a body is looked up
    // later, in repondre.
    if (!corps) return true;
    // With two framings, the end of this body and the start of the next request would depend on
    // which one is believed.
    if (longueur && morceaux) return refuser(400, "La longueur du corps est annoncée de deux façons.");
    if (!ecriture) return refuser(400, "Une requête " + req.method + " ne porte pas de corps.");
    // The whole value is compared, so a list such as "gzip, chunked" is refused too.
    if (morceaux && req.get_header_value("Transfer-Encoding") != "chunked")
        return refuser(400, "Seul le découpage « chunked » du corps est servi.");
    if (const std::string codage = req.get_header_value("Content-Encoding"); !codage.empty() && codage != "identity")
        return refuser(415, "Un corps compressé n'est pas accepté.");
    if (req.get_header_value("Content-Type").rfind("multipart/", 0) == 0)
        return refuser(415, "Un corps en plusieurs parties n'est pas accepté.");
    if (longueur) {
        const std::string texte = req.get_header_value("Content-Length");
        std::uint64_t n = 0;
        // The number must fill the whole text: "12abc" stops after 2 characters and is refused,
        // "+5" does not start, and a value beyond 64 bits sets ec. avec_corps can then convert the
        // same header without checking it again.
        const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), n);
        if (ec != std::errc() || fin != texte.data() + texte.size() || req.get_header_value_count("Content-Length") > 1)
            return refuser(400, "La longueur annoncée du corps est illisible.");
        if (n > plafond(req))
            return refuser(413, "Le corps de la requête dépasse la taille que cette adresse accepte.");
    }
    // A large body is read only for a client signed in.
    if (const Route* route = route_de(req); route && !route->publique) {
        // The lock is held for the lookup alone. repondre looks the token up again once the body
        // has arrived, since it may have expired meanwhile. A path without a route skips this step
        // and gets its refusal from repondre.
        const std::string a = req.get_header_value("Authorization");
        bool connu = false;
        if (a.size() > 7 && (a.compare(0, 7, "Bearer ") == 0 || a.compare(0, 7, "bearer ") == 0)) {
            std::lock_guard<std::mutex> g(verrou_);
            connu = acces_->compte(a.substr(7)).has_value();
        }
        if (!connu) {
            reseau::Serveur::fermer_apres();
            ecrire_json(res, 401, refus::non_connecte().corps);
            res.set_header("WWW-Authenticate", "Bearer");
            return false;
        }
    }
    return true;
}

// Finds the route before the body is read, using a throwaway request made of method and path. The
// prefix must be cut as api cuts it, or the cap and the sign-in check would be those of another
// route: 7 is the length of "/api/v1", so "/api/v1/eleves/" gives "/eleves/" and a bare "/api/v1"
// gives "/". Null means no route, whatever the reason.
const Route* Instance::route_de(const httplib::Request& req) const {
    const auto de = [&](const Routeur& routeur, std::size_t prefixe) {
        Requete r;
        r.methode = req.method;
        r.chemin = req.path.size() > prefixe ? req.path.substr(prefixe) : "/";
        std::optional<Reponse> refus_route;
        return routeur.trouver(r, refus_route);
    };
    if (commence(req.path, "/api/v1/") || req.path == "/api/v1") return de(routeur_, 7);
    if (commence(req.path, "/oauth/")) return de(routeur_oauth_, 0);
    return nullptr;
}

// Shared by avant and avec_corps, so an announced length and a chunked body meet the same limit.
// When the controls are off, their addresses get the public cap like any unknown path.
std::size_t Instance::plafond(const httplib::Request& req) const {
    if (options_.pilotage && commence(req.path, "/pilotage/")) return CORPS_PILOTAGE_MAX;
    const Route* route = route_de(req);
    return route ? route->plafond() : CORPS_PUBLIC_MAX;
}

std::optional<std::string> Instance::origine(const httplib::Request& req) const {
    std::string hote = req.get_header_value("Host");
    for (char& c : hote) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view nom = hote;
    if (const std::size_t deux_points = hote.rfind(':'); deux_points != std::string::npos) {
        if (std::string_view(hote).substr(deux_points + 1) != std::to_string(port_)) return std::nullopt;
        nom = nom.substr(0, deux_points);
    }
    // The written name is the instance's own text, chosen by the request, never copied from it.
    for (const char* propre : {"127.0.0.1", "localhost"})
        if (nom == propre) return std::string("http://") + propre + ":" + std::to_string(port_);
    return std::nullopt;
}

void Instance::traiter(const httplib::Request& req, std::string corps, httplib::Response& res) {
    // Answered outside api: a health request is not counted in servies, meets no simulated fault
    // and does not wait for verrou_.
    if (req.path == "/sante/" || req.path == "/sante") {
        ecrire_json(res, 200, Json{{"etat", "pret"}, {"en_cours", en_cours_.load()}, {"servies", servies_.load()}});
    } else if (commence(req.path, "/api/v1/") || req.path == "/api/v1") {
        api(req, std::move(corps), res, routeur_, 7);
    } else if (commence(req.path, "/oauth/")) {
        api(req, std::move(corps), res, routeur_oauth_, 0);
    } else if (options_.pilotage && commence(req.path, "/pilotage/")) {
        pilotage(req, corps, res);
    } else {
        ecrire_json(res, 404, refus::simple(404, "Adresse inconnue de l'instance : " + req.path).corps);
    }
}

void Instance::api(const httplib::Request& req, std::string corps_lu, httplib::Response& res, const Routeur& routeur,
                   std::size_t prefixe) {
    // Counts the request for as long as api runs, on each way out, exceptions included. A streamed
    // body is sent by the library after api returns and is no longer counted.
    struct EnCours {
        std::atomic<int>& n;
        explicit EnCours(std::atomic<int>& compteur) : n(compteur) { ++n; }
        ~EnCours() { --n; }
    } en_cours(en_cours_);
    ++servies_;
    // One reading for the whole function, so a change made through /pilotage/pannes/ meanwhile
    // does not mix two settings in one answer.
    const Pannes pannes = perturbateur_.lire();
    if (pannes.latence_ms > 0) {
        // A stop does not wait for the simulated latency.
        std::unique_lock<std::mutex> g(verrou_attente_);
        attente_.wait_for(g, std::chrono::milliseconds(pannes.latence_ms), [this] { return arret_; });
    }
    // Drawn before repondre: a request refused here has changed nothing in the base. The cut drawn
    // further down is the opposite case, where a write may be done although its answer arrives
    // broken.
    if (perturbateur_.tirer(pannes.panne_5xx)) {
        ecrire_json(res, 503, refus::simple(503, "L'instance est momentanément indisponible (panne simulée).").corps);
        return;
    }
    Requete r;
    r.methode = req.method;
    r.chemin = req.path.size() > prefixe ? req.path.substr(prefixe) : "/";
    for (const auto& [k, v] : req.params) r.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) {
        // Header names have no fixed case in HTTP; they are stored in lower case because the
        // lookups, such as the one in jeton_porteur, ask for them so.
        std::string nom = k;
        for (char& c : nom) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.entetes.emplace(std::move(nom), v);
    }
    r.corps = std::move(corps_lu);
    r.cible = req.target;
    r.origine = origine(req).value_or("http://127.0.0.1:" + std::to_string(port_));
    r.adresse = req.remote_addr;
    const Reponse rep = repondre(r, routeur);

    for (const auto& [k, v] : rep.entetes) res.set_header(k, v);
    res.status = rep.statut;
    if (rep.flux) {
        // A drawn cut lets the first line of the stream through, then drops the connection.
        const bool coupe = perturbateur_.tirer(pannes.coupure);
        // The library calls this provider after api has returned, when rep no longer exists: flux
        // and coupe are therefore captured by value.
        res.set_chunked_content_provider(
            rep.type, [this, flux = rep.flux, coupe](std::size_t, httplib::DataSink& sink) {
                int lignes = 0;
                const bool entier = flux([&](std::string_view ligne) {
                    // With a cut drawn, the first line finds 0 and raises the count to 1; the
                    // second finds 1, raises it to 2 and stops. A stream of a single line ends at
                    // 1 and so finishes normally. Without a cut the count stays at 0.
                    if (coupe && lignes++ == 1) return false;
                    {
                        // A stop of the instance does not wait for the end of a long stream.
                        std::lock_guard<std::mutex> g(verrou_attente_);
                        if (arret_) return false;
                    }
                    return sink.write(ligne.data(), ligne.size());
                });
                // The count is tested as well as the result, so a drawn cut breaks the transfer
                // even if flux returned true after being stopped.
                if (!entier || (coupe && lignes > 1))
                    return false;  // no final chunk: the client sees a transfer broken midway
                sink.done();
                return true;
            });
        return;
    }
    if (!perturbateur_.tirer(pannes.coupure)) {
        // Without a type there is no body: status and headers are the whole answer.
        if (rep.type.empty()) return;
        if (codage::compressible(rep.type)) {
            // Set even when the answer leaves uncompressed, because a cache must know that the
            // same address can give either form. Compression then needs a body of at least SEUIL
            // bytes, a client that accepts gzip and a gzip that succeeded; otherwise the plain
            // body is sent.
            res.set_header("Vary", "Accept-Encoding");
            if (rep.corps.size() >= codage::SEUIL && codage::accepte_gzip(req.get_header_value(CODAGES_ACCEPTES)))
                if (std::optional<std::string> court = codage::gzip(rep.corps)) {
                    res.set_header("Content-Encoding", "gzip");
                    res.set_content(*court, rep.type);
                    return;
                }
        }
        res.set_content(rep.corps, rep.type);
        return;
    }
    // The connection drops halfway through the body: the client sees a truncated answer.
    auto corps = std::make_shared<std::string>(rep.corps.empty() ? std::string("{}") : rep.corps);
    // An empty body is replaced by "{}" to have something to cut, and a status such as 204 would
    // allow no body, hence 200.
    if (rep.corps.empty()) res.status = 200;
    // The full size is announced but only this many bytes are written: of 101 bytes, 50 leave; of
    // "{}", one. The provider then returns false, which ends the connection short of the announced
    // length.
    const std::size_t moitie = corps->size() / 2;
    res.set_content_provider(corps->size(), rep.type.empty() ? "application/json" : rep.type,
                             [corps, moitie](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset < moitie) sink.write(corps->data() + offset, moitie - offset);
                                 return false;
                             });
}

// Turns a request into an answer, refusals and failures included. The account is looked up under
// verrou_, the lock is released while the body is parsed, then taken again for the handler;
// holding it throughout would deadlock, since a std::mutex cannot be locked twice by one thread.
Reponse Instance::repondre(Requete& r, const Routeur& routeur) {
    std::optional<Reponse> refus_route;
    const Route* route = routeur.trouver(r, refus_route);
    // Relies on trouver to fill refus_route whenever it returns null.
    if (!route) return *refus_route;
    try {
        // r.compte points at this local, which ends with the try block. A handler may use it, but
        // a stream, which runs after this function has returned, must keep its own copy of what it
        // needs.
        std::optional<Compte> compte;
        if (!route->publique) {
            const std::string jeton = jeton_porteur(r);
            if (!jeton.empty()) {
                std::lock_guard<std::mutex> verrou(verrou_);
                compte = acces_->compte(jeton);
                // An account with full access gets the schools as they stand now, so one added
                // since its creation is included. The list is emptied first to avoid duplicates.
                if (compte && compte->acces_total) {
                    compte->ecoles.clear();
                    for (const Json& e : lignes_->toutes("ecoles"))
                        compte->ecoles.push_back(texte_id(e.value("id", Json())));
                }
            }
            if (!compte) throw refus::non_connecte();
            r.compte = &*compte;
        }
        // The body is parsed outside the lock, once the account is known.
        r.lire_corps();
        // Such a handler runs without verrou_ and has to take it itself around what it shares with
        // other requests.
        if (!route->sous_verrou) return route->gestionnaire(r);
        std::lock_guard<std::mutex> verrou(verrou_);
        // A write the workstation names is applied once, however many times it comes.
        return ecritures_recues::une_fois(
            *base_, r, [&] { return route->gestionnaire(r); },
            [this] {
                // SIGKILL cannot be caught: no destructor runs and no answer leaves, which gives
                // the tests an abrupt end of the process.
                if (perturbateur_.lire().fin_apres_ecriture) ::raise(SIGKILL);
            });
    } catch (const Refus& e) {
        // A refusal is an expected answer and is passed on with its own headers. HTTP requires
        // WWW-Authenticate with a 401, so it is added here for whichever step refused.
        Reponse rep = Reponse::json(e.statut, e.corps);
        rep.entetes = e.entetes;
        if (e.statut == 401) rep.entetes.emplace_back("WWW-Authenticate", "Bearer");
        return rep;
    } catch (const std::exception& e) {
        // The cause goes to the error output only; the client gets a general sentence.
        std::cerr << "mirevo-instance : " << r.methode << ' ' << r.chemin << " : " << e.what() << std::endl;
        return Reponse::json(500, refus::simple(500, "Erreur interne de l'instance.").corps);
    }
}

// The test controls, reached only when options_.pilotage is set. A body that is missing,
// unreadable or not an object counts as an empty object, so each field takes its default. These
// calls do not go through repondre: each branch takes verrou_ itself where it touches the base or
// the shared options.
void Instance::pilotage(const httplib::Request& req, const std::string& texte, httplib::Response& res) {
    const auto corps = json::lire(texte);
    const Json c = corps && corps->is_object() ? *corps : Json::object();
    if (req.method == "POST" && (req.path == "/pilotage/horloge/")) {
        // Without avancer_ms the clock moves by 0, and the answer simply tells the instance's
        // time.
        temps_.avancer_ms(valeurs::entier_ou(valeurs::champ(c, "avancer_ms"), 0));
        {
            // The teacher's dated lessons follow the clock.
            std::lock_guard<std::mutex> g(verrou_);
            Base::Transaction t(*base_);
            enseignant::dater(*services_);
            t.valider();
        }
        ecrire_json(res, 200, Json{{"maintenant", temps::texte(temps_.maintenant_us())}});
    } else if (req.method == "POST" && req.path == "/pilotage/pannes/") {
        // The settings are replaced as a whole, not merged: a field left out returns to its
        // default, so an empty body ends the simulated faults. Values are brought into range
        // rather than refused: a latency of at most 600000 ms (10 minutes), probabilities from 0
        // to 1, so 1.7 becomes 1.
        Pannes p;
        p.latence_ms =
            static_cast<int>(std::clamp(valeurs::entier_ou(valeurs::champ(c, "latence_ms"), 0), 0LL, 600000LL));
        p.panne_5xx = std::clamp(valeurs::reel_ou(valeurs::champ(c, "panne_5xx"), 0.0), 0.0, 1.0);
        p.coupure = std::clamp(valeurs::reel_ou(valeurs::champ(c, "coupure"), 0.0), 0.0, 1.0);
        p.coupure_flux_lignes = static_cast<int>(
            std::clamp(valeurs::entier_ou(valeurs::champ(c, "coupure_flux_lignes"), 0), 0LL, 100000000LL));
        if (const Json& r = valeurs::champ(c, "coupure_flux_ressource"); r.is_string())
            p.coupure_flux_ressource = r.get<std::string>();
        // Only the JSON value true turns this on; 1 or "true" does not.
        p.fin_apres_ecriture = valeurs::champ(c, "fin_apres_ecriture") == Json(true);
        perturbateur_.poser(p);
        ecrire_json(res, 200,
                    Json{{"latence_ms", p.latence_ms},
                         {"panne_5xx", p.panne_5xx},
                         {"coupure", p.coupure},
                         {"coupure_flux_lignes", p.coupure_flux_lignes},
                         {"coupure_flux_ressource", p.coupure_flux_ressource},
                         {"fin_apres_ecriture", p.fin_apres_ecriture}});
    } else if (req.method == "POST" && req.path == "/pilotage/pages/") {
        std::lock_guard<std::mutex> g(verrou_);
        // 100 when the size is not given, and kept within 1 to 1000: 0 becomes 1 and 5000 becomes
        // 1000. The answer tells the size retained.
        options_.taille_page =
            static_cast<int>(std::clamp(valeurs::entier_ou(valeurs::champ(c, "taille"), 100), 1LL, 1000LL));
        ecrire_json(res, 200, Json{{"taille", options_.taille_page}});
    } else if (req.method == "POST" && req.path == "/pilotage/comptes/") {
        std::lock_guard<std::mutex> g(verrou_);
        try {
            // A Refus is caught here because repondre, which usually turns it into an answer, is
            // not on this path.
            ecrire_json(res, 200, graines::compte_de_pilotage(*services_, c));
        } catch (const Refus& e) {
            ecrire_json(res, e.statut, e.corps);
        }
    } else if (req.method == "POST" && req.path == "/pilotage/ecritures/refuser/") {
        // The N-th next write of a resource is refused, for the tests of what a screen undoes.
        const std::string ressource = valeurs::texte_ou_vide(c, "ressource").toStdString();
        // Without a rank, 1 is taken: the very next write of the resource.
        const int rang = static_cast<int>(std::clamp(valeurs::entier_ou(valeurs::champ(c, "rang"), 1), 0LL, 1000LL));
        std::string detail = valeurs::texte_ou_vide(c, "detail").toStdString();
        if (detail.empty()) detail = "Écriture refusée par le pilotage des essais.";
        if (ressource.empty()) {
            ecrire_json(res, 400, refus::simple(400, "Précisez la ressource dont une écriture est à refuser.").corps);
            return;
        }
        perturbateur_.refuser_l_ecriture(ressource, rang, detail);
        ecrire_json(res, 200, Json{{"ressource", ressource}, {"rang", rang}, {"detail", detail}});
    } else if (req.method == "GET" && req.path == "/pilotage/routes/") {
        // Every road of the API, « METHOD /motif/ », for the tests that walk each of them.
        Json liste = Json::array();
        // Segments "a" and "b" give "/a/b/", and a route without segments gives "/". Routes of
        // routeur_ are listed without "/api/v1", which the caller has to put back before calling
        // them; the oauth ones are complete.
        for (const Routeur* r : {&routeur_, &routeur_oauth_})
            for (const Route& route : r->routes()) {
                std::string motif = "/";
                for (const std::string& segment : route.segments) motif += segment + "/";
                liste.push_back(route.methode + " " + motif);
            }
        ecrire_json(res, 200, Json{{"routes", liste}});
    } else if (req.method == "POST" && req.path == "/pilotage/jetons/expirer/") {
        std::lock_guard<std::mutex> g(verrou_);
        acces_->expirer_les_acces();
        ecrire_json(res, 200, Json{{"ok", true}});
    } else {
        ecrire_json(res, 404, refus::simple(404, "Adresse de pilotage inconnue : " + req.path).corps);
    }
}

}  // namespace instance
