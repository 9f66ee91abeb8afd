/*
 * Shows the text book of one class as a table filled from the mirror, and hands the same sessions
 * to the export. A refill lists the classes and fills the chooser with its signals held, then
 * draws once; later changes in the chooser draw by themselves. Drawing replaces `pages` and gives
 * the table one row per page, so a row number is also an index into `pages`. Opening a session,
 * the right-click menu and the export depend on that match and read `pages` rather than the cells.
 */
#include "ui/enseignant/cahier.h"

#include "api/client.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "stockage/miroir.h"
#include "ui/kit/classes_vues.h"
#include "ui/kit/export.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui::cahier {

using ::cahier::Page;

// Either sign is enough, and CSV wins when the two disagree: "cahier.csv" under the PDF filter
// gives "csv", and so does "cahier.pdf" under the CSV filter.
QString format_du_cahier(const QString& chemin, const QString& filtre) {
    if (filtre.toLower().contains(QStringLiteral("csv")) || chemin.toLower().endsWith(QStringLiteral(".csv")))
        return QStringLiteral("csv");
    return QStringLiteral("pdf");
}

// The plural mark goes on both words from two sessions up: 1 gives "1 séance validée", 2 gives "2
// séances validées". Zero has its own wording and leaves before the number is written.
QString resume(const QString& classe, qsizetype n) {
    if (n == 0) return classe + QStringLiteral(" · aucune séance validée");
    const QString s = n > 1 ? QStringLiteral("s") : QString();
    return classe + QStringLiteral(" · ") + QString::number(n) + QStringLiteral(" séance") + s +
           QStringLiteral(" validée") + s;
}

// The day written as every list writes it (12/01/2026), then the hour when there is one; the
// exports keep the session's own day.
QString date_et_heure(const Page& page) {
    const QString jour = tableau::date_lisible(page.date);
    return page.heure.isEmpty() ? jour : jour + QLatin1Char(' ') + page.heure;
}

EcranCahier::EcranCahier(api::client::ClientApi* client_, const capacites::Capacites* capacites_, cache::Cache* cache_,
                         QWidget* parent)
    : EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    setObjectName(QStringLiteral("EcranCahier"));

    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(10);
    QLabel* etiquette = new QLabel(QStringLiteral("Classe"), this);
    etiquette->setProperty("role", QStringLiteral("discret"));
    rangee->addWidget(etiquette);
    selecteur_classe = new selecteur::Selecteur(this, QStringLiteral("Classe…"));
    selecteur_classe->setObjectName(QStringLiteral("choix_classe"));
    selecteur_classe->au_contenu(14);
    rangee->addWidget(selecteur_classe);
    rangee->addStretch(1);
    bouton_exporter = new QPushButton(QStringLiteral("Exporter…"), this);
    bouton_exporter->setObjectName(QStringLiteral("bouton_exporter"));
    bouton_exporter->setProperty("role", QStringLiteral("discret"));
    rangee->addWidget(bouton_exporter);
    corps->addLayout(rangee);

    tableau = new QTableWidget(0, static_cast<int>(COLONNES.size()), this);
    tableau->setObjectName(QStringLiteral("TableauCahier"));
    poser_tableau_principal(tableau);
    // Before `::` the language looks up namespaces and types alone, so `tableau::` names the
    // namespace although a member of this class has the same name.
    tableau::habiller(tableau, COLONNES, COLONNE_ETIREE);
    tableau->setWordWrap(true);
    corps->addWidget(tableau, 1);

    connect(selecteur_classe, &QComboBox::currentIndexChanged, this, [this](int) { _dessiner(); });
    connect(bouton_exporter, &QPushButton::clicked, this, &EcranCahier::exporter);
    connect(tableau, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ouvrir_la_seance(); });
    widgets::clavier_du_tableau(
        tableau, [this] { ouvrir_la_seance(); },
        [this](const QPoint& point) {
            // A new menu is built at each request with the screen as its parent. Deleting it on
            // close keeps old menus from piling up until the screen itself is destroyed.
            widgets::MenuContextuel* menu = menu_contextuel(point);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->ouvrir(tableau->viewport()->mapToGlobal(point));
        });
}

QAbstractButton* EcranCahier::bouton(page::Bouton quoi) const {
    return quoi == page::Bouton::exporter ? bouton_exporter : nullptr;
}

QComboBox* EcranCahier::choix_classe() const { return selecteur_classe; }

QStringList EcranCahier::classes() const { return classes_vues::identifiants(lignes_classes); }

void EcranCahier::peupler(const ecran::Demande&) {
    if (!miroir) {
        // Without a mirror the method stops here: the classes, the pages and the table stay as
        // they were, and no network state is announced.
        preciser(RIEN_EN_MEMOIRE);
        return;
    }
    lignes_classes = classes_vues::lister(*miroir, classes_vues::portee(client));

    // Refilled whole: the first class in name order becomes current, whatever was before.
    const bool bloque = selecteur_classe->blockSignals(true);
    // Filling the chooser can change its current index, which is connected to the drawing. With
    // signals held the table is not drawn halfway through; the single draw comes at the end. The
    // former blocking state is put back rather than forced off.
    classes_vues::remplir(*selecteur_classe, lignes_classes);
    selecteur_classe->blockSignals(bloque);

    Q_EMIT reseau(true, QString());
    _dessiner();
}

void EcranCahier::_dessiner() {
    // A chooser with no current entry gives an invalid value, which becomes an empty class and
    // takes the same way out as a missing mirror.
    const QVariant donnee = selecteur_classe->currentData();
    const QString classe = donnee.isValid() ? donnee.toString() : QString();
    if (classe.isEmpty() || !miroir) {
        // The pages and the rows are emptied together, so no row is left pointing at a page of the
        // class shown before.
        pages.clear();
        tableau->setRowCount(0);
        preciser(AUCUNE_CLASSE);
        return;
    }
    Json filtre = Json::object();
    filtre["classe"] = classe.toStdString();
    pages = ::cahier::cahier_de_textes(miroir->lister(QStringLiteral("seances"), QString(), filtre), classe);

    tableau->setRowCount(static_cast<int>(pages.size()));
    for (int r = 0; r < pages.size(); ++r) {
        const Page& p = pages.at(r);
        const tableau::Cellule date{.texte = date_et_heure(p), .fixe = true};
        // The headers are aligned from the first session's cells, so a class without sessions
        // leaves them as they were.
        if (r == 0)
            tableau::aligner_entete(tableau, {date,
                                              {.texte = p.matiere},
                                              {.texte = p.enseignant},
                                              {.texte = p.chapitre},
                                              {.texte = p.contenu},
                                              {.texte = p.travail}});
        tableau::poser_cellule(tableau, r, 0, date);
        tableau::poser_cellule(tableau, r, 1, p.matiere);
        tableau::poser_cellule(tableau, r, 2, p.enseignant);
        tableau::poser_cellule(tableau, r, 3, p.chapitre);
        tableau::poser_cellule(tableau, r, 4, p.contenu);
        tableau::poser_cellule(tableau, r, 5, p.travail);
    }
    // Word wrap is on, so a row's height depends on its texts and is measured once they are all in
    // place.
    tableau->resizeRowsToContents();
    preciser(resume(selecteur_classe->currentText(), pages.size()));
}

void EcranCahier::ouvrir_la_seance() {
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    // With no row or several rows selected nothing opens, nor does a session that has no
    // identifier to hand over.
    if (choisies.size() != 1) return;
    const int rang = choisies.first();
    if (rang < 0 || rang >= pages.size() || pages.at(rang).identifiant.isEmpty()) return;
    Q_EMIT ouvrir_ressource(QStringLiteral("seances"),
                            QVariantMap{{QStringLiteral("_voir"), pages.at(rang).identifiant}});
}

// The row under the pointer is looked up first. Opening and copying are offered when it matches a
// page; elsewhere the menu keeps the export and the refresh. The caller shows the menu.
widgets::MenuContextuel* EcranCahier::menu_contextuel(const QPoint& position) {
    auto* menu = new widgets::MenuContextuel(this);
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    if (rang >= 0 && rang < pages.size()) {
        menu->geste(
            QStringLiteral("Ouvrir la séance"), [this] { ouvrir_la_seance(); }, QStringLiteral("ouvrir"));
        widgets::ajouter_la_copie(menu, tableau, rang, colonne);
    }
    menu->separer();
    menu->geste(
        QStringLiteral("Exporter le cahier…"), [this] { exporter(); }, QStringLiteral("exporter"));
    menu->geste(
        QStringLiteral("Actualiser"), [this] { recharger(); }, QStringLiteral("actualiser"));
    return menu;
}

QString EcranCahier::nom_propose(const QString& jour) const {
    return export_::export_nom(TITRE + QLatin1Char(' ') + selecteur_classe->currentText() + QLatin1Char(' ') + jour);
}

void EcranCahier::exporter() {
    // One reading of the school's day, in ISO form, goes into the proposed file name.
    const QString jour = jour_de_l_ecole::aujourdhui(*horloge).toString(Qt::ISODate);
    export_::DemandeExport demande;
    demande.titre_du_dialogue = TITRE_DU_DIALOGUE;
    demande.chemin_propose = export_::dans_les_documents(nom_propose(jour), QStringLiteral("pdf"));
    demande.filtres = FILTRES;
    demande.format = format_du_cahier;
    demande.unite = QStringLiteral("séance");
    // The table is built when this function is called, from `pages`, the chooser and the header as
    // they stand then. It captures the screen itself, which must therefore still exist at that
    // moment.
    demande.tableau = [this] {
        export_::TableauAffiche t;
        t.entetes = COLONNES;
        // The whole text book of the class, the day alone in the date column.
        for (const Page& p : std::as_const(pages))
            t.lignes.append({p.date, p.matiere, p.enseignant, p.chapitre, p.contenu, p.travail});
        t.titre = TITRE + QStringLiteral(" — ") + selecteur_classe->currentText();
        t.sous_titre = entete->sous_titre->text();
        return t;
    };
    export_::exporter_et_dire(this, demande);
}

}  // namespace ui::cahier
