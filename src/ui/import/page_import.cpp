/*
 * Takes a spreadsheet from a chosen file to written records on one page: kind of list, column
 * matching, line-by-line preview, run, then report. State goes down a chain: `octets` gives
 * `tableau_lu`, which with `association` and `moteur` gives `lecture`, and a run over `lecture`
 * gives `bilan`. A change of kind, year, class, format or file goes through relire(), which parses
 * the kept bytes again, while a change of column goes straight to analyser(). Both end in
 * dessiner(), which fills the preview and opens the count shown on the import button. The
 * duplicates' decisions live in the table's own items, where the delegate writes them and
 * actions_choisies() reads them back before a run.
 */
#include "ui/import/page_import.h"

#include "socle/litteral.h"

#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_modele.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace page_import {

namespace {

using litteral::u;

const QString TITRE = QStringLiteral("Importer des listes");
const QString SOUS_TITRE = QStringLiteral("Excel ou CSV : votre fichier, tel qu'il est. Les colonnes se reconnaissent "
                                          "à leur nom ; rien ne part avant « Importer ».");

// A missing descriptor, or one without a type, gives an empty code, so callers can compare the
// result with a kind's code without testing for null first.
QString code_de(const importation::Descripteur* d) { return d && d->type_import ? d->type_import->code : QString(); }

// Gives the code behind the current entry. An empty string covers a missing list, a list with
// nothing selected and the neutral first entries, whose data is empty, so callers treat all of
// these as "no choice made".
QString donnee(const QComboBox* combo) {
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toString() : QString();
}

// The width of a "Devient" list: the longest column label of a kind reads whole.
constexpr int LARGEUR_DEVIENT = 240;
// The width of a decision: « Créer quand même » and the list's arrow.
constexpr int LARGEUR_DECISION = 180;

// The plural starts at two, as French wants it: 0 and 1 give "ligne", 2 gives "lignes".
QString lignes_fr(int n) { return compte_fr::entier(n) + u(" ligne") + (n > 1 ? u("s") : QString()); }

// The decisions a duplicate line offers: every action, creating anyway only for a probable match.
QList<std::pair<QString, QString>> actions_offertes(bool probable) {
    // The order of ACTIONS() is kept, and it matters: the first entry offered is the fallback when
    // a line's proposed action is not in the list.
    QList<std::pair<QString, QString>> offertes;
    for (const auto& [code, libelle] : importation::ACTIONS())
        if (code != importation::CREER_QUAND_MEME || probable) offertes.append({code, libelle});
    return offertes;
}

// The "Décision" cell of a duplicate: drawn as a closed list, edited in a list of its decisions.
// One painter for the whole column, so that a preview of thousands of duplicates stays light.
class DelegueDecision : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // ROLE_ACTION decides how a cell looks: without an action it is drawn as ordinary text. That
    // covers the lines that are not duplicates, and the duplicates once montrer_le_bilan() has
    // emptied the role.
    void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.data(ROLE_ACTION).toString().isEmpty()) {
            QStyledItemDelegate::paint(peintre, option, index);
            return;
        }
        // The cell's background is drawn from a copy whose text is removed. The decision is
        // written once, by the combo box label below, and not a second time underneath it.
        QStyleOptionViewItem fond(option);
        initStyleOption(&fond, index);
        fond.text.clear();
        const QWidget* vue = option.widget;
        QStyle* style = vue ? vue->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &fond, peintre, vue);
        QStyleOptionComboBox liste;
        // The drawn list is inset by 2 pixels on the left and right and 3 at the top and bottom: a
        // cell of 180 by 30 holds a list of 176 by 24.
        liste.rect = option.rect.adjusted(2, 3, -2, -3);
        // The focus mark is taken off and the enabled state forced, so the list looks ready to use
        // whatever state the cell's option carries.
        liste.state = option.state & ~QStyle::State_HasFocus;
        liste.state |= QStyle::State_Enabled;
        liste.palette = option.palette;
        liste.fontMetrics = option.fontMetrics;
        liste.currentText = index.data(Qt::DisplayRole).toString();
        liste.editable = false;
        liste.frame = true;
        // Qt draws a combo box in two parts: the complex control paints the frame and the arrow,
        // the label control paints the current text. Without the second call the list would look
        // empty.
        style->drawComplexControl(QStyle::CC_ComboBox, &liste, peintre, vue);
        style->drawControl(QStyle::CE_ComboBoxLabel, &liste, peintre, vue);
    }

    // Returning no editor is how a cell without an action refuses to be edited, whichever gesture
    // asked for it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (index.data(ROLE_ACTION).toString().isEmpty()) return nullptr;
        auto* liste = new QComboBox(parent);
        liste->setObjectName(QStringLiteral("decision"));
        // Opaque: the cell drawn beneath does not show through.
        liste->setAutoFillBackground(true);
        for (const auto& [code, libelle] : actions_offertes(index.data(ROLE_PROBABLE).toBool()))
            liste->addItem(libelle, code);
        // A choice made in the list is taken at once, by mouse or by keyboard.
        connect(liste, &QComboBox::activated, this, [this, liste] {
            // The two signals are not const whereas createEditor() is, hence the cast. The commit
            // comes before the close, because closing disposes of the editor whose choice
            // setModelData() still has to read. `activated` comes from the user's own choice, even
            // of the same entry, so setEditorData() does not set this off.
            auto* moi = const_cast<DelegueDecision*>(this);
            Q_EMIT moi->commitData(liste);
            Q_EMIT moi->closeEditor(liste, QAbstractItemDelegate::NoHint);
        });
        return liste;
    }
    void setEditorData(QWidget* editeur, const QModelIndex& index) const override {
        auto* liste = qobject_cast<QComboBox*>(editeur);
        if (!liste) return;
        // A code missing from the offered list falls back on the first entry, the same fallback as
        // in dessiner(), so the open list and the closed cell agree.
        const int i = liste->findData(index.data(ROLE_ACTION).toString());
        liste->setCurrentIndex(i >= 0 ? i : 0);
    }
    void setModelData(QWidget* editeur, QAbstractItemModel* modele, const QModelIndex& index) const override {
        auto* liste = qobject_cast<QComboBox*>(editeur);
        if (!liste || liste->currentIndex() < 0) return;
        // The code goes in first and the label after it. The page recounts its button as soon as
        // the item changes, and that count reads ROLE_ACTION, not the text shown.
        modele->setData(index, liste->currentData().toString(), ROLE_ACTION);
        modele->setData(index, liste->currentText(), Qt::DisplayRole);
    }
    // The width is measured over every action, even those this line does not offer, so the hint
    // does not depend on whether a match is probable. If the longest label takes 130 pixels, the
    // cell asks for at least 178.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize taille = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(ROLE_ACTION).toString().isEmpty()) return taille;
        // Room for the longest decision and the list's arrow.
        int texte = 0;
        for (const auto& action : importation::ACTIONS())
            texte = std::max(texte, option.fontMetrics.horizontalAdvance(action.second));
        taille.setWidth(std::max(taille.width(), texte + 48));
        return taille;
    }
    // The editor takes the whole cell and so covers the slightly smaller list that paint() draws
    // there.
    void updateEditorGeometry(QWidget* editeur, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editeur->setGeometry(option.rect);
    }
};

// Space, Return or F2 on any cell of a duplicate's row opens its decision: the keyboard reaches
// every decision without walking to the last column.
class ClavierDesDecisions : public QObject {
public:
    // The table is the parent and frees this object. The constructor does not install the filter:
    // the page does that with installEventFilter().
    explicit ClavierDesDecisions(QTableWidget* tableau) : QObject(tableau), tableau_(tableau) {}

protected:
    // Returning true swallows the key, which happens just when a decision is opened. On a row
    // without one, the key goes on to the table and keeps its usual effect there.
    bool eventFilter(QObject*, QEvent* evenement) override {
        if (evenement->type() != QEvent::KeyPress) return false;
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche != Qt::Key_Space && touche != Qt::Key_Return && touche != Qt::Key_Enter && touche != Qt::Key_F2)
            return false;
        // currentRow() is -1 while no cell is current, for example in an empty table, and item()
        // can return null. Both cases let the key through.
        const int rang = tableau_->currentRow();
        QTableWidgetItem* cellule = rang >= 0 ? tableau_->item(rang, COLONNE_DECISION) : nullptr;
        if (!cellule || cellule->data(ROLE_ACTION).toString().isEmpty()) return false;
        // The decision becomes the current cell before it is edited, so the selection and the open
        // editor are in the same place even when the key was pressed in another column.
        tableau_->setCurrentItem(cellule);
        tableau_->editItem(cellule);
        return true;
    }

private:
    QTableWidget* tableau_;
};

}  // namespace

// The four states are built once and live as long as the program, which is what allows a reference
// to be returned and kept by the caller. A status that matches none of the three tests reads as a
// line to create.
const Etat& etat_de(const QString& statut) {
    static const Etat CREER{u("À créer"), u("ok")};
    static const Etat DOUBLON{u("Déjà là"), u("alerte")};
    static const Etat ERREUR{u("Erreur"), u("erreur")};
    static const Etat FUSION{u("Rattachée"), u("info")};
    if (statut == importation::DOUBLON) return DOUBLON;
    if (statut == importation::ERREUR) return ERREUR;
    if (statut == importation::FUSION) return FUSION;
    return CREER;
}

QString texte_de_lecture(int lignes) { return u("Lecture de ") + lignes_fr(lignes) + u("…"); }

QString texte_d_import(int lignes) { return u("Import de ") + lignes_fr(lignes) + u("…"); }

QString texte_du_bouton(int lignes) { return u("Importer ") + lignes_fr(lignes); }

// The verb follows the count: 1 gives "1 ligne en erreur ne partira pas", 2 gives "2 lignes en
// erreur ne partiront pas". Zero would read badly, and dessiner() calls this with at least one
// error.
QString phrase_des_erreurs(int erreurs) {
    return lignes_fr(erreurs) + u(" en erreur ne ") + (erreurs == 1 ? u("partira") : u("partiront")) +
           u(" pas ; les autres, oui. Corrigez le fichier et réimportez-le : ce qui sera déjà créé ne le sera pas "
             "deux fois.");
}

// Builds all the widgets, then makes the first fill through sur_type() at the very end. The
// handlers use widgets from several rows, so none of them may run before the whole page exists;
// this is why lists are filled before they are connected.
PageImport::PageImport(Descripteurs moteurs_, std::shared_ptr<importation::Connu> connu_, importation::Ecrire ecrire_,
                       importation::Droits droits_, const QString& annee, QWidget* parent)
    : modale::Page(TITRE, SOUS_TITRE, parent, 980),
      moteurs(std::move(moteurs_)),
      connu(std::move(connu_)),
      ecrire(std::move(ecrire_)),
      droits(std::move(droits_)),
      annee_ouverte(annee) {
    setObjectName(QStringLiteral("PageImport"));

    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(10);
    choix_type = new selecteur::Selecteur(this, u("Quoi…"));
    choix_type->setObjectName(QStringLiteral("choix_type"));
    for (const importation::Descripteur* d : moteurs)
        if (d && d->type_import) choix_type->addItem(d->type_import->titre, d->type_import->code);
    // Connected after the items are in: adding them can change the current index, and sur_type()
    // would then run while the year and class lists do not exist yet.
    connect(choix_type, &QComboBox::currentIndexChanged, this, [this] { sur_type(); });
    bouton_fichier = new QPushButton(u("Choisir le fichier…"), this);
    bouton_fichier->setObjectName(QStringLiteral("bouton_fichier"));
    connect(bouton_fichier, &QPushButton::clicked, this, [this] { choisir(); });
    // A long file name gives way (whole in its tooltip) before the page grows wider than the screen.
    nom_fichier = new widgets::EtiquetteElidee(u("Aucun fichier."), this);
    nom_fichier->setObjectName(QStringLiteral("SousTitre"));
    feuille_lue = new QLabel(this);
    feuille_lue->setObjectName(QStringLiteral("SousTitre"));
    feuille_lue->hide();
    choix_format = new selecteur::Selecteur(this, u("Format…"));
    choix_format->setObjectName(QStringLiteral("choix_format"));
    // The empty code stands for "no format imposed". It reaches tableur::lire() as it is, along
    // with the file's name and bytes.
    choix_format->addItem(u("Format : d'après le fichier"), QString());
    for (const tableur::Format& f : tableur::FORMATS()) choix_format->addItem(f.libelle, f.code);
    connect(choix_format, &QComboBox::currentIndexChanged, this, [this] { sur_format(); });
    etiquette_annee = new QLabel(u("Année"), this);
    etiquette_annee->setProperty("role", u("discret"));
    choix_annee = new selecteur::Selecteur(this, u("Année…"));
    choix_annee->setObjectName(QStringLiteral("choix_annee"));
    connect(choix_annee, &QComboBox::currentIndexChanged, this, [this] { sur_annee(true); });
    etiquette_classe = new QLabel(u("Classe par défaut"), this);
    etiquette_classe->setProperty("role", u("discret"));
    choix_classe = new selecteur::Selecteur(this, u("Classe…"));
    choix_classe->setObjectName(QStringLiteral("choix_classe"));
    connect(choix_classe, &QComboBox::currentIndexChanged, this, [this] { relire(); });
    _poser_le_champ_de_date();
    // Each chooser shows its whole text while its row has room and gives way down to a few
    // characters (whole in its tooltip) beside the open menu of a 1024-pixel window.
    for (selecteur::Selecteur* s : {choix_type, choix_format, choix_annee, choix_classe}) s->au_contenu(12);
    rangee->addWidget(choix_type);
    rangee->addWidget(bouton_fichier);
    rangee->addWidget(nom_fichier, 1);
    rangee->addWidget(feuille_lue);
    // The enrolment's day, when one is asked, on the file's row: the row of the year keeps its
    // room for the destination, and the page its height.
    rangee->addWidget(etiquette_date);
    rangee->addWidget(choix_date);
    rangee->addWidget(choix_format);
    corps->addLayout(rangee);
    // The year and the class on a row of their own: the page fits a small screen with the menu open.
    auto* rangee_annee = new QHBoxLayout;
    rangee_annee->setSpacing(10);
    rangee_annee->addWidget(etiquette_annee);
    rangee_annee->addWidget(choix_annee);
    rangee_annee->addSpacing(12);
    rangee_annee->addWidget(etiquette_classe);
    rangee_annee->addWidget(choix_classe);
    // Where the rows go, at the end of that row: the page keeps its height on a small screen; a
    // text cut there ends with "…" after its last whole word and reads whole on hover.
    auto* destination_coupee = new widgets::EtiquetteElidee(QString(), this);
    destination_coupee->couper_entre_les_mots(true);
    destination = destination_coupee;
    destination->setObjectName(QStringLiteral("destination"));
    destination->setProperty("role", u("fort"));
    // The Ignored policy means that the length of the sentence asks for no width. The label takes
    // what the stretch leaves it instead of pushing the page wider.
    destination->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rangee_annee->addSpacing(12);
    rangee_annee->addWidget(destination, 1);
    corps->addLayout(rangee_annee);

    explication = new QLabel(this);
    explication->setObjectName(QStringLiteral("SousTitre"));
    explication->setWordWrap(true);
    corps->addWidget(explication);

    tableau_colonnes = new QTableWidget(this);
    tableau_colonnes->setObjectName(QStringLiteral("tableau_colonnes"));
    tableau::habiller(tableau_colonnes, COLONNES_FICHIER, 1);
    tableau_colonnes->setMinimumHeight(140);
    // Tab leaves the table instead of walking through its cells, which lets the tab order set in
    // dessiner_colonnes() lead on to the lists of the third column.
    tableau_colonnes->setTabKeyNavigation(false);
    corps->addWidget(tableau_colonnes);

    auto* doublons = new QHBoxLayout;
    resume = new QLabel(this);
    resume->setObjectName(QStringLiteral("SousTitre"));
    // The summary wraps rather than widen the page.
    resume->setWordWrap(true);
    resume->setMinimumWidth(120);
    doublons->addWidget(resume, 1);
    auto* deja = new QLabel(u("Fiches déjà là"), this);
    deja->setProperty("role", u("discret"));
    doublons->addWidget(deja);
    choix_doublons = new QComboBox(this);
    choix_doublons->setObjectName(QStringLiteral("choix_doublons"));
    // The empty code leaves the decision to each line. A code given by the other entries overrides
    // them all: actions_choisies() then returns an empty map and the code is passed on as the
    // default action.
    choix_doublons->addItem(u("Ce que propose chaque ligne"), QString());
    choix_doublons->addItem(u("Les ignorer toutes"), u("ignorer"));
    choix_doublons->addItem(u("Les mettre toutes à jour"), u("mettre_a_jour"));
    doublons->addWidget(choix_doublons);
    corps->addLayout(doublons);
    // The button counts what the run will write: it follows the choice for the duplicates.
    connect(choix_doublons, &QComboBox::currentIndexChanged, this, [this] { compter_le_bouton(); });

    tableau = new QTableWidget(this);
    tableau->setObjectName(QStringLiteral("tableau"));
    tableau::habiller(tableau, COLONNES_APERCU, 3);
    tableau->setMinimumHeight(220);
    tableau->setTabKeyNavigation(false);
    // The table does not take ownership of a delegate set for a column, so the delegate is given
    // the table as its parent and is freed with it.
    tableau->setItemDelegateForColumn(COLONNE_DECISION, new DelegueDecision(tableau));
    // These triggers cover the double click and the platform's edit key. The single click and the
    // other keys are handled apart, by the connection below and by the event filter.
    tableau->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    tableau->installEventFilter(new ClavierDesDecisions(tableau));
    // One click on a decision opens its list, already unfolded.
    connect(tableau, &QTableWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != COLONNE_DECISION || index.data(ROLE_ACTION).toString().isEmpty()) return;
        if (QTableWidgetItem* cellule = tableau->item(index.row(), index.column())) tableau->editItem(cellule);
        // editItem() has just put the delegate's combo box in the cell, and indexWidget() finds it
        // there. The two lines cannot be swapped.
        if (auto* liste = qobject_cast<QComboBox*>(tableau->indexWidget(index))) liste->showPopup();
    });
    // ...and each line's own decision.
    connect(tableau, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Filling the table also changes items. The handler does nothing during that time because
        // dessiner() keeps `compte_ouvert_` false until the rows are complete.
        if (item && item->column() == COLONNE_DECISION) compter_le_bouton();
    });
    corps->addWidget(tableau, 1);

    bouton_modele = bouton(u("Enregistrer le modèle Excel…"), u("discret"), true);
    connect(bouton_modele, &QPushButton::clicked, this, [this] { enregistrer_le_modele(); });
    bouton_rapport = bouton(u("Enregistrer le rapport…"), u("discret"), true);
    // Stays off until a run has left a `bilan`; relire() turns it off again when it drops that
    // report.
    bouton_rapport->setEnabled(false);
    connect(bouton_rapport, &QPushButton::clicked, this, [this] { enregistrer_le_rapport(); });
    bouton_renvoyer = bouton(u("Renvoyer"), u("discret"), true);
    bouton_renvoyer->setObjectName(QStringLiteral("bouton_renvoyer"));
    bouton_renvoyer->hide();
    connect(bouton_renvoyer, &QPushButton::clicked, this, [this] { renvoyer(); });
    bouton_fermer = bouton(u("Fermer"));
    connect(bouton_fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_importer = bouton(u("Importer"), u("principal"));
    bouton_importer->setEnabled(false);
    connect(bouton_importer, &QPushButton::clicked, this, [this] { importer(); });

    sur_type();
}

PageImport::~PageImport() = default;

// Finds the descriptor of the selected kind by its code. Null means that nothing is selected or
// that no engine carries that code, and the callers stop there. If two engines shared a code, the
// first would win.
const importation::Descripteur* PageImport::classe_moteur() const {
    const QString code = donnee(choix_type);
    if (code.isEmpty()) return nullptr;
    for (const importation::Descripteur* d : moteurs)
        if (code_de(d) == code) return d;
    return nullptr;
}

// The order matters: the years depend on the kind, and the classes on the year. sur_annee() is
// told not to read, so the file is read once, at the end. The matching is dropped because its keys
// name columns of the former kind.
void PageImport::sur_type() {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return;
    _proposer_les_annees();
    sur_annee(false);
    association.clear();
    relire();
}

void PageImport::_proposer_les_annees() {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return;
    const QString code = d->type_import->code;
    const std::vector<Json> annees = connu->annees();
    std::vector<Json> proposees;
    for (const Json& a : annees) {
        // Whether a year is archived is judged against the whole list of years, not on the year
        // alone, hence the second argument.
        const bool archive = importation::annee_d_archive(a, annees);
        // History takes archived years alone, teachers take the years that are not archived, and
        // the other kinds take them all. With one archived year and one current year, "historique"
        // offers the first, "enseignants" the second and "eleves" both.
        if (code == u("historique") ? archive : code == u("enseignants") ? !archive : true) proposees.push_back(a);
    }
    const bool montrer =
        code == u("eleves") || code == u("etudiants") || code == u("historique") || code == u("enseignants");
    {
        // Emptying and filling the list would otherwise run sur_annee(true), and with it a full
        // reading, in the middle of the fill. Both callers call sur_annee(false) themselves once
        // the list is complete.
        const QSignalBlocker bloque(choix_annee);
        choix_annee->clear();
        if (code == u("historique")) choix_annee->addItem(SELON_LA_COLONNE, QString());
        // Years of several schools (every school viewed) read with their school.
        const bool ecoles = connu->plusieurs_ecoles();
        // Walked backwards, so the last year that `connu` gives comes first in the list.
        for (auto a = proposees.rbegin(); a != proposees.rend(); ++a) {
            const bool active = valeurs::champ(*a, "est_active") == Json(true);
            const QString id = valeurs::texte_de(*a, "id");
            const QString ecole = ecoles ? connu->ecole_de_l_annee(id) : QString();
            choix_annee->addItem(valeurs::texte_de(*a, "libelle") + (active ? u(" — en cours") : QString()) +
                                     (ecole.isEmpty() ? QString() : u(" · ") + ecole),
                                 id);
        }
        // The open year is selected when it is among those offered; when it is not, the selection
        // stays as the fill left it. History is left out, since its first entry takes the year
        // from the file's own column.
        if (code != u("historique") && !annee_ouverte.isEmpty()) {
            const int i = choix_annee->findData(annee_ouverte);
            if (i >= 0) choix_annee->setCurrentIndex(i);
        }
    }
    // Hiding the list does not empty it. For a kind that does not show it, nouveau_moteur() still
    // reads the year selected in it.
    etiquette_annee->setVisible(montrer);
    choix_annee->setVisible(montrer);
}

// Changes the data the page compares with, while keeping the file and the user's matching of
// columns. A null `connu_` changes nothing.
void PageImport::suivre_l_ecole(std::shared_ptr<importation::Connu> connu_, const QString& annee) {
    if (!connu_) return;
    // The engine and the analysis of the former school go first: they read its rows.
    moteur.reset();
    lecture.reset();
    bilan.reset();
    // The flag spoke of the data being replaced, so it goes with them.
    connu_a_relire_ = false;
    connu = std::move(connu_);
    annee_ouverte = annee;
    // The matching is kept because the file has not changed. relire() guesses a new one only when
    // it is empty, and then removes the keys that the new engine does not offer.
    const importation::Association gardee = association;
    _proposer_les_annees();
    sur_annee(false);
    association = gardee;
    relire();
}

// Refills the classes for the selected year, then updates the date and the destination, which
// depend on it too. `relire_apres` is false when the caller has more to change and will read the
// file itself.
void PageImport::sur_annee(bool relire_apres) {
    const importation::Descripteur* d = classe_moteur();
    const QString code = code_de(d);
    const bool montrer = code == u("eleves") || code == u("etudiants");
    {
        // The class list is connected to relire(). Without the blocker, the refill could read the
        // file again on a half-filled list.
        const QSignalBlocker bloque(choix_classe);
        choix_classe->clear();
        choix_classe->addItem(AUCUNE_CLASSE, QString());
        const QString annee = donnee(choix_annee);
        std::vector<Json> classes = connu->classes(annee);
        // Names are compared as text, not as numbers, so "10A" comes before "6A". The stable sort
        // keeps classes of the same name in the order `connu` gave them.
        std::stable_sort(classes.begin(), classes.end(), [](const Json& a, const Json& b) {
            return valeurs::texte_de(a, "nom") < valeurs::texte_de(b, "nom");
        });
        for (const Json& c : classes) choix_classe->addItem(valeurs::texte_de(c, "nom"), valeurs::texte_de(c, "id"));
        // Back to "no class" whenever the year changes: the class chosen before belonged to the
        // former year's list.
        choix_classe->setCurrentIndex(0);
    }
    etiquette_classe->setVisible(montrer);
    choix_classe->setVisible(montrer);
    _proposer_la_date();
    _dire_la_destination();
    if (relire_apres) relire();
}

// Without a chosen year, the open year still serves to find the school, but the sentence does not
// name it. When no school is found either, it reads "Import dans l'école regardée."
void PageImport::_dire_la_destination() {
    const QString choisie = donnee(choix_annee);
    const QString annee = choisie.isEmpty() ? annee_ouverte : choisie;
    const QString ecole = connu->ecole_de_l_annee(annee);
    QString texte = u("Import dans ") + (ecole.isEmpty() ? u("l'école regardée") : ecole);
    // isHidden() tells whether the list was explicitly hidden. isVisible() would also be false
    // while the page itself is not on screen yet, as during the constructor, and the year would be
    // missing from the sentence.
    if (!choix_annee->isHidden() && !choisie.isEmpty())
        if (const std::optional<Json> a = connu->annee(choisie))
            texte += u(", année ") + valeurs::texte_de(*a, "libelle");
    destination->setText(texte + u("."));
    destination->setToolTip(destination->text());
}

// The same bytes read in another format can give other headers, so column positions matched before
// may no longer mean the same thing. relire() guesses them afresh.
void PageImport::sur_format() {
    association.clear();
    relire();
}

// Builds an engine from what the page's lists say at this moment. An engine does not follow later
// changes of the lists, which is why the handlers that change the year, class or format end in
// relire(), where a new one is made.
std::unique_ptr<importation::Moteur> PageImport::nouveau_moteur() {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return nullptr;
    const QString choisie = donnee(choix_annee);
    QString annee = choisie;
    // An empty year is replaced by the open one, except for history, where it has a meaning: the
    // year is read from the file's column.
    if (code_de(d) != u("historique") && annee.isEmpty()) annee = annee_ouverte;
    Json options = Json::object();
    // Looks at what was chosen, not at `annee`: a year that came from the fallback above is not
    // declared as fixed.
    options["annee_fixe"] = !choisie.isEmpty();
    options["classe"] = donnee(choix_classe).toStdString();
    // The option is absent when no day is given, rather than present and empty. The day is written
    // in ISO form, year-month-day.
    if (const std::optional<QDate> jour = jour_d_inscription())
        options["date_inscription"] = jour->toString(Qt::ISODate).toStdString();
    return d->fabriquer(*connu, annee, droits, options);
}

void PageImport::choisir() {
    QStringList extensions;
    for (const tableur::Format& f : tableur::FORMATS()) extensions << u("*.") + f.extension;
    // The first filter gathers the extensions of all the formats plus three added by hand. With
    // just xlsx and csv in FORMATS(), it would read "Tableurs (*.xlsx *.csv *.xlsm *.txt *.yml)".
    // Qt separates one filter from the next with ";;".
    QStringList filtres{u("Tableurs (") + extensions.join(u(" ")) + u(" *.xlsm *.txt *.yml)")};
    for (const tableur::Format& f : tableur::FORMATS()) filtres << f.libelle + u(" (*.") + f.extension + u(")");
    filtres << u("Tous (*)");
    const QString choisi = modale::fichier_a_ouvrir(this, u("La liste à importer"), QString(), filtres.join(u(";;")));
    if (!choisi.isEmpty()) ouvrir(choisi);
}

// The page's own state is left alone until the whole content has been read and measured. If
// opening, reading or the size check fails, the message appears and the former file stays in
// place.
void PageImport::ouvrir(const QString& chemin_) {
    QFile f(chemin_);
    if (!f.open(QIODevice::ReadOnly)) {
        dire(u("Le fichier ne se lit pas : ") + f.errorString(), u("erreur"));
        return;
    }
    // The size first, then at most one byte past the bound: a file that grows meanwhile is refused too.
    if (f.size() > OCTETS_MAX) {
        dire(TROP_LOURD, u("erreur"));
        return;
    }
    QByteArray lus = f.read(OCTETS_MAX + 1);
    // read() hands back bytes and nothing else: a short or empty result does not tell an error
    // from the end of the file, so error() has to be asked.
    if (f.error() != QFileDevice::NoError) {
        dire(u("Le fichier ne se lit pas : ") + f.errorString(), u("erreur"));
        return;
    }
    if (lus.size() > OCTETS_MAX) {
        dire(TROP_LOURD, u("erreur"));
        return;
    }
    // The content stays in memory, so a later change of format, year or class parses these bytes
    // again without going back to the disk.
    octets = std::move(lus);
    chemin = chemin_;
    nom_fichier->setText(QFileInfo(chemin_).fileName());
    association.clear();
    relire();
}

// Done when the next analysis needs it, not at the end of the run. The flag is lowered here, so
// several changes after one run make `connu` forget just once.
void PageImport::rafraichir_le_connu() {
    if (!connu_a_relire_) return;
    connu_a_relire_ = false;
    connu->oublier();
}

// Starts again from the kept bytes: drops the last report, builds an engine, parses, matches the
// columns, then analyses. The refresh of `connu` comes before the engine, so that the engine is
// built on current data.
void PageImport::relire() {
    feuille_lue->hide();
    bilan.reset();
    bouton_rapport->setEnabled(false);
    bouton_renvoyer->hide();
    rafraichir_le_connu();
    // The new engine stays local until the file has been parsed. If parsing fails, `moteur` is
    // unchanged, but `tableau_lu` is emptied, and analyser() does nothing without it.
    std::unique_ptr<importation::Moteur> neuf = nouveau_moteur();
    if (!neuf || !chemin) {
        dessiner_colonnes();
        dessiner();
        return;
    }
    try {
        tableau_lu = lire_le_fichier(neuf->type_import());
    } catch (const tableur::LectureAnnulee& e) {
        // Cancelled: the file is put down, so that no later change reads it again unasked.
        tableau_lu.reset();
        lecture.reset();
        chemin.reset();
        octets.clear();
        nom_fichier->setText(u("Aucun fichier."));
        dire(e.message(), u("info"));
        dessiner_colonnes();
        dessiner();
        return;
    } catch (const FichierIllisible& e) {
        // Unlike a cancelled reading, an unreadable file keeps `chemin` and `octets`: choosing
        // another format then tries the same bytes again.
        tableau_lu.reset();
        lecture.reset();
        dire(e.message(), u("erreur"));
        dessiner_colonnes();
        dessiner();
        return;
    }
    // The sheet of a workbook, the same in every format: the first shown one that is not a help.
    feuille_lue->setText(u("Feuille « ") + tableau_lu->feuille + u(" »"));
    feuille_lue->setVisible(!tableau_lu->feuille.isEmpty());
    // A matching that already holds something is the user's or an earlier guess and is kept. A new
    // file, kind or format clears it first, which brings the guess here.
    if (association.isEmpty()) association = tableur::associer(tableau_lu->entetes, neuf->type_import());
    // What an engine offers is asked of this new engine, not assumed from the last one. Keys it
    // does not offer are removed, otherwise the analysis would receive columns it has no place
    // for. erase() returns the next position, so the loop does not advance a second time.
    QSet<QString> offertes;
    for (const tableur::Colonne& c : neuf->colonnes()) offertes.insert(c.cle);
    for (auto i = association.begin(); i != association.end();)
        i = offertes.contains(i.value()) ? std::next(i) : association.erase(i);
    // Must come before dessiner_colonnes() and analyser(), which both work from `moteur`; `neuf`
    // is empty from here on.
    moteur = std::move(neuf);
    dessiner_colonnes();
    analyser();
}

// Needs `chemin` to be set, which relire() checks before calling. Exceptions from the reader are
// left to relire(), which tells a cancelled reading from an unreadable file.
tableur::Tableau PageImport::lire_le_fichier(const tableur::TypeImport& type_import) {
    const QString nom = QFileInfo(*chemin).fileName();
    const QString format = donnee(choix_format);
    if (octets.size() < OCTETS_EN_PLACE) return tableur::lire(nom, octets, &type_import, format);
    // A heavy file is parsed beside the window, which keeps painting under the veil; « Annuler »
    // and Escape stop the reading between two of its rows.
    std::optional<tableur::Tableau> lu;
    const QByteArray contenu = octets;  // shared, never copied: the page keeps its own
    // The work captures `lu` and the other locals by reference, so this call has to last until the
    // reading is over.
    occupation::travailler_a_cote(this, u("Ouverture de ") + nom + u("…"), [&](occupation::Avancement& avancement) {
        tableur::Suivi suivi;
        suivi.avancer = [&avancement](qint64 fait, qint64 total) {
            avancement.poser_total(total);
            avancement.poser_fait(fait);
        };
        suivi.arreter = [&avancement] { return avancement.annule(); };
        // A named object, so that it lives until the end of the block and covers the reading on
        // the next line; an unnamed one would be gone before that line ran.
        const tableur::SuiviDeLecture pose(suivi);
        lu.emplace(tableur::lire(nom, contenu, &type_import, format));
    });
    // Relies on `lu` being filled: the work above ends in emplace(), and otherwise has to leave
    // this function by an exception.
    return std::move(*lu);
}

// Checks that the required columns are matched, then has the engine judge every line. `bilan` is
// left alone here, so the last run's report can still be saved after a change of column, until
// relire() drops it.
void PageImport::analyser() {
    if (!moteur || !tableau_lu) return;
    // The lines to send again belong to the analysis that ran.
    bouton_renvoyer->hide();
    if (connu_a_relire_) {
        rafraichir_le_connu();
        // The engine is rebuilt as well, so that it starts from the refreshed data. When relire()
        // is the caller, the flag is already down and this work is not done twice.
        if (std::unique_ptr<importation::Moteur> neuf = nouveau_moteur()) moteur = std::move(neuf);
    }
    const QList<tableur::Colonne> manquantes = moteur->manquantes(association);
    if (!manquantes.isEmpty()) {
        // Without a `lecture`, dessiner() empties the preview and turns the import button off, so
        // an incomplete matching cannot be run. It also returns before its own messages, which
        // leaves the sentence below on screen.
        lecture.reset();
        QStringList libelles;
        for (const tableur::Colonne& c : manquantes) libelles << c.libelle;
        QString phrase = u("Il manque : ") + libelles.join(u(", ")) +
                         u(". Choisissez dans « Devient » la colonne du fichier qui la contient.");
        // What the reader says of the file first (a doubtful encoding) may be why a column is not
        // found: it comes before, since no summary shows it.
        if (!tableau_lu->remarques.isEmpty()) phrase = tableau_lu->remarques.first() + u(" ") + phrase;
        dire(phrase, u("alerte"));
        dessiner();
        return;
    }
    const int nombre = int(tableau_lu->lignes.size());
    occupation::occupe(this, texte_de_lecture(nombre), true, [&] {
        // Called as the engine advances, to show the count and give the window a moment to repaint
        // during a long analysis.
        const importation::Progression avancer = [](int rang, int total) {
            occupation::dire(u("Lecture… ") + compte_fr::entier(rang) + u("/") + compte_fr::entier(total));
            occupation::respirer();
        };
        lecture = moteur->analyser(*tableau_lu, association, avancer);
        // What the server would refuse is refused here already.
        importation::exiger_le_formulaire(*lecture, *moteur);
    });
    dessiner();
}

// Rebuilds one row per column of the file: its header, a sample of its values and the list of
// fields it can become. The rows come from `association` alone, so whatever changes it has to call
// this for the lists to follow.
void PageImport::dessiner_colonnes() {
    // The list that had the keyboard gives it to its successor, so that a choice made from the
    // keyboard goes on from the same row.
    const int focalisee = choix_colonnes.indexOf(qobject_cast<QComboBox*>(QApplication::focusWidget()));
    choix_colonnes.clear();
    if (!tableau_lu || !moteur) {
        tableau_colonnes->setRowCount(0);
        return;
    }
    const QStringList& entetes = tableau_lu->entetes;
    const int n = std::min<int>(int(entetes.size()), tableur::COLONNES_MAX);
    tableau_colonnes->setRowCount(n);
    const QList<tableur::Colonne> offertes = moteur->colonnes();
    // Tab goes from the table through its "Devient" lists, in the order of the file, and on.
    QWidget* avant = tableau_colonnes;
    for (int rang = 0; rang < n; ++rang) {
        QStringList premieres;
        // The sample comes from the first three lines at most. A line shorter than the header row
        // is skipped, and so are blank values: "Ali", nothing, "Zoé" reads "Ali · Zoé".
        for (int i = 0; i < std::min<int>(3, int(tableau_lu->lignes.size())); ++i) {
            const auto& valeurs_ligne = tableau_lu->lignes[i].second;
            if (rang >= valeurs_ligne.size()) continue;
            const QString t = tableur::texte(valeurs_ligne[rang]);
            if (!t.isEmpty()) premieres << t;
        }
        tableau::Cellule nom;
        // A blank header is replaced by its position counted from one: the third column of the
        // file becomes "Colonne 3".
        nom.texte = entetes[rang].isEmpty() ? u("Colonne ") + QString::number(rang + 1) : entetes[rang];
        nom.fort = true;
        tableau::poser_cellule(tableau_colonnes, rang, 0, nom);
        tableau::poser_cellule(tableau_colonnes, rang, 1, premieres.isEmpty() ? u("—") : premieres.join(u(" · ")));
        // The cell keeps the width of its list, so that the longest choice reads whole.
        tableau::Cellule place;
        place.largeur = LARGEUR_DEVIENT;
        tableau::poser_cellule(tableau_colonnes, rang, 2, place);
        auto* combo = new QComboBox;
        combo->setObjectName(u("devient_") + QString::number(rang));
        combo->addItem(NE_PAS_IMPORTER, QString());
        for (const tableur::Colonne& c : offertes) combo->addItem(c.libelle + (c.requise ? u(" *") : QString()), c.cle);
        // A column without a match gives an empty key, which is the data of the first entry, "not
        // imported". A key that is not offered ends there too.
        const int i = combo->findData(association.value(rang));
        combo->setCurrentIndex(i >= 0 ? i : 0);
        // Connected after the current entry is set, otherwise showing the existing match would
        // count as a choice and start an analysis for each row.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, rang, combo] { sur_colonne(rang, combo); });
        // The table becomes the owner of the list and disposes of the one that was in this cell,
        // so older pointers to it must not be used.
        tableau_colonnes->setCellWidget(rang, 2, combo);
        choix_colonnes << combo;
        QWidget::setTabOrder(avant, combo);
        avant = combo;
        if (rang == focalisee) combo->setFocus();
    }
}

// Keeps a field on one column at most: choosing it here takes it from the column that had it. With
// {0: nom, 1: prenom}, choosing "nom" on column 2 gives {1: prenom, 2: nom}. All the lists are
// redrawn because another row may have changed.
void PageImport::sur_colonne(int rang, QComboBox* combo) {
    // Read first: dessiner_colonnes() replaces this very list further down.
    const QString cle = donnee(combo);
    importation::Association nouvelle;
    for (auto i = association.cbegin(); i != association.cend(); ++i)
        if (i.key() != rang && (cle.isEmpty() || i.value() != cle)) nouvelle.insert(i.key(), i.value());
    if (!cle.isEmpty()) nouvelle.insert(rang, cle);
    association = nouvelle;
    dessiner_colonnes();
    analyser();
}

// Redraws the preview, the summary and the message from `lecture`. The count of the button is
// closed first, because each cell filled below signals a change while the decisions are still
// incomplete.
void PageImport::dessiner() {
    compte_ouvert_ = false;
    // These are pointers to items the table owns. They are forgotten before the rows are removed,
    // which destroys the items.
    decisions.clear();
    _expliquer();
    if (!lecture) {
        tableau->setRowCount(0);
        resume->clear();
        bouton_importer->setText(u("Importer"));
        bouton_importer->setEnabled(false);
        return;
    }
    // Pointers into `lecture->lignes`, so `lecture` must not be replaced while the table is being
    // filled.
    std::vector<const importation::LigneLue*> montrees;
    int sans_remarque = 0;
    // First pass: every line that needs a look, in file order, with no limit. The lines ready to
    // create come after them.
    for (const importation::LigneLue& l : lecture->lignes)
        if (l.statut != importation::CREER) montrees.push_back(&l);
    for (const importation::LigneLue& l : lecture->lignes) {
        if (l.statut != importation::CREER) continue;
        // The counter goes on past the limit, since the summary needs the full number. With a
        // limit of 50 and 120 such lines, 50 are shown and 70 are announced as not shown.
        if (sans_remarque++ < LIGNES_OK_MAX) montrees.push_back(&l);
    }

    tableau->setUpdatesEnabled(false);
    // Going through zero rows drops the old items with their roles and edit flags, so nothing of
    // the former preview stays in a reused row.
    tableau->setRowCount(0);
    tableau->setRowCount(static_cast<int>(montrees.size()));
    for (int rang = 0; rang < static_cast<int>(montrees.size()); ++rang) {
        const importation::LigneLue& l = *montrees[static_cast<std::size_t>(rang)];
        const Etat& etat = etat_de(l.statut);
        QStringList morceaux;
        // A line in error shows its errors alone. The others show what duplicate was found, then
        // the warnings. Empty pieces are removed so that they leave no stray spaces.
        if (l.statut == importation::ERREUR) {
            morceaux = l.erreurs;
        } else {
            morceaux << l.doublon << l.avertissements;
        }
        morceaux.removeAll(QString());
        const QString ce_qui_se_passe = morceaux.join(QLatin1Char(' '));
        tableau::Cellule numero;
        numero.texte = QString::number(l.numero);
        numero.nombre = true;
        tableau::Cellule nom;
        nom.texte = l.libelle.isEmpty() ? u("—") : l.libelle;
        nom.fort = true;
        tableau::Cellule badge;
        badge.texte = etat.libelle;
        badge.ton = etat.ton;
        tableau::Cellule place_de_decision;
        if (l.statut == importation::DOUBLON) place_de_decision.largeur = LARGEUR_DECISION;
        const std::vector<tableau::Cellule> cellules{
            numero, nom, badge, tableau::Cellule{ce_qui_se_passe.isEmpty() ? u("—") : ce_qui_se_passe},
            place_de_decision};
        // The headers take their alignment from the first row's cells, so the number column lines
        // up with its title.
        if (rang == 0) tableau::aligner_entete(tableau, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c) {
            tableau::poser_cellule(tableau, rang, c, cellules[static_cast<std::size_t>(c)]);
            QTableWidgetItem* item = tableau->item(rang, c);
            // Items can be edited by default. Without this, a double click on a name or a status
            // would open a text editor there.
            if (item && c != COLONNE_DECISION) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        QTableWidgetItem* decision = tableau->item(rang, COLONNE_DECISION);
        if (l.statut == importation::DOUBLON && decision) {
            const QList<std::pair<QString, QString>> offertes = actions_offertes(l.probable);
            auto courante =
                std::find_if(offertes.begin(), offertes.end(), [&l](const auto& a) { return a.first == l.action; });
            // A proposed action may not be offered, for instance creating anyway on a match that
            // is not probable; the first one offered takes its place. This needs ACTIONS() to hold
            // at least one other code.
            if (courante == offertes.end()) courante = offertes.begin();
            decision->setData(ROLE_ACTION, courante->first);
            decision->setData(ROLE_PROBABLE, l.probable);
            decision->setText(courante->second);
            // Keyed by the line's number in the file, not by its row here, because the preview
            // does not follow the order of the file.
            decisions.insert(l.numero, decision);
        } else if (decision) {
            // The decision cell of a line that is not a duplicate stays empty and closed to
            // editing.
            decision->setFlags(decision->flags() & ~Qt::ItemIsEditable);
        }
        // Gives the window a moment every 200 rows, starting with the first, so a long preview
        // does not look frozen.
        if (rang % 200 == 0) occupation::respirer();
    }
    tableau->setUpdatesEnabled(true);

    const int erreurs = lecture->compter(importation::ERREUR);
    const int deja = lecture->compter(importation::DOUBLON);
    const qsizetype lues = lecture->lignes.size();
    QString texte = compte_fr::entier(lues) + (lues == 1 ? u(" ligne lue · ") : u(" lignes lues · ")) +
                    compte_fr::entier(lecture->compter(importation::CREER)) + u(" à créer · ") +
                    compte_fr::entier(deja) + u(" déjà là · ") + compte_fr::entier(erreurs) + u(" en erreur");
    // Zero means that no example line was left out; otherwise this is its number in the file.
    if (lecture->exemple_ignore != 0)
        texte += u(" · la ligne d'exemple du modèle (ligne ") + QString::number(lecture->exemple_ignore) +
                 u(") est ignorée");
    for (const QString& remarque : lecture->remarques) texte += u(" · ") + remarque;
    if (sans_remarque > LIGNES_OK_MAX)
        texte += u(" · ") + compte_fr::entier(sans_remarque - LIGNES_OK_MAX) + u(" lignes sans remarque non montrées");
    resume->setText(texte);
    choix_doublons->setEnabled(deja > 0);
    // Opened once the rows and decisions are complete, then counted once. From here on, each
    // change of decision recounts the button.
    compte_ouvert_ = true;
    compter_le_bouton();
    if (erreurs > 0)
        dire(phrase_des_erreurs(erreurs), u("alerte"));
    else
        dire(QString());
}

// Shared by the first run and by a resend. `seulement` holds the line numbers to treat, and no
// value means all of them. `lecture` and `moteur` must be set: both callers check them first.
importation::Bilan PageImport::courir(const QString& texte, const QMap<int, QString>& actions,
                                      const QString& par_defaut, const std::optional<QSet<int>>& seulement) {
    importation::Bilan resultat;
    occupation::travailler_ici(this, texte, [&](occupation::Avancement& avancement) {
        const importation::Progression avancer = [&avancement](int rang, int nombre) {
            avancement.poser_total(nombre);
            avancement.poser_fait(rang);
            // The text changes every tenth line, at 10, 20 and so on. The lines in between just
            // let the window breathe, while the progress values are updated on every call.
            if (rang % 10 == 0)
                occupation::dire(u("Import… ") + compte_fr::entier(rang) + u("/") + compte_fr::entier(nombre));
            else
                occupation::respirer();
        };
        const importation::Arret arreter = [&avancement] { return avancement.annule(); };
        // The optional hook surrounds the run: called with true before the first line and with
        // false after the last.
        if (autour_de_la_course) autour_de_la_course(true);
        resultat = importation::executer(*moteur, *lecture, ecrire, actions, par_defaut, avancer, arreter, seulement);
        if (!autour_de_la_course) return;
        try {
            // Closing the hook can fail after lines have already been handled. The error becomes
            // part of the report instead of leaving this function, so `resultat` is not lost, and
            // a failure already recorded by the run keeps its place.
            autour_de_la_course(false);
        } catch (const Erreur& e) {
            // The rows not written wait in the queue with their writes, which the replay sends again.
            if (resultat.echec.isEmpty()) resultat.echec = e.message();
        }
    });
    return resultat;
}

void PageImport::dire_le_bilan() {
    if (!bilan) return;
    // Lines in error, lines to send again or an interrupted run are each enough to turn the
    // message into a warning.
    const bool alerte = bilan->erreurs > 0 || bilan->a_renvoyer > 0 || bilan->interrompu;
    QString phrase =
        (bilan->interrompu ? u("Import interrompu : ") : u("Import terminé : ")) + bilan->phrase() + u(".");
    if (!bilan->echec.isEmpty()) phrase += u(" ") + bilan->echec;
    dire(phrase, alerte ? u("alerte") : u("info"));
    const int a_renvoyer = bilan->a_renvoyer;
    bouton_renvoyer->setText(a_renvoyer == 1 ? u("Renvoyer la ligne")
                                             : u("Renvoyer les ") + compte_fr::entier(a_renvoyer) + u(" lignes"));
    // Lines left to send are what makes the button appear; once a resend has cleared them, the
    // same call hides it.
    bouton_renvoyer->setVisible(a_renvoyer > 0);
}

// Writes each line's outcome over its row in the preview. The count is closed first: the cells
// changed below signal it, and an open count could turn the import button on again after the run.
void PageImport::montrer_le_bilan() {
    if (!bilan) return;
    // The run is over: the button no longer counts.
    compte_ouvert_ = false;
    // What became of each line, by its number in the file.
    QHash<int, const importation::LigneDuRapport*> issues;
    // Held in a local on purpose: `issues` keeps pointers into this list, which must outlive the
    // loop over the rows.
    const QList<importation::LigneDuRapport> toutes = bilan->toutes();
    for (const importation::LigneDuRapport& l : toutes) issues.insert(l.numero, &l);
    static const QHash<QString, QString> TONS{{importation::CREE, u("ok")},
                                              {importation::MIS_A_JOUR, u("ok")},
                                              {importation::IGNORE, u("alerte")},
                                              {importation::EN_ERREUR, u("erreur")},
                                              {importation::A_ENVOYER, u("info")},
                                              {importation::A_RENVOYER, u("alerte")},
                                              {importation::NON_IMPORTEE, u("alerte")}};
    tableau->setUpdatesEnabled(false);
    for (int rang = 0; rang < tableau->rowCount(); ++rang) {
        const QTableWidgetItem* numero = tableau->item(rang, 0);
        // The line's number is read back from the text of the first column, where dessiner() wrote
        // it without grouping the digits. Lines that the preview left out have no row and are not
        // shown here either.
        const importation::LigneDuRapport* issue = numero ? issues.value(numero->text().toInt()) : nullptr;
        if (!issue) continue;
        tableau::Cellule badge;
        badge.texte = issue->statut;
        // A status missing from the table above takes the neutral tone rather than none.
        badge.ton = TONS.value(issue->statut, u("info"));
        tableau::poser_cellule(tableau, rang, 2, badge);
        // A line without a message of its own keeps the explanation given by the preview.
        if (!issue->message.isEmpty()) tableau::poser_cellule(tableau, rang, 3, tableau::Cellule{issue->message});
        // The decision was taken by the run: it reads as the plain text of what was done.
        for (int c : {2, 3, COLONNE_DECISION})
            if (QTableWidgetItem* item = tableau->item(rang, c)) {
                // Emptying the role switches off everything that tests it: the drawn list, the
                // editor, the single click and the keyboard filter. The label stays as text.
                if (c == COLONNE_DECISION) item->setData(ROLE_ACTION, QString());
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
    }
    tableau->setUpdatesEnabled(true);
    // The same lines do not leave twice: the button waits for the next analysis.
    bouton_importer->setText(u("Importer"));
    bouton_importer->setEnabled(false);
}

// Gathers the decision of each duplicate by line number. A common choice for all the duplicates
// wins: the map is then emptied, so that the default action passed beside it applies to them all.
QMap<int, QString> PageImport::actions_choisies() const {
    QMap<int, QString> actions;
    for (auto it = decisions.cbegin(); it != decisions.cend(); ++it)
        actions.insert(it.key(), it.value()->data(ROLE_ACTION).toString());
    if (!donnee(choix_doublons).isEmpty()) actions.clear();
    return actions;
}

// With 10 lines to create and 4 duplicates, 3 of them ignored, the button reads "Importer 11
// lignes". At zero it is turned off. Nothing happens while the table is being filled or once a run
// is over.
void PageImport::compter_le_bouton() {
    if (!compte_ouvert_ || !lecture) return;
    // What the run will write with the decisions as they stand: the duplicates ignored left out.
    const int a_ecrire = importation::lignes_a_ecrire(*lecture, actions_choisies(), donnee(choix_doublons));
    bouton_importer->setText(texte_du_bouton(a_ecrire));
    bouton_importer->setEnabled(a_ecrire > 0);
}

void PageImport::importer() {
    if (!lecture || !moteur) return;
    // `ecrire` is empty when the page was given nothing to write with. The preview still works in
    // that case, so the refusal comes here.
    if (!ecrire) {
        dire(u("Ce poste n'est relié à aucun établissement : rien ne peut partir d'ici."), u("erreur"));
        return;
    }
    const QMap<int, QString> actions = actions_choisies();
    const QString par_defaut = donnee(choix_doublons);
    // Kept for renvoyer(). They cannot be read again later, because montrer_le_bilan() empties the
    // decision held by the table's items.
    actions_du_run_ = actions;
    defaut_du_run_ = par_defaut;
    bilan = courir(texte_d_import(static_cast<int>(lecture->lignes.size())), actions, par_defaut, std::nullopt);
    // What the run wrote is in the mirror: the next analysis must see it.
    connu_a_relire_ = true;
    // Asked before the button is turned off, since a disabled widget loses the keyboard. The
    // report button is likewise enabled before it is given the focus.
    const bool au_clavier = bouton_importer->hasFocus();
    bouton_rapport->setEnabled(true);
    bouton_importer->setEnabled(false);
    // The keyboard stays on the page, on what comes next: the report.
    if (au_clavier) bouton_rapport->setFocus(Qt::OtherFocusReason);
    dire_le_bilan();
    montrer_le_bilan();
    // Sent last, when the page already shows the result and `bilan` is complete.
    Q_EMIT termine(*bilan);
}

// Runs again the lines the last report marks as still to be sent, with the decisions of the first
// run and not what the page shows now, then folds the outcome into the same report.
void PageImport::renvoyer() {
    if (!bilan || !lecture || !moteur || !ecrire) return;
    const QList<int> numeros = bilan->numeros_a_renvoyer();
    if (numeros.isEmpty()) return;
    const QSet<int> seulement(numeros.begin(), numeros.end());
    const importation::Bilan reprise = courir(u("Renvoi de ") + lignes_fr(static_cast<int>(numeros.size())) + u("…"),
                                              actions_du_run_, defaut_du_run_, seulement);
    bilan->reprendre(reprise);
    // The latest attempt decides: a resend that goes to its end clears the interruption of the
    // first run, and a cancelled one sets it.
    bilan->interrompu = reprise.interrompu;
    connu_a_relire_ = true;
    dire_le_bilan();
    montrer_le_bilan();
    Q_EMIT termine(*bilan);
}

// The parameters hide the page's own `chemin` and `octets`, so the file being imported is not
// touched here. A failed write is told to the user and goes no further.
void PageImport::enregistrer(const QString& chemin, const QByteArray& octets, const QString& dit) {
    const QString nom = QFileInfo(chemin).fileName();
    try {
        config::ecrire_a_partager(chemin, octets);
    } catch (const Erreur& e) {
        dire(u("Impossible d'écrire ") + nom + u(" : ") + importation::_minuscule(e.message()), u("erreur"));
        return;
    }
    dire(dit + nom, u("info"));
}

void PageImport::enregistrer_le_modele() {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return;
    // The proposed name carries the code of the kind: "eleves" gives "modele-eleves.xlsx". A
    // cancelled dialog returns an empty path, and nothing is written.
    const QString chemin = modale::fichier_a_enregistrer(
        this, u("Le modèle à remplir"), u("modele-") + d->type_import->code + u(".xlsx"), u("Classeur Excel (*.xlsx)"));
    if (!chemin.isEmpty()) ecrire_le_modele(chemin);
}

// Apart from the dialog, so a model can be written to a path already known. The lists placed in it
// are those of the selected year, or of the open year when none is selected.
void PageImport::ecrire_le_modele(const QString& chemin) {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return;
    QString annee = donnee(choix_annee);
    if (annee.isEmpty()) annee = annee_ouverte;
    const tableur::Listes listes = importation::listes_du_modele(*connu, annee);
    enregistrer(chemin, tableur::modele_xlsx(*d->type_import, listes), u("Modèle enregistré : "));
}

void PageImport::enregistrer_le_rapport() {
    if (!bilan) return;
    const QString chemin = modale::fichier_a_enregistrer(this, u("Le rapport de l'import"), u("rapport-import.xlsx"),
                                                         u("Classeur Excel (*.xlsx)"));
    if (!chemin.isEmpty()) ecrire_le_rapport(chemin);
}

void PageImport::ecrire_le_rapport(const QString& chemin) {
    // Checked again here because this can be called with a path, without going through the
    // dialog's own check.
    if (!bilan) return;
    enregistrer(chemin, bilan->xlsx(), u("Rapport enregistré : "));
}

}  // namespace page_import
