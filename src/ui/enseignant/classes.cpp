/*
 * Shows a teacher's classes on the left and the pupils of the selected class on the right.
 * peupler() reads the classes into `mien` and selects the first row; that selection, like a click,
 * goes through _sur_classe() to _remplir(), which reads the pupils. Row r of the table is pupil r
 * of `eleves`, and the pupil sheet relies on that match. Both reads report through reseau() where
 * their data came from.
 */
#include "ui/enseignant/classes.h"

#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "synchro/appel_hors_ligne.h"
#include "ui/enseignant/fiche_lue.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace ui::classes {

using api::enseignant::Classe;
using api::enseignant::Eleve;

EcranClasses::EcranClasses(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                           cache::Cache* cache_, QWidget* parent)
    : EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    setObjectName(QStringLiteral("EcranClasses"));
    liste = new QListWidget(this);
    liste->setObjectName(QStringLiteral("ListeClasses"));
    liste->setFixedWidth(LARGEUR_LISTE);
    connect(liste, &QListWidget::currentRowChanged, this, &EcranClasses::_sur_classe);

    tableau = new QTableWidget(0, static_cast<int>(COLONNES.size()), this);
    tableau->setObjectName(QStringLiteral("TableauEleves"));
    poser_tableau_principal(tableau);
    tableau::habiller(tableau, COLONNES);
    // Sorting by a column would move the rows without moving `eleves`, and a row would then open
    // another pupil's sheet.
    tableau->setSortingEnabled(false);
    fiche_lue::brancher(
        tableau, *this, fiche,
        [this](int rang) -> std::optional<fiche_lue::Eleve> {
            // The table and `eleves` are refilled in separate steps, so a row with no pupil behind
            // it gives no sheet instead of an index out of range.
            if (rang < 0 || rang >= eleves.size()) return std::nullopt;
            const Eleve& e = eleves.at(rang);
            return fiche_lue::Eleve{.identifiant = e.identifiant,
                                    .nom_complet = e.nom_complet,
                                    .matricule = e.matricule,
                                    .nom = e.nom,
                                    .prenom = e.prenom};
        },
        [this](::fiche::FicheEleve* f) {
            connect(f, &::fiche::FicheEleve::encaisser, this, &EcranClasses::ouvrir_ressource);
        });

    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(20);
    rangee->addWidget(liste, 0);
    rangee->addWidget(tableau, 1);
    corps->addLayout(rangee, 1);
}

void EcranClasses::resizeEvent(QResizeEvent* evenement) {
    EcranMetier::resizeEvent(evenement);
    const int voulue = width() < ECRAN_ETROIT ? LARGEUR_LISTE_ETROITE : LARGEUR_LISTE;
    // The width is set when it differs, so an ordinary resize does not cause another layout pass.
    if (liste->width() != voulue) liste->setFixedWidth(voulue);
}

void EcranClasses::peupler(const ecran::Demande&) {
    // A failed read leaves everything as it was and goes to the base.
    auto [lu, provenance] = api::enseignant::enseignement(*client, cache);
    // `mien` has to be replaced before the list is touched, because selecting a row reads
    // `mien.classes` at that index.
    mien = std::move(lu);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());

    liste->clear();
    for (const Classe& c : std::as_const(mien.classes))
        liste->addItem(c.nom + QStringLiteral(" · ") + QString::number(c.effectif));
    if (!mien.classes.isEmpty()) {
        // The list was emptied just before: this is always a change of row, which shows the
        // first class and reads its pupils, even when it was the class chosen before.
        liste->setCurrentRow(0);
        return;
    }
    tableau->setRowCount(0);
    entete->titre->setText(TITRE);
    preciser(AUCUNE_CLASSE);
}

void EcranClasses::_sur_classe(int rang) {
    // Clearing the list reports row -1, which must not be used as an index.
    if (rang < 0 || rang >= mien.classes.size()) return;
    // A copy, so the class stays valid until _remplir() has finished, whatever happens to `mien`
    // in the meantime.
    const Classe classe = mien.classes.at(rang);
    entete->titre->setText(classe.nom);
    preciser(_resume(classe));
    _remplir(classe);
}

QString EcranClasses::_resume(const Classe& classe) const {
    QStringList morceaux = {classe.ecole, classe.niveau, classe.cycle};
    const QStringList matieres = mien.matieres_de(classe);
    // The subjects are added when there are some; otherwise the introductory words would stand
    // alone, and removeAll() below would not catch them.
    if (!matieres.isEmpty()) morceaux << QStringLiteral("vous y enseignez : ") + matieres.join(QStringLiteral(", "));
    // A room named « Salle 1 » is not written « salle Salle 1 ».
    if (!classe.salle.isEmpty())
        morceaux << (classe.salle.startsWith(QStringLiteral("salle"), Qt::CaseInsensitive)
                         ? classe.salle
                         : QStringLiteral("salle ") + classe.salle);
    morceaux << QStringLiteral("notes sur ") + QString::number(classe.note_sur);
    // Empty parts go before joining, so a class without a cycle reads "École A · 6e · notes sur
    // 20" and not with two separators in a row.
    morceaux.removeAll(QString());
    return morceaux.join(QStringLiteral(" · "));
}

bool EcranClasses::ouvre_les_fiches() const { return fiche_lue::ouvre_les_fiches(droits); }

void EcranClasses::_remplir(const Classe& classe) {
    // The table and the pupils are emptied before the read. If it fails, the pupils of the
    // previous class do not remain under the new title.
    tableau->setRowCount(0);
    eleves.clear();
    try {
        // An online answer is the one handed to garder_les_eleves(), stamped with today's date; a
        // cached list would receive a date newer than its content.
        auto [lus, provenance] = api::enseignant::eleves_de(*client, classe, cache);
        eleves = std::move(lus);
        Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
        // Kept for the roll call of that class offline.
        if (provenance.en_ligne())
            synchro::garder_les_eleves(miroir, classe.identifiant, eleves,
                                       jour_de_l_ecole::aujourdhui(*horloge).toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const HorsLigne&) {
        // Nothing to show and nothing kept: the status bar says it, the banner stays as it is.
        Q_EMIT reseau(false, ecran::AUCUNE_DONNEE);
        return;
    } catch (const ErreurApi& e) {
        // A refusal still means that the server answered, so the network is reported as reachable
        // and the message goes to the banner.
        Q_EMIT reseau(true, QString());
        dire(ecran::PREFIXE_REFUS + e.message(), QStringLiteral("erreur"));
        return;
    }

    tableau->setRowCount(static_cast<int>(eleves.size()));
    for (int r = 0; r < eleves.size(); ++r) {
        const Eleve& e = eleves.at(r);
        const tableau::Cellule nom{.texte = e.nom_complet, .fort = true};
        const tableau::Cellule matricule{.texte = e.matricule, .code = true};
        // The header is aligned once, using the cells of the first row as the model; an empty
        // class never gets here.
        if (r == 0) tableau::aligner_entete(tableau, {nom, matricule, tableau::Cellule{.texte = e.sexe}});
        tableau::poser_cellule(tableau, r, 0, nom);
        tableau::poser_cellule(tableau, r, 1, matricule);
        tableau::poser_cellule(tableau, r, 2, e.sexe);
    }

    // The number announced is the class's, from the list of classes.
    const qsizetype recus = eleves.size();
    // With 32 pupils announced and 30 received, the summary ends in "30 nom(s) reçus pour 32
    // annoncé(s)". The failed reads have returned above, so they are not reported as 0 names
    // received.
    if (recus != classe.effectif)
        preciser(_resume(classe) + QStringLiteral(" · ") + QString::number(recus) +
                 QStringLiteral(" nom(s) reçus pour ") + QString::number(classe.effectif) +
                 QStringLiteral(" annoncé(s)"));
}

}  // namespace ui::classes
