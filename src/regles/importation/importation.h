#pragma once
// The records of an import (the writes to send, the lines read and judged, the reading of a file,
// the balance of a run), and the school's mirror as an import sees it, read once for the whole
// import.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_modele.h"
#include "regles/tableur/tableur_valeurs.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/json.h"

namespace miroir {
class Miroir;
}

namespace importation {

// Line statuses and the actions offered for a duplicate line (compared as texts).
inline const QString CREER = QStringLiteral("creer");
inline const QString DOUBLON = QStringLiteral("doublon");
inline const QString ERREUR = QStringLiteral("erreur");
inline const QString FUSION = QStringLiteral("fusion");
inline const QString IGNORER = QStringLiteral("ignorer");
inline const QString METTRE_A_JOUR = QStringLiteral("mettre_a_jour");
inline const QString CREER_QUAND_MEME = CREER;
// The outcome words of a report line: created, updated, ignored, in error; and for a line whose
// writes did not all reach the server, kept on this workstation for lack of network, or to send
// again (the server could not take them now).
inline const QString CREE = QStringLiteral("Créé");
inline const QString MIS_A_JOUR = QStringLiteral("Mis à jour");
inline const QString IGNORE = QStringLiteral("Ignoré");
inline const QString EN_ERREUR = QStringLiteral("Erreur");
inline const QString A_ENVOYER = QStringLiteral("À envoyer");
inline const QString A_RENVOYER = QStringLiteral("À renvoyer");
// The outcome word of a line the run did not reach (cancelled, or stopped by a failure).
inline const QString NON_IMPORTEE = QStringLiteral("Non importée");
// The actions of a duplicate line, each with its French label, in the order they are offered.
const QList<std::pair<QString, QString>>& ACTIONS();

// Un geste à poser : la ressource, le verbe, le corps — et ce que le miroir montre.
struct Ecriture {
    QString ressource;
    QString methode;
    Json corps = Json::object();
    QString objet;
    QString libelle;
    Json affichage = Json::object();  // display keys merged into the mirror row; never sent
};

struct LigneLue;
// Every line of a reading by its number, as the run hands it to the engine.
using LignesDeLaLecture = QMap<int, const LigneLue*>;

// One data line of the file, read and judged.
struct LigneLue {
    int numero = 0;
    QList<tableur::Valeur> valeurs;
    // What was read from each associated cell, by expected column key; none for a refused cell.
    QMap<QString, std::optional<tableur::ValeurLue>> donnees;
    QSet<QString> refusees;
    QString libelle;
    QString statut = CREER;
    QStringList erreurs;
    QStringList avertissements;
    QString doublon;
    bool probable = false;
    QString action = IGNORER;
    std::optional<Json> cible;
    std::optional<int> cible_ligne;
    // What was decided for the line while judging and running it ("identifiant", the engines'
    // own keys).
    Json plan = Json::object();
    // The whole reading, given to the line by the run just before its writes are built and taken
    // back when the run ends, so that the engine finds what an earlier line created.
    std::shared_ptr<const LignesDeLaLecture> lignes;

    void erreur(const QString& message);
    void avertir(const QString& message);
    // « Ligne 12 : année scolaire : obligatoire, et vide ici. », one per error.
    QStringList phrases() const;
    // The errors alone when there are any, else the duplicate and the warnings.
    QString message() const;
};

// The reading of one file for one import kind.
struct Lecture {
    const tableur::TypeImport* type_import = nullptr;
    QStringList entetes;
    QList<LigneLue> lignes;
    int exemple_ignore = 0;
    QStringList remarques;  // what the reader told of the file, each a sentence

    int compter(const QString& statut) const;
    QList<const LigneLue*> importables() const;
};

// One line of the report: the line's number, its values, the outcome word and the message.
using LigneDuRapport = tableur::LigneDuRapport;

// Ce que l'import a fait — le rapport à enregistrer.
struct Bilan {
    QStringList entetes;
    QList<LigneDuRapport> lignes;
    int crees = 0;       // lines the server took as creations
    int mis_a_jour = 0;  // lines the server took as updates
    int ignores = 0;
    int erreurs = 0;
    int differees = 0;        // lines whose writes wait in the queue for lack of network
    int a_renvoyer = 0;       // lines the server could not take at once (5xx, 408, 429)
    bool interrompu = false;  // the run was stopped before its last line
    // The lines of the run it did not reach, each « Non importée », in the order of the file.
    QList<LigneDuRapport> non_importees;
    // The failure that stopped the run, in one sentence; empty when none did.
    QString echec;

    // Appends the report line; the counters are the caller's.
    void noter(const LigneLue& ligne, const QString& statut, const QString& message = {});
    // The lines to send again, by their number in the file, in its order.
    QList<int> numeros_a_renvoyer() const;
    // Takes in the balance of a run of some of this run's lines again: each of their report lines
    // is replaced by the new one (in place, the order of the file kept) and the counts follow.
    void reprendre(const Bilan& reprise);
    // Every line of the run in the order of the file: those it went through, then those it did
    // not reach, merged.
    QList<LigneDuRapport> toutes() const;
    // The report workbook of the run: every line of the run with its outcome.
    QByteArray xlsx() const;
    // « 3 créés · 1 mis à jour · 2 ignorés », the lines left to send and to send again, then the
    // offline tail when some wait in the queue.
    QString phrase() const;
};

// The sentence with its first character in lower case (É gives é).
QString _minuscule(const QString& phrase);
// The text under which identifiers are compared: "" for nothing, false, zero and the empty text;
// a whole number's digits, a text itself.
QString _cle_id(const Json& valeur);
// Le corps d'une MISE À JOUR : une cellule vide n'efface rien.
Json _sans_vides(const Json& corps);
// A value as a body carries it: a date (or date-time) in ISO form, nothing for an empty, false or
// zero value, any other value as it is.
Json _iso(const tableur::Valeur& valeur);

// ---- Known rows of the school ----

// Reads every row of a resource: of the given school, or of the whole account for "".
using Lecteur = std::function<std::vector<Json>(const QString& ressource, const QString& ecole)>;

// Le miroir de l'école, lu une fois pour tout l'import.
class Connu {
public:
    // Reads through `miroir.lister` (the mirror outlives this object).
    Connu(miroir::Miroir& miroir, const QString& ecole);
    Connu(Lecteur lecteur, const QString& ecole);

    const QString& ecole() const { return ecole_; }
    // The rows of the resource, of the chosen school or of every school; read once per pair. A
    // failed read reaches the caller and is not kept: the next call reads again.
    const std::vector<Json>& lister(const QString& ressource, bool de_l_ecole = true);
    // The school's years by start date, the undated last.
    std::vector<Json> annees();
    std::optional<Json> annee(const QString& identifiant);
    std::vector<Json> classes(const QString& annee);
    // The name of the school a year belongs to (the chosen school's when the year does not say),
    // empty when neither is known.
    QString ecole_de_l_annee(const QString& annee);
    // Whether the years offered belong to more than one school (every school viewed).
    bool plusieurs_ecoles();
    // The country (`pays`) of the school a year belongs to (the chosen school's when the year
    // does not say), empty when it is not known.
    QString pays_de_l_ecole(const QString& annee);
    // The name of the school of that identifier, empty when the mirror has no such school.
    QString nom_de_l_ecole(const QString& ecole);
    // Forgets what was read: the next question reads the mirror again (after an import wrote to
    // it). Engines built on this object must prepare again before they judge.
    void oublier() { cache_.clear(); }

private:
    Lecteur lecteur_;
    QString ecole_;
    std::map<std::pair<QString, bool>, std::vector<Json>> cache_;
};

// Whether the year is a past year: not the open one, and ended before the open year began (or
// before today when none is open).
bool annee_d_archive(const std::optional<Json>& annee, const std::vector<Json>& annees);
// Ce que le miroir connaît, pour les listes déroulantes du modèle : "classes" (of `annee`),
// "annees", "postes", "matieres", "parcours", in this order.
tableur::Listes listes_du_modele(Connu& connu, const QString& annee);

}  // namespace importation
