// The import page: what the file holds (the kind), the school year and the default class, the file
// read from disk once and parsed again at every change, and what each of its columns becomes. Every
// change of kind, year, default class, file, format or column ends in one analysis of the file by
// a fresh engine of the current choices, under the full veil; nothing is written.
#pragma once

#include "regles/importation/importation_moteur.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace selecteur {
class Selecteur;
}
namespace gestes_champs {
class ChampDuJour;
}

namespace page_import {

inline const QStringList COLONNES_FICHIER = {QStringLiteral("Colonne du fichier"), QStringLiteral("Premières valeurs"),
                                             QStringLiteral("Devient")};
inline const QStringList COLONNES_APERCU = {QStringLiteral("Ligne"), QStringLiteral("Nom"), QStringLiteral("État"),
                                            QStringLiteral("Ce qui se passe"), QStringLiteral("Décision")};
inline constexpr int LIGNES_OK_MAX = 300;
// The heaviest file the page reads into memory.
inline constexpr qint64 OCTETS_MAX = 50LL * 1024 * 1024;
// From this size on, a file is parsed beside the window under the veil, with its progress and
// « Annuler »; a lighter one in place, in less time than a frame.
inline constexpr qint64 OCTETS_EN_PLACE = 256LL * 1024;
inline const QString TROP_LOURD =
    QStringLiteral("Le fichier est trop lourd (50 Mo au plus) : découpez-le en plusieurs fichiers.");
inline const QString SANS_IMPORT = QStringLiteral("Votre rôle ne permet pas d'importer ces fiches.");
inline const QString SELON_LA_COLONNE = QStringLiteral("Selon la colonne « Année scolaire »");
inline const QString AUCUNE_CLASSE = QStringLiteral("Aucune : chaque ligne nomme sa classe");
inline const QString NE_PAS_IMPORTER = QStringLiteral("— Ne pas importer —");

using Descripteurs = std::vector<const importation::Descripteur*>;

// What the preview says of each status: the label of the "État" column and its badge's tone.
struct Etat {
    QString libelle;
    QString ton;
};
const Etat& etat_de(const QString& statut);

// The data of a "Décision" cell: the action code, and whether the match is only probable.
inline constexpr int ROLE_ACTION = Qt::UserRole + 70;
inline constexpr int ROLE_PROBABLE = Qt::UserRole + 71;
// The column of the decisions in the preview.
inline constexpr int COLONNE_DECISION = 4;

// « Lecture de 1 250 lignes… »: the row count in French, the plural only above 1.
QString texte_de_lecture(int lignes);
// « Import de 1 250 lignes… », the same way.
QString texte_d_import(int lignes);
// « Importer 1 250 lignes », « Importer 1 ligne », « Importer 0 ligne ».
QString texte_du_bouton(int lignes);
// « 3 lignes en erreur ne partiront pas ; les autres, oui. Corrigez le fichier… ».
QString phrase_des_erreurs(int erreurs);

class PageImport : public modale::Page {
    Q_OBJECT
public:
    PageImport(Descripteurs moteurs, std::shared_ptr<importation::Connu> connu, importation::Ecrire ecrire,
               importation::Droits droits = std::nullopt, const QString& annee = {}, QWidget* parent = nullptr);
    ~PageImport() override;

    // The kind chosen, looked up by its code among the kinds the page offers; none without one.
    const importation::Descripteur* classe_moteur() const;
    // The file dialog, then `ouvrir` of the chosen path; a cancelled dialog changes nothing.
    void choisir();
    // Reads the file whole (at most OCTETS_MAX) and re-reads it; a file that cannot be read, or a
    // heavier one, leaves the page as it was and says why in the banner.
    void ouvrir(const QString& chemin);
    // The file parsed again for the current choices, the columns guessed when none are chosen,
    // and the analysis.
    void relire();

    // « Importer »: the analysed lines run in the order of the file with the decisions of the
    // preview, under the veil with its progress and « Annuler »; the balance said and carried
    // by `termine`.
    void importer();
    // « Renvoyer les N lignes »: the lines the server could not take at once run again, with the
    // identifiers and decisions of their run, and the balance of the whole import said again.
    void renvoyer();
    // The save dialog, then `ecrire_le_modele` of the chosen path.
    void enregistrer_le_modele();
    // Writes the template workbook of the chosen kind at `chemin` and says so.
    void ecrire_le_modele(const QString& chemin);
    // The save dialog, then the report workbook of the last run written at the chosen path.
    void enregistrer_le_rapport();
    // The report of the last run at `chemin`, and the sentence.
    void ecrire_le_rapport(const QString& chemin);
    // A file read whose lines are not imported yet, or lines the server could not take and that
    // wait for « Renvoyer », is work not sent.
    QString travail_non_envoye() const override;
    // The school chosen in the workspace changed (`connu` reads it, `annee` is its open year): the
    // page offers its years and classes, says it as the destination, and judges the file read
    // again by its rows and its country, the columns chosen kept.
    void suivre_l_ecole(std::shared_ptr<importation::Connu> connu, const QString& annee);
    // The day asked in « Inscrits le », none while the field is hidden.
    std::optional<QDate> jour_d_inscription() const;
    // Whether the file's « Date d'inscription » column is read (one of its columns becomes it).
    bool colonne_de_date_lue() const;
    // The explanation of a pupil list enrolled on a day asked, empty when no day is asked: the
    // day chosen, or the file's column read with that day for its empty cells.
    QString phrase_de_l_inscription() const;

    const Descripteurs moteurs;
    // What the page knows of the school chosen in the workspace, and that school's open year:
    // both follow a change of school (`suivre_l_ecole`).
    std::shared_ptr<importation::Connu> connu;
    const importation::Ecrire ecrire;
    // Around each run, when set: called with true before its first line and with false after its
    // last (the writer then writes what it kept for one transaction of many lines).
    std::function<void(bool)> autour_de_la_course;
    const importation::Droits droits;
    QString annee_ouverte;

    std::optional<QString> chemin;
    QByteArray octets;
    std::optional<tableur::Tableau> tableau_lu;
    importation::Association association;
    std::optional<importation::Lecture> lecture;
    std::unique_ptr<importation::Moteur> moteur;
    std::optional<importation::Bilan> bilan;

    selecteur::Selecteur* choix_type = nullptr;
    QPushButton* bouton_fichier = nullptr;
    widgets::EtiquetteElidee* nom_fichier = nullptr;
    // « Feuille « Élèves » »: the sheet a workbook was read from; hidden for a file without sheets.
    QLabel* feuille_lue = nullptr;
    selecteur::Selecteur* choix_format = nullptr;
    QLabel* etiquette_annee = nullptr;
    selecteur::Selecteur* choix_annee = nullptr;
    QLabel* etiquette_classe = nullptr;
    // Where the rows go: the school, and the year when the kind of import has one.
    QLabel* destination = nullptr;
    selecteur::Selecteur* choix_classe = nullptr;
    // « Inscrits le »: the day the pupils it creates are enrolled on, asked for a pupil import into
    // a year already begun (the year's first day until changed); hidden otherwise.
    QLabel* etiquette_date = nullptr;
    gestes_champs::ChampDuJour* choix_date = nullptr;
    QLabel* explication = nullptr;
    QTableWidget* tableau_colonnes = nullptr;
    QLabel* resume = nullptr;
    QComboBox* choix_doublons = nullptr;
    QTableWidget* tableau = nullptr;
    QPushButton* bouton_modele = nullptr;
    QPushButton* bouton_rapport = nullptr;
    QPushButton* bouton_fermer = nullptr;
    QPushButton* bouton_importer = nullptr;
    QPushButton* bouton_renvoyer = nullptr;
    QList<QComboBox*> choix_colonnes;
    // The "Décision" cell of every duplicate line shown, by the line's number in the file.
    QMap<int, QTableWidgetItem*> decisions;

Q_SIGNALS:
    void termine(const importation::Bilan& bilan);

private:
    void sur_type();
    // The years the kind chosen offers, of the school `connu` reads, the open one chosen.
    void _proposer_les_annees();
    void sur_annee(bool relire_apres);
    // « Inscrits le » shown for a pupil import into a year already begun, on the year's first
    // day within the year's bounds; the explanation says the day instead of « la rentrée ».
    void _proposer_la_date();
    // « Inscrits le » and its field made (hidden until a year begun asks it).
    void _poser_le_champ_de_date();
    // The explanation under the choices: the kind's, or the enrolment's day when one is asked.
    void _expliquer();
    // Writes where the rows go: the school, and the year chosen.
    void _dire_la_destination();
    void sur_format();
    std::unique_ptr<importation::Moteur> nouveau_moteur();
    // The file parsed for the kind and the format chosen (heavy, beside the window): FichierIllisible
    // for a file that does not read, tableur::LectureAnnulee when the person stopped it.
    tableur::Tableau lire_le_fichier(const tableur::TypeImport& type_import);
    void analyser();
    void dessiner_colonnes();
    void sur_colonne(int rang, QComboBox* combo);
    // The preview drawn from `lecture`: the lines to look at, then at most LIGNES_OK_MAX others;
    // the summary, the decisions, the import button and the banner.
    void dessiner();
    // The decisions of the duplicates as the run takes them: each line's, none under a default.
    QMap<int, QString> actions_choisies() const;
    // The import button's words: how many lines the run will write with the decisions as they
    // stand; nothing between a run and the next analysis.
    void compter_le_bouton();
    // The run of `seulement` (every line when none) with these decisions, under the veil.
    importation::Bilan courir(const QString& texte, const QMap<int, QString>& actions, const QString& par_defaut,
                              const std::optional<QSet<int>>& seulement);
    void dire_le_bilan();
    // After a run, each line of the preview says what became of it (« Créé », « Non importée »…),
    // its decision is no longer offered, and « Importer » waits for the next analysis.
    void montrer_le_bilan();
    // Writes `octets` at `chemin` in one step; the sentence of success or of the failure.
    void enregistrer(const QString& chemin, const QByteArray& octets, const QString& dit);
    // After a run, the next analysis reads the mirror again and judges with a new engine.
    void rafraichir_le_connu();

    bool connu_a_relire_ = false;
    bool compte_ouvert_ = false;  // the button counts: an analysis drawn, not run yet
    // The decisions the last run went by, for the lines it sends again.
    QMap<int, QString> actions_du_run_;
    QString defaut_du_run_;
};

// Registers the import page among the pages a resource screen opens (key « import »).
void inscrire();

}  // namespace page_import
