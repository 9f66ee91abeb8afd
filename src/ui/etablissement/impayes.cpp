/*
 * Lists the overdue instalments of a school with two clickable charts above them, and starts a
 * payment or a reminder from the list. One answer from the server, kept in _recouvrement, feeds
 * the rows, the charts, the arrears line and the summary phrase. A click on a chart sets
 * filtre_graphique and raises _rejouer, so that aller_chercher picks the rows again from the kept
 * answer instead of asking the server. The selection decides whether a payment can start: it opens
 * the payment form when that is available, else posts the instalment directly through the queue.
 * Reminders go through the same queue, and each outcome is written in the label retour.
 */
#include "ui/etablissement/impayes.h"

#include "api/client.h"
#include "api/envoi.h"
#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/etablissement/relance.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QChart>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUuid>

namespace ui::etablissement {

namespace {

// The one drawing hook shared by the whole process. It starts empty, and being a function-local
// static it is built on first use, whatever the order in which other files initialise.
DessinImpayes& dessin() {
    static DessinImpayes d;
    return d;
}

// An instalment as the unpaid series read it.
Json en_ligne(const Impaye& i) {
    // These three keys are what par_defaut hands to both series and to their classifier, so a row
    // is classed by the same values as those the bars counted.
    return Json{{"classe", json::utf8(i.classe)}, {"montant", i.montant}, {"jours_retard", i.jours_retard}};
}

// The default drawing: what each class owes ("repartition") and the age of the debt ("tranches"),
// clickable; a classifier that reads an instalment as the chart counted it.
std::optional<TraceImpayes> par_defaut(const QString& genre, const QString& titre, const std::vector<Impaye>& impayes,
                                       std::function<void(const QString&)> cliquer) {
    series::Lignes lignes;
    lignes.reserve(impayes.size());
    for (const Impaye& i : impayes) lignes.push_back(en_ligne(i));
    const series::Donnees d =
        genre == QLatin1String("tranches") ? series::impayes_par_tranche(lignes) : series::impayes_par_classe(lignes);
    // No figures means no chart: the caller then adds no card for this kind.
    if (d.vide()) return std::nullopt;
    graphiques::Toile* toile =
        graphiques::dessiner(genre, d.libelles, d.barres, d.courbes, titre, d.unite, nullptr, d.tons);
    toile->chart()->setTitle(QString());  // the card carries the title
    toile->rendre_cliquable(EcranImpayes::INDICE_GRAPHIQUE);
    // The chart is both sender and context of the connection, so the moved-in callback goes away
    // with it.
    QObject::connect(toile, &graphiques::Toile::clic, toile,
                     [cliquer = std::move(cliquer)](const QString& categorie, const QString&) { cliquer(categorie); });
    TraceImpayes trace;
    trace.toile = toile;
    // The classifier is copied into the lambda because d ends with this function, while the filter
    // may call it long after. A row that the series cannot class gives an empty text, as does a
    // series without a classifier.
    trace.classer = [classer = d.classer](const Impaye& i) {
        return classer ? classer(en_ligne(i)).value_or(QString()) : QString();
    };
    return trace;
}

// The two charts in their fixed order: (kind, title, stretch of the card).
struct Graphique {
    const char* genre;
    const char* titre;
    int place;
};
// The stretches share the width three to two: over 1000 pixels of cards, about 600 go to the
// classes and 400 to the ages.
const Graphique GRAPHIQUES[] = {{"repartition", "Dû par classe", 3}, {"tranches", "Ancienneté de la dette", 2}};

Reglages reglages_des_impayes() {
    Reglages r;
    r.titre = QStringLiteral("Impayés");
    r.colonnes = {QStringLiteral("Élève"),    QStringLiteral("Classe"),  QStringLiteral("Échéance"),
                  QStringLiteral("Échue le"), QStringLiteral("Montant"), QStringLiteral("Retard")};
    r.vide = QStringLiteral("Aucune échéance en retard sur cette école.");
    r.ouvrir = QStringLiteral("Fiche de l'élève");
    return r;
}

QString montant_en_monnaie(long long montant) { return somme(montant) + QLatin1Char(' ') + monnaie::symbole(); }

}  // namespace

// Puts the default in place the first time it is needed. Posing an empty hook therefore brings the
// default back at the next call, and the caller never receives an empty one.
const DessinImpayes& dessin_des_impayes() {
    DessinImpayes& d = dessin();
    if (!d) d = par_defaut;
    return d;
}

// A new hook is used from the next drawing on; the charts already on screen stay as they are.
void poser_dessin_des_impayes(DessinImpayes d) { dessin() = std::move(d); }

// Both halves count: the row must be one that a payment can settle, and something must still be
// owed. The button and both payment paths go through this test, so a payment of 0 is not composed.
bool encaissable(const Impaye& ligne) { return ligne.soldable() && ligne.montant > 0; }

// Finds the reference of a payment already waiting for the same instalment, so that recording it
// again carries the same reference_client rather than a second one. An entry with the same
// identifier but no reference is passed over and the search goes on; a body that is not an object
// ends it. With no queue or no match, a fresh UUID without braces is returned.
QString _reference_de_rejeu(attente::FileDattente* file, const QString& identifiant) {
    if (file) {
        try {
            for (const attente::Operation& op : file->file()) {
                if (op.identifiant != identifiant) continue;
                if (!op.corps.is_object()) break;
                const QString reference = valeurs::texte_ou_vide(op.corps, "reference_client");
                if (!reference.isEmpty()) return reference;
            }
        } catch (const std::exception&) {
            // An unreadable queue: the payment takes a new reference.
        }
    }
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

EcranImpayes::EcranImpayes(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                           cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_des_impayes(), client_, capacites_, cache_, parent) {
    // Runs here and not in the base constructor, where virtual calls would not reach this class's
    // overrides. It has to precede the next call, which needs the zone_graphiques built by
    // entete_supplementaire.
    monter();
    // The charts have no fold: on a short screen they go below the list.
    poser_vue_d_ensemble(zone_graphiques, nullptr, std::nullopt, true);
}

QList<QWidget*> EcranImpayes::entete_supplementaire() {
    bouton = entete->action(QStringLiteral("Enregistrer le versement…"), QStringLiteral("principal"));
    bouton->setToolTip(QStringLiteral("Le formulaire d'encaissement, rempli pour l'échéance choisie : mode, montant "
                                      "(un acompte se baisse), reçu du carnet"));
    // Stays off until _sur_selection finds a row that can be paid.
    bouton->setEnabled(false);
    connect(bouton, &QPushButton::clicked, this, [this] { _enregistrer(); });

    bouton_relancer = entete->action(QStringLiteral("Relancer…"), QStringLiteral("discret"));
    // Follows the list and not the selection: aller_chercher turns it on as soon as one row is
    // shown.
    bouton_relancer->setEnabled(false);
    connect(bouton_relancer, &QPushButton::clicked, this, [this] { relancer(); });

    retour = discret(QString());

    bouton_tout_voir = entete->action(QStringLiteral("Tout voir"), QStringLiteral("discret"));
    bouton_tout_voir->setToolTip(QStringLiteral("Toutes les échéances, sans le filtre du graphique"));
    connect(bouton_tout_voir, &QPushButton::clicked, this, [this] { filtrer_depuis_le_graphique(std::nullopt); });
    // Shown by aller_chercher for as long as a chart filter is set.
    bouton_tout_voir->hide();

    zone_graphiques = new QWidget(this);
    rangee_graphiques = new QHBoxLayout(zone_graphiques);
    rangee_graphiques->setContentsMargins(0, 0, 0, 0);
    rangee_graphiques->setSpacing(14);
    zone_graphiques->hide();
    arrieres = discret(QString());
    arrieres->setWordWrap(true);
    arrieres->hide();
    return {retour, arrieres, zone_graphiques};
}

std::pair<std::vector<Impaye>, QString> EcranImpayes::aller_chercher(const ecran::Demande&) {
    // The kept answer is used on two conditions: a replay was asked for and there is something to
    // replay. If the request throws, the assignment below is not reached and the former answer
    // stays.
    if (!(_rejouer && _recouvrement)) {
        auto [recu, provenance] = api::etablissement::impayes(*client, cache);
        Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
        _recouvrement = std::move(recu);
    }
    // A replay serves once; the next load asks the server again.
    _rejouer = false;
    const api::etablissement::Recouvrement& r = *_recouvrement;
    // The unfiltered rows are kept apart from lignes, so the charts go on showing every class and
    // age after a click on one of them.
    const std::vector<Impaye> recues(r.lignes.begin(), r.lignes.end());
    // The charts count every instalment due, those the bounded list leaves out too, when the
    // server sends them gathered.
    if (!r.repartition.isEmpty() && !recues.empty())
        _dessiner_les_graphiques(std::vector<Impaye>(r.repartition.begin(), r.repartition.end()));
    else
        _dessiner_les_graphiques(recues);

    // Without a filter every row passes. With one, a row stays when its class by that chart's own
    // classifier equals the clicked category; a filter whose classifier is empty keeps none.
    lignes.clear();
    for (const Impaye& l : recues)
        if (!filtre_graphique ||
            (filtre_graphique->classer && filtre_graphique->classer(l) == filtre_graphique->categorie))
            lignes.push_back(l);
    bouton_tout_voir->setVisible(filtre_graphique.has_value());
    bouton_relancer->setEnabled(!lignes.empty());
    // What closed years are still owed is said beside the open year's list, each year named.
    QStringList closes;
    for (const api::etablissement::ArrieresClos& a : r.arrieres)
        closes << a.annee + QStringLiteral(" : ") + QString::number(a.total) + QStringLiteral(" échéances · ") +
                      montant_en_monnaie(a.total_du);
    arrieres->setText(closes.isEmpty() ? QString()
                                       : QStringLiteral("Arriérés des années clôturées, à recevoir ce jour : ") +
                                             closes.join(QStringLiteral(" ; ")) + QLatin1Char('.'));
    arrieres->setVisible(!closes.isEmpty());
    // Comes after the buttons and the arrears line are set, so they are right for an empty list
    // too.
    if (lignes.empty()) return {{}, QString()};

    QString phrase;
    if (!filtre_graphique) {
        // These totals are the server's and cover the rows left out of the list. With a total of
        // 250 and 200 rows received, the phrase counts 250 and adds that the 200 oldest are shown.
        phrase = QString::number(r.total) + QStringLiteral(" échéances · ") + montant_en_monnaie(r.total_du) +
                 QStringLiteral(" à recouvrer");
        if (r.total > static_cast<long long>(recues.size()))
            phrase += QStringLiteral(" — les ") + QString::number(recues.size()) +
                      QStringLiteral(" plus anciennes sont affichées");
    } else {
        // Under a filter the sum is made from the rows kept: two rows of 15000 and 10000 give 2
        // and 25000, followed by the category. The clicked bar may count more, since the charts
        // can be drawn from the gathered repartition.
        long long du = 0;
        for (const Impaye& l : lignes) du += l.montant;
        phrase = QString::number(lignes.size()) + QStringLiteral(" échéance") +
                 (lignes.size() > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" · ") +
                 montant_en_monnaie(du) + QStringLiteral(" — ") + filtre_graphique->categorie;
    }
    return {lignes, phrase};
}

std::vector<Valeur> EcranImpayes::cellules(const Impaye& l) const {
    // Same order as r.colonnes in reglages_des_impayes; a column added or moved there must be here
    // too. The delay turns to the error tone from RETARD_GRAVE_JOURS included.
    return {tableau::Cellule{.texte = l.eleve, .fort = true},
            l.classe,
            l.libelle,
            date_courte(l.date_limite),
            tableau::Cellule{.texte = montant_en_monnaie(l.montant), .nombre = true},
            tableau::Cellule{.texte = QString::number(l.jours_retard) + QStringLiteral(" j"),
                             .ton = l.jours_retard >= RETARD_GRAVE_JOURS ? QStringLiteral("erreur")
                                                                         : QStringLiteral("alerte")}};
}

Cible EcranImpayes::cible(const Impaye& l) const {
    // The row knows the enrolment, while the target is a pupil, hence the lookup from one to the
    // other.
    return std::pair{QStringLiteral("eleves"), _eleve_de_l_inscription(l.inscription)};
}

void EcranImpayes::gestes_de_ligne(widgets::MenuContextuel* menu, int, const Impaye&) {
    menu->separer();
    // Both entries copy the state of their header button when the menu is built, so menu and
    // header offer the same actions.
    menu->geste(
        QStringLiteral("Encaisser…"), [this] { _enregistrer(); }, QString(), bouton->isEnabled());
    menu->geste(
        QStringLiteral("Relancer la famille…"), [this] { relancer(); }, QString(), bouton_relancer->isEnabled());
}

std::optional<Impaye> EcranImpayes::_ligne_choisie() const {
    // The table row is used directly as an index into lignes, so both must keep the same order. No
    // current row gives -1, and the upper bound covers a list that has become shorter.
    const int rang = tableau->currentIndex().row();
    if (rang < 0 || rang >= static_cast<int>(lignes.size())) return std::nullopt;
    return lignes[static_cast<std::size_t>(rang)];
}

bool EcranImpayes::formulaire_disponible() const {
    // The form needs the mirror and the right to open the payments resource; failing either,
    // _enregistrer posts the payment itself.
    return miroir && ouvrables && ouvrables->contains(QStringLiteral("r:encaissements"));
}

void EcranImpayes::_sur_selection() {
    const std::optional<Impaye> l = _ligne_choisie();
    bouton->setEnabled(l && encaissable(*l));
    // Tested before the amount, so a row that cannot be settled gets its own message even when it
    // owes nothing.
    if (l && !l->soldable()) {
        retour->setText(SANS_MOIS);
        return;
    }
    // A settleable row that owes nothing: there is nothing to pay, and no payment of 0 is composed.
    retour->setText(l && l->montant <= 0 ? RIEN_A_ENCAISSER : QString());
}

void EcranImpayes::_dessiner_les_graphiques(const std::vector<Impaye>& recues) {
    // The former cards go first, since each load draws again into the same row.
    vider(rangee_graphiques);
    zone_graphiques->setVisible(!recues.empty());
    const DessinImpayes& tracer = dessin_des_impayes();
    for (const Graphique& g : GRAPHIQUES) {
        const QString titre = QString::fromUtf8(g.titre);
        // The click carries the classifier of this very drawing, known once the hook answered.
        auto classer = std::make_shared<Classement>();
        std::optional<TraceImpayes> trace =
            tracer(QString::fromUtf8(g.genre), titre, recues, [this, titre, classer](const QString& categorie) {
                filtrer_depuis_le_graphique(FiltreGraphique{titre, *classer, categorie});
            });
        // A hook may decline one chart; the other still gets its card.
        if (!trace || !trace->toile) continue;
        *classer = trace->classer;
        QWidget* toile = trace->toile;
        // The minimum is lowered before the cap is set, because a minimum above the maximum would
        // win over it.
        toile->setMinimumHeight(std::min(toile->minimumHeight(), HAUTEUR_GRAPHIQUE));
        toile->setMaximumHeight(HAUTEUR_GRAPHIQUE);
        auto* carte = new widgets::Carte(titre);
        carte->ajouter(toile);
        rangee_graphiques->addWidget(carte, g.place);
    }
}

void EcranImpayes::filtrer_depuis_le_graphique(std::optional<FiltreGraphique> filtre) {
    // An empty filter brings all the rows back.
    filtre_graphique = std::move(filtre);
    _rejouer = _recouvrement.has_value();
    if (_rejouer) {
        peupler(demande());
    } else {
        // Nothing received yet: a load as the first one, whose failures the base says.
        recharger();
    }
}

// --- Payment -----------------------------------------------------------------------------------

void EcranImpayes::_enregistrer() {
    const std::optional<Impaye> l = _ligne_choisie();
    // Checked again here because the row menu reaches this method as well as the button.
    if (!l || !encaissable(*l)) return;
    if (formulaire_disponible()) {
        QVariantMap defauts{{QStringLiteral("inscription"), l->inscription},
                            {QStringLiteral("type_paiement"), l->type_paiement},
                            {QStringLiteral("mois"), l->mois},
                            {QStringLiteral("annee"), l->annee},
                            {QStringLiteral("montant"), l->montant}};
        // The school of that enrolment, so that a form over several schools opens on it.
        if (const std::optional<Json> inscription = miroir->lire(QStringLiteral("inscriptions"), l->inscription))
            if (const QString ecole = valeurs::texte_ou_vide(*inscription, "ecole"); !ecole.isEmpty())
                defauts.insert(QStringLiteral("ecole"), ecole);
        invalider();
        Q_EMIT ouvrir_ressource(QStringLiteral("encaissements"), defauts);
        return;
    }
    _enregistrer_sans_miroir(*l);
}

void EcranImpayes::_enregistrer_sans_miroir(const Impaye& l) {
    if (!file) {
        retour->setText(SANS_FILE);
        return;
    }
    if (!encaissable(l)) return;
    // Names the instalment and not the payment: enrolment 12, type T, month 3 of 2025 give
    // "encaissement:12:T:3:2025". The amount is left out, so the same instalment gives the same
    // key whatever is owed, which is what _reference_de_rejeu relies on.
    const QString identifiant = QStringLiteral("encaissement:") + l.inscription + QLatin1Char(':') + l.type_paiement +
                                QLatin1Char(':') + QString::number(l.mois) + QLatin1Char(':') +
                                QString::number(l.annee);
    Json corps = Json::object();
    corps["inscription"] = l.inscription.toStdString();
    // Without the form there is no way to lower the amount or choose a mode: the whole sum goes
    // out with MODE_PAR_DEFAUT.
    corps["montant"] = l.montant;
    corps["type_paiement"] = l.type_paiement.toStdString();
    corps["mode_paiement"] = MODE_PAR_DEFAUT.toStdString();
    corps["mois"] = l.mois;
    corps["annee"] = l.annee;
    corps["date_paiement"] = jour_de_l_ecole::aujourdhui().toString(Qt::ISODate).toStdString();
    // Read before the call to poser, while the queue still holds the earlier attempt if there is
    // one.
    corps["reference_client"] = _reference_de_rejeu(file, identifiant).toStdString();
    api::envoi::Resultat resultat;
    try {
        resultat =
            api::envoi::poser(*client, *file,
                              {.libelle = QStringLiteral("Versement ") + l.eleve + QStringLiteral(" — ") + l.libelle,
                               .methode = QStringLiteral("POST"),
                               .url = QStringLiteral("/encaissements/"),
                               .corps = std::move(corps),
                               .identifiant = identifiant});
    } catch (const ErreurApi& e) {
        // On a refusal the list is not reloaded, so the reason stays readable.
        retour->setText(QStringLiteral("Refusé : ") + e.message());
        return;
    }
    // Reloading comes before the message because _sur_selection also writes in retour and could
    // wipe the outcome.
    recharger();
    retour->setText(resultat.libelle());
    Q_EMIT reseau(resultat.envoye, resultat.envoye ? QString() : QStringLiteral("écriture gardée sur ce poste"));
}

// --- Reminders ---------------------------------------------------------------------------------

void EcranImpayes::relancer() {
    if (lignes.empty() || !file) return;
    // Holds the selected row or nothing, while toutes follows the rows shown, chart filter
    // included. It has one pair per instalment, so an enrolment with three of them appears three
    // times.
    QList<std::pair<QString, QString>> choisie;
    if (const std::optional<Impaye> l = _ligne_choisie()) choisie.append({l->inscription, l->eleve});
    QList<std::pair<QString, QString>> toutes;
    for (const Impaye& l : lignes) toutes.append({l.inscription, l.eleve});
    auto* page = new relance::Relance(choisie, toutes, this);
    // The choice comes back through this signal, not as a result of open().
    connect(page, &relance::Relance::envoyer, this, [this](const QStringList& inscriptions, const QString& message) {
        _envoyer_la_relance(inscriptions, message);
    });
    page->open();
}

void EcranImpayes::_envoyer_la_relance(const QStringList& inscriptions, const QString& message) {
    if (!file) return;
    const qsizetype n = inscriptions.size();
    Json ids = Json::array();
    for (const QString& i : inscriptions) ids.push_back(i.toStdString());
    api::envoi::Resultat resultat;
    try {
        resultat =
            api::envoi::poser(*client, *file,
                              {.libelle = QStringLiteral("Relance de ") + QString::number(n) +
                                          (n > 1 ? QStringLiteral(" familles") : QStringLiteral(" famille")),
                               .methode = QStringLiteral("POST"),
                               .url = QStringLiteral("/impayes/relancer/"),
                               .corps = Json{{"inscriptions", std::move(ids)}, {"message", message.toStdString()}}});
    } catch (const ErreurApi& e) {
        retour->setText(QStringLiteral("Refusé : ") + e.message());
        return;
    }
    // The detailed count needs a request that went out and an object in reply; otherwise the
    // general label of the result is shown.
    if (resultat.envoye && resultat.charge && resultat.charge->is_object()) {
        const Json& c = *resultat.charge;
        const long long envoyees = valeurs::entier_ou(valeurs::champ(c, "envoyees"), 0);
        // One ending serves both words: 1 gives "1 relance envoyée.", 3 gives "3 relances
        // envoyées.", and a missing count reads as 0.
        const QString s = envoyees > 1 ? QStringLiteral("s") : QString();
        QString ligne = QString::number(envoyees) + QStringLiteral(" relance") + s + QStringLiteral(" envoyée") + s +
                        QLatin1Char('.');
        const Json& sans = valeurs::champ(c, "sans_tuteur");
        if (sans.is_array() && !sans.empty()) {
            QStringList noms;
            // At most five names are written: of seven entries the first five appear. Each one is
            // wrapped in a small object because texte_de reads a field by its key.
            for (std::size_t k = 0; k < sans.size() && k < 5; ++k) noms << valeurs::texte_de(Json{{"v", sans[k]}}, "v");
            ligne += QStringLiteral(" Sans tuteur rattaché : ") + noms.join(QStringLiteral(", ")) + QLatin1Char('.');
        }
        retour->setText(ligne);
    } else {
        retour->setText(resultat.libelle());
    }
    Q_EMIT reseau(resultat.envoye, resultat.envoye ? QString() : QStringLiteral("relance gardée sur ce poste"));
}

}  // namespace ui::etablissement
