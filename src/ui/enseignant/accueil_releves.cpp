#include "ui/enseignant/accueil_releves.h"

#include "regles/series/series.h"
#include "socle/valeurs.h"
#include "ui/kit/ecran.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace accueil {

bool Releves::operator==(const Releves& autre) const {
    const auto memes = [](const std::map<QString, miroir::Somme>& a, const std::map<QString, miroir::Somme>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.first == y.first && x.second.somme == y.second.somme && x.second.n == y.second.n;
               });
    };
    return eleves == autre.eleves && classes == autre.classes && a_traiter == autre.a_traiter &&
           memes(absences, autre.absences) && memes(recus, autre.recus);
}

Releves relever(miroir::Miroir& miroir, const DemandeDeReleves& d) {
    Releves r;
    const QString& ecole = d.ecole;
    const QStringList& an = d.annees;
    if (d.effectifs) {
        // The pupils in the school today, counted by the mirror (a large school's rows are never
        // read whole here): every pupil row of the years viewed, less those out of the school (a
        // row made inactive: a departure is never dated after today) and those whose enrolment
        // was cancelled, each once.
        const QString e = QStringLiteral("eleves");
        const auto n = [&](const Json& filtre) { return miroir.compter(e, ecole, filtre, an); };
        r.eleves = n(Json()) - n(Json{{"is_active", false}}) - n(Json{{"sans_inscription", true}}) +
                   n(Json{{"is_active", false}, {"sans_inscription", true}});
        r.classes = miroir.compter(QStringLiteral("classes"), ecole, Json(), an);
    }
    // The absences of each date (their count), and those waiting for their excuse note.
    if (d.absences) {
        r.absences =
            miroir.sommer(QStringLiteral("absences"), QStringLiteral("id"), QStringLiteral("date"), ecole, Json(), an);
        if (!r.absences.empty())
            r.a_traiter = miroir.compter(QStringLiteral("absences"), ecole, Json{{"statut", "en_attente"}}, an);
    }
    // The receipts of each payment date, cancelled and refunded ones left out, in one reading of
    // the payments.
    if (d.recus)
        r.recus = miroir.sommer_hors(QStringLiteral("encaissements"), QStringLiteral("montant"),
                                     QStringLiteral("date_paiement"), QStringLiteral("statut"), series::STATUTS_ANNULES,
                                     ecole, Json(), an);
    return r;
}

Releveur::Releveur(const QString& dossier, const QString& compte) : dossier_(dossier), compte_(compte) {
    setObjectName(QStringLiteral("mirevo-accueil"));
}

void Releveur::demander(quint64 numero, const DemandeDeReleves& demande) {
    {
        const std::lock_guard<std::mutex> garde(verrou_);
        suivante_ = std::make_pair(numero, demande);
    }
    reveil_.notify_one();
}

void Releveur::reveiller() {
    // Taken, so that the wait cannot miss the request between its look and its sleep.
    { const std::lock_guard<std::mutex> garde(verrou_); }
    reveil_.notify_all();
}

void Releveur::executer() {
    std::unique_ptr<miroir::Miroir> miroir;
    while (!isInterruptionRequested()) {
        std::optional<std::pair<quint64, DemandeDeReleves>> prise;
        {
            std::unique_lock<std::mutex> garde(verrou_);
            // A stop wakes the wait (`reveiller`); an interruption request alone is seen at the
            // next look.
            reveil_.wait_for(garde, std::chrono::milliseconds(100),
                             [this] { return suivante_.has_value() || isInterruptionRequested(); });
            prise = std::exchange(suivante_, std::nullopt);
        }
        if (!prise) continue;
        try {
            if (!miroir) miroir = std::make_unique<miroir::Miroir>(dossier_, compte_);
            const Releves r = relever(*miroir, prise->second);
            Q_EMIT releves(prise->first, r);
        } catch (...) {
            const QString lieu = QStringLiteral("Chiffres de l'accueil");
            const journal::Defaut defaut = journal::defaut_en_cours(lieu);
            journal::erreur(journal::mirevo_bureau(), lieu);
            Q_EMIT echec(prise->first, ecran::phrase_du_defaut(defaut));
            // A connection that failed is opened again at the next demand.
            miroir.reset();
        }
    }
}

}  // namespace accueil
