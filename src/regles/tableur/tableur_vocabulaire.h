#pragma once
// The vocabulary of the import: the kinds of list a school brings, the columns each expects, the
// closed lists of choices, the association of a file's headers with a kind's columns, and which
// required columns a file still lacks.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "regles/tableur/tableur.h"

namespace tableur {

// ---- Import kinds and columns ----

// One value of a closed list of choices.
struct Option {
    QString code;
    QString libelle;
    QStringList synonymes;  // written as keys
    // The keys of the code, the label and each synonym.
    QSet<QString> cles() const;
    bool operator==(const Option&) const = default;
};

// One column a kind of list expects; its nature says which reader understands its cells.
struct Colonne {
    QString cle;
    QString libelle;
    QString nature = QStringLiteral("texte");
    bool requise = false;
    QStringList synonymes;
    QString aide;
    QString exemple;
    QList<Option> options;
    QString liste;  // the school's list its values come from ("classes"), or ""
    bool au_modele = true;
    // The keys of the code, the label and each synonym: those a header is recognised by.
    QSet<QString> cles() const;
    bool operator==(const Colonne&) const = default;
};

// One kind of list a school can import.
struct TypeImport {
    QString code;
    QString titre;
    QString unite;
    QString unites;
    QString description;
    QList<Colonne> colonnes;
    QString feuille;
    QStringList consignes;
    // The first column whose code is exactly `code`; none otherwise.
    const Colonne* colonne(const QString& code) const;
    // The columns the template carries, in order.
    QList<Colonne> colonnes_du_modele() const;
    // The template's example row: each template column's example.
    QStringList exemple() const;
};

// The label of each nature in the template's help ("Texte" for a nature it does not list).
QString libelle_de_nature(const QString& nature);

// The closed lists shared by several columns, and the help texts shared by several columns.
const QList<Option>& LIENS();
const QList<Option>& RESULTATS();
const QList<Option>& CONTRATS();
const QList<Option>& DUREES();
extern const QString SEXE_AIDE;
extern const QString DATE_AIDE;
extern const QString TEL_AIDE;
// The made-up telephone number the templates show as an example.
extern const QString TELEPHONE_EXEMPLE;
// For a column code, the codes whose presence in the file stands in for it.
const QMap<QString, QStringList>& REMPLACANTES();

// The three columns that name a person, built with the kind's unit word.
QList<Colonne> _personne(const QString& unite);
// The shared single columns and column groups.
const Colonne& _SEXE();
const Colonne& _NAISSANCE();
const Colonne& _LIEU();
const Colonne& _MATRICULE();
const Colonne& _NATIONALITE();
const Colonne& _ADRESSE();
const Colonne& _CLASSE();
const Colonne& _PARCOURS();
const Colonne& _NIVEAU();
const QList<Colonne>& _TUTEUR();
const QList<Colonne>& _COMPTE();
const QList<Colonne>& _CONTRAT();

// The six kinds, and all of them by code in this order: eleves, etudiants, historique, parents,
// enseignants, personnel.
const TypeImport& ELEVES();
const TypeImport& ETUDIANTS();
const TypeImport& HISTORIQUE();
const TypeImport& PARENTS();
const TypeImport& ENSEIGNANTS();
const TypeImport& PERSONNEL();
const QList<const TypeImport*>& TYPES();
const TypeImport* type_import(const QString& code);

// Which file column (0-based) feeds which expected column of the kind: each header, left to right,
// goes to the first still free column whose keys hold its key. The three first columns of a
// report of the workstation (« Ligne », « Statut », « Message ») feed nothing.
QMap<int, QString> associer(const QStringList& entetes, const TypeImport& type_import);

// The required columns that neither the file (`associees`) nor the import (`fournies`) supplies,
// in the kind's order; a substitute counts only when it comes from the file.
QStringList manquantes(const TypeImport& type_import, const QSet<QString>& associees,
                       const QSet<QString>& fournies = {});

}  // namespace tableur
