// The person in front of the browser, played by HTTP requests: an opener for api::oauth that
// follows the authorization address on the demo instance (its sign-in and consent page), answers
// the consent step, then follows the instance's redirection to the workstation's loopback
// return, as a browser would. Everything it saw is kept for the test, and the test waits for
// it to finish before anything it shares goes away.
#pragma once

#include "api/oauth.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace essai {

// One request of a whole address, as a browser makes it: the address sent as it is, no
// redirection followed, the headers as the server wrote them. Status 0 when nothing answered.
struct Page {
    int statut = 0;
    std::string corps;
    std::string location;
    std::string cache;  // Cache-Control
};

inline Page demander(const std::string& methode, const std::string& adresse,
                     const std::optional<api::client::Params>& formulaire = std::nullopt) {
    api::client::Http http;
    api::client::Options options;
    options.formulaire = formulaire;
    Page p;
    try {
        const api::client::Reponse r = api::client::recevoir(http, QString::fromStdString(methode),
                                                             QString::fromStdString(adresse), 1 << 20, options);
        p.statut = r.statut;
        p.corps = r.corps.toStdString();
        p.location = r.entete("Location").toStdString();
        p.cache = r.entete("Cache-Control").toStdString();
    } catch (const std::exception&) {
    }
    return p;
}

inline Page obtenir(const std::string& adresse) { return demander("GET", adresse); }
inline Page poster(const std::string& adresse, const api::client::Params& formulaire) {
    return demander("POST", adresse, formulaire);
}

// The origin ("http://host:port") of a whole address.
inline std::string origine(const std::string& adresse) {
    const auto schema = adresse.find("://");
    const auto chemin = adresse.find('/', schema == std::string::npos ? 0 : schema + 3);
    return chemin == std::string::npos ? adresse : adresse.substr(0, chemin);
}

// The hidden `demande` field of the sign-in page.
inline std::string demande_de(const std::string& page) {
    static const std::regex champ("name='demande' value='([^']+)'");
    std::smatch m;
    return std::regex_search(page, m, champ) ? m[1].str() : std::string();
}

// A parameter of an address's query, decoded.
inline QString parametre(const std::string& adresse, const QString& nom) {
    return QUrlQuery(QUrl(QString::fromStdString(adresse))).queryItemValue(nom, QUrl::FullyDecoded);
}

class Navigateur {
public:
    enum class Geste {
        autoriser,                // signs in and consents
        refuser,                  // declines on the consent step
        etranger_puis_autoriser,  // a foreign return reaches the loopback first, then the real one
        etranger_seulement,       // only a foreign return reaches the loopback
    };

    struct Vu {
        std::string adresse;        // the authorization address it was handed
        Page page;                  // the sign-in page
        Page consentement;          // the answer to the consent step
        std::vector<Page> retours;  // what the loopback answered
        std::string code;           // the code the instance sent back
        bool fini = false;
    };

    Navigateur(Geste geste, std::string identifiant, std::string mot_de_passe) : etat_(std::make_shared<Etat>()) {
        etat_->geste = geste;
        etat_->identifiant = std::move(identifiant);
        etat_->mot_de_passe = std::move(mot_de_passe);
    }
    ~Navigateur() {
        if (etat_ && appele()) attendre();
    }
    Navigateur(Navigateur&&) = default;

    // Something to do once the foreign return was answered (cancel the wait, for instance).
    void apres_l_etranger(std::function<void()> f) { etat_->apres_etranger = std::move(f); }

    api::oauth::Ouvreur ouvreur() const {
        std::shared_ptr<Etat> etat = etat_;
        return [etat](const QString& adresse) { jouer(*etat, adresse.toStdString()); };
    }

    // Waits (up to 20 s) until the opener is done, and gives what it saw.
    Vu attendre() {
        std::unique_lock v(etat_->garde);
        etat_->signal.wait_for(v, std::chrono::seconds(20), [&] { return etat_->vu.fini; });
        return etat_->vu;
    }
    // Whether it was ever handed an address.
    bool appele() {
        std::lock_guard v(etat_->garde);
        return !etat_->vu.adresse.empty();
    }

private:
    struct Etat {
        Geste geste = Geste::autoriser;
        std::string identifiant, mot_de_passe;
        std::function<void()> apres_etranger;
        std::mutex garde;
        std::condition_variable signal;
        Vu vu;
    };

    static void jouer(Etat& etat, const std::string& adresse) {
        Vu vu;
        vu.adresse = adresse;
        {
            std::lock_guard v(etat.garde);
            etat.vu.adresse = adresse;
        }
        const std::string retour = parametre(adresse, QStringLiteral("redirect_uri")).toStdString();
        if (etat.geste == Geste::etranger_puis_autoriser || etat.geste == Geste::etranger_seulement) {
            vu.retours.push_back(obtenir(retour + "?code=vole&state=autre-etat"));
            if (etat.apres_etranger) etat.apres_etranger();
        }
        if (etat.geste != Geste::etranger_seulement) {
            vu.page = obtenir(adresse);
            const api::client::Params formulaire = {
                {QStringLiteral("demande"), QString::fromStdString(demande_de(vu.page.corps))},
                {QStringLiteral("identifiant"), QString::fromStdString(etat.identifiant)},
                {QStringLiteral("mot_de_passe"), QString::fromStdString(etat.mot_de_passe)},
                {QStringLiteral("decision"),
                 etat.geste == Geste::refuser ? QStringLiteral("refuser") : QStringLiteral("autoriser")},
            };
            vu.consentement = poster(origine(adresse) + "/oauth/autoriser/", formulaire);
            vu.code = parametre(vu.consentement.location, QStringLiteral("code")).toStdString();
            if (!vu.consentement.location.empty()) vu.retours.push_back(obtenir(vu.consentement.location));
        }
        vu.fini = true;
        {
            std::lock_guard v(etat.garde);
            etat.vu = vu;
        }
        etat.signal.notify_all();
    }

    std::shared_ptr<Etat> etat_;
};

}  // namespace essai
