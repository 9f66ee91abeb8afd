#pragma once
// The pupil import engine (one line, one pupil enrolled in a class of the chosen year) and the
// university-student engine built on it (the class found from the programme and the level). Both
// recognise a pupil already in the mirror or met higher up in the file, and write one creation or
// one update of the resource "eleves" per line; the server makes the enrolment and the family
// account from that one body.

#include "regles/importation/importation_moteur.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace importation {

class MoteurEleves : public Moteur {
public:
    static const Descripteur& DESCRIPTEUR();
    // Offered unless the school is a university whose every class sits at a Licence or Master level.
    static bool disponible(Connu& connu);

    MoteurEleves(Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
                 const Json& options = Json());

    // "classe" when a default class is chosen.
    QSet<QString> fournies() const override;
    // The kind's missing columns, and the class column unless a class, a default class, or both the
    // programme and the level are given.
    QList<tableur::Colonne> manquantes(const Association& association) const override;
    void preparer() override;
    void juger(LigneLue& ligne) override;
    QList<Ecriture> ecritures(LigneLue& ligne, const QString& action) override;

    // The year of a line: the one chosen on the page.
    virtual QString annee_de(const LigneLue& ligne) const;
    // The class a line names, else the default class; the failures noted on the line.
    virtual std::optional<Json> classe_de(LigneLue& ligne, const QString& annee);
    // The day a line's enrolment begins, "YYYY-MM-DD": the file's « Date d'inscription », else the
    // one the import was given (`options` "date_inscription"), else, into a year already begun,
    // the year's first day (a list brought in late owes its year from its start); null: the
    // server's today. A day outside the year is an error of the line.
    Json date_d_inscription(LigneLue& ligne, const QString& annee);
    // A pupil already in the mirror, or a line higher up in the file.
    virtual void reconnaitre(LigneLue& ligne);
    // Marks the line a duplicate of a mirror pupil, unless it is in error.
    virtual void doublon(LigneLue& ligne, const Json& eleve, const QString& description, bool probable);
    // « Awa Sow (M-12), en 6e A ».
    virtual QString decrire(const Json& eleve) const;
    // The pupil's body, every key present, in the order the server reads it.
    virtual Json corps(const LigneLue& ligne) const;
    // What the mirror shows of the pupil before the server answers.
    virtual Json affichage(const LigneLue& ligne) const;
    // The writes that carry the new number a line gives its guardian (`corps_` its body) to the
    // rows of his other children at the former number.
    QList<Ecriture> au_nouveau_numero(const LigneLue& ligne, const Json& corps_);

protected:
    MoteurEleves(const Descripteur& descripteur, Connu& connu, const QString& annee, const Droits& droits,
                 const Json& options);

    using Nom = std::pair<QString, QString>;
    // Pointers into the rows `connu` keeps for the whole import.
    QHash<QString, const Json*> par_matricule;
    QHash<Nom, std::vector<const Json*>> par_nom;
    QHash<QString, std::vector<const Json*>> par_identite;  // "nom\x1fprenom\x1fdate"
    QHash<QString, std::vector<const Json*>> inscriptions;
    QHash<QString, int> vus_matricule;
    // The lines higher up in the file by their identity, with their guardian.
    struct Vu {
        int numero = 0;
        QString tuteur, telephone;
    };
    QHash<QString, std::vector<Vu>> vus_identite;
    // The mirror's pupils by their guardian (his key, then his number's key), the pupils the file's
    // lines are, and the pupils whose row already follows their guardian's new number.
    QHash<QString, std::vector<const Json*>> par_tuteur;
    QSet<QString> dans_le_fichier;
    QSet<QString> renumerotes;
    // Whether the line's guardian and the pupil's may be one: not when both are named, by other
    // names and at other numbers.
    bool meme_tuteur(const LigneLue& ligne, const QString& tuteur, const QString& telephone) const;
    QString pays_;
};

class MoteurEtudiants : public MoteurEleves {
public:
    static const Descripteur& DESCRIPTEUR();
    // Offered when the school has programmes.
    static bool disponible(Connu& connu);

    MoteurEtudiants(Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
                    const Json& options = Json());

    void preparer() override;
    // The class named, else the class of the programme's field at the level, in the year.
    std::optional<Json> classe_de(LigneLue& ligne, const QString& annee) override;

protected:
    MoteurEtudiants(const Descripteur& descripteur, Connu& connu, const QString& annee, const Droits& droits,
                    const Json& options);

    // The programmes by the key of their code and of their name.
    QHash<QString, std::vector<const Json*>> parcours;
};

// The text a read value holds ("" for anything else).
QString _texte_lu(const LigneLue& ligne, const QString& cle);
// The date a read value holds (none for anything else).
std::optional<QDate> _date_lue(const LigneLue& ligne, const QString& cle);

}  // namespace importation
