/*
 * Lays door cards over a table of set-up steps and leaves vertical scrolling to the page's body.
 * Each fetch redraws the doors that ouvrables allows, then reads the steps and builds the
 * subtitle; once the base has filled the table, its height is set from its rows. Since the table
 * shows no vertical scroll bar of its own, changes of focus and moves of the current cell are
 * turned into scrolls of the body.
 */
#include "ui/etablissement/configuration.h"

#include "api/etablissement.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::etablissement {

using api::etablissement::Etape;

// --- The summary card --------------------------------------------------------------------------

widgets::Carte* carte_porte(const QString& titre, const QString& phrase, const QString& chiffre,
                            std::function<void()> ouvrir) {
    // Made without a parent: adding the card to a grid gives it to the widget that carries the
    // grid. Its labels and button belong to the card and go with it.
    auto* carte = new widgets::Carte(titre);
    // Every text wraps, so that the longest word, not the longest text, bounds the card's width:
    // the three columns stay equal in a small window whatever the title or the figure.
    if (QLabel* t = carte->etiquette_titre) t->setWordWrap(true);
    if (!chiffre.isEmpty()) {
        auto* figure = new QLabel(chiffre, carte);
        figure->setObjectName(QStringLiteral("Chiffre"));
        figure->setTextFormat(Qt::PlainText);
        figure->setWordWrap(true);
        carte->ajouter(figure);
    }
    auto* texte = new QLabel(phrase, carte);
    texte->setObjectName(QStringLiteral("SousTitre"));
    texte->setTextFormat(Qt::PlainText);
    texte->setWordWrap(true);
    carte->ajouter(texte);
    auto* bouton = new QPushButton(QStringLiteral("Ouvrir"), carte);
    bouton->setProperty("role", QStringLiteral("discret"));
    // The visible text is the same on every card, so a screen reader is given the title too, as in
    // "Ouvrir Cycles".
    bouton->setAccessibleName(QStringLiteral("Ouvrir ") + titre);
    // The card is the connection's context, so the handler goes with it. Calling an empty
    // std::function throws, hence the test.
    QObject::connect(bouton, &QPushButton::clicked, carte, [ouvrir = std::move(ouvrir)](bool) {
        if (ouvrir) ouvrir();
    });
    auto* rangee = new QHBoxLayout();
    rangee->addStretch(1);
    rangee->addWidget(bouton);
    carte->ajouter_rangee(rangee);
    return carte;
}

QList<widgets::Carte*> poser_les_portes(QGridLayout* grille, const QList<Porte>& portes,
                                        const std::optional<QSet<QString>>& ouvrables, int par_rangee,
                                        const std::function<widgets::Carte*(const Porte&)>& carte) {
    // takeAt(0) moves the remaining items down, so the first is taken until none is left. It hands
    // over the layout item only: the widget and the item are released separately.
    while (grille->count() > 0) {
        QLayoutItem* item = grille->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Out of sight and out of the focus chain at once; gone at the next pass of the loop.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QList<widgets::Carte*> posees;
    int rang = 0;
    int colonne = 0;
    for (const Porte& p : portes) {
        // No list at all allows every door, while an empty list allows none. A refused door moves
        // neither rang nor colonne, so it leaves no hole: with 3 to a row, four allowed doors land
        // at (0,0), (0,1), (0,2) and (1,0).
        if (ouvrables && !ouvrables->contains(p.code)) continue;
        widgets::Carte* c = carte(p);
        grille->addWidget(c, rang, colonne);
        posees.append(c);
        if (++colonne == par_rangee) {
            colonne = 0;
            ++rang;
        }
    }
    // Columns left empty get their stretch too, so a lone card keeps to its share instead of
    // taking the whole width.
    for (int i = 0; i < par_rangee; ++i) grille->setColumnStretch(i, 1);
    return posees;
}

// To be called once per screen, when its body is built: each call adds another connection and
// another spacing at the bottom. The connection ends with the screen.
void suivre_le_clavier(ecran::EcranMetier* ecran) {
    QObject::connect(qApp, &QApplication::focusChanged, ecran, [ecran](QWidget*, QWidget* maintenant) {
        // The signal is application-wide, and the new widget is null when no widget has the focus
        // any more. The ancestor test also makes the mapTo below valid.
        if (!maintenant || !ecran->contenu->isAncestorOf(maintenant) || !maintenant->isVisible()) return;
        // A card's whole frame when it fits, then the widget itself in any case.
        for (QWidget* w = maintenant->parentWidget(); w && w != ecran->contenu; w = w->parentWidget())
            if (qobject_cast<widgets::Carte*>(w)) {
                ecran->defilement->ensureWidgetVisible(w, 0, 8);
                break;
            }
        ecran->defilement->ensureWidgetVisible(maintenant, 8, 8);
        // A margin of half the height plus the button's room, taken around the centre, keeps that
        // room free above and below the widget. Were the room 60, a widget 40 high would get a
        // margin of 80, a band of 160. The step is skipped when such a band would not fit in the
        // viewport.
        if (maintenant->height() < ecran->defilement->viewport()->height() - 2 * HAUTEUR_DU_BOUTON_FLOTTANT) {
            const QPoint centre = maintenant->mapTo(ecran->contenu, maintenant->rect().center());
            ecran->defilement->ensureVisible(centre.x(), centre.y(), 8,
                                             maintenant->height() / 2 + HAUTEUR_DU_BOUTON_FLOTTANT);
        }
    });
    ecran->corps->addSpacing(HAUTEUR_DU_BOUTON_FLOTTANT - ecran::MARGES_CORPS[3]);
}

// --- The set-up screen -------------------------------------------------------------------------

namespace {

// Called while the base is still being constructed, so it may read static members only.
Reglages reglages_de_la_configuration() {
    Reglages r;
    r.titre = EcranConfiguration::TITRE;
    r.colonnes = EcranConfiguration::COLONNES();
    r.vide = EcranConfiguration::VIDE;
    return r;
}

}  // namespace

// The order is a contract with cellules(), which returns one value per column in the same order.
const QStringList& EcranConfiguration::COLONNES() {
    static const QStringList c = {QStringLiteral("Étape"), QStringLiteral("État"), QStringLiteral("Détail"),
                                  QStringLiteral("Portée")};
    return c;
}

// List order is reading order. The code is both what ouvrables is matched against and what
// ouvrir_entree carries.
const QList<Porte>& EcranConfiguration::ENTREES() {
    static const QList<Porte> e = {
        {QStringLiteral("r:cycles"), QStringLiteral("Cycles"),
         QStringLiteral("Premier cycle, second cycle, lycée, professionnel\u2026")},
        {QStringLiteral("r:niveaux"), QStringLiteral("Niveaux"),
         QStringLiteral("Les années d'études, cycle par cycle.")},
        {QStringLiteral("r:filieres"), QStringLiteral("Filières"),
         QStringLiteral("Séries et spécialités du lycée et du professionnel.")},
        {QStringLiteral("r:matieres"), QStringLiteral("Matières"),
         QStringLiteral("Le référentiel des matières enseignées.")},
        {QStringLiteral("r:matieres-niveau"), QStringLiteral("Coefficients"),
         QStringLiteral("Quelle matière à quel niveau, avec quel poids.")},
        {QStringLiteral("r:postes"), QStringLiteral("Postes"),
         QStringLiteral("Les fonctions du personnel administratif.")},
        {QStringLiteral("r:roles"), QStringLiteral("Rôles"), QStringLiteral("Qui voit quoi, qui peut modifier quoi.")},
        {QStringLiteral("r:formules-moyenne"), QStringLiteral("Moyennes"),
         QStringLiteral("Comment se compose la moyenne d'une matière.")},
        {QStringLiteral("r:seuils-passage"), QStringLiteral("Seuils de passage"),
         QStringLiteral("La moyenne qu'il faut, cycle par cycle.")},
    };
    return e;
}

EcranConfiguration::EcranConfiguration(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                                       cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_de_la_configuration(), client_, capacites_, cache_, parent) {
    monter();
    zone_portes = new QWidget(contenu);
    zone_portes->setObjectName(QStringLiteral("PortesConfiguration"));
    grille = new QGridLayout(zone_portes);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(18);
    grille->setVerticalSpacing(18);
    // Must precede the first drawing of the cards, which compares the places of zone_portes and
    // tableau in corps to choose the Tab order.
    corps->insertWidget(0, zone_portes);
    _dessiner_les_cartes();
    suivre_le_clavier(this);
    // The doors have no fold: on a short screen the steps' first rows come first, the doors below.
    poser_vue_d_ensemble(zone_portes, nullptr, std::nullopt, true);
    // The step the arrows reach stays in the body's view.
    connect(tableau->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& courant) {
        const int rang = courant.row();
        const int colonne = courant.column();
        // The row is -1 when there is no current cell left, for instance once the table is
        // emptied.
        if (rang < 0) return;
        const QRect r = tableau->visualRect(tableau->model()->index(rang, std::max(colonne, 0)));
        const QPoint centre = tableau->viewport()->mapTo(contenu, r.center());
        defilement->ensureVisible(centre.x(), centre.y(), 8, r.height() / 2 + HAUTEUR_DU_BOUTON_FLOTTANT);
    });
}

// The order matters: the height is measured on the rows the base has just filled in.
void EcranConfiguration::peupler(const ecran::Demande& demande) {
    EcranListe::peupler(demande);
    _ajuster_le_tableau();
}

void EcranConfiguration::_ajuster_le_tableau() {
    // Header, rows, both frame edges and the horizontal bar if it shows: a header of 30, nine rows
    // of 40, a frame of 1 and a bar of 14 give 30 + 360 + 2 + 14 = 406. With every row in sight,
    // the vertical bar can be turned off.
    const int barre = tableau->horizontalScrollBar()->isVisible() ? tableau->horizontalScrollBar()->height() : 0;
    const int hauteur =
        tableau->horizontalHeader()->height() + tableau->verticalHeader()->length() + 2 * tableau->frameWidth() + barre;
    tableau->setMinimumHeight(hauteur);
    tableau->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void EcranConfiguration::_dessiner_les_cartes() {
    cartes = poser_les_portes(grille, ENTREES(), ouvrables, PAR_RANGEE, [this](const Porte& p) {
        return carte_porte(p.titre, p.phrase, QString(), [this, code = p.code] { Q_EMIT ouvrir_entree(code); });
    });
    // Tab reads as the eye does, whatever the order the widgets were made in: the doors, then the
    // steps; the steps first when the doors went below them.
    const bool dessous = corps->indexOf(zone_portes) > corps->indexOf(tableau);
    QWidget* avant = dessous ? tableau : nullptr;
    for (widgets::Carte* c : std::as_const(cartes))
        for (QPushButton* b : c->findChildren<QPushButton*>()) {
            if (avant) QWidget::setTabOrder(avant, b);
            avant = b;
        }
    if (avant && !dessous) QWidget::setTabOrder(avant, tableau);
}

// The year and the next step vanish together with their separators when empty: a finished set-up
// with no year reads "École · 9 étapes sur 9 — 100 %".
QString EcranConfiguration::sous_titre(const api::etablissement::Configuration& etat) {
    QString t = etat.ecole;
    if (!etat.annee.isEmpty()) t += QStringLiteral(" \u00B7 ") + etat.annee;
    t += QStringLiteral(" \u00B7 ") + QString::number(etat.faites) + QStringLiteral(" étapes sur ") +
         QString::number(etat.total) + QStringLiteral(" \u2014 ") + QString::number(etat.taux) + QStringLiteral(" %");
    if (!etat.suivante.isEmpty()) t += QStringLiteral(" \u00B7 prochaine : ") + etat.suivante;
    return t;
}

// The doors are redrawn before the request, so they follow the current ouvrables whatever becomes
// of the read.
std::pair<std::vector<Etape>, QString> EcranConfiguration::aller_chercher(const ecran::Demande&) {
    _dessiner_les_cartes();
    auto [etat, provenance] = api::etablissement::configuration(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    if (etat.etapes.isEmpty()) return {{}, QString()};
    return {std::vector<Etape>(etat.etapes.begin(), etat.etapes.end()), sous_titre(etat)};
}

// Being done outranks being blocking: a finished step is "ok" even when indispensable. One to do,
// blocking and without detail gives its title, "À faire" in the "erreur" tone, its explanation,
// then "Indispensable".
std::vector<Valeur> EcranConfiguration::cellules(const Etape& e) const {
    const QString ton = e.fait       ? QStringLiteral("ok")
                        : e.bloquant ? QStringLiteral("erreur")
                                     : QStringLiteral("alerte");
    return {tableau::Cellule{.texte = e.titre, .fort = true},
            tableau::Cellule{.texte = e.fait ? QStringLiteral("Fait") : QStringLiteral("À faire"), .ton = ton},
            e.detail.isEmpty() ? e.explication : e.detail,
            e.bloquant ? QStringLiteral("Indispensable") : QStringLiteral("Confort")};
}

}  // namespace ui::etablissement
