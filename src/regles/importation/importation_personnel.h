#pragma once
// The staff import engines: the rules shared by teachers and other staff (the people the mirror
// already holds, recognised by telephone, e-mail or name; the fixed-term contract; the common body
// and the writes of a line), the teacher engine (subjects, and the classes cell that gives the
// teacher's posts) and the other-staff engine (the post every person holds).

#include "regles/importation/importation_moteur.h"

#include <QHash>

#include <utility>
#include <vector>

namespace importation {

class MoteurPersonnes : public Moteur {
public:
    // Indexes the kind's rows of every school by contact and by name; forgets the file's lines.
    void preparer() override;
    // A person already met higher up in the file by contact (an error), or in the mirror by
    // contact (certain), by name higher up in the file or in the mirror (probable).
    virtual void reconnaitre(LigneLue& ligne);
    // « Fin du contrat : un CDD exige une date de fin. »
    void contrat(LigneLue& ligne) const;
    // A number the telephone library finds valid neither for the school's country nor by its own
    // code is refused, as the server refuses it.
    void numero(LigneLue& ligne);
    // Identity, contact, contract dates and numbers, in the order the server reads them.
    Json corps_commun(const LigneLue& ligne) const;
    // The kind's whole body.
    virtual Json corps(const LigneLue& ligne) const = 0;
    // The writes that follow the person's own, which designate the person by `objet`.
    virtual QList<Ecriture> apres(LigneLue& ligne, const QString& objet);
    // The person's creation or update, then `apres`. An update leaves out every key whose cell
    // was empty, so that an empty cell erases nothing, a default of the creation included.
    QList<Ecriture> ecritures(LigneLue& ligne, const QString& action) override;

protected:
    using Moteur::Moteur;

    // Pointers into the rows `connu` keeps for the whole import. A telephone's key gathers every
    // row (or earlier line) whose number ends alike; only a number surely the same, read whole in
    // the school's country `pays_`, is the person.
    QString pays_;
    QHash<QString, std::vector<const Json*>> par_telephone;
    QHash<QString, const Json*> par_email;
    QHash<QString, std::vector<const Json*>> par_nom;
    QHash<QString, std::vector<std::pair<int, QString>>> vus_telephone;  // (line, number as read)
    QHash<QString, int> vus_email;
    QHash<QString, int> vus_nom;
};

class MoteurEnseignants : public MoteurPersonnes {
public:
    static const Descripteur& DESCRIPTEUR();

    MoteurEnseignants(Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
                      const Json& options = Json());

    void preparer() override;
    // The subject of a name or a code, its plural or the beginning of one subject's keys; the
    // failure noted on the line.
    std::optional<Json> matiere(LigneLue& ligne, const QString& nom);
    void juger(LigneLue& ligne) override;
    // The posts of the classes cell (class, subject or none), in order, checked against the
    // programme, the earlier lines and the posts the mirror shows.
    std::vector<std::pair<Json, Json>> affectations(LigneLue& ligne, const std::vector<Json>& matieres_trouvees);
    Json corps(const LigneLue& ligne) const override;
    // One assignment creation per post.
    QList<Ecriture> apres(LigneLue& ligne, const QString& objet) override;

private:
    using Poste = std::pair<QString, QString>;  // (class id, subject id) as texts
    std::map<QString, Json> matieres_;
    QSet<Poste> programme_;
    QHash<Poste, QString> postes_pris_;
    // The posts each teacher holds in the mirror: "teacher\x1fclass\x1fsubject".
    QSet<QString> postes_tenus_;
    QHash<Poste, int> pris_ici_;
};

class MoteurPersonnel : public MoteurPersonnes {
public:
    static const Descripteur& DESCRIPTEUR();

    MoteurPersonnel(Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
                    const Json& options = Json());

    void preparer() override;
    void juger(LigneLue& ligne) override;
    Json corps(const LigneLue& ligne) const override;

private:
    // The posts by the key of their name, in the order the mirror lists them (the last wins).
    std::vector<std::pair<QString, const Json*>> postes_;
    QHash<QString, std::size_t> index_postes_;
};

}  // namespace importation
