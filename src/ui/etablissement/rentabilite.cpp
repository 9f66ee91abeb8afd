// The profitability screen: its layout, its load, the summary cards, the income statement, the
// two charts, the break-even tiles and the class table.
#include "ui/etablissement/rentabilite.h"

#include "api/capacites.h"
#include "socle/monnaie.h"
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/simulateur.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui::etablissement {

using api::etablissement::ClasseRentable;
using api::etablissement::Rentabilite;

namespace {

const QString TIRET = QStringLiteral("\u2014");
const QString POINT_MEDIAN = QStringLiteral(" \u00B7 ");
const QString MOINS = QStringLiteral("\u2212");
const QString PHRASE_SEUIL = QStringLiteral("Le nombre d'élèves qui, au tarif moyen de l'école, couvre les charges que "
                                            "les ventes et recettes ne couvrent pas.");
const QString SANS_SEUIL = QStringLiteral("Aucun élève inscrit : le seuil se calcule sur le tarif moyen des inscrits.");

// Plain text is forced so that a name containing markup characters is shown as it is. The style
// becomes the object name, by which a style sheet can select the label.
QLabel* etiquette(const QString& texte, const QString& style = QString()) {
    auto* l = new QLabel(texte);
    l->setTextFormat(Qt::PlainText);
    if (!style.isEmpty()) l->setObjectName(style);
    return l;
}

QString encre(const QString& ton) { return widgets::couleurs_du_ton(ton).first; }

// An absent number shows a dash; a real zero shows "0".
QString compte(std::optional<long long> n) { return n ? QString::number(*n) : TIRET; }

// Empties a grid: every item taken out, its widget handed to deferred deletion.
void vider_grille(QGridLayout* grille) {
    // Taking item 0 moves the rest up, until takeAt returns null. The layout item is ours to
    // delete once taken out, but deleting it does not delete its widget, which is why the widget
    // is dealt with first.
    while (QLayoutItem* item = grille->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// The separator appears only between two texts that are both filled; with one empty, the other is
// returned alone.
QString joindre(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + POINT_MEDIAN + b;
}

}  // namespace

// Divides a yearly amount by the number of months, rounding to the nearest unit and an exact half
// to the even neighbour, all in integers. 30 over 12 is 2.5 and gives 2; 42 over 12 is 3.5 and
// gives 4; -42 gives -4. Zero or negative `mois` counts as 12, which also rules out a division by
// zero.
long long EcranRentabilite::_au_mois(long long annuel, long long mois) {
    const long long m = mois > 0 ? mois : 12;
    long long q = annuel / m;
    const long long reste = annuel % m;
    // Twice the remainder is compared with the divisor, which avoids fractions. The remainder has
    // the sign of the amount, so its absolute value is used.
    const long long double_reste = 2 * (reste < 0 ? -reste : reste);
    // Integer division truncates towards zero, so the correction goes away from zero. The
    // direction comes from `annuel` and not from `q`: -7 over 12 gives a quotient of 0, which has
    // no sign, and must become -1.
    if (double_reste > m || (double_reste == m && q % 2 != 0)) q += annuel < 0 ? -1 : 1;
    return q;
}

// The order here is the order of the cells built in `_poser_classes`; the two lists have to change
// together.
const QStringList& EcranRentabilite::COLONNES() {
    static const QStringList c = {QStringLiteral("Classe"),        QStringLiteral("Élèves"),
                                  QStringLiteral("Minimum"),       QStringLiteral("Tarif par élève"),
                                  QStringLiteral("Scolarité due"), QStringLiteral("Part des charges"),
                                  QStringLiteral("Marge")};
    return c;
}

// Builds the fixed frame once, with empty layouts where figures and charts go; `peupler` fills
// these at each load and never rebuilds the frame.
EcranRentabilite::EcranRentabilite(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                                   cache::Cache* cache_, QWidget* parent)
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    corps->setSpacing(18);
    // `vide` and `contenu` take turns: `peupler` shows one and hides the other.
    vide = discret(AUCUNE_ANNEE);
    vide->hide();
    corps->addWidget(vide);

    contenu = new QWidget();
    auto* colonne = new QVBoxLayout(contenu);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(18);

    // The sentence and the three summary cards, one block.
    zone_chiffres = new QWidget(contenu);
    auto* chiffres = new QVBoxLayout(zone_chiffres);
    chiffres->setContentsMargins(0, 0, 0, 0);
    chiffres->setSpacing(18);
    phrase = discret(QString());
    chiffres->addWidget(phrase);
    blocs = new widgets::GrilleDeCartes(zone_chiffres);
    chiffres->addWidget(blocs);
    colonne->addWidget(zone_chiffres);

    // Created here but placed further down, in the row it shares with the yearly chart.
    detail = new widgets::Carte(QStringLiteral("Ce que l'école gagne vraiment"));
    grille_detail = new QGridLayout();
    grille_detail->setHorizontalSpacing(24);
    grille_detail->setVerticalSpacing(8);
    detail->ajouter_rangee(grille_detail);
    // The stretch takes the spare height when the neighbouring card is taller, so the lines stay
    // together at the top.
    detail->corps->addStretch(1);

    mensuel = new widgets::Carte(QStringLiteral("Mois par mois"));
    mensuel->ajouter(discret(QStringLiteral("Scolarité due, encaissée, et charges de chaque mois ; la courbe est le "
                                            "résultat du mois. Cliquez la légende pour masquer une série.")));
    // Only a place for the chart: `_poser_graphiques` empties and refills it, while the card and
    // its sentence stay.
    graphique_mensuel = new QVBoxLayout();
    mensuel->ajouter_rangee(graphique_mensuel);
    colonne->addWidget(mensuel);

    annuel = new widgets::Carte(QStringLiteral("D'une année à l'autre"));
    graphique_annuel = new QVBoxLayout();
    annuel->ajouter_rangee(graphique_annuel);
    zone_annees = new QWidget(contenu);
    auto* rangee = new QHBoxLayout(zone_annees);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(18);
    // The two cards share the width three to two. A hidden widget takes no room in a box layout,
    // so without any history the income statement gets the whole row.
    rangee->addWidget(annuel, 3);
    rangee->addWidget(detail, 2);
    colonne->addWidget(zone_annees);

    // Made without a parent; adding it to the column gives it one. Its visibility is decided at
    // each load.
    simulateur = new Simulateur();
    colonne->addWidget(simulateur);

    seuil = new widgets::Carte(QStringLiteral("Seuil de rentabilité"));
    grille_seuil = new QGridLayout();
    grille_seuil->setHorizontalSpacing(24);
    grille_seuil->setVerticalSpacing(4);
    seuil->ajouter_rangee(grille_seuil);
    seuil_phrase = discret(PHRASE_SEUIL);
    seuil->ajouter(seuil_phrase);
    colonne->addWidget(seuil);

    par_classe = new widgets::Carte(QStringLiteral("Par classe"));
    par_classe->ajouter(discret(QStringLiteral("chaque classe porte une part égale des charges")));
    tableau = new QTableWidget(0, static_cast<int>(COLONNES().size()));
    ::tableau::habiller(tableau, COLONNES(), 0);
    tableau->setMinimumHeight(240);
    par_classe->ajouter(tableau);
    colonne->addWidget(par_classe, 1);

    corps->addWidget(contenu, 1);
    // The figures, the charts, the simulator and the break-even have no fold: on a short screen
    // the classes' first rows come first, then as many of them above as leave those rows in view,
    // in this order, the others below.
    poser_tableau_principal(tableau);
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The class card is absent from the list because it holds the main table set just
    // above.
    for (QWidget* bloc : {zone_chiffres, static_cast<QWidget*>(mensuel), zone_annees, static_cast<QWidget*>(simulateur),
                          static_cast<QWidget*>(seuil)})
        poser_vue_d_ensemble(bloc, nullptr, std::nullopt, true);

    // The control that takes the keyboard comes into view, wherever the focus came from (the
    // scroll area itself only follows a Tab pressed inside it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* maintenant) {
        // The new focus widget is null when the application loses the focus, hence the first test.
        // Widgets outside `contenu`, such as those of other screens, are ignored because the
        // signal covers the whole application.
        if (maintenant && defilement && contenu->isAncestorOf(maintenant)) defilement->ensureWidgetVisible(maintenant);
    });
}

// Loads the figures, then fills the blocks from top to bottom. If the call throws, none of the
// lines after it has run and the screen keeps what it showed.
void EcranRentabilite::peupler(const ecran::Demande&) {
    auto [lu, provenance] = api::etablissement::rentabilite(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    // The figures are kept in `etat`, and `r` refers to that stored value, not to the local one.
    etat = lu;
    const Rentabilite& r = *etat;
    // Without a computed year only the school's name is given and the content is hidden. The
    // blocks still hold the previous figures, out of sight, until a computed load fills them
    // again.
    if (!r.calculee()) {
        preciser(r.ecole);
        contenu->hide();
        vide->show();
        return;
    }
    vide->hide();
    contenu->show();
    preciser(joindre(r.ecole, r.annee_libelle));
    phrase->setText(
        QStringLiteral("Sur douze mois à partir de la rentrée. Les mois passés comptent ce qui a eu lieu "
                       "(fiches de paie, dépenses) ; les mois à venir, ce qui est prévu (salaires, dépenses "
                       "récurrentes). Déjà réalisé : ") +
        francs(r.charges_realisees) + QStringLiteral(" de charges sur ") + francs(r.charges) + QStringLiteral("."));

    // The cards are built anew at each load. The amounts come ready from `r`; no total is computed
    // here.
    blocs->poser({_bloc(QStringLiteral("Produits de l'année"), francs(r.produits), QString(),
                        {{QStringLiteral("Scolarité due"), francs(r.scolarite_due), QString()},
                         {QStringLiteral("Ventes"), francs(r.ventes), QString()},
                         {QStringLiteral("Autres recettes"), francs(r.recettes), QString()},
                         {QStringLiteral("Scolarité encaissée"), francs(r.scolarite_encaissee), QString()}}),
                  _bloc(QStringLiteral("Charges de l'année"), francs(r.charges), QString(),
                        {{QStringLiteral("Salaires bruts"), francs(r.salaires_bruts), QString()},
                         {QStringLiteral("Charges patronales"), francs(r.charges_patronales), QString()},
                         {QStringLiteral("Dépenses"), francs(r.depenses), QString()}}),
                  _bloc(QStringLiteral("Résultat"), francs(r.resultat), _ton_du_signe(r.resultat),
                        {{QStringLiteral("Avec ce qui est encaissé"), francs(r.resultat_encaisse),
                          r.resultat_encaisse < 0 ? QStringLiteral("erreur") : QString()}},
                        QStringLiteral("si toute la scolarité due est payée"))});

    _poser_detail(r);
    _poser_graphiques(r);
    // The order of the tests matters: the projection is optional and may be read only once it is
    // known to be present, and `capacites` may be null. All the conditions must hold, otherwise
    // the simulator is hidden and not given any data.
    const bool projeter =
        r.projection && capacites && capacites->sert(QStringLiteral("projection")) && r.projection->utilisable();
    if (projeter) simulateur->poser(*r.projection);
    simulateur->setVisible(projeter);
    _poser_seuil(r);
    _poser_classes(r.classes);
}

// Builds a summary card with one line per detail under its main figure. An empty tone leaves the
// default colour.
widgets::CarteChiffre* EcranRentabilite::_bloc(const QString& titre, const QString& valeur, const QString& ton,
                                               const std::vector<Detail>& details, const QString& precision) {
    auto* carte = new widgets::CarteChiffre(titre, valeur, QString(), precision, ton, QString());
    for (const auto& [libelle, montant, teinte] : details) carte->corps->addLayout(_ligne(libelle, montant, teinte));
    return carte;
}

// Returns a layout that has no parent yet; the labels get theirs when the caller adds the layout
// to a card.
QHBoxLayout* EcranRentabilite::_ligne(const QString& libelle, const QString& valeur, const QString& ton) {
    auto* ligne = new QHBoxLayout();
    ligne->setSpacing(12);
    // In a narrow card the label wraps and the amount stays whole.
    QLabel* nom = etiquette(libelle, QStringLiteral("SousTitre"));
    nom->setWordWrap(true);
    ligne->addWidget(nom, 1);
    QLabel* montant = etiquette(valeur);
    montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With the Minimum policy the label's size hint is its lower bound, so the squeeze falls on
    // the wrapping label beside it.
    montant->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    if (!ton.isEmpty()) montant->setStyleSheet(QStringLiteral("color: ") + encre(ton) + QLatin1Char(';'));
    ligne->addWidget(montant);
    return ligne;
}

// Rebuilds the income statement as a grid: operator, label, amount per year, amount per month. Row
// 0 holds the headings, which is why the loop starts at column 2 and the lines at row 1.
void EcranRentabilite::_poser_detail(const Rentabilite& r) {
    vider_grille(grille_detail);
    // Zero months means twelve, as in `_au_mois`.
    const long long mois = r.mois != 0 ? r.mois : 12;
    for (int colonne = 2; colonne <= 3; ++colonne) {
        QLabel* tete = etiquette(colonne == 2 ? QStringLiteral("PAR AN") : QStringLiteral("PAR MOIS"),
                                 QStringLiteral("Etiquette"));
        tete->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grille_detail->addWidget(tete, 0, colonne);
    }
    struct Rang {
        QString operateur;
        QString libelle;
        long long montant;
        QString ton;
    };
    // The result is the one received, not a subtraction made here.
    const Rang rangs[] = {
        {QString(), QStringLiteral("Produits de l'année"), r.produits, QString()},
        {MOINS, QStringLiteral("Salaires bruts"), r.salaires_bruts, QString()},
        {MOINS, QStringLiteral("Charges patronales (INPS)"), r.charges_patronales, QString()},
        {MOINS, QStringLiteral("Dépenses"), r.depenses, QString()},
        {QStringLiteral("="), QStringLiteral("Résultat"), r.resultat, _ton_du_signe(r.resultat)},
    };
    int ligne = 1;
    for (const Rang& rang : rangs) {
        // The fifth and last line is the result, set in the title style. Adding a line to `rangs`
        // means changing this number.
        const bool dernier = ligne == 5;
        grille_detail->addWidget(etiquette(rang.operateur, QStringLiteral("SousTitre")), ligne, 0);
        QLabel* libelle = etiquette(rang.libelle, dernier ? QStringLiteral("TitreCarte") : QStringLiteral("SousTitre"));
        // A narrow card wraps its labels rather than cut them; the amounts stay whole.
        libelle->setWordWrap(true);
        grille_detail->addWidget(libelle, ligne, 1);
        // Each monthly amount is rounded on its own, so the monthly column may not add up exactly.
        // Products of 100, three charges of 30 and a result of 10 give, over 12 months, 8, 2, 2, 2
        // and 1, whereas 8 less 6 is 2.
        const long long montants[] = {rang.montant, _au_mois(rang.montant, mois)};
        for (int i = 0; i < 2; ++i) {
            QLabel* l = etiquette(francs(montants[i]));
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!rang.ton.isEmpty())
                l->setStyleSheet(QStringLiteral("color: ") + encre(rang.ton) + QStringLiteral("; font-weight: 600;"));
            grille_detail->addWidget(l, ligne, 2 + i);
        }
        ++ligne;
    }
    // The label column takes the spare width, which keeps the amounts against the right edge.
    grille_detail->setColumnStretch(1, 1);
}

// Redraws both charts from scratch. Each card is hidden when its list is empty, and its chart is
// then not built.
void EcranRentabilite::_poser_graphiques(const Rentabilite& r) {
    vider(graphique_mensuel);
    vider(graphique_annuel);
    mensuel->setVisible(!r.par_mois.isEmpty());
    annuel->setVisible(!r.historique.isEmpty());
    // Names go through UTF-8 because they carry accents; tones are plain ASCII codes.
    const auto serie = [](const char* nom, std::vector<double> valeurs, const char* ton) {
        return series::Serie{QString::fromUtf8(nom), std::move(valeurs), QString::fromLatin1(ton)};
    };
    if (!r.par_mois.isEmpty()) {
        QStringList libelles;
        std::vector<double> du, encaisse, charges, resultat;
        for (const api::etablissement::MoisRentable& m : r.par_mois) {
            // A month without a label shows its number.
            libelles << (m.libelle.isEmpty() ? QString::number(m.mois) : m.libelle);
            du.push_back(static_cast<double>(m.du));
            // The monthly "Encaissé" bar adds the other receipts to the tuition collected: 500 and
            // 120 draw a bar of 620. The yearly chart below takes its `encaisse` as it comes.
            encaisse.push_back(static_cast<double>(m.encaisse + m.autres));
            charges.push_back(static_cast<double>(m.charges));
            resultat.push_back(static_cast<double>(m.resultat));
        }
        auto* toile = graphiques::barres_et_courbes(
            libelles,
            {serie("Scolarité due", du, "faible"), serie("Encaissé", encaisse, "ok"),
             serie("Charges", charges, "erreur")},
            {serie("Résultat", resultat, "accent")}, QString(), nullptr, monnaie::unite(), 300, false);
        // The chart stays out of the keyboard's path: Tab passes over it, and it cannot trigger
        // the scrolling that follows the focus.
        toile->setFocusPolicy(Qt::NoFocus);
        graphique_mensuel->addWidget(toile);
    }
    if (!r.historique.isEmpty()) {
        QStringList libelles;
        std::vector<double> produits, charges, encaisse, resultat;
        for (const api::etablissement::AnneeRentable& a : r.historique) {
            // The label of the year if there is one, otherwise its `annee` value.
            libelles << (a.libelle.isEmpty() ? a.annee : a.libelle);
            produits.push_back(static_cast<double>(a.produits));
            charges.push_back(static_cast<double>(a.charges));
            encaisse.push_back(static_cast<double>(a.encaisse));
            resultat.push_back(static_cast<double>(a.resultat));
        }
        auto* toile = graphiques::barres_et_courbes(
            libelles,
            {serie("Produits", produits, "ok"), serie("Charges", charges, "erreur"),
             serie("Encaissé", encaisse, "faible")},
            {serie("Résultat", resultat, "accent")}, QString(), nullptr, monnaie::unite(), graphiques::HAUTEUR, false);
        toile->setFocusPolicy(Qt::NoFocus);
        graphique_annuel->addWidget(toile);
    }
}

// Fills the break-even tiles, one per column, caption above and value below.
void EcranRentabilite::_poser_seuil(const Rentabilite& r) {
    vider_grille(grille_seuil);
    // Without a minimum the tiles stay cleared and the sentence explains why. The other path sets
    // the normal sentence again, since an earlier load may have replaced it.
    if (!r.eleves_minimum) {
        seuil_phrase->setText(SANS_SEUIL);
        return;
    }
    seuil_phrase->setText(PHRASE_SEUIL);
    // A margin of zero counts as above the threshold, and so does an absent one, whose tile then
    // shows a dash. With a margin of -4 the tile switches to "Il en manque" and shows
    // `eleves_manquants` in the error colour.
    const bool au_dessus = r.marge_eleves.value_or(0) >= 0;
    struct Tuile {
        QString legende;
        QString valeur;
        bool chiffre;
        QString ton;
    };
    const Tuile tuiles[] = {
        {QStringLiteral("Élèves minimum"), compte(r.eleves_minimum), true, QString()},
        {QStringLiteral("Élèves inscrits"), compte(r.effectif), true, QString()},
        {au_dessus ? QStringLiteral("Au-dessus du seuil") : QStringLiteral("Il en manque"),
         compte(au_dessus ? r.marge_eleves : r.eleves_manquants), true,
         au_dessus ? QStringLiteral("ok") : QStringLiteral("erreur")},
        {QStringLiteral("Par élève"),
         QStringLiteral("rapporte ") + francs(r.produit_par_eleve) + QStringLiteral("\ncoûte ") +
             francs(r.cout_par_eleve),
         false, QString()},
    };
    int colonne = 0;
    for (const Tuile& t : tuiles) {
        grille_seuil->addWidget(etiquette(t.legende.toUpper(), QStringLiteral("Etiquette")), 0, colonne);
        // Only the counts take the large figure style; the last tile holds two lines of text and
        // keeps the ordinary one.
        QLabel* valeur = etiquette(t.valeur, t.chiffre ? QStringLiteral("Chiffre") : QString());
        if (!t.ton.isEmpty()) valeur->setStyleSheet(QStringLiteral("color: ") + encre(t.ton) + QLatin1Char(';'));
        grille_seuil->addWidget(valeur, 1, colonne, Qt::AlignLeft | Qt::AlignTop);
        // Equal stretches give the tiles the same share of the spare width. They belong to the
        // grid and not to its items, so emptying the grid does not reset them.
        grille_seuil->setColumnStretch(colonne, 1);
        ++colonne;
    }
}

// Fills the class table, one row per class in the order received.
void EcranRentabilite::_poser_classes(const QList<ClasseRentable>& classes) {
    // Going through zero rows drops the old cells, so nothing from a previous load survives in a
    // row that is reused.
    tableau->setRowCount(0);
    if (classes.isEmpty()) {
        // One row carries the message, so the table does not look as if it had failed to load.
        tableau->setRowCount(1);
        ::tableau::poser_cellule(tableau, 0, 0, QStringLiteral("Aucune classe cette année."));
        return;
    }
    tableau->setRowCount(static_cast<int>(classes.size()));
    // The cells of the first row are kept to align the headings after the loop, so each heading
    // follows the kind of cell below it.
    std::vector<::tableau::Cellule> premiere;
    const auto nombre = [](const QString& texte) {
        ::tableau::Cellule cellule{texte};
        cellule.nombre = true;
        return cellule;
    };
    int rang = 0;
    for (const ClasseRentable& c : classes) {
        ::tableau::Cellule nom{c.niveau.isEmpty() ? c.nom : c.nom + POINT_MEDIAN + c.niveau};
        nom.fort = true;
        QString eleves = QString::number(c.effectif);
        // The capacity is added only when it is known and not zero: 28 pupils for 30 places read
        // "28 / 30", and without a capacity just "28".
        if (c.capacite && *c.capacite != 0) eleves += QStringLiteral(" / ") + QString::number(*c.capacite);
        ::tableau::Cellule minimum{compte(c.eleves_minimum)};
        // The tone of the minimum tells whether the class pays its way, from the `rentable` flag
        // received and not from a comparison made here.
        minimum.ton = c.rentable ? QStringLiteral("ok") : QStringLiteral("alerte");
        // Seven cells in the order of `COLONNES`; the loop below takes the column number from the
        // position in this list.
        const std::vector<::tableau::Cellule> cellules = {
            nom,
            nombre(eleves),
            minimum,
            nombre(francs(c.tarif_eleve)),
            nombre(francs(c.produit_du)),
            nombre(francs(c.part_des_charges)),
            nombre(francs(c.marge)),
        };
        for (int colonne = 0; colonne < static_cast<int>(cellules.size()); ++colonne)
            ::tableau::poser_cellule(tableau, rang, colonne, cellules[static_cast<std::size_t>(colonne)]);
        if (rang == 0) premiere = cellules;
        ++rang;
    }
    ::tableau::aligner_entete(tableau, premiere);
}

}  // namespace ui::etablissement
