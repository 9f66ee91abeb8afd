/*
 * Shows the balance of each account over a period, the thread of movements of the chosen account,
 * and an overview of charts, all computed in memory from entries read once from the mirror.
 * `peupler` loads the data and picks the first period; after that, a search, a period or a class
 * goes through `_dessiner`, which recomputes `soldes` and refills the table without reading the
 * mirror again. Selecting a row fills `fil` and its balance chart. The overview's figures are kept
 * in `apercu_` with the period and day they were counted for, and whatever changes `ecritures`
 * must reset it.
 */
#include "ui/etablissement/grand_livre.h"

#include "regles/series/series.h"
#include "regles/series/series_periode.h"
#include "ui/kit/graphiques.h"

#include "api/annees.h"
#include "api/client.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QChart>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ui::grand_livre {

namespace livre = ::grand_livre;
using tableau::Cellule;

namespace {

// The name the overview's choice is kept under, beside the resources' own.
const QString CLE_VUE_D_ENSEMBLE = QStringLiteral("grand_livre");

QString texte_de(const Json& ligne, std::string_view cle) { return valeurs::texte_ou_vide(ligne, cle); }

// Digits grouped by three from the right with plain spaces.
QString grouper(const QString& chiffres) {
    QString r;
    const qsizetype n = chiffres.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A space goes in wherever the digits left are a multiple of three: for "1250000", before
        // the second digit (6 left) and the fifth (3 left), giving "1 250 000". A sign would count
        // as a digit, "-450000" becoming "- 450 000", so the caller strips it first.
        if (i > 0 && (n - i) % 3 == 0) r += QLatin1Char(' ');
        r += chiffres.at(i);
    }
    return r;
}

// Writes `n` rows of cells, the titles aligned on the first row's: the cells go in without a
// signal each and the view learns of them all at once, so that thousands of rows stay quick.
void remplir(QTableWidget* table, int n, const std::function<std::vector<Cellule>(int)>& cellules_de) {
    table->setUpdatesEnabled(false);
    if (!table->property(tableau::PROPRIETE_REGLE_A_LA_MAIN).toBool())
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The row count is set before the signals are blocked: the view has to hear of added and
    // removed rows, or it would keep the old count.
    table->setRowCount(n);
    QAbstractItemModel* modele = table->model();
    const bool avant = modele->blockSignals(true);
    for (int i = 0; i < n; ++i) {
        const std::vector<Cellule> cellules = cellules_de(i);
        // Titles are aligned once, from row 0, so every row must give the same kinds of cells in
        // the same columns.
        if (i == 0) tableau::aligner_entete(table, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c)
            tableau::poser_cellule(table, i, c, cellules[static_cast<size_t>(c)]);
    }
    // Puts back the state found on entry rather than false, so that a caller who had already
    // blocked the model stays in charge.
    modele->blockSignals(avant);
    // One signal covers the whole block, from the first cell to the last. With no row there is no
    // last cell to designate, so none is sent.
    if (n > 0) Q_EMIT modele->dataChanged(modele->index(0, 0), modele->index(n - 1, table->columnCount() - 1));
    table->setUpdatesEnabled(true);
}

}  // namespace

// Rounds to whole units, then sets the sign apart before grouping: -45000 gives "-45 000". An
// amount that rounds to nothing, such as -0.4, reads "0" and never "-0", since the minus is put
// back only if some digit is not zero.
QString francs(const Decimal& valeur) {
    QString t = valeur.arrondi(0).fixe(0);
    const bool negatif = t.startsWith(QLatin1Char('-'));
    if (negatif) t.remove(0, 1);
    const bool nul = !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    return (negatif && !nul ? QStringLiteral("-") : QString()) + grouper(nul ? QStringLiteral("0") : t);
}

EcranGrandLivre::EcranGrandLivre(api::client::ClientApi* client, const capacites::Capacites* capacites,
                                 cache::Cache* cache, QWidget* parent)
    : ecran::EcranMetier(TITRE, client, capacites, cache, parent) {
    auto* barre = new QHBoxLayout;
    barre->setSpacing(10);
    recherche = new QLineEdit(this);
    recherche->setObjectName(QStringLiteral("recherche"));
    recherche->setPlaceholderText(QStringLiteral("Numéro ou intitulé de compte…"));
    recherche->setClearButtonEnabled(true);
    recherche->setMaximumWidth(320);
    // Redrawing at every keystroke is affordable because `_dessiner` works on the lists in memory.
    connect(recherche, &QLineEdit::textChanged, this, [this] { _dessiner(); });
    barre->addWidget(recherche, 1);
    auto* etiquette = new QLabel(QStringLiteral("Période"), this);
    etiquette->setProperty("role", QStringLiteral("discret"));
    barre->addWidget(etiquette);
    choix_annee = new QComboBox(this);
    choix_annee->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(choix_annee, &QComboBox::currentIndexChanged, this, [this] { _dessiner(); });
    barre->addWidget(choix_annee);
    barre->addStretch(1);
    bouton_classe = new QPushButton(this);
    bouton_classe->setObjectName(QStringLiteral("bouton_classe"));
    bouton_classe->setProperty("role", QStringLiteral("discret"));
    bouton_classe->setToolTip(QStringLiteral("Revenir à toutes les classes de comptes"));
    connect(bouton_classe, &QPushButton::clicked, this, [this] { choisir_la_classe(QString()); });
    bouton_classe->hide();
    barre->addWidget(bouton_classe);
    bouton_graphique = new QPushButton(QStringLiteral("Vue d'ensemble"), this);
    bouton_graphique->setObjectName(QStringLiteral("bouton_graphique"));
    bouton_graphique->setProperty("role", QStringLiteral("discret"));
    bouton_graphique->setCheckable(true);
    // The state is restored before `toggled` is connected, so that reopening the screen does not
    // save the default as if the person had chosen it.
    bouton_graphique->setChecked(ressource::vue_d_ensemble_choisie(CLE_VUE_D_ENSEMBLE).value_or(true));
    connect(bouton_graphique, &QPushButton::toggled, this, &EcranGrandLivre::_montrer_les_graphiques);
    barre->addWidget(bouton_graphique);
    bouton_exporter = new QPushButton(QStringLiteral("Exporter…"), this);
    bouton_exporter->setObjectName(QStringLiteral("bouton_exporter"));
    bouton_exporter->setProperty("role", QStringLiteral("discret"));
    connect(bouton_exporter, &QPushButton::clicked, this, &EcranGrandLivre::exporter);
    barre->addWidget(bouton_exporter);
    corps->addLayout(barre);

    zone_graphiques = new graphiques::Rangee(this);
    graphiques = zone_graphiques->disposition;
    corps->addWidget(zone_graphiques);

    partage = new QSplitter(Qt::Vertical, this);
    tableau = new QTableWidget(0, static_cast<int>(COLONNES.size()), partage);
    tableau->setObjectName(QStringLiteral("tableau"));
    tableau::habiller(tableau, COLONNES, 1);
    connect(tableau, &QTableWidget::itemSelectionChanged, this, &EcranGrandLivre::_sur_compte);
    partage->addWidget(tableau);
    auto* bas = new QWidget(partage);
    auto* rangee_bas = new QHBoxLayout(bas);
    rangee_bas->setContentsMargins(0, 0, 0, 0);
    tableau_fil = new QTableWidget(0, static_cast<int>(COLONNES_FIL.size()), bas);
    tableau_fil->setObjectName(QStringLiteral("tableau_fil"));
    tableau::habiller(tableau_fil, COLONNES_FIL, 3);
    rangee_bas->addWidget(tableau_fil);
    partage->addWidget(bas);
    widgets::clavier_du_tableau(
        tableau, [this] { voir_le_fil(); },
        [this](const QPoint& point) { menu_contextuel(point)->ouvrir(tableau->viewport()->mapToGlobal(point)); });
    widgets::clavier_du_tableau(tableau_fil, {}, [this](const QPoint& point) {
        menu_du_fil(point)->ouvrir(tableau_fil->viewport()->mapToGlobal(point));
    });
    partage->setStretchFactor(0, 3);
    partage->setStretchFactor(1, 2);
    corps->addWidget(partage, 1);

    pied = new QLabel(QString(), this);
    pied->setObjectName(QStringLiteral("SousTitre"));
    corps->addWidget(pied);
    // Restoring the button called no slot, so the band's visibility has to be matched to it by
    // hand.
    zone_graphiques->setVisible(bouton_graphique->isChecked());
    poser_tableau_principal(tableau);
    // The optional is passed as it is, without the default used for the button, so that a choice
    // never made can be told from a kept one.
    poser_vue_d_ensemble(zone_graphiques, bouton_graphique, ressource::vue_d_ensemble_choisie(CLE_VUE_D_ENSEMBLE),
                         true);
}

QAbstractButton* EcranGrandLivre::bouton(page::Bouton quoi) const {
    if (quoi == page::Bouton::exporter) return bouton_exporter;
    if (quoi == page::Bouton::graphique) return bouton_graphique;
    return nullptr;
}

void EcranGrandLivre::peupler(const ecran::Demande&) {
    // Without a mirror the lists and the table are left as they were; only the message changes.
    if (!miroir) {
        preciser(RIEN_EN_MEMOIRE);
        return;
    }
    const QString ecole = client ? client->ecole : QString();
    ecritures = miroir->lister(QStringLiteral("ecritures"), ecole);
    // `toutes_` is filled only when no school is set, since `_cadrer` then narrows `ecritures` and
    // needs the whole list to come back to. With a school set, it stays empty and `_cadrer` does
    // nothing.
    toutes_.clear();
    // Forgetting the school last framed forces a new filtering: the same school as before would
    // otherwise look already done, and `ecritures` would stay whole.
    ecole_cadree_.reset();
    if (ecole.isEmpty()) toutes_ = ecritures;
    // The kept figures were counted on the entries just replaced.
    apercu_.reset();
    comptes = miroir->lister(QStringLiteral("comptes-comptables"));
    annees = miroir->lister(QStringLiteral("annees-scolaires"), ecole, Json(), QStringLiteral("-date_debut"));

    {
        // Clearing and filling the list would change its current index and redraw on half-filled
        // data. The blocker ends with this scope, and the single redraw comes after it.
        const QSignalBlocker bloque(choix_annee);
        choix_annee->clear();
        choix_annee->addItem(TOUTES_PERIODES, QString());
        // Over several schools each has its own years of the same name: the school tells them apart.
        QHash<QString, int> memes;
        // Counts each label so that only repeated ones get a suffix: two schools with a
        // "2025-2026" give "2025-2026 · " followed by each school's name. If the school or its
        // name is missing, the label stays bare.
        for (const Json& a : annees) ++memes[texte_de(a, "libelle")];
        for (const Json& a : annees) {
            QString libelle = texte_de(a, "libelle");
            if (memes.value(libelle) > 1)
                if (const std::optional<Json> e = miroir->lire(QStringLiteral("ecoles"), texte_de(a, "ecole")))
                    if (const QString nom = texte_de(*e, "nom"); !nom.isEmpty()) libelle += QStringLiteral(" · ") + nom;
            choix_annee->addItem(libelle, texte_de(a, "id"));
        }
        // The first period: the year viewed, else the open one (the latest start first), else all.
        const std::optional<QStringList> vues = client ? annees::ids(*client) : std::nullopt;
        // An index into `annees`, -1 while nothing is found; each loop stops at its first match.
        // The second also runs when the viewed years are absent from the list.
        int choisi = -1;
        if (vues)
            for (size_t i = 0; i < annees.size() && choisi < 0; ++i)
                if (vues->contains(texte_de(annees[i], "id"))) choisi = static_cast<int>(i);
        for (size_t i = 0; i < annees.size() && choisi < 0; ++i)
            if (valeurs::champ(annees[i], "est_active") == true) choisi = static_cast<int>(i);
        // Entry 0 of the list is « all periods », so year i sits at i + 1: `annees[2]` is entry 3,
        // and nothing found gives entry 0.
        choix_annee->setCurrentIndex(choisi < 0 ? 0 : choisi + 1);
    }
    // The ledger reads only the mirror: it says nothing of the link, which it never tried.
    _dessiner();
}

// Narrows `ecritures` to the school of the chosen year when the client is set to no school. It
// must run before anything reads `ecritures` for a drawing, the period included.
void EcranGrandLivre::_cadrer() {
    if (client && !client->ecole.isEmpty()) return;
    // A school year is one school's: its period counts that school's entries only.
    QString ecole;
    const QString identifiant = choix_annee->currentData().toString();
    if (!identifiant.isEmpty())
        for (const Json& a : annees)
            if (texte_de(a, "id") == identifiant) ecole = texte_de(a, "ecole");
    // The optional separates « never framed » from « framed on all schools », which is the empty
    // text. Without this early return, every keystroke of a search would copy the entries again
    // and discard the kept figures.
    if (ecole_cadree_ && *ecole_cadree_ == ecole) return;
    ecole_cadree_ = ecole;
    if (ecole.isEmpty()) {
        ecritures = toutes_;
    } else {
        ecritures.clear();
        for (const Json& e : toutes_)
            if (texte_de(e, "ecole") == ecole) ecritures.push_back(e);
    }
    // The kept figures are recognised by their dates alone: two schools whose years have the same
    // dates would otherwise share one overview.
    apercu_.reset();
}

// Finds the chosen year by its identifier; one that is not in `annees` is treated like « all
// periods ». The bounds also depend on `ecritures`, hence on `_cadrer` having run.
livre::Periode EcranGrandLivre::_periode() const {
    const QString identifiant = choix_annee->currentData().toString();
    if (identifiant.isEmpty()) return livre::periode_de(Json());
    for (const Json& a : annees)
        if (texte_de(a, "id") == identifiant) return livre::periode_de(a, ecritures);
    return livre::periode_de(Json());
}

void EcranGrandLivre::_dessiner() {
    // First, because the period and the balances below both read the entries it may replace.
    _cadrer();
    const auto [debut, fin] = _periode();
    soldes = livre::grand_livre(ecritures, comptes, debut, fin, recherche->text());
    // The class is a prefix of the account number: "5" keeps 521 and drops 411. It narrows what
    // the search has already let through.
    if (!classe_choisie.isEmpty())
        std::erase_if(soldes, [this](const livre::SoldeCompte& s) { return !s.numero.startsWith(classe_choisie); });

    // Row i shows `soldes[i]`. The context menu and `_sur_compte` go from a rank back to its
    // account that way, so the rows must stay in the order of `soldes`.
    remplir(tableau, static_cast<int>(soldes.size()), [this](int i) {
        const livre::SoldeCompte& s = soldes[static_cast<size_t>(i)];
        const Decimal solde = s.solde();
        return std::vector<Cellule>{
            Cellule{.texte = s.numero, .code = true},
            Cellule{.texte = s.intitule, .fort = true},
            Cellule{.texte = francs(s.debit), .nombre = true},
            Cellule{.texte = francs(s.credit), .nombre = true},
            Cellule{.texte = francs(solde),
                    .ton = solde.est_negatif() ? QStringLiteral("erreur") : QString(),
                    .nombre = true},
        };
    });

    // Counted after both filters, so the footer adds up the rows shown and not the whole ledger.
    const livre::Totaux t = livre::totaux(soldes);
    if (soldes.empty()) {
        preciser(AUCUNE_ECRITURE);
        pied->setText(QString());
    } else {
        const qsizetype n = static_cast<qsizetype>(soldes.size());
        const QString s = n > 1 ? QStringLiteral("s") : QString();
        // Both words take the plural together: "1 compte mouvementé · 2025-2026", "12 comptes
        // mouvementés · 2025-2026".
        preciser(QString::number(n) + QStringLiteral(" compte") + s + QStringLiteral(" mouvementé") + s +
                 QStringLiteral(" · ") + choix_annee->currentText());
        const QString symbole = QLatin1Char(' ') + monnaie::symbole();
        pied->setText(QStringLiteral("Total débit ") + francs(t.debit) + symbole + QStringLiteral(" · crédit ") +
                      francs(t.credit) + symbole + QStringLiteral(" · soldes débiteurs ") + francs(t.soldes_debiteurs) +
                      symbole + QStringLiteral(" · soldes créditeurs ") + francs(t.soldes_crediteurs) + symbole);
    }

    // The thread belonged to a row of the former list, which may be gone. It is emptied here, and
    // its chart card is removed by the overview's drawing below.
    tableau_fil->setRowCount(0);
    fil.clear();
    _dessiner_les_graphiques();
}

// Over a row, the menu offers the thread, a search on its number and the copy; elsewhere only the
// export and the refresh remain.
widgets::MenuContextuel* EcranGrandLivre::menu_contextuel(const QPoint& position) {
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    auto* menu = new widgets::MenuContextuel(this);
    // The menu is a child of the screen: if closing did not delete it, each right-click would
    // leave one behind until the screen goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (rang >= 0 && rang < static_cast<int>(soldes.size())) {
        // A copy of the number, since `soldes` may be rebuilt before the action is chosen.
        const QString numero = soldes[static_cast<size_t>(rang)].numero;
        menu->geste(
            QStringLiteral("Voir le fil du compte"), [this] { voir_le_fil(); }, QStringLiteral("ouvrir"));
        menu->geste(QStringLiteral("Chercher le compte ") + numero, [this, numero] { recherche->setText(numero); });
        widgets::ajouter_la_copie(menu, tableau, rang, colonne);
    }
    menu->separer();
    menu->geste(
        QStringLiteral("Exporter le grand livre…"), [this] { exporter(); }, QStringLiteral("exporter"));
    menu->geste(
        QStringLiteral("Actualiser"), [this] { recharger(); }, QStringLiteral("actualiser"));
    return menu;
}

widgets::MenuContextuel* EcranGrandLivre::menu_du_fil(const QPoint& position) {
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau_fil, position);
    auto* menu = new widgets::MenuContextuel(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    widgets::ajouter_la_copie(menu, tableau_fil, rang, colonne);
    return menu;
}

void EcranGrandLivre::exporter() {
    const QString propose =
        QDir(QDir::homePath())
            .filePath(QStringLiteral("Documents/") +
                      export_nom(TITRE + QLatin1Char(' ') +
                                 jour_de_l_ecole::aujourdhui().toString(QStringLiteral("yyyy-MM-dd"))) +
                      QStringLiteral(".csv"));
    const auto [choisi, filtre] = modale::fichier_et_filtre_a_enregistrer(
        this, QStringLiteral("Exporter le grand livre"), propose, FILTRES_EXPORT);
    if (choisi.isEmpty()) return;

    export_::Lignes lignes;
    // Exports what the table shows: `soldes` already carries the period, the search and the class,
    // and the amounts are written as on screen.
    for (const livre::SoldeCompte& s : soldes)
        lignes.append({s.numero, s.intitule, francs(s.debit), francs(s.credit), francs(s.solde())});
    // Columns counted from zero: debit, credit and balance.
    const QSet<int> nombres = {2, 3, 4};
    // Either sign is enough: the PDF filter chosen in the dialog, or a name typed with its
    // extension, so "livre.pdf" gives a PDF even under the CSV filter.
    const bool pdf = filtre.contains(QStringLiteral("pdf"), Qt::CaseInsensitive) ||
                     QFileInfo(choisi).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
    const QString cible = export_::avec_extension(choisi, pdf ? QStringLiteral("pdf") : QStringLiteral("csv"));
    // The extension changed after the dialog, which asked about the chosen name only: a file that
    // already bears the final name is not replaced unasked.
    if (cible != choisi && QFileInfo::exists(cible) &&
        !modale::confirmer(this, QStringLiteral("Remplacer le fichier ?"),
                           QStringLiteral("« ") + QFileInfo(cible).fileName() +
                               QStringLiteral(" » existe déjà dans ce dossier. Le remplacer par le grand livre ?"),
                           QStringLiteral("Remplacer")))
        return;
    // Only a failed write becomes a message on the screen; any other exception goes on to the
    // caller.
    try {
        if (pdf)
            export_::pdf_du_tableau(cible, TITRE, entete->sous_titre->text(), COLONNES, lignes, nombres);
        else
            export_::csv_du_tableau(cible, COLONNES, lignes, nombres);
    } catch (const export_::EcritureImpossible& erreur) {
        QString phrase = erreur.message();
        if (phrase.endsWith(QLatin1Char('.'))) phrase.chop(1);
        dire(phrase, QStringLiteral("erreur"));
        return;
    }
    const qsizetype n = lignes.size();
    dire(QStringLiteral("Exporté : ") + cible + QStringLiteral(" (") + QString::number(n) + QStringLiteral(" ligne") +
             (n > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(")."),
         QStringLiteral("info"));
}

// ---- The overview and the thread ----

void EcranGrandLivre::_montrer_les_graphiques(bool visible) {
    zone_graphiques->setVisible(visible);
    // The person's choice is kept for the next opening; a fold by the screen's height is not his.
    if (!pliage_automatique()) ressource::_garder_la_vue_d_ensemble(CLE_VUE_D_ENSEMBLE, visible);
    // Nothing is drawn while the band is folded, so unfolding has to catch up. That drawing may
    // hide the band again if there is no chart to show.
    if (visible) _dessiner_les_graphiques();
}

void EcranGrandLivre::_dessiner_les_graphiques() {
    // Folded or without entries, the band is emptied but the figures in `apercu_` stay: unfolding
    // over the same period draws them again without recounting.
    if (!bouton_graphique->isChecked() || ecritures.empty()) {
        vider(graphiques);
        carte_solde = nullptr;
        if (apercu_) apercu_->dessine = false;
        zone_graphiques->hide();
        return;
    }
    const auto [debut, fin] = _periode();
    const QDate jour = jour_de_l_ecole::aujourdhui();
    // The day is part of the key because the treasury can depend on it: a screen left open past
    // midnight recounts.
    const bool memes = apercu_ && apercu_->debut == debut && apercu_->fin == fin && apercu_->jour == jour;
    if (memes && apercu_->dessine) {
        // Nothing the charts count has changed (a search, a class chosen): they stay as drawn; the
        // thread's card goes with the thread.
        if (carte_solde) {
            graphiques->removeWidget(carte_solde);
            carte_solde->deleteLater();
            carte_solde = nullptr;
        }
        zone_graphiques->setVisible(graphiques->count() > 0);
        return;
    }
    vider(graphiques);
    carte_solde = nullptr;
    // Only the period's entries are worked out here; the two empty figures are filled by the chart
    // functions the first time they are needed.
    if (!memes)
        apercu_ = Apercu{debut, fin, jour, series::ecritures_de_la_periode(ecritures, debut, fin), {}, {}, false};
    // The kept list itself must be passed, not a copy: `_toile_des_classes` recognises it by its
    // address. The same holds for `ecritures` on the treasury side.
    if (QWidget* toile = _toile_des_classes(apercu_->de_la_periode))
        _poser(toile, QStringLiteral("Soldes par classe (débit − crédit)"), 2);
    if (QWidget* toile = _toile_de_tresorerie(ecritures, fin))
        _poser(toile, QStringLiteral("Trésorerie : entrées, sorties, solde"), 3);
    // Set once the charts are in place: if one of them throws, the next call draws again instead
    // of trusting a half-filled band.
    apercu_->dessine = true;
    // No chart drawn: no empty band above the table.
    zone_graphiques->setVisible(graphiques->count() > 0);
}

widgets::Carte* EcranGrandLivre::_poser(QWidget* toile, const QString& titre, int place) {
    auto* carte = new widgets::Carte(titre, zone_graphiques);
    toile->setMaximumHeight(HAUTEUR);
    carte->ajouter(toile);
    graphiques->addWidget(carte, place);
    // The band may be hidden because the overview had no chart; an account's balance card placed
    // later has to bring it back.
    zone_graphiques->show();
    return carte;
}

// Called by a click on the class chart and, with an empty text, by the button that lifts the
// filter. The class is not part of the overview's key, so the chart keeps all its classes and
// another can be clicked at once.
void EcranGrandLivre::choisir_la_classe(const QString& classe) {
    classe_choisie = classe;
    bouton_classe->setText(classe.isEmpty() ? QString()
                                            : QStringLiteral("Classe ") + classe + QStringLiteral(" · tout voir"));
    bouton_classe->setVisible(!classe.isEmpty());
    _dessiner();
}

// Draws from `fil`, not from the account given, which only supplies the title: `fil` must already
// hold that account's movements. The former card goes first, even when no new one follows.
void EcranGrandLivre::_dessiner_le_solde_du_compte(const livre::SoldeCompte& compte) {
    if (carte_solde) {
        graphiques->removeWidget(carte_solde);
        carte_solde->deleteLater();
        carte_solde = nullptr;
    }
    if (!bouton_graphique->isChecked()) return;
    if (QWidget* toile = _toile_du_solde(fil))
        carte_solde =
            _poser(toile, QStringLiteral("Solde du ") + compte.numero + QStringLiteral(" · ") + compte.intitule, 2);
}

void EcranGrandLivre::_sur_compte() {
    const QList<int> rangs = widgets::lignes_choisies(tableau);
    // Without a selection the last thread stays. The rank is checked because `soldes` is replaced
    // before the table is resized, so a selection signal can arrive with a rank from the longer
    // list.
    if (rangs.isEmpty() || rangs.first() >= static_cast<int>(soldes.size())) return;
    const livre::SoldeCompte compte = soldes[static_cast<size_t>(rangs.first())];
    const auto [debut, fin] = _periode();
    // Same entries and same period as the balances, so that the thread explains the row it was
    // opened from.
    fil = livre::mouvements(ecritures, compte.compte, compte.type_compte, debut, fin);
    _dessiner_le_solde_du_compte(compte);
    // A zero debit or credit is left blank so that the side of each movement stands out; the
    // running balance is always written, "0" included.
    remplir(tableau_fil, static_cast<int>(fil.size()), [this](int i) {
        const livre::Mouvement& m = fil[static_cast<size_t>(i)];
        return std::vector<Cellule>{
            Cellule{.texte = tableau::date_lisible(m.date), .fixe = true},
            Cellule{.texte = m.ecriture},
            Cellule{.texte = m.reference, .code = true},
            Cellule{.texte = m.libelle},
            Cellule{.texte = m.debit.est_zero() ? QString() : francs(m.debit), .nombre = true},
            Cellule{.texte = m.credit.est_zero() ? QString() : francs(m.credit), .nombre = true},
            Cellule{.texte = francs(m.solde),
                    .ton = m.solde.est_negatif() ? QStringLiteral("erreur") : QString(),
                    .nombre = true},
        };
    });
}

// Refills the thread itself instead of relying on the selection signal, which does not come when
// the chosen row is already selected. With no movement, the focus stays on the accounts.
void EcranGrandLivre::voir_le_fil() {
    _sur_compte();
    if (tableau_fil->rowCount() == 0) return;
    tableau_fil->setFocus(Qt::OtherFocusReason);
    tableau_fil->selectRow(0);
}

namespace {

// A chart of the overview, its title left to its card; none when it has nothing to show.
graphiques::Toile* toile_de(const QString& genre, const series::Donnees& d, const QString& titre) {
    if (d.vide()) return nullptr;
    graphiques::Toile* toile =
        graphiques::dessiner(genre, d.libelles, d.barres, d.courbes, titre, d.unite, nullptr, d.tons);
    toile->chart()->setTitle(QString());
    return toile;
}

}  // namespace

QWidget* EcranGrandLivre::_toile_des_classes(const std::vector<Json>& ecritures_de_la_periode) {
    // The figures kept for the period's entries, else counted from the entries given.
    const bool gardees = apercu_ && &ecritures_de_la_periode == &apercu_->de_la_periode;
    if (gardees && !apercu_->classes) apercu_->classes = series::livre_soldes_par_classe(ecritures_de_la_periode);
    graphiques::Toile* toile =
        toile_de(QStringLiteral("tranches"),
                 gardees ? *apercu_->classes : series::livre_soldes_par_classe(ecritures_de_la_periode),
                 QStringLiteral("Soldes par classe (débit − crédit)"));
    if (!toile) return nullptr;
    toile->rendre_cliquable(INDICE_CLASSE);
    // Every label begins with its class digit ("5 · Trésorerie").
    connect(toile, &graphiques::Toile::clic, this,
            [this](const QString& categorie, const QString&) { choisir_la_classe(categorie.left(1)); });
    return toile;
}

QWidget* EcranGrandLivre::_toile_de_tresorerie(const std::vector<Json>& toutes, std::optional<QDate> fin) {
    // The kept treasury serves only for the same list, end and day. The start is not compared
    // because it comes from `_periode`, not from the caller: the end given must therefore belong
    // to the period chosen on screen.
    const bool gardees =
        apercu_ && &toutes == &ecritures && apercu_->fin == fin && apercu_->jour == jour_de_l_ecole::aujourdhui();
    // A school year's treasury runs from its first month to its last, over the year's own
    // entries: its opening entry carries what the years before left, which is not counted again
    // (its balance at the end is the year's « 5 · Trésorerie »).
    const std::optional<QDate> debut = _periode().first;
    // With both bounds, the chart covers just that period and the day plays no part; if either is
    // missing, it uses all the entries given, with the end and the day as limits.
    const auto tresorerie = [&](std::optional<QDate> jour) {
        return debut && fin ? series::livre_tresorerie_de_la_periode(
                                  series::ecritures_de_la_periode(toutes, debut, fin), *debut, *fin)
                            : series::livre_tresorerie(toutes, fin, jour);
    };
    if (gardees && !apercu_->tresorerie) apercu_->tresorerie = tresorerie(apercu_->jour);
    return toile_de(QStringLiteral("groupees"), gardees ? *apercu_->tresorerie : tresorerie(std::nullopt),
                    QStringLiteral("Trésorerie : entrées, sorties, solde"));
}
QWidget* EcranGrandLivre::_toile_du_solde(const std::vector<livre::Mouvement>& fil_du_compte) {
    // Tested here as well as in the caller, so that a direct call draws nothing while the overview
    // is folded.
    if (!bouton_graphique->isChecked()) return nullptr;
    const series::Couples jours = series::solde_du_fil(fil_du_compte);
    // One day makes a point, not a curve.
    if (jours.size() < 2) return nullptr;
    QStringList libelles;
    std::vector<double> soldes_du_jour;
    // Labels and values are filled in the same pass: the chart pairs them by position, so the two
    // lists must keep the same length and order.
    for (const auto& [jour, solde] : jours) {
        libelles << jour;
        soldes_du_jour.push_back(solde);
    }
    graphiques::Toile* toile =
        graphiques::courbe(libelles, {series::Serie{QStringLiteral("Solde"), soldes_du_jour, QStringLiteral("accent")}},
                           {}, nullptr, monnaie::unite(), true);
    // A cap for a chart used on its own; one placed through `_poser` then takes the cap set there.
    toile->setMaximumHeight(graphiques::HAUTEUR);
    return toile;
}

}  // namespace ui::grand_livre
