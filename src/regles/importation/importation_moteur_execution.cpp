// Running an analysed import: each line's action from its status and the user's choices, its writes
// handed one by one to `ecrire` in the order of the file, and what became of it in the balance.
#include "regles/importation/importation_moteur.h"
#include "socle/litteral.h"

namespace importation {

namespace {

using litteral::u;

// The action of a duplicate line: the line's own choice, the default choice, then its proposal;
// creating anyway only for a probable duplicate.
QString action_du_doublon(const LigneLue& ligne, const QMap<int, QString>& actions, const QString& par_defaut) {
    const QString propre = ligne.action.isEmpty() ? IGNORER : ligne.action;
    QString action = actions.value(ligne.numero);
    if (action.isEmpty()) action = par_defaut;
    if (action.isEmpty()) action = propre;
    if (action == CREER && !ligne.probable) action = propre;
    return action;
}

}  // namespace

int lignes_a_ecrire(const Lecture& lecture, const QMap<int, QString>& actions, const QString& action_par_defaut) {
    QMap<int, const LigneLue*> par_numero;
    for (const LigneLue& ligne : lecture.lignes) par_numero.insert(ligne.numero, &ligne);
    const auto passee = [&](const LigneLue& ligne) {
        return ligne.statut == ERREUR ||
               (ligne.statut == DOUBLON && action_du_doublon(ligne, actions, action_par_defaut) == IGNORER);
    };
    int n = 0;
    for (const LigneLue& ligne : lecture.lignes) {
        if (passee(ligne)) continue;
        // A line joined to an earlier one (« Rattachée ») writes when that one does: joined to a
        // line passed over (in error, or a duplicate ignored), it writes nothing.
        if (ligne.statut == FUSION && ligne.cible_ligne) {
            const LigneLue* premiere = par_numero.value(*ligne.cible_ligne, nullptr);
            if (!premiere || passee(*premiere)) continue;
        }
        ++n;
    }
    return n;
}

Bilan executer(Moteur& moteur, Lecture& lecture, const Ecrire& ecrire, const QMap<int, QString>& actions,
               const QString& action_par_defaut, const Progression& progression, const Arret& arreter,
               const std::optional<QSet<int>>& seulement) {
    Bilan bilan;
    bilan.entetes = lecture.entetes;
    // Every line of the reading, errors and duplicates included (detached first, so that the
    // addresses stay those of the lines the run goes through).
    auto par_numero = std::make_shared<LignesDeLaLecture>();
    for (LigneLue& l : lecture.lignes) par_numero->insert(l.numero, &l);
    const std::shared_ptr<const LignesDeLaLecture> toutes = par_numero;
    // The lines this run goes through, in the order of the file.
    std::vector<LigneLue*> a_courir;
    a_courir.reserve(static_cast<std::size_t>(lecture.lignes.size()));
    for (LigneLue& l : lecture.lignes)
        if (!seulement || seulement->contains(l.numero)) a_courir.push_back(&l);
    const int total = static_cast<int>(a_courir.size());
    // The map points into this reading: no line keeps it once the run is over, so that a copy of
    // the reading never points into this one.
    struct Oubli {
        Lecture& lecture;
        ~Oubli() {
            for (LigneLue& l : lecture.lignes) l.lignes.reset();
        }
    } oubli{lecture};

    const auto courir_la_ligne = [&](int rang) {
        if (progression) progression(rang, total);
        LigneLue& ligne = *a_courir[static_cast<std::size_t>(rang)];
        if (ligne.statut == ERREUR) {
            ++bilan.erreurs;
            bilan.noter(ligne, EN_ERREUR, ligne.erreurs.join(QLatin1Char(' ')));
            return;
        }
        QString action = CREER;
        if (ligne.statut == DOUBLON) {
            action = action_du_doublon(ligne, actions, action_par_defaut);
            if (action == IGNORER) {
                ++bilan.ignores;
                bilan.noter(ligne, IGNORE, ligne.doublon);
                return;
            }
        }
        ligne.lignes = toutes;

        const QList<Ecriture> gestes = moteur.ecritures(ligne, action);
        bool differee = false;
        std::optional<Reponse> arret;  // the refusal, or the status to send again
        for (const Ecriture& geste : gestes) {
            const Reponse reponse = ecrire(geste);
            if (reponse.resultat == Resultat::garde) differee = true;
            if (reponse.resultat == Resultat::refuse || reponse.resultat == Resultat::a_renvoyer) {
                arret = reponse;
                break;
            }
        }
        // The writes handed before a stop stay made; the plan keeps the identifiers drawn, so that
        // running the line again creates nothing twice.
        if (arret && arret->resultat == Resultat::refuse) {
            ++bilan.erreurs;
            bilan.noter(ligne, EN_ERREUR, u("L'établissement a refusé : ") + arret->raison);
        } else if (arret) {
            ++bilan.a_renvoyer;
            bilan.noter(ligne, A_RENVOYER, arret->raison);
        } else if (gestes.isEmpty()) {
            ++bilan.ignores;
            bilan.noter(ligne, IGNORE, ligne.doublon);
        } else if (differee) {
            ++bilan.differees;
            bilan.noter(ligne, A_ENVOYER, u("Gardé sur ce poste"));
        } else if (action == METTRE_A_JOUR || ligne.statut == FUSION) {
            ++bilan.mis_a_jour;
            bilan.noter(ligne, MIS_A_JOUR);
        } else {
            ++bilan.crees;
            bilan.noter(ligne, CREE);
        }
    };

    // The lines from `depuis` on, not reached: in the report with what stopped the run, so that
    // the report holds every line of the run and its corrected copy brings them in again.
    const auto non_atteintes = [&](int depuis, const QString& la_premiere, const QString& les_suivantes) {
        bilan.interrompu = true;
        for (int r = depuis; r < total; ++r) {
            const LigneLue& l = *a_courir[static_cast<std::size_t>(r)];
            bilan.non_importees.append({l.numero, l.valeurs, NON_IMPORTEE, r == depuis ? la_premiere : les_suivantes});
        }
    };
    int rang = 0;
    try {
        for (; rang < total; ++rang) {
            if (arreter && arreter()) {
                const QString annule = u("Import annulé avant cette ligne.");
                non_atteintes(rang, annule, annule);
                break;
            }
            courir_la_ligne(rang);
        }
    } catch (const Erreur& e) {
        // A failure of the way to the server or to the mirror stops the run; what it wrote stays.
        bilan.echec = e.message();
        non_atteintes(rang, u("Import arrêté sur cette ligne : ") + _minuscule(e.message()),
                      u("Import arrêté avant cette ligne."));
    } catch (const std::exception&) {
        bilan.echec = u("Une panne a arrêté l'import.");
        non_atteintes(rang, u("Import arrêté sur cette ligne par une panne."), u("Import arrêté avant cette ligne."));
    }
    return bilan;
}

}  // namespace importation
