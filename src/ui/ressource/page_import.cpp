/*
 * Turns a chosen spreadsheet into analysed lines, redone whenever a choice changes. The type,
 * format, year, class and file all lead to relire, which builds a fresh engine, parses the bytes
 * kept in memory and hands over to analyser. Changing what one column becomes goes through
 * sur_colonne, which analyses again without parsing. Both paths share association, from a column's
 * position to a field's key: when it is empty, relire recognises the columns from the headers;
 * otherwise it keeps the choices already made.
 */
#include "ui/ressource/page_import.h"

#include "regles/importation_eleves.h"
#include "regles/tableur.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace page_import {

namespace {

// The literals hold accents and French quotation marks, so they are decoded explicitly as UTF-8.
QString u(const char* texte) { return QString::fromUtf8(texte); }

const QString TITRE = QStringLiteral("Importer des listes");
const QString SOUS_TITRE = QStringLiteral("Excel ou CSV : votre fichier, tel qu'il est. Les colonnes se reconnaissent "
                                          "à leur nom ; rien ne part avant « Importer ».");

// Empty for a null descriptor or one without type_import. classe_moteur refuses an empty code
// before comparing, so such a descriptor is never picked.
QString code_de(const importation::Descripteur* d) {
    return d && d->type_import ? d->type_import->code : QString();
}

// Empty when the list is absent, has no current entry or stands on an entry whose data is empty;
// callers read all three as no choice.
QString donnee(const QComboBox* combo) {
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toString() : QString();
}

}  // namespace

// The French plural starts above one: 0 and 1 give "ligne", 2 gives "lignes".
QString texte_de_lecture(int lignes) {
    return u("Lecture de ") + compte_fr::entier(lignes) + u(" ligne") + (lignes > 1 ? u("s") : QString()) + u("…");
}

// Builds the widgets from top to bottom and calls sur_type last, because that first pass already
// fills the year and class lists, writes the explanation and touches both tables and the report
// button: all of them must exist by then.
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
    // Connected once the list is filled: adding entries can change the current index, which would
    // run sur_type before the widgets it uses exist.
    connect(choix_type, &QComboBox::currentIndexChanged, this, [this] { sur_type(); });
    bouton_fichier = new QPushButton(u("Choisir le fichier…"), this);
    bouton_fichier->setObjectName(QStringLiteral("bouton_fichier"));
    connect(bouton_fichier, &QPushButton::clicked, this, [this] { choisir(); });
    nom_fichier = new QLabel(u("Aucun fichier."), this);
    nom_fichier->setObjectName(QStringLiteral("SousTitre"));
    choix_format = new selecteur::Selecteur(this, u("Format…"));
    choix_format->setObjectName(QStringLiteral("choix_format"));
    // The empty code reaches tableur::lire as it stands: no format was imposed.
    choix_format->addItem(u("Format : d'après le fichier"), QString());
    for (const tableur::Format& f : tableur::FORMATS()) choix_format->addItem(f.libelle, f.code);
    connect(choix_format, &QComboBox::currentIndexChanged, this, [this] { sur_format(); });
    etiquette_annee = new QLabel(u("Année"), this);
    etiquette_annee->setProperty("role", u("discret"));
    choix_annee = new selecteur::Selecteur(this, u("Année…"));
    choix_annee->setObjectName(QStringLiteral("choix_annee"));
    // True because a year picked by hand must be followed by a new reading; sur_type passes false
    // and reads once itself.
    connect(choix_annee, &QComboBox::currentIndexChanged, this, [this] { sur_annee(true); });
    etiquette_classe = new QLabel(u("Classe par défaut"), this);
    etiquette_classe->setProperty("role", u("discret"));
    choix_classe = new selecteur::Selecteur(this, u("Classe…"));
    choix_classe->setObjectName(QStringLiteral("choix_classe"));
    connect(choix_classe, &QComboBox::currentIndexChanged, this, [this] { relire(); });
    rangee->addWidget(choix_type);
    rangee->addWidget(bouton_fichier);
    rangee->addWidget(nom_fichier, 1);
    rangee->addWidget(choix_format);
    rangee->addWidget(etiquette_annee);
    rangee->addWidget(choix_annee);
    rangee->addWidget(etiquette_classe);
    rangee->addWidget(choix_classe);
    corps->addLayout(rangee);

    explication = new QLabel(this);
    explication->setObjectName(QStringLiteral("SousTitre"));
    explication->setWordWrap(true);
    corps->addWidget(explication);

    tableau_colonnes = new QTableWidget(this);
    tableau_colonnes->setObjectName(QStringLiteral("tableau_colonnes"));
    tableau::habiller(tableau_colonnes, COLONNES_FICHIER, 1);
    tableau_colonnes->setMinimumHeight(160);
    // Tab then leaves the table instead of going from cell to cell, so the order set in
    // dessiner_colonnes can take effect.
    tableau_colonnes->setTabKeyNavigation(false);
    corps->addWidget(tableau_colonnes);

    auto* doublons = new QHBoxLayout;
    resume = new QLabel(this);
    resume->setObjectName(QStringLiteral("SousTitre"));
    doublons->addWidget(resume, 1);
    auto* deja = new QLabel(u("Fiches déjà là"), this);
    deja->setProperty("role", u("discret"));
    doublons->addWidget(deja);
    choix_doublons = new QComboBox(this);
    choix_doublons->setObjectName(QStringLiteral("choix_doublons"));
    choix_doublons->addItem(u("Ce que propose chaque ligne"), QString());
    choix_doublons->addItem(u("Les ignorer toutes"), u("ignorer"));
    choix_doublons->addItem(u("Les mettre toutes à jour"), u("mettre_a_jour"));
    doublons->addWidget(choix_doublons);
    corps->addLayout(doublons);

    tableau = new QTableWidget(this);
    tableau->setObjectName(QStringLiteral("tableau"));
    tableau::habiller(tableau, COLONNES_APERCU, 3);
    tableau->setMinimumHeight(260);
    tableau->setTabKeyNavigation(false);
    corps->addWidget(tableau, 1);

    // The run, the template and the report come with the preview; their buttons stand here.
    bouton_modele = bouton(u("Enregistrer le modèle Excel…"), u("discret"), true);
    bouton_rapport = bouton(u("Enregistrer le rapport…"), u("discret"), true);
    bouton_rapport->setEnabled(false);
    bouton_fermer = bouton(u("Fermer"));
    connect(bouton_fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_importer = bouton(u("Importer"), u("principal"));
    bouton_importer->setEnabled(false);

    sur_type();
}

PageImport::~PageImport() = default;

const importation::Descripteur* PageImport::classe_moteur() const {
    const QString code = donnee(choix_type);
    if (code.isEmpty()) return nullptr;
    for (const importation::Descripteur* d : moteurs)
        if (code_de(d) == code) return d;
    return nullptr;
}

// Refills the year list, then the class list that depends on it, then reads again: each step uses
// the selection left by the one before.
void PageImport::sur_type() {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return;
    const QString code = d->type_import->code;
    explication->setText(d->type_import->description);
    const std::vector<Json> annees = connu->annees();
    std::vector<Json> proposees;
    for (const Json& a : annees) {
        const bool archive = importation::annee_d_archive(a, annees);
        // "historique" gets the archive years only, "enseignants" the other years only, and the
        // remaining types get them all.
        if (code == u("historique") ? archive : code == u("enseignants") ? !archive : true) proposees.push_back(a);
    }
    // For the other types the year list is hidden but still filled, and its selection still
    // reaches nouveau_moteur.
    const bool montrer = code == u("eleves") || code == u("etudiants") || code == u("historique") ||
                         code == u("enseignants");
    {
        // Without the blocker, clearing and refilling would call sur_annee(true), and so read the
        // file again, at each change of index.
        const QSignalBlocker bloque(choix_annee);
        choix_annee->clear();
        if (code == u("historique")) choix_annee->addItem(SELON_LA_COLONNE, QString());
        // Walked backwards, so the last year given by connu is shown first: A, B, C becomes C, B,
        // A.
        for (auto a = proposees.rbegin(); a != proposees.rend(); ++a) {
            const bool active = valeurs::champ(*a, "est_active") == Json(true);
            choix_annee->addItem(valeurs::texte_de(*a, "libelle") + (active ? u(" — en cours") : QString()),
                                 valeurs::texte_de(*a, "id"));
        }
        // The open year may have been filtered out above; findData then gives -1 and the selection
        // is left alone.
        if (code != u("historique") && !annee_ouverte.isEmpty()) {
            const int i = choix_annee->findData(annee_ouverte);
            if (i >= 0) choix_annee->setCurrentIndex(i);
        }
    }
    etiquette_annee->setVisible(montrer);
    choix_annee->setVisible(montrer);
    sur_annee(false);
    // The keys belong to the type chosen before. Emptied ahead of relire, which would otherwise
    // keep those that the new type also offers.
    association.clear();
    relire();
}

// Rebuilds the class list for the selected year, so that a class of another year cannot stay
// selected.
void PageImport::sur_annee(bool relire_apres) {
    const importation::Descripteur* d = classe_moteur();
    const QString code = code_de(d);
    const bool montrer = code == u("eleves") || code == u("etudiants");
    {
        const QSignalBlocker bloque(choix_classe);
        choix_classe->clear();
        choix_classe->addItem(AUCUNE_CLASSE, QString());
        const QString annee = donnee(choix_annee);
        std::vector<Json> classes = connu->classes(annee);
        // Stable, so classes with the same name keep the order in which connu gave them.
        std::stable_sort(classes.begin(), classes.end(), [](const Json& a, const Json& b) {
            return valeurs::texte_de(a, "nom") < valeurs::texte_de(b, "nom");
        });
        for (const Json& c : classes) choix_classe->addItem(valeurs::texte_de(c, "nom"), valeurs::texte_de(c, "id"));
        // Back to no class: when the list is hidden, nouveau_moteur therefore receives an empty
        // class.
        choix_classe->setCurrentIndex(0);
    }
    etiquette_classe->setVisible(montrer);
    choix_classe->setVisible(montrer);
    if (relire_apres) relire();
}

// Another format may split the same bytes into other columns, so positions chosen before may no
// longer mean the same thing.
void PageImport::sur_format() {
    association.clear();
    relire();
}

// Gives a new engine set to the current type, year and class, or null when no type is selected.
// The member moteur is not touched; relire replaces it once the file has been parsed.
std::unique_ptr<importation::Moteur> PageImport::nouveau_moteur() {
    const importation::Descripteur* d = classe_moteur();
    if (!d) return nullptr;
    const QString choisie = donnee(choix_annee);
    QString annee = choisie;
    // Only "historique" may go without a year, when the entry that follows the file's column is
    // selected; the other types fall back on the open year.
    if (code_de(d) != u("historique") && annee.isEmpty()) annee = annee_ouverte;
    Json options = Json::object();
    // Taken from the list's own selection and not from annee, so falling back on the open year
    // does not count as a fixed year.
    options["annee_fixe"] = !choisie.isEmpty();
    options["classe"] = donnee(choix_classe).toStdString();
    return d->fabriquer(*connu, annee, droits, options);
}

void PageImport::choisir() {
    QStringList extensions;
    for (const tableur::Format& f : tableur::FORMATS()) extensions << u("*.") + f.extension;
    // The first filter gathers every format plus three more patterns, then comes one filter per
    // format; Qt expects them separated by two semicolons.
    QStringList filtres{u("Tableurs (") + extensions.join(u(" ")) + u(" *.xlsm *.txt *.yml)")};
    for (const tableur::Format& f : tableur::FORMATS()) filtres << f.libelle + u(" (*.") + f.extension + u(")");
    filtres << u("Tous (*)");
    const QString choisi = modale::fichier_a_ouvrir(this, u("La liste à importer"), QString(), filtres.join(u(";;")));
    if (!choisi.isEmpty()) ouvrir(choisi);
}

// Loads the whole file into memory, so later changes of type, format or class parse the same bytes
// without going back to the disk. Until every check has passed no member changes: after a refusal,
// the file opened before stays in use.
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
    // Checked before the bytes are used, since a read that fails midway can return a beginning
    // that looks like a complete, shorter file.
    if (f.error() != QFileDevice::NoError) {
        dire(u("Le fichier ne se lit pas : ") + f.errorString(), u("erreur"));
        return;
    }
    if (lus.size() > OCTETS_MAX) {
        dire(TROP_LOURD, u("erreur"));
        return;
    }
    octets = std::move(lus);
    chemin = chemin_;
    nom_fichier->setText(QFileInfo(chemin_).fileName());
    association.clear();
    relire();
}

// Starts again from the bytes in memory after any change that affects the engine or the parsing.
// It leaves by one of three ways: nothing to read yet, an unreadable file, or a parsed table
// passed on to analyser.
void PageImport::relire() {
    // A report describes a run made from the former reading, so it goes with it.
    bilan.reset();
    bouton_rapport->setEnabled(false);
    std::unique_ptr<importation::Moteur> neuf = nouveau_moteur();
    // The usual case when the page has just been built: a type is selected but no file has been
    // chosen.
    if (!neuf || !chemin) {
        dessiner_colonnes();
        dessiner();
        return;
    }
    try {
        // Parsed with the new engine's type while moteur still holds the former one; it is
        // replaced only if this succeeds.
        tableau_lu = tableur::lire(QFileInfo(*chemin).fileName(), octets, &neuf->type_import(), donnee(choix_format));
    } catch (const FichierIllisible& e) {
        // With no table, dessiner_colonnes empties its rows and analyser returns at once, so
        // nothing of the former file stays in use.
        tableau_lu.reset();
        lecture.reset();
        dire(e.message(), u("erreur"));
        dessiner_colonnes();
        dessiner();
        return;
    }
    // A change of year or class arrives here with the association filled, which keeps the columns
    // set by hand.
    if (association.isEmpty()) association = tableur::associer(tableau_lu->entetes, neuf->type_import());
    // The new engine may offer fewer fields than the former one. Keys it does not know are
    // dropped, so each one left can be found in the "Devient" lists.
    QSet<QString> offertes;
    for (const tableur::Colonne& c : neuf->colonnes()) offertes.insert(c.cle);
    for (auto i = association.begin(); i != association.end();)
        i = offertes.contains(i.value()) ? std::next(i) : association.erase(i);
    // Last use of neuf, which is null from here on; the drawing and the analysis below work on
    // moteur.
    moteur = std::move(neuf);
    dessiner_colonnes();
    analyser();
}

// Needs both an engine and a parsed table. Required fields are checked first, and the lines are
// only analysed when each one has a column.
void PageImport::analyser() {
    if (!moteur || !tableau_lu) return;
    const QList<tableur::Colonne> manquantes = moteur->manquantes(association);
    if (!manquantes.isEmpty()) {
        // The former analysis was made with another association and no longer matches the columns
        // shown.
        lecture.reset();
        QStringList libelles;
        for (const tableur::Colonne& c : manquantes) libelles << c.libelle;
        dire(u("Il manque : ") + libelles.join(u(", ")) +
                 u(". Choisissez dans « Devient » la colonne du fichier qui la contient."),
             u("alerte"));
        dessiner();
        return;
    }
    const int nombre = int(tableau_lu->lignes.size());
    occupation::occupe(this, texte_de_lecture(nombre), true, [&] {
        const importation::Progression avancer = [](int rang, int total) {
            occupation::dire(u("Lecture… ") + compte_fr::entier(rang) + u("/") + compte_fr::entier(total));
            occupation::respirer();
        };
        // The result is stored whole once the engine returns; avancer only reports progress on the
        // way.
        lecture = moteur->analyser(*tableau_lu, association, avancer);
    });
    dessiner();
}

void PageImport::dessiner_colonnes() {
    // The list that had the keyboard gives it to its successor, so that a choice made from the
    // keyboard goes on from the same row.
    const int focalisee = choix_colonnes.indexOf(qobject_cast<QComboBox*>(QApplication::focusWidget()));
    // Emptied before the early return, so the list keeps no pointer to the selectors of a former
    // table.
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
        // A sample from the first three lines at most. Lines too short for this column and blank
        // cells are skipped: "Awa", blank, "Binta" gives "Awa · Binta".
        QStringList premieres;
        for (int i = 0; i < std::min<int>(3, int(tableau_lu->lignes.size())); ++i) {
            const auto& valeurs_ligne = tableau_lu->lignes[i].second;
            if (rang >= valeurs_ligne.size()) continue;
            const QString t = tableur::texte(valeurs_ligne[rang]);
            if (!t.isEmpty()) premieres << t;
        }
        tableau::Cellule nom;
        // A column without a header is named by its position counted from one: rang 2 gives
        // "Colonne 3".
        nom.texte = entetes[rang].isEmpty() ? u("Colonne ") + QString::number(rang + 1) : entetes[rang];
        nom.fort = true;
        tableau::poser_cellule(tableau_colonnes, rang, 0, nom);
        tableau::poser_cellule(tableau_colonnes, rang, 1, premieres.isEmpty() ? u("—") : premieres.join(u(" · ")));
        auto* combo = new QComboBox;
        combo->setObjectName(u("devient_") + QString::number(rang));
        combo->addItem(NE_PAS_IMPORTER, QString());
        for (const tableur::Colonne& c : offertes)
            combo->addItem(c.libelle + (c.requise ? u(" *") : QString()), c.cle);
        // A column without an association, or whose key is not in the list, falls on the first
        // entry, which does not import it.
        const int i = combo->findData(association.value(rang));
        combo->setCurrentIndex(i >= 0 ? i : 0);
        // Connected after the initial selection, which would otherwise call sur_colonne, redraw
        // the table and start over from inside this loop.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, rang, combo] { sur_colonne(rang, combo); });
        tableau_colonnes->setCellWidget(rang, 2, combo);
        choix_colonnes << combo;
        // Only after setCellWidget, which gives the selector its parent: Qt orders two widgets
        // only within the same window.
        QWidget::setTabOrder(avant, combo);
        avant = combo;
        if (rang == focalisee) combo->setFocus();
    }
}

// Keeps a field on one column at most. With 0 on "nom" and 2 on "prenom", giving "nom" to column 1
// leaves 1 on "nom" and 2 on "prenom"; choosing not to import only removes this column's own
// entry.
void PageImport::sur_colonne(int rang, QComboBox* combo) {
    const QString cle = donnee(combo);
    importation::Association nouvelle;
    for (auto i = association.cbegin(); i != association.cend(); ++i)
        if (i.key() != rang && (cle.isEmpty() || i.value() != cle)) nouvelle.insert(i.key(), i.value());
    if (!cle.isEmpty()) nouvelle.insert(rang, cle);
    association = nouvelle;
    // Redrawn in full because another column may have lost its field. This replaces the selector
    // that sent the signal, so combo is read above and not used afterwards.
    dessiner_colonnes();
    analyser();
}

void PageImport::dessiner() {
    // The preview of the lines, their decisions and the run's button are drawn by the preview.
    tableau->setRowCount(0);
    bouton_importer->setText(u("Importer"));
    bouton_importer->setEnabled(false);
}

}  // namespace page_import
