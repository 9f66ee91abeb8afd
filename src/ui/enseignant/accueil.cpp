#include "ui/enseignant/accueil.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "api/capacites.h"
#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "stockage/miroir.h"
#include "socle/monnaie.h"
#include "regles/series.h"
#include "ui/kit/cartes.h"
#include "ui/kit/widgets.h"
#include "socle/valeurs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace accueil {

const QStringList& JOURS() {
    static const QStringList j{QStringLiteral("lundi"), QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                               QStringLiteral("jeudi"), QStringLiteral("vendredi"), QStringLiteral("samedi"),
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
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent), disposition(corps) {
    disposition->setSpacing(18);
    carte_jour = new widgets::Carte(QStringLiteral("Aujourd'hui"));
    liste_jour = discret(QString());
    carte_jour->ajouter(liste_jour);
    disposition->addWidget(carte_jour);
    chiffres = grille_de_chiffres(disposition);
    bord = grille_de_chiffres(disposition);
    graphiques_ = rangee(disposition);
    disposition->addStretch(1);
}

QString EcranAccueil::_ligne(const api::enseignant::Creneau& c) {
    QStringList morceaux;
    for (const QString& m : {c.horaire(), c.classe, c.matiere}) {
        if (!m.isEmpty()) morceaux << m;
    }
    if (!c.salle.isEmpty()) morceaux << QStringLiteral("salle ") + c.salle;
    return morceaux.join(SEPARATEUR);
}

bool EcranAccueil::_peut(const QStringList& codes) const {
    if (!droits) return true;
    for (const QString& c : codes) {
        if (droits->contains(c)) return true;
    }
    return false;
}

void EcranAccueil::peupler(const ecran::Demande&) {
    poser_cartes(chiffres, {});
    if (carte_defaut) {
        carte_defaut->setParent(nullptr);
        carte_defaut->deleteLater();
        carte_defaut = nullptr;
    }
    carte_jour->show();
    cours_du_jour = 0;

    const auto [lu, provenance] = api::enseignant::qui_suis_je(*client, cache);
    compte = lu;
    entete->titre->setText((QStringLiteral("Bonjour ") + compte.nom_complet).trimmed());
    QStringList sous_titre;
    if (!compte.role.isEmpty()) sous_titre << compte.role;
    const QString ecoles = compte.noms_ecoles().join(QStringLiteral(", "));
    if (!ecoles.isEmpty()) sous_titre << ecoles;
    preciser(sous_titre.join(QStringLiteral(" · ")));
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));

    if (capacites && capacites->ressources.isEmpty()) {
        const QString version = capacites->version_instance.isEmpty() ? QStringLiteral("inconnue") : capacites->version_instance;
        dire(QStringLiteral("Votre établissement (version ") + version + QStringLiteral(", révision ") +
                 QString::number(capacites->revision) +
                 QStringLiteral(") ne sert pas encore les ressources hors ligne : ce poste lit, il n'écrit pas. "
                                "Créer, modifier, supprimer demandent une instance à jour (révision 16 ou plus)."),
             QStringLiteral("alerte"));
    }
    _remplir_journee();
    if (!miroir) _remplir_chiffres();
    _remplir_le_bord();
    _remplir_a_defaut();
}

void EcranAccueil::_remplir_journee() {
    if (!capacites || !capacites->sert(QStringLiteral("emploi_du_temps")) ||
        !compte.a_la_section(QStringLiteral("emploi_du_temps"))) {
        carte_jour->hide();
        return;
    }
    QList<api::enseignant::Creneau> creneaux;
    try {
        creneaux = api::enseignant::emploi_du_temps(*client, cache).first;
    } catch (const HorsLigne&) {
        liste_jour->setText(JOURNEE_INDISPONIBLE);
        return;
    } catch (const ErreurApi&) {
        liste_jour->setText(JOURNEE_INDISPONIBLE);
        return;
    }
    const int jour = horloge->maintenant().toLocalTime().date().dayOfWeek() - 1;
    QList<api::enseignant::Creneau> du_jour;
    for (const auto& c : creneaux) {
        if (c.jour == jour) du_jour << c;
    }
    if (!compte.est_enseignant) {
        carte_jour->hide();
        cours_du_jour = static_cast<int>(du_jour.size());
        return;
    }
    if (du_jour.isEmpty()) {
        liste_jour->setText(QStringLiteral("Aucun cours ") + JOURS().at(jour) + QStringLiteral("."));
        return;
    }
    QStringList lignes;
    for (const auto& c : du_jour) lignes << _ligne(c);
    liste_jour->setText(lignes.join(QLatin1Char('\n')));
}

void EcranAccueil::_remplir_a_defaut() {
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
    disposition->insertWidget(disposition->count() - 1, carte);
}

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
    poser_cartes(chiffres, {{QStringLiteral("Classes"), QString::number(e.classes.size())},
                            {QStringLiteral("Élèves"), QString::number(eleves)}});
}

std::optional<SeriesDirection> EcranAccueil::_series_du_serveur() {
    if (!capacites || !capacites->sert(QStringLiteral("direction")) || !compte.a_la_section(QStringLiteral("direction")))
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

void EcranAccueil::_remplir_le_bord() {
    poser_cartes(bord, {});
    vider(graphiques_);
    std::vector<cartes::Indicateur> liste;
    if (cours_du_jour != 0) liste.push_back(cartes::Indicateur{QStringLiteral("Cours aujourd'hui"), QString::number(cours_du_jour)});
    const std::optional<SeriesDirection> serveur = _series_du_serveur();
    if (!miroir) {
        poser_cartes(bord, liste);
        _dessiner(serveur ? serveur->encaissements : std::nullopt, serveur ? serveur->absences : std::nullopt);
        return;
    }
    const QString ecole = client->ecole;
    const QStringList an = annees::ids(*client).value_or(QStringList());
    const std::optional<QDate> jour =
        annees::jour_de_reference(*client, miroir->lister(QStringLiteral("annees-scolaires"), ecole), *horloge);
    const QDate aujourdhui = horloge->maintenant().toLocalTime().date();

    if (_peut({QStringLiteral("scolarite"), QStringLiteral("direction"), QStringLiteral("vie_scolaire"),
               QStringLiteral("familles"), QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement")})) {
        const long long eleves = miroir->compter(QStringLiteral("eleves"), ecole, Json(), an);
        const long long classes = miroir->compter(QStringLiteral("classes"), ecole, Json(), an);
        if (eleves != 0 || classes != 0) {
            liste.push_back(cartes::Indicateur{QStringLiteral("Élèves"), QString::number(eleves)});
            liste.push_back(cartes::Indicateur{QStringLiteral("Classes"), QString::number(classes)});
        }
    }
    std::vector<Json> absences;
    if (_peut({QStringLiteral("vie_scolaire"), QStringLiteral("scolarite"), QStringLiteral("direction")}))
        absences = miroir->lister(QStringLiteral("absences"), ecole, Json(), {}, std::nullopt, an);
    const QString iso = aujourdhui.toString(Qt::ISODate);
    long long du_jour = 0, a_traiter = 0;
    for (const Json& a : absences) {
        if (valeurs::texte_de(a, "date").left(10) == iso) ++du_jour;
        if (valeurs::texte_de(a, "statut") == QLatin1String("en_attente")) ++a_traiter;
    }
    if (!absences.empty())
        liste.push_back(cartes::Indicateur{QStringLiteral("Absences aujourd'hui"), QString::number(du_jour),
                      du_jour != 0 ? QStringLiteral("alerte") : QString()});
    if (a_traiter > 0) liste.push_back(cartes::Indicateur{QStringLiteral("Justificatifs à traiter"), QString::number(a_traiter), QStringLiteral("alerte")});

    std::vector<Json> recus;
    if (_peut({QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement"), QStringLiteral("compta_resultats")})) {
        for (Json& r : miroir->lister(QStringLiteral("encaissements"), ecole, Json(), {}, std::nullopt, an)) {
            if (valeurs::texte_de(r, "statut") != QLatin1String("annule")) recus.push_back(std::move(r));
        }
    }
    if (!recus.empty()) {
        const QString mois = aujourdhui.toString(QStringLiteral("yyyy-MM"));
        double total = 0.0;
        for (const Json& r : recus) {
            if (valeurs::texte_de(r, "date_paiement").left(7) == mois) total += series::_nombre(valeurs::champ(r, "montant"));
        }
        liste.push_back(cartes::Indicateur{QStringLiteral("Encaissé ce mois"), graphiques::montant_long(total), QString(), monnaie::symbole()});
    }
    poser_cartes(bord, liste);

    std::optional<graphiques::Serie> encaissements, serie_absences;
    if (serveur && serveur->encaissements && !serveur->encaissements->empty())
        encaissements = serveur->encaissements;
    else if (!recus.empty())
        encaissements = series::par_mois(recus, QStringLiteral("date_paiement"), QStringLiteral("montant"), 12, jour.value_or(aujourdhui));
    if (serveur && serveur->absences && !serveur->absences->empty())
        serie_absences = serveur->absences;
    else if (!absences.empty())
        serie_absences = series::par_jour(absences, QStringLiteral("date"), 14, jour.value_or(aujourdhui));
    _dessiner(encaissements, serie_absences);
}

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
