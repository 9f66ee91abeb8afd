// The workspace's control of synchronisation and its network state: when the mirror is
// refreshed (at once on the rail button, on each return of the network, every five minutes
// online, never two at a time, at least 20 seconds between a start and the next unforced one
// without losing a request made too early), what the status bar says meanwhile and at the end,
// and the counters of waiting and refused writes. Window thread only; nothing here blocks.
#include "ui/cadre/espace.h"

#include "api/capacites.h"
#include "api/enseignant.h"
#include "socle/compte_fr.h"
#include "stockage/attente.h"
#include "stockage/journal.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "ui/cadre/chargement.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/widgets.h"

#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace espace {

namespace {

struct Temps {
    horloge::Horloge* horloge = nullptr;
    Minuterie minuterie;
};

Temps& temps() {
    static Temps t;
    return t;
}

void minuterie_qt(QObject* contexte, int ms, std::function<void()> fin) {
    QTimer::singleShot(ms, contexte, std::move(fin));
}

MIREVO_CATEGORIE(journal_synchro, "mirevo_bureau.synchro")

// One log line for a synchronisation that did not end well: no answer, a sign-in to renew, or
// failures worth retrying.
void consigner_l_echec(const synchro::Rapport& rapport, const QString& libelle) {
    QString cause;
    if (rapport.session_a_renouveler)
        cause = QStringLiteral("session à renouveler");
    else if (rapport.hors_ligne)
        cause = QStringLiteral("pas de réponse de l'établissement");
    else if (!rapport.erreurs.isEmpty())
        cause = rapport.erreurs.constFirst();
    else
        return;
    qCWarning(journal_synchro).noquote() << QStringLiteral("Synchronisation échouée : ") + cause +
                                                (libelle.isEmpty() ? QString()
                                                                   : QStringLiteral(" (") + libelle + QLatin1Char(')'));
}

QString infobulle_de_synchro() {
    return QStringLiteral("Synchroniser maintenant (") + widgets::touche_de(QStringLiteral("synchroniser")) +
           QStringLiteral(")");
}

}  // namespace

void poser_le_temps(horloge::Horloge* horloge, Minuterie minuterie) {
    temps().horloge = horloge;
    temps().minuterie = std::move(minuterie);
}

horloge::Horloge* horloge_du_temps() { return temps().horloge ? temps().horloge : &horloge::systeme(); }

Minuterie minuterie_du_temps() { return temps().minuterie ? temps().minuterie : Minuterie(minuterie_qt); }

// ---- Network state and counters ------------------------------------------------------------

void Espace::_sur_reseau(bool en_ligne, const QString& detail) {
    const bool revenu = en_ligne && !_etait_en_ligne;
    _ecouter_la_liaison();
    _poser_liaison(en_ligne);
    if (revenu) _suivre_le_fuseau();
    _minuteur_de_synchro();
    if (revenu) _rejouer(false, true);
    if (_rejeu_en_cours) {
        // The link keeps showing the synchronisation's progress.
        _rafraichir_file();
        return;
    }
    if (barre) {
        if (en_ligne) {
            barre->liaison(QStringLiteral("en-ligne"), QStringLiteral("En ligne"));
        } else {
            barre->liaison(QStringLiteral("hors-ligne"),
                           QStringLiteral("Hors ligne · ") +
                               (detail.isEmpty() ? QStringLiteral("données de la dernière connexion") : detail));
        }
    }
    _rafraichir_file();
}

void Espace::_minuteur_de_synchro() {
    if (_minuteur_synchro) return;
    _minuteur_synchro = new QTimer(this);
    _minuteur_synchro->setInterval(PERIODE_SYNCHRO_MS);
    _minuteur_synchro->setSingleShot(false);
    connect(_minuteur_synchro, &QTimer::timeout, this, &Espace::_tic_de_synchro);
    _minuteur_synchro->start();
}

void Espace::_tic_de_synchro() {
    if (_etait_en_ligne) _rejouer();
}

void Espace::_rafraichir_file() {
    if (!barre) return;
    if (!file) {
        barre->file(0, 0);
        return;
    }
    try {
        barre->file(file->nombre(), static_cast<int>(file->rejets().size()));
    } catch (...) {
        // A queue already closed (the account was closed meanwhile): nothing to count.
    }
}

QStringList Espace::_verifier_la_copie() {
    QStringList reste;
    if (miroir && capacites) {
        try {
            reste = chargement::manquantes(*miroir, capacites->ressources);
        } catch (...) {
            // A mirror closed meanwhile (the account is going): nothing to say.
        }
    }
    if (barre) barre->copie_incomplete(!reste.isEmpty());
    return reste;
}

// ---- Starting a synchronisation ------------------------------------------------------------

void Espace::synchroniser_maintenant() {
    if (_redemander_capacites && _redemander_capacites()) return;
    _rejouer(true);
}

void Espace::_rejouer(bool force, bool retour) {
    if (!file) return;
    if (chargement::en_cours(fil_synchro)) {
        _synchro_a_refaire = true;
        return;
    }
    const qint64 maintenant = _horloge->monotone_ms();
    if (!force && _derniere_synchro) {
        const qint64 ecoule = maintenant - *_derniere_synchro;
        const qint64 ecart = retour ? RETOUR_APRES_MS : static_cast<qint64>(ANTI_REBOND_SECONDES) * 1000;
        if (ecoule < ecart) {
            // A return arms its own short wait even beside a longer one already armed.
            if (!_synchro_reportee || retour) {
                _synchro_reportee = true;
                const int delai = static_cast<int>(ecart - ecoule) + 50;
                _minuterie(this, delai, [this, retour] { _rejouer_reporte(retour); });
            }
            return;
        }
    }
    QStringList ressources = miroir && capacites ? capacites->ressources : QStringList();
    // What the first download left missing comes before the catching up of the rest.
    const QStringList reste = _verifier_la_copie();
    if (!reste.isEmpty()) {
        QStringList autres = ressources;
        for (const QString& r : reste) autres.removeAll(r);
        ressources = reste + autres;
    }
    int en_attente = 0;
    try {
        en_attente = file->nombre();
    } catch (...) {
        return;  // the queue is closed: the account is going
    }
    if (ressources.isEmpty() && en_attente == 0) return;

    _derniere_synchro = maintenant;
    _synchro_a_refaire = false;
    const QString dossier = miroir ? miroir->dossier() : QFileInfo(file->chemin()).absolutePath();
    auto* fil = chargement::garder(new chargement::Synchronisation(*client, dossier, file->compte(), ressources,
                                                                   nullptr, capacites ? capacites->revision : 0,
                                                                   capacites && capacites->sert(instantane::FONCTION)));
    connect(fil, &chargement::Synchronisation::avance, this, &Espace::_sur_avance_synchro);
    connect(fil, &chargement::Synchronisation::fini, this, &Espace::_sur_fin_synchro);
    fil_synchro = fil;
    _rejeu_en_cours = true;
    if (bouton_synchro) {
        bouton_synchro->setEnabled(false);
        bouton_synchro->setToolTip(QStringLiteral("Synchronisation en cours…"));
    }
    if (barre) barre->liaison(QStringLiteral("en-ligne"), QStringLiteral("Synchronisation…"));
    fil->start();
}

void Espace::_rejouer_ce_qui_attend() {
    if (!_etait_en_ligne || !file || chargement::en_cours(fil_synchro) || _synchro_reportee) return;
    if (_dernier_rapport && _dernier_rapport->session_a_renouveler) return;
    int en_attente = 0;
    try {
        en_attente = file->nombre();
    } catch (...) {
        return;  // the queue is closed: the account is going
    }
    // After a synchronisation that met failures worth retrying, the longer wait between two.
    const bool avec_erreurs = _dernier_rapport && !_dernier_rapport->erreurs.isEmpty();
    if (en_attente > 0) _rejouer(false, !avec_erreurs);
}

void Espace::_rejouer_reporte(bool retour) {
    _synchro_reportee = false;
    if (_etait_en_ligne) _rejouer(false, retour);
}

// ---- Following a thread --------------------------------------------------------------------

void Espace::_suivre_le_chargement(QThread* chargement) {
    if (bouton_synchro) {
        bouton_synchro->setEnabled(false);
        bouton_synchro->setToolTip(QStringLiteral("Chargement de vos données en cours…"));
    }
    if (barre) barre->liaison(QStringLiteral("en-ligne"), QStringLiteral("Chargement de vos données…"));
    auto* telechargement = qobject_cast<chargement::Telechargement*>(chargement);
    if (!telechargement) return;
    fil_synchro = telechargement;
    connect(telechargement, &chargement::Telechargement::avance, this, &Espace::_sur_avance_chargement);
    connect(telechargement, &chargement::Telechargement::bilan, this, &Espace::_sur_fin_synchro);
    telechargement->repris();
}

void Espace::_sur_avance_chargement(int, int, const QString& ressource, int lignes) {
    if (barre)
        barre->liaison(QStringLiteral("en-ligne"), QStringLiteral("Chargement de vos données · ") +
                                                       chargement::libelle_de(ressource) + QStringLiteral(" · ") +
                                                       compte_fr::entier(lignes) + QStringLiteral(" lignes"));
}

void Espace::_sur_avance_synchro(int rang, int total, const QString& ressource, int) {
    if (barre)
        barre->liaison(QStringLiteral("en-ligne"),
                       QStringLiteral("Synchronisation · ") + chargement::libelle_de(ressource) + QLatin1Char(' ') +
                           compte_fr::entier(rang) + QLatin1Char('/') + compte_fr::entier(total));
}

void Espace::_sur_fin_synchro(const synchro::Rapport& rapport) {
    _rejeu_en_cours = false;
    // Its report is the last thing a thread does (its stores and its replay turn are already
    // given back): it no longer counts as running, even in the moment before it returns, so that
    // a request noted during it is redone now rather than noted again and left.
    fil_synchro.clear();
    if (!file) return;
    try {
        file->nombre();  // a probe: a queue closed meanwhile means the account is gone
    } catch (...) {
        return;
    }
    _dernier_rapport = rapport;
    _verifier_la_copie();
    if (bouton_synchro) {
        bouton_synchro->setEnabled(true);
        bouton_synchro->setToolTip(infobulle_de_synchro());
    }
    if (barre && (!rapport.messages.isEmpty() || !rapport.erreurs.isEmpty()))
        barre->setToolTip((rapport.messages + rapport.erreurs).join(QLatin1Char('\n')));

    const QString libelle = rapport.libelle();
    consigner_l_echec(rapport, libelle);
    const QString separe = libelle.isEmpty() ? QString() : QStringLiteral(" · ") + libelle;
    if (rapport.session_a_renouveler) {
        if (barre)
            barre->liaison(QStringLiteral("hors-ligne"),
                           QStringLiteral("Session expirée · reconnectez-vous pour synchroniser") + separe);
    } else if (rapport.hors_ligne) {
        // The network went, before or during the run: the workstation is offline now, whatever
        // was done before the cut, and the probe watches for its return.
        if (barre)
            barre->liaison(QStringLiteral("hors-ligne"),
                           QStringLiteral("Hors ligne · ") +
                               (libelle.isEmpty() ? QStringLiteral("la file attend") : libelle));
        _poser_liaison(false);
    } else if (!rapport.erreurs.isEmpty()) {
        if (barre)
            barre->liaison(QStringLiteral("en-ligne"),
                           QStringLiteral("En ligne · ") + libelle + QStringLiteral(" — survolez pour le détail"));
    } else {
        if (barre)
            barre->liaison(QStringLiteral("en-ligne"),
                           QStringLiteral("En ligne · ") + (libelle.isEmpty() ? QStringLiteral("à jour") : libelle));
        _poser_liaison(true);
    }
    if (!rapport.hors_ligne && !rapport.session_a_renouveler) {
        _suivre_les_droits();
        _suivre_le_fuseau();
    }

    if (rapport.tirees != 0 || rapport.retirees != 0 || rapport.envoyees != 0 || rapport.abandonnees != 0) {
        // The school's zone is found again in what the copy now holds.
        fuseau_ecole::oublier();
        if (auto* ecran = qobject_cast<ecran::EcranMetier*>(ecran_courant())) {
            if (ecran->relire_apres_synchro()) {
                ecran->recharger();
            } else {
                ecran->invalider();
                // A screen that marks what waits in the queue says it no more once it left.
                if (rapport.envoyees != 0 || rapport.abandonnees != 0) ecran->apres_le_rejeu();
            }
        }
        // The screens not on show read again when they are next shown.
        for (ecran::EcranMetier* autre : std::as_const(ecrans))
            if (autre != ecran_courant()) autre->invalider();
        // A page open over a screen (the class council over the report cards) follows that
        // screen, which reads again beneath it.
        if (auto* page = qobject_cast<modale::Page*>(ecran_courant()))
            if (auto* dessous = qobject_cast<ecran::EcranMetier*>(page->origine.data()))
                if (dessous->relire_apres_synchro()) dessous->recharger();
    }
    _rafraichir_file();
    if (_synchro_a_refaire && _etait_en_ligne) {
        _synchro_a_refaire = false;
        _rejouer(true);
    }
}

void Espace::_suivre_le_fuseau() {
    if (!client || fuseau_ecole::connu(miroir, client)) return;
    if (!fuseau_ecole::redemander(miroir, cache, client, capacites)) return;
    if (auto* ecran = qobject_cast<ecran::EcranMetier*>(ecran_courant())) ecran->recharger();
    for (ecran::EcranMetier* autre : std::as_const(ecrans))
        if (autre != ecran_courant()) autre->invalider();
}

void Espace::_suivre_les_droits() {
    if (!client || !compte) return;
    std::optional<api::enseignant::Compte> lu;
    try {
        auto [c, provenance] = api::enseignant::qui_suis_je(*client, cache);
        if (!provenance.en_ligne()) return;
        lu = std::move(c);
    } catch (const std::exception&) {
        return;  // no answer: the menu stays as it is
    }
    const auto codes = [](const QList<menu::Rubrique>& n) {
        QStringList l;
        for (const menu::Rubrique& r : n) l << r.code;
        return l;
    };
    if (lu->droits == compte->droits && lu->acces_total == compte->acces_total &&
        codes(lu->navigation) == codes(compte->navigation))
        return;
    compte = std::move(lu);
    for (ecran::EcranMetier* e : std::as_const(ecrans)) {
        if (compte->droits)
            e->droits = compte->droits;
        else
            e->droits.reset();
        e->invalider();
    }
    cachees.clear();
    entrees = _entrees();
    // The new entries' screens are made, as every other, at their first opening.
    _noter_les_codes();
    groupes = menu::grouper(_visibles());
    _poser_le_rail();
    // The screen on show, when the new menu no longer offers it, gives way to the first one.
    QSet<QString> offerts;
    for (const menu::Entree& e : entrees) offerts.insert(e.code);
    const QString actif = rail->active();
    if (!groupes.isEmpty() && (actif.isEmpty() || !rail->bouton(actif))) sur_groupe(groupes.first().first.cle);
    _regrouper_le_volet();
    if (auto* e = qobject_cast<ecran::EcranMetier*>(ecran_courant()); e && !offerts.contains(code_courant())) {
        if (!groupes.isEmpty() && !groupes.first().second.isEmpty()) aller_a(groupes.first().second.first().code);
    } else if (e) {
        e->recharger();
    }
}

}  // namespace espace
