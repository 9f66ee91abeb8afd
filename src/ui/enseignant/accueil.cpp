/*
 * Fills the home screen: the day's lessons or holiday, the key figures and two bar charts. With a
 * local mirror, peupler() first starts a count on a Releveur thread, then _peupler() asks the
 * server for the account, the day and the direction's series. The two halves finish in either
 * order and are matched by request number: the count waits in arrives_ until the board is
 * prepared, then _poser_les_releves() draws everything. Without a mirror, the figures come from
 * the server calls alone. After a synchronisation, relire_apres_synchro() has the mirror counted
 * again.
 */
#include "ui/enseignant/accueil.h"

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "regles/emploi/conges.h"
#include "regles/emploi/fermetures.h"
#include "regles/emploi/jours_de_cours.h"
#include "regles/series/series.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/cartes.h"
#include "ui/kit/fils.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace accueil {

// Monday is at index 0, which matches QDate::dayOfWeek() less one.
const QStringList& JOURS() {
    static const QStringList j{QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                               QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                               QStringLiteral("dimanche")};
    return j;
}

namespace {

const QString SEPARATEUR = QStringLiteral("  ·  ");

QHBoxLayout* rangee(QVBoxLayout* corps) {
    auto* r = new QHBoxLayout;
    r->setSpacing(18);
    corps->addLayout(r);
    return r;
}

bool a_des_elements(QHBoxLayout* r) { return r->count() > 0; }

// Born hidden, because an empty grid would still take its spacing in the column; poser_cartes()
// shows it when it has cards.
widgets::GrilleDeCartes* grille_de_chiffres(QVBoxLayout* corps) {
    auto* g = new widgets::GrilleDeCartes;
    g->hide();
    corps->addWidget(g);
    return g;
}

// Lays the figures' cards in the grid, which shows only when it holds one.
void poser_cartes(widgets::GrilleDeCartes* g, const std::vector<cartes::Indicateur>& indicateurs) {
    QList<QWidget*> l;
    for (const auto& i : indicateurs) l << cartes::carte_chiffre(i);
    g->poser(l);
    g->setHidden(l.isEmpty());
}

}  // namespace

EcranAccueil::EcranAccueil(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                           cache::Cache* cache_, QWidget* parent)
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent),
      disposition(corps) {
    disposition->setSpacing(18);
    carte_jour = new widgets::Carte(QStringLiteral("Aujourd'hui"));
    liste_jour = discret(QString());
    carte_jour->ajouter(liste_jour);
    disposition->addWidget(carte_jour);
    chiffres = grille_de_chiffres(disposition);
    bord = grille_de_chiffres(disposition);
    graphiques_ = rangee(disposition);
    // This stretch has to stay the last item: _remplir_a_defaut() inserts its card just before it.
    disposition->addStretch(1);
}

EcranAccueil::~EcranAccueil() {
    // The thread is created at the first count, so a screen that never asked for one has nothing
    // to stop.
    if (releveur_) fils::arreter(releveur_.data());
}

QString EcranAccueil::_ligne(const api::enseignant::Creneau& c) {
    QStringList morceaux;
    for (const QString& m : {c.horaire(), c.classe, c.matiere}) {
        if (!m.isEmpty()) morceaux << m;
    }
    // A room the school names "Salle 1" reads "salle 1", not "salle Salle 1".
    QString salle = c.salle.trimmed();
    static const QString MOT = QStringLiteral("salle");
    // The word has to stand alone: "Salle 1" gives "1" and then "salle 1", while "Sallette" is
    // kept whole. A room named just "Salle" becomes empty and is left out of the line.
    if (salle.startsWith(MOT, Qt::CaseInsensitive) && (salle.size() == MOT.size() || salle.at(MOT.size()).isSpace()))
        salle = salle.mid(MOT.size()).trimmed();
    if (!salle.isEmpty()) morceaux << QStringLiteral("salle ") + salle;
    return morceaux.join(SEPARATEUR);
}

// With no list of rights at all, everything is allowed; otherwise one matching code is enough.
bool EcranAccueil::_peut(const QStringList& codes) const {
    if (!droits) return true;
    for (const QString& c : codes) {
        if (droits->contains(c)) return true;
    }
    return false;
}

void EcranAccueil::peupler(const ecran::Demande&) {
    // The mirror counts beside the window from the start, while the server answers; the figures
    // shown stay until the new ones come when they count the same school and year.
    prepare_ = false;
    arrives_.reset();
    // Forgetting the awaited number makes _sur_releves() ignore the answer to an earlier load that
    // is still on its way.
    attendu_.reset();
    if (miroir) {
        const DemandeDeReleves d = _demande_de_releves();
        // Another school, set of years or set of rights makes the figures on show wrong, so they
        // go at once. With the same request they stay in place until the new count arrives, which
        // avoids an empty board on each reload.
        if (demande_ != d) {
            poser_cartes(bord, {});
            vider(graphiques_);
            releves_.reset();
            demande_ = d;
        }
        attendu_ = _faire_compter(d);
    }
    try {
        _peupler();
    } catch (...) {
        // The server part failed, so the board was not prepared: the count under way is disowned,
        // and its answer will be dropped.
        attendu_.reset();
        throw;
    }
}

// The order matters: the account decides which sections are read, the day sets conge_du_jour and
// cours_du_jour, which the board then uses, and the default card comes last because it looks at
// what the others left empty.
void EcranAccueil::_peupler() {
    poser_cartes(chiffres, {});
    if (carte_defaut) {
        // Losing its parent takes the card off the screen at once; the deletion itself waits for
        // the event loop.
        carte_defaut->setParent(nullptr);
        carte_defaut->deleteLater();
        carte_defaut = nullptr;
    }
    carte_jour->show();
    cours_du_jour = 0;
    conge_du_jour.reset();
    hors_conges.clear();

    const auto [lu, provenance] = api::enseignant::qui_suis_je(*client, cache);
    compte = lu;
    entete->titre->setText((QStringLiteral("Bonjour ") + compte.nom_complet).trimmed());
    QStringList sous_titre;
    if (!compte.role.isEmpty()) sous_titre << compte.role;
    const QString ecoles = compte.noms_ecoles().join(QStringLiteral(", "));
    if (!ecoles.isEmpty()) sous_titre << ecoles;
    preciser(sous_titre.join(QStringLiteral(" · ")));
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));

    // An empty list of resources means this instance can be read but not written to from here, and
    // the person is told so with its version and revision.
    if (capacites && capacites->ressources.isEmpty()) {
        const QString version =
            capacites->version_instance.isEmpty() ? QStringLiteral("inconnue") : capacites->version_instance;
        dire(QStringLiteral("Votre établissement (version ") + version + QStringLiteral(", révision ") +
                 QString::number(capacites->revision) +
                 QStringLiteral(") ne sert pas encore les ressources hors ligne : ce poste lit, il n'écrit pas. "
                                "Créer, modifier, supprimer demandent une instance à jour (révision 16 ou plus)."),
             QStringLiteral("alerte"));
    }
    _remplir_journee();
    if (!miroir) _remplir_chiffres();
    _remplir_le_bord();
    if (!miroir) _remplir_a_defaut();
}

// Works out the day in three filters: the slots of this weekday, less those whose school year has
// no lessons today, less those closed by a holiday. A teacher gets the result as text in the day
// card; for others the card is hidden and the result goes to the board through cours_du_jour,
// conge_du_jour and hors_conges.
void EcranAccueil::_remplir_journee() {
    if (!capacites || !capacites->sert(QStringLiteral("emploi_du_temps")) ||
        !compte.a_la_section(QStringLiteral("emploi_du_temps"))) {
        carte_jour->hide();
        return;
    }
    // Only today's lessons are asked for: a head of school's week is the whole school's.
    const QDate aujourdhui = jour_de_l_ecole::aujourdhui(*horloge);
    const int jour = aujourdhui.dayOfWeek() - 1;
    QList<api::enseignant::Creneau> du_jour;
    try {
        du_jour = api::enseignant::emploi_du_jour(*client, jour, cache).first;
    } catch (const HorsLigne&) {
        // On failure the card stays visible with this message, and the holiday and the lesson
        // count keep their cleared values, so the board shows no card about the day.
        liste_jour->setText(JOURNEE_INDISPONIBLE);
        return;
    } catch (const ErreurApi&) {
        liste_jour->setText(JOURNEE_INDISPONIBLE);
        return;
    }
    // Nor on a day out of its year's days (after the year's end, between its periods).
    if (miroir) {
        // Kept from one load to the next, as it takes three reads of the mirror;
        // relire_apres_synchro() drops it when those rows may have changed.
        if (!jours_lus_) {
            JoursLus lus{jours_de_cours::Calendrier(miroir->lister(QStringLiteral("annees-scolaires")),
                                                    miroir->lister(QStringLiteral("periodes"))),
                         {}};
            // The years of the weekly slots, their two keys alone read at once (a lesson added on a
            // day is no slot).
            for (const miroir::Groupe& g :
                 miroir->grouper(QStringLiteral("creneaux"), {QStringLiteral("id"), QStringLiteral("annee_scolaire")}))
                if (g.textes.size() == 2) lus.annee_du_creneau.insert(g.textes[0], g.textes[1]);
            jours_lus_ = std::move(lus);
        }
        // A lesson is removed only when its year is known and does not run today; a lesson whose
        // slot has no year in the mirror is kept.
        du_jour.removeIf([&](const api::enseignant::Creneau& c) {
            const auto annee = jours_lus_->annee_du_creneau.constFind(c.identifiant);
            return annee != jours_lus_->annee_du_creneau.cend() && !jours_lus_->calendrier.tient(*annee, aujourdhui);
        });
    }
    // A weekly slot has no lesson on a day a holiday closes: the school's, its class's cycle's or
    // its class's own.
    QString ecole = client->ecole;
    // With no school selected, the account's school is used if it has just one.
    if (ecole.isEmpty())
        if (const auto seule = compte.ecole_unique()) ecole = seule->id;
    fermetures::Fermetures fermes(miroir, ecole);
    conge_du_jour = fermes.pour_l_ecole(aujourdhui);
    QList<api::enseignant::Creneau> ouverts;
    std::vector<std::pair<Json, QStringList>> fermees;  // each holiday, with the classes it closes
    // A whole school's day holds several lessons of each class: each class is judged once.
    QHash<QString, qsizetype> rang_de_la_classe;  // class -> its holiday's rank in `fermees`, -1 when open
    std::vector<QSet<QString>> noms_poses;        // the class names already in each holiday's list
    for (const auto& c : std::as_const(du_jour)) {
        // A holiday of the whole school settles the day: both `ouverts` and `fermees` stay empty.
        if (conge_du_jour) break;
        auto connu = rang_de_la_classe.constFind(c.classe_id);
        if (connu == rang_de_la_classe.cend()) {
            qsizetype rang = -1;
            if (const std::optional<Json> conge = fermes.pour_la_classe(c.classe_id, aujourdhui)) {
                // Classes closed by the same holiday share one entry, recognised by comparing the
                // whole record.
                const auto deja =
                    std::find_if(fermees.begin(), fermees.end(), [&](const auto& f) { return f.first == *conge; });
                // When the holiday is new, `deja` is the end, and its distance from the start is
                // the rank the entry is about to get: with two holidays listed, 2. It is computed
                // first because adding to the vector invalidates the iterator.
                rang = deja - fermees.begin();
                if (deja == fermees.end()) {
                    fermees.emplace_back(*conge, QStringList());
                    // Grows in step with `fermees`: the same rank designates the holiday in one
                    // and its class names in the other.
                    noms_poses.emplace_back();
                }
            }
            connu = rang_de_la_classe.insert(c.classe_id, rang);
        }
        if (*connu < 0) {
            ouverts.append(c);
            continue;
        }
        const auto rang = static_cast<std::size_t>(*connu);
        // A class with several lessons in the day is named once, in the order its first lesson
        // came.
        if (!noms_poses[rang].contains(c.classe)) {
            noms_poses[rang].insert(c.classe);
            fermees[rang].second << c.classe;
        }
    }
    // Every lesson of the day closed: the day is a holiday for all who teach it (for a head of
    // school, whatever holidays close the classes).
    if (!conge_du_jour && ouverts.isEmpty() && (fermees.size() == 1 || (!compte.est_enseignant && !fermees.empty())))
        conge_du_jour = fermees.front().first;
    QStringList pour_les_classes;
    if (!conge_du_jour)
        for (const auto& [conge, classes] : fermees)
            pour_les_classes << QStringLiteral("Pas de cours aujourd'hui en ") + classes.join(QStringLiteral(", ")) +
                                    QStringLiteral(" : ") + conges::raison(conge) + QLatin1Char('.');
    if (!compte.est_enseignant) {
        carte_jour->hide();
        // Set for those who do not teach only, so a teacher's board never repeats the lessons
        // already listed in the day card.
        cours_du_jour = static_cast<int>(ouverts.size());
        QStringList noms;
        for (const auto& [conge, classes] : fermees) noms << valeurs::texte_ou_vide(conge, "nom");
        if (!conge_du_jour && !noms.isEmpty()) hors_conges = QStringLiteral("hors ") + noms.join(QStringLiteral(", "));
        return;
    }
    if (conge_du_jour) {
        liste_jour->setText(QStringLiteral("Pas de cours aujourd'hui : ") + conges::raison(*conge_du_jour) +
                            QLatin1Char('.'));
        return;
    }
    // Both lists have to be empty: when different holidays close the lessons, the lines per class
    // explain the day better than « Aucun cours ».
    if (ouverts.isEmpty() && pour_les_classes.isEmpty()) {
        liste_jour->setText(QStringLiteral("Aucun cours ") + JOURS().at(jour) + QStringLiteral("."));
        return;
    }
    QStringList lignes;
    for (const auto& c : std::as_const(ouverts)) lignes << _ligne(c);
    lignes << pour_les_classes;
    liste_jour->setText(lignes.join(QLatin1Char('\n')));
}

void EcranAccueil::_remplir_a_defaut() {
    // isHidden() tells whether the card was hidden on purpose; isVisible() would also be false
    // while the window itself is not shown.
    if (!carte_jour->isHidden()) return;
    if (chiffres->nombre() > 0 || bord->nombre() > 0 || a_des_elements(graphiques_)) return;
    const bool travail = compte.a_un_ecran_de_travail();
    auto* carte = new widgets::Carte(travail ? QStringLiteral("Où aller") : QStringLiteral("Sur ce poste"));
    carte->ajouter(discret(
        travail ? QStringLiteral("Vos écrans sont dans le rail de gauche. Cette page montre les cours du jour, qui ne "
                                 "concernent que celles et ceux qui tiennent des classes.")
                : QStringLiteral("Votre rôle n'a pas encore d'écran ici : ce poste sert d'abord celles et ceux qui "
                                 "tiennent des classes. Le back-office de votre établissement, lui, vous ouvre tout ce "
                                 "qui vous revient.")));
    carte_defaut = carte;
    // Placed before the final stretch, so the card stays with the content at the top.
    disposition->insertWidget(disposition->count() - 1, carte);
}

// Used without a mirror; with one, pupils and classes are counted there. A failed read simply
// leaves the grid empty and hidden.
void EcranAccueil::_remplir_chiffres() {
    if (!capacites || !capacites->sert(QStringLiteral("classes")) || !compte.a_la_section(QStringLiteral("classes")))
        return;
    api::enseignant::Enseignement e;
    try {
        e = api::enseignant::enseignement(*client, cache).first;
    } catch (const HorsLigne&) {
        return;
    } catch (const ErreurApi&) {
        return;
    }
    long long eleves = 0;
    for (const auto& c : e.classes) eleves += c.effectif;
    poser_cartes(chiffres, {{QStringLiteral("Classes"), compte_fr::entier(e.classes.size())},
                            {QStringLiteral("Élèves"), compte_fr::entier(eleves)}});
}

// No value means that the server has nothing to offer here, be it for lack of the service, of the
// section or of an answer; the caller then relies on the mirror if there is one. The payments
// series may be missing on its own.
std::optional<SeriesDirection> EcranAccueil::_series_du_serveur() {
    if (!capacites || !capacites->sert(QStringLiteral("direction")) ||
        !compte.a_la_section(QStringLiteral("direction")))
        return std::nullopt;
    try {
        const api::etablissement::Indicateurs i = api::etablissement::direction(*client, cache).first;
        const auto serie = [](const api::etablissement::Serie& s) { return graphiques::Serie(s.begin(), s.end()); };
        SeriesDirection r;
        if (i.encaissements) r.encaissements = serie(*i.encaissements);
        r.absences = serie(i.absences);
        return r;
    } catch (const HorsLigne&) {
        return std::nullopt;
    } catch (const ErreurApi&) {
        return std::nullopt;
    }
}

// Describes what to count: the school, its years and the three groups of figures this person's
// rights open. peupler() compares it with the previous one to know whether the figures on show
// still apply.
DemandeDeReleves EcranAccueil::_demande_de_releves() const {
    DemandeDeReleves d;
    if (!client) return d;
    d.ecole = client->ecole;
    d.annees = annees::ids(*client).value_or(QStringList());
    d.effectifs =
        _peut({QStringLiteral("scolarite"), QStringLiteral("direction"), QStringLiteral("vie_scolaire"),
               QStringLiteral("familles"), QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement")});
    d.absences = _peut({QStringLiteral("vie_scolaire"), QStringLiteral("scolarite"), QStringLiteral("direction")});
    d.recus = _peut(
        {QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement"), QStringLiteral("compta_resultats")});
    return d;
}

// Each request gets a new number, which comes back with its answer; the caller stores it in
// attendu_ for a load or in verification_ for a check.
quint64 EcranAccueil::_faire_compter(const DemandeDeReleves& demande) {
    if (!releveur_) {
        auto* fil = fils::garder(new Releveur(miroir->dossier(), miroir->compte()));
        // Queued, so both handlers run in the screen's thread, where touching widgets is allowed.
        // They are connected before the thread starts, so no answer can be missed.
        connect(fil, &Releveur::releves, this, &EcranAccueil::_sur_releves, Qt::QueuedConnection);
        connect(fil, &Releveur::echec, this, &EcranAccueil::_sur_echec, Qt::QueuedConnection);
        releveur_ = fil;
        fil->start();
    }
    releveur_->demander(++numero_, demande);
    return numero_;
}

bool EcranAccueil::relire_apres_synchro() const {
    jours_lus_.reset();  // the years, periods or slots may have moved
    if (!miroir) return true;
    // The counts run beside the window and their answer comes later: the screen asks for them
    // here and is marked stale meanwhile.
    auto* moi = const_cast<EcranAccueil*>(this);
    // A load is still waiting for its count: the new number replaces the old one, and the earlier
    // answer will be ignored when it comes.
    if (attendu_ && demande_) {
        // A count begun before the synchronisation wrote its rows: counted again after them.
        moi->arrives_.reset();
        moi->attendu_ = moi->_faire_compter(*demande_);
        return false;
    }
    if (!releves_ || !demande_) return true;
    // Figures are already on show: this count is a check, to be compared with them and not drawn
    // directly.
    moi->verification_ = moi->_faire_compter(*demande_);
    return false;
}

void EcranAccueil::_sur_releves(quint64 numero, const Releves& releves) {
    // An answer to a check is compared with releves_ and at most causes a full reload. It is
    // dropped when a load is already waiting for its own count.
    if (verification_ == numero) {
        verification_.reset();
        // Built again only when what it counted changed, and while it is on show.
        if (!attendu_ && releves_ && !(releves == *releves_) && isVisible()) recharger();
        return;
    }
    if (attendu_ != numero) return;  // a count that a later one replaced
    // The count was faster than the server: it is kept aside, and _remplir_le_bord() lays it once
    // the rest is ready.
    if (!prepare_) {
        arrives_ = releves;
        return;
    }
    _poser_les_releves(releves);
}

void EcranAccueil::_sur_echec(quint64 numero, const QString& phrase) {
    // A failed check is silent and leaves the figures in place; a failed load is reported.
    if (verification_ == numero) verification_.reset();
    if (attendu_ != numero) return;
    attendu_.reset();
    arrives_.reset();
    dire(phrase, QStringLiteral("erreur"));
}

// Prepares the day's card and the server's series. Without a mirror it draws them at once; with
// one it stores them for _poser_les_releves(), which needs both and may run now or later.
void EcranAccueil::_remplir_le_bord() {
    std::vector<cartes::Indicateur> liste;
    if (conge_du_jour)
        liste.push_back(cartes::Indicateur{QStringLiteral("Aujourd'hui"), QStringLiteral("En congé"), QString(),
                                           conges::raison(*conge_du_jour)});
    else if (cours_du_jour != 0)
        liste.push_back(cartes::Indicateur{QStringLiteral("Cours aujourd'hui"), compte_fr::entier(cours_du_jour),
                                           QString(), hors_conges});
    const std::optional<SeriesDirection> serveur = _series_du_serveur();
    if (!miroir) {
        poser_cartes(bord, {});
        vider(graphiques_);
        releves_.reset();
        poser_cartes(bord, liste);
        _dessiner(serveur ? serveur->encaissements : std::nullopt, serveur ? serveur->absences : std::nullopt);
        return;
    }
    du_jour_ = std::move(liste);
    serveur_ = serveur;
    // Raised after du_jour_ and serveur_ are filled, since from here on an incoming count is drawn
    // straight away with them.
    prepare_ = true;
    // The exchange empties arrives_ as it is used, so the same count cannot be laid twice.
    if (arrives_) _poser_les_releves(*std::exchange(arrives_, std::nullopt));
}

void EcranAccueil::_poser_les_releves(const Releves& r) {
    attendu_.reset();
    poser_cartes(bord, {});
    vider(graphiques_);
    releves_ = r;
    std::vector<cartes::Indicateur> liste = du_jour_;
    const std::optional<SeriesDirection>& serveur = serveur_;
    // The reference day ends the charts, with today as the fallback, whereas the cards for today
    // and this month go by the real date.
    const std::optional<QDate> jour =
        annees::jour_de_reference(*client, miroir->lister(QStringLiteral("annees-scolaires"), client->ecole), *horloge);
    const QDate aujourdhui = jour_de_l_ecole::aujourdhui(*horloge);

    // Every figure is counted or summed by the mirror itself, per day: no row is read whole here.
    if (r.eleves != 0 || r.classes != 0) {
        liste.push_back(cartes::Indicateur{QStringLiteral("Élèves"), compte_fr::entier(r.eleves)});
        liste.push_back(cartes::Indicateur{QStringLiteral("Classes"), compte_fr::entier(r.classes)});
    }
    const std::map<QString, miroir::Somme>& absences = r.absences;
    const std::map<QString, miroir::Somme>& recus = r.recus;
    const QString iso = aujourdhui.toString(Qt::ISODate);
    long long du_jour = 0;
    for (const auto& [date, somme] : absences) {
        // The first ten characters are the ISO day, so a date followed by a time still matches.
        if (date.left(10) == iso) du_jour += somme.n;
    }
    // With no absence on record there is no card; with some, but none today, the card shows 0
    // without the alert tone.
    if (!absences.empty())
        liste.push_back(cartes::Indicateur{QStringLiteral("Absences aujourd'hui"), compte_fr::entier(du_jour),
                                           du_jour != 0 ? QStringLiteral("alerte") : QString()});
    if (r.a_traiter > 0)
        liste.push_back(cartes::Indicateur{QStringLiteral("Justificatifs à traiter"), compte_fr::entier(r.a_traiter),
                                           QStringLiteral("alerte")});
    if (!recus.empty()) {
        const QString mois = aujourdhui.toString(QStringLiteral("yyyy-MM"));
        double total = 0.0;
        for (const auto& [date, somme] : recus) {
            // Year and month are the first seven characters of the date, so this adds up the
            // current month's days.
            if (date.left(7) == mois) total += somme.somme;
        }
        liste.push_back(cartes::Indicateur{QStringLiteral("Encaissé ce mois"), graphiques::montant_long(total),
                                           QString(), monnaie::symbole()});
    }
    poser_cartes(bord, liste);

    // The charts from the mirror, when the server gives none: one row per date stands for its day.
    std::optional<graphiques::Serie> encaissements, serie_absences;
    // The server's series comes first; a missing or an empty one gives way to the mirror's.
    if (serveur && serveur->encaissements && !serveur->encaissements->empty()) {
        encaissements = serveur->encaissements;
    } else if (!recus.empty()) {
        // Each day's total is wrapped as one record, so par_mois() adds up days exactly as it
        // would single payments.
        std::vector<Json> par_date;
        for (const auto& [date, somme] : recus)
            par_date.push_back(Json{{"date_paiement", json::utf8(date)}, {"montant", somme.somme}});
        encaissements = series::par_mois(par_date, QStringLiteral("date_paiement"), QStringLiteral("montant"), 12,
                                         jour.value_or(aujourdhui));
    }
    if (serveur && serveur->absences && !serveur->absences->empty()) {
        serie_absences = serveur->absences;
    } else if (!absences.empty()) {
        const QDate fin = jour.value_or(aujourdhui);
        // Called without rows to get the fourteen days at zero; the mirror's counts are then added
        // by position.
        graphiques::Serie jours = series::par_jour({}, QStringLiteral("date"), 14, fin);
        // With 14 entries the first day is `fin` less 13, so `fin` falls on index 13. The test on
        // both ends below keeps the index within the series.
        const QDate premier = fin.addDays(-(static_cast<qint64>(jours.size()) - 1));
        for (const auto& [date, somme] : absences) {
            const QDate d = QDate::fromString(date.left(10), Qt::ISODate);
            if (d.isValid() && d >= premier && d <= fin)
                jours[static_cast<std::size_t>(premier.daysTo(d))].second += static_cast<double>(somme.n);
        }
        serie_absences = std::move(jours);
    }
    _dessiner(encaissements, serie_absences);
    // With a mirror the board is filled only here, so this is the first moment at which an empty
    // screen can be recognised.
    _remplir_a_defaut();
}

// A missing or empty series adds no card, which lets _remplir_a_defaut() tell that there are no
// charts. Both cards have the same stretch: they share the row equally, and one alone takes its
// full width.
void EcranAccueil::_dessiner(const std::optional<graphiques::Serie>& encaissements,
                             const std::optional<graphiques::Serie>& absences) {
    if (encaissements && !encaissements->empty()) {
        auto* carte = new widgets::Carte(QStringLiteral("Encaissements"));
        carte->ajouter(graphiques::barres(*encaissements, QStringLiteral("Douze derniers mois"), nullptr, 210));
        graphiques_->addWidget(carte, 1);
    }
    if (absences && !absences->empty()) {
        auto* carte = new widgets::Carte(QStringLiteral("Absences"));
        carte->ajouter(graphiques::barres(*absences, QStringLiteral("Quatorze derniers jours"), nullptr, 210));
        graphiques_->addWidget(carte, 1);
    }
}

}  // namespace accueil
