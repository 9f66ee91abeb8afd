#pragma once
// The school's archives: one line per pupil and per past year, with the class, the annual average
// (brought to the class's scale) and the end-of-year decision. A pupil new to the mirror and to
// the file is created by his first line; every other line posts (or updates) the enrolment of its
// year, designating the pupil of the mirror or the one an earlier line created.

#include "regles/importation/importation_eleves.h"

#include <map>
#include <optional>
#include <utility>

namespace importation {

class MoteurHistorique : public MoteurEtudiants {
public:
    static const Descripteur& DESCRIPTEUR();

    MoteurHistorique(Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
                     const Json& options = Json());

    // "annee" when the page fixes the year of every line.
    QSet<QString> fournies() const override;
    void preparer() override;
    void juger(LigneLue& ligne) override;
    QList<Ecriture> ecritures(LigneLue& ligne, const QString& action) override;

    // The past year of a line, "" with its error noted on the line.
    QString annee_passee(LigneLue& ligne);

private:
    // The pupil's enrolment of that year, when the mirror holds one: the line is its duplicate.
    void juger_l_inscription(LigneLue& ligne, const Json& eleve, const QString& annee);
    // The average of the line on the class's scale (noted on the line), none when there is none.
    std::optional<Decimal> moyenne(LigneLue& ligne, const Json& classe);

    // (pupil key, year) -> the line that first named the pupil that year.
    std::map<std::pair<QString, QString>, int> par_eleve_annee_;
    // pupil key -> (the pupil's first line, the mirror pupil or none).
    std::map<QString, std::pair<int, std::optional<Json>>> eleve_des_lignes_;
};

}  // namespace importation
