/*
 * Fills a dashboard from two sources: the figure cards come from one API read, the charts and the
 * two blocks beneath them from rows of the local mirror. A fill draws the mirror's part first and
 * calls the base last, so the charts do not wait for the figures. The blocks and charts share
 * lues_, a store of rows that lasts for one fill, and the chart step narrows some of its lists in
 * place; the collection block must therefore be drawn before the charts. Rights decide which parts
 * appear, and the chart rows turn from horizontal to vertical when the width is too small.
 */
#include "ui/etablissement/direction.h"

#include "api/annees.h"
#include "api/client.h"
#include "regles/sejour.h"
#include "regles/series/series.h"
#include "regles/terrain/terrain.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/etablissement/etablissement.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <map>

namespace ui::etablissement {

namespace {

using Lignes = std::vector<Json>;

// The spacing set here is read back by _disposer_les_rangees when it works out the width a row
// needs.
QHBoxLayout* rangee() {
    auto* r = new QHBoxLayout;
    r->setSpacing(18);
    return r;
}

}  // namespace

// Insertion order is page order: three chart rows, the day on site, then the collection block.
// Both blocks start hidden, and a fill shows them only when it has something to put in them.
EcranDirection::EcranDirection(api::client::ClientApi* client, const capacites::Capacites* capacites,
                               cache::Cache* cache, QWidget* parent)
    : EcranChiffres(TITRE, VIDE, client, capacites, cache, parent) {
    graphiques_haut = rangee();
    inserer_rangee(graphiques_haut);
    graphiques_bas = rangee();
    inserer_rangee(graphiques_bas);
    graphiques_suite = rangee();
    inserer_rangee(graphiques_suite);
    terrain = new BlocTerrain;
    terrain->hide();
    inserer_bloc(terrain);
    echeancier = new BlocEcheancier;
    echeancier->hide();
    inserer_bloc(echeancier);
    // The rows share the width of the widget that holds the body, so its resizes are the ones to
    // watch.
    corps->parentWidget()->installEventFilter(this);
}

// The event is always passed on to the base: the rows are arranged on the way, and the resize is
// not consumed here.
bool EcranDirection::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == corps->parentWidget() && evenement->type() == QEvent::Resize) _disposer_les_rangees();
    return EcranChiffres::eventFilter(objet, evenement);
}

// Chooses, row by row, between side by side and stacked. It runs on each resize and again after a
// fill, since new cards change the need without any change of width.
void EcranDirection::_disposer_les_rangees() {
    const QMargins marges = corps->contentsMargins();
    const int largeur = corps->parentWidget()->width() - marges.left() - marges.right();
    // With no usable width yet, the directions are left alone; a later resize settles them.
    if (largeur <= 0) return;
    // The cards of a row share its width evenly: side by side, the most demanding one must hold in
    // its share.
    for (QHBoxLayout* rangee : {graphiques_haut, graphiques_bas, graphiques_suite}) {
        int plus_exigeante = 0;
        int cartes_ = 0;
        for (int i = 0; i < rangee->count(); ++i) {
            QWidget* carte = rangee->itemAt(i)->widget();
            if (!carte) continue;
            int voulue = carte->minimumSizeHint().width();
            if (auto* toile = carte->findChild<graphiques::Toile*>()) {
                const QMargins bord = carte->contentsMargins() + carte->layout()->contentsMargins();
                // The chart's own need excludes the card around it, so the margins of the card and
                // of its layout are added before comparing.
                voulue = std::max(voulue, toile->largeur_pour_tout_nommer() + bord.left() + bord.right());
            }
            plus_exigeante = std::max(plus_exigeante, voulue);
            ++cartes_;
        }
        // Three cards, the most demanding at 300, with a spacing of 18 need 3 × 300 + 2 × 18 =
        // 936: at 936 they stay side by side, at 935 they stack. An empty row needs 0 and stays
        // horizontal.
        const int besoin = cartes_ * plus_exigeante + std::max(0, cartes_ - 1) * rangee->spacing();
        const QBoxLayout::Direction sens = besoin > largeur ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (rangee->direction() != sens) rangee->setDirection(sens);
    }
}

// One code of the list is enough. Without a set of rights everything is allowed; with one, an
// empty list of codes is refused.
bool EcranDirection::_peut(const QStringList& codes) const {
    if (!droits) return true;
    return std::any_of(codes.cbegin(), codes.cend(), [&](const QString& c) { return droits->contains(c); });
}

void EcranDirection::peupler(const ecran::Demande& demande) {
    // The rows read once for the fill: the collection block and the charts share them.
    lues_.clear();
    _dessiner_le_terrain(demande);
    // Must come before the charts, which take cancelled payments out of the shared rows; this
    // block works on the full list.
    _dessiner_l_echeancier(demande);
    _dessiner_les_graphiques(demande);
    // Dropped before the base's fill: nothing after this point uses the rows, and every reference
    // returned by _lues ends here.
    lues_.clear();
    EcranChiffres::peupler(demande);
}

// Reads a resource from the mirror the first time and returns the same list afterwards. The key is
// the resource alone, so the school and the years must not change between two clears. Callers keep
// these references while other resources are read, so the container must not move its elements as
// it grows.
const std::vector<Json>& EcranDirection::_lues(const QString& ressource, const QString& ecole,
                                               const QStringList& annees) {
    auto it = lues_.find(ressource);
    if (it == lues_.end())
        it = lues_.emplace(ressource, miroir->lister(ressource, ecole, Json(), QString(), std::nullopt, annees)).first;
    return it->second;
}

Lecture EcranDirection::indicateurs(const ecran::Demande&) {
    auto [v, provenance] = api::etablissement::direction(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));
    using cartes::Indicateur;
    std::vector<Indicateur> haut{Indicateur(QStringLiteral("Élèves"), QString::number(v.eleves)),
                                 Indicateur(QStringLiteral("Classes"), QString::number(v.classes)),
                                 Indicateur(QStringLiteral("Enseignants"), QString::number(v.enseignants))};
    // When the view carries no reste_a_recouvrer, the whole bottom row is left out, the rate
    // included.
    if (!v.reste_a_recouvrer) return Lecture{std::move(haut), {}, v.ecole};
    // A rate the view left out reads as missing, never as 0.
    const QString taux =
        v.taux_recouvrement ? QString::number(*v.taux_recouvrement) + QStringLiteral(" %") : QStringLiteral("\u2014");
    std::vector<Indicateur> bas{
        Indicateur(QStringLiteral("Reste à recouvrer"), francs(v.reste_a_recouvrer), QStringLiteral("alerte")),
        Indicateur(QStringLiteral("Taux de recouvrement"), taux, QStringLiteral("ok"))};
    return Lecture{std::move(haut), std::move(bas), v.ecole};
}

// Picks the school year, turns its enrolments and payments into a monthly series and shows the
// block. Each early way out hides it, so that nothing from the fill before stays on screen.
void EcranDirection::_dessiner_l_echeancier(const ecran::Demande& demande) {
    const QString& ecole = demande.ecole;
    if (!miroir || !client || ecole.isEmpty() || !_peut({QStringLiteral("compta_resultats")})) {
        echeancier->hide();
        return;
    }
    const QStringList annees = annees::ids(*client).value_or(QStringList{});
    const Lignes candidates =
        annees::lignes_regardees(*client, miroir->lister(QStringLiteral("annees-scolaires"), ecole));
    // Points into candidates, which must stay alive and unchanged until the series is computed.
    const Json* annee = nullptr;
    // The first active year wins, whatever its dates.
    for (const Json& a : candidates)
        if (annees::vrai(valeurs::champ(a, "est_active"))) {
            annee = &a;
            break;
        }
    // Without an active year, the latest start is taken. The dates are compared as text, which
    // follows the calendar for year-first dates: "2025-09-01" comes after "2024-09-02". On a tie
    // the first one read stays.
    if (!annee)
        for (const Json& a : candidates)
            if (!annee || valeurs::texte_de(a, "date_debut") > valeurs::texte_de(*annee, "date_debut")) annee = &a;
    if (!annee) {
        echeancier->hide();
        return;
    }
    const auto lister = [&](const QString& r) -> const Lignes& { return _lues(r, ecole, annees); };
    const std::vector<series::Echeance> serie = series::recouvrement_par_mois(
        lister(QStringLiteral("inscriptions")), lister(QStringLiteral("encaissements")), *annee);
    if (serie.empty()) {
        echeancier->hide();
        return;
    }
    echeancier->montrer(serie);
    echeancier->show();
}

// Shows the state of the school's current day. The block is hidden when the year looked at is
// known and not active; when no year is known, that alone does not hide it.
void EcranDirection::_dessiner_le_terrain(const ecran::Demande& demande) {
    const QString& ecole = demande.ecole;
    const std::optional<annees::AnneeRegardee> regardee = client ? annees::regardee(*client) : std::nullopt;
    if (!miroir || ecole.isEmpty() || !_peut(DROITS_TERRAIN) || (regardee && !regardee->active)) {
        terrain->hide();
        return;
    }
    const std::optional<Json> ligne = miroir->lire(QStringLiteral("ecoles"), ecole);
    // These lists are read straight from the mirror, with no list of years, and neither use nor
    // fill lues_. The present moment and the rule are given the same school time zone, so both
    // place the day alike.
    const terrain::Terrain etat =
        terrain::terrain_du_jour(ligne.value_or(Json()), miroir->lister(QStringLiteral("creneaux"), ecole),
                                 miroir->lister(QStringLiteral("seances"), ecole),
                                 jour_de_l_ecole::maintenant(fuseau_ecole::de_l_ecole(miroir, ecole), *horloge),
                                 fuseau_ecole::de_l_ecole(miroir, ecole));
    terrain->carte->toile->dossier = miroir->dossier();
    terrain->montrer(etat);
    terrain->show();
}

// Gathers the cards in cartes_ in reading order, then lays them out. A chart with no data is not
// made at all, so the following ones move up into its place.
void EcranDirection::_dessiner_les_graphiques(const ecran::Demande& demande) {
    // Emptied before the test below, so that without a mirror or a client no chart of an earlier
    // fill remains.
    vider(graphiques_haut);
    vider(graphiques_bas);
    vider(graphiques_suite);
    if (!miroir || !client) return;
    const QString& ecole = demande.ecole;
    const QStringList annees = annees::ids(*client).value_or(QStringList{});
    const std::optional<QDate> jour =
        annees::jour_de_reference(*client, miroir->lister(QStringLiteral("annees-scolaires"), ecole), *horloge);
    const auto lister = [&](const QString& r) -> const Lignes& { return _lues(r, ecole, annees); };
    const QString unite = monnaie::unite();
    QList<QWidget*> cartes_;
    const auto poser = [&](const QString& titre, graphiques::Toile* toile) {
        cartes_ << carte_de_graphique(titre, toile);
    };

    // The pupils in the school on the day read, by the stay rule: one gone or whose enrolment was
    // cancelled is in no class's bar.
    lister(QStringLiteral("eleves"));
    // The read above has put the entry in place; the brackets alone would create an empty list.
    // Because the rows are narrowed here, each later read of "eleves" in this fill, the one for
    // the marks included, gets only the pupils present that day.
    Lignes& eleves = lues_[QStringLiteral("eleves")];
    // Without a reference day, presence is judged on today's date.
    const QDate ce_jour = jour.value_or(jour_de_l_ecole::aujourdhui(*horloge));
    std::erase_if(eleves, [&](const Json& l) { return !sejour::eleve_present(l, ce_jour); });
    if (!eleves.empty())
        poser(QStringLiteral("Effectifs"),
              graphiques::barres(series::repartition(eleves, QStringLiteral("classe_nom"), {}, 12),
                                 QStringLiteral("Élèves par classe")));
    if (_peut({QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement"),
               QStringLiteral("compta_resultats")})) {
        // Cancelled and refunded payments are no money received: taken off the rows read for
        // the fill, in place (the collection block has used them already).
        lister(QStringLiteral("encaissements"));
        Lignes& recus = lues_[QStringLiteral("encaissements")];
        std::erase_if(recus,
                      [](const Json& l) { return series::STATUTS_ANNULES.contains(valeurs::texte_de(l, "statut")); });
        // Tested after the removal: a school whose payments are all cancelled or refunded gets no
        // chart.
        if (!recus.empty())
            poser(QStringLiteral("Encaissements"),
                  graphiques::barres(
                      series::par_mois(recus, QStringLiteral("date_paiement"), QStringLiteral("montant"), 12, jour),
                      QStringLiteral("Douze derniers mois"), nullptr, graphiques::HAUTEUR, unite));
    }
    if (_peut({QStringLiteral("compta_resultats")})) {
        Lignes depenses;
        // The expenses are copied out, so the shared list keeps its other kinds of entries.
        for (const Json& p : lister(QStringLiteral("pieces-comptables")))
            if (valeurs::texte_de(p, "type_piece") == QLatin1String("depense")) depenses.push_back(p);
        if (!depenses.empty()) {
            const series::Couples parts =
                series::repartition(depenses, QStringLiteral("categorie_nom"), QStringLiteral("montant"), 6);
            QStringList libelles;
            std::vector<double> valeurs_;
            // Both lists are filled in step: a label and its value share the same index.
            for (const auto& [l, v] : parts) {
                libelles << l;
                valeurs_.push_back(v);
            }
            poser(QStringLiteral("Dépenses"),
                  graphiques::dessiner(QStringLiteral("disque"), libelles,
                                       {series::Serie{QStringLiteral("Dépenses"), valeurs_, {}}}, {},
                                       QStringLiteral("Par catégorie"), unite));
        }
    }
    const Lignes& absences = lister(QStringLiteral("absences"));
    if (!absences.empty())
        poser(QStringLiteral("Absences"),
              graphiques::barres(series::par_jour(absences, QStringLiteral("date"), 14, jour),
                                 QStringLiteral("Quatorze derniers jours")));
    const Lignes& classes = lister(QStringLiteral("classes"));
    // Listed without a school, which _lues cannot do since it passes the one of the demand.
    const Lignes niveaux = miroir->lister(QStringLiteral("niveaux"));
    const std::map<QString, const Lignes*> autres_lignes{{QStringLiteral("classes"), &classes},
                                                         {QStringLiteral("niveaux"), &niveaux}};
    static const Lignes AUCUNE;
    // The callback returns a reference, so an unknown name needs an empty list that outlives the
    // call, hence the static one.
    const series::Autres autres([&](const QString& nom) -> const Lignes& {
        const auto it = autres_lignes.find(nom);
        return it == autres_lignes.end() ? AUCUNE : *it->second;
    });
    // Without any recorded sex the split says nothing: no chart.
    const bool sexes = std::any_of(eleves.cbegin(), eleves.cend(), [](const Json& l) {
        return !valeurs::texte_de(l, "sexe_libelle").isEmpty() || !valeurs::texte_de(l, "sexe").isEmpty();
    });
    const series::Donnees niveaux_sexe = sexes ? series::eleves_par_niveau_et_sexe(eleves, autres) : series::Donnees{};
    if (!niveaux_sexe.vide())
        poser(QStringLiteral("Effectifs par niveau"),
              graphiques::barres_empilees(niveaux_sexe.libelles, niveaux_sexe.barres,
                                          QStringLiteral("Garçons et filles"), nullptr, niveaux_sexe.unite, true));
    // Only the right counts here: unlike the day on site, this chart is not withheld when the year
    // looked at is inactive.
    if (_peut(DROITS_TERRAIN)) {
        const auto [semaine, seances] = series::seances_de_la_semaine(lister(QStringLiteral("seances")), jour);
        if (!seances.vide())
            poser(QStringLiteral("Séances"), graphiques::disque(seances.couples(), semaine, nullptr, {}, seances.tons));
    }
    // A mark weighs only where its pupil's stay covers its day, as on the server.
    const auto [periode, moyennes] = series::moyennes_de_la_derniere_periode(
        sejour::notes_tenues(lister(QStringLiteral("notes")), lister(QStringLiteral("evaluations")),
                             lister(QStringLiteral("eleves")), lister(QStringLiteral("inscriptions"))),
        lister(QStringLiteral("evaluations")), lister(QStringLiteral("periodes")), jour,
        lister(QStringLiteral("bulletins")));
    if (!moyennes.vide())
        poser(QStringLiteral("Moyennes par classe"),
              graphiques::repartition(moyennes.couples(), periode, nullptr, QStringLiteral(" /20")));

    QHBoxLayout* rangees[] = {graphiques_haut, graphiques_bas, graphiques_suite};
    // Three cards to a row: indexes 0 to 2 go to the first, 3 to 5 to the second, the rest to the
    // third. Five charts thus give rows of 3, 2 and 0. The bound keeps the index within the array
    // should more charts be added.
    for (int r = 0; r < cartes_.size(); ++r) rangees[std::min(r / 3, 2)]->addWidget(cartes_[r], 1);
    _disposer_les_rangees();
    // The charts are made after the blocks beneath them: Tab reaches them in the page's order,
    // before the day on site.
    // (the chain is tied from a widget that takes the keyboard: the last one before the blocks)
    QWidget* precedente = terrain->previousInFocusChain();
    // The focus chain is a ring, so walking back without meeting a widget that takes Tab ends at
    // terrain itself; the first chart is then tied to nothing before it.
    while (precedente && precedente != terrain && !(precedente->focusPolicy() & Qt::TabFocus))
        precedente = precedente->previousInFocusChain();
    if (precedente == terrain) precedente = nullptr;
    for (QWidget* carte : cartes_)
        for (graphiques::Toile* toile : carte->findChildren<graphiques::Toile*>()) {
            // The walk back may have stopped on the very chart being tied, and a widget must not
            // be tied to itself.
            if (precedente && precedente != toile) QWidget::setTabOrder(precedente, toile);
            precedente = toile;
        }
}

}  // namespace ui::etablissement
