#pragma once
// The parents' list: one line per parent, attached to children already enrolled. A parent the
// mirror does not know becomes a new account; one whose telephone or e-mail an account holds gets
// that account's missing children; one given twice in the file is merged into its first line.
// Also the contact key of a telephone number and the verdict on a number that only ends like a
// known one, shared with the staff's lists.

#include "regles/importation/importation_moteur.h"

#include <map>
#include <vector>

namespace importation {

// The index key of a telephone number: its digits, the last 8 when there are more; "" when the
// value holds no digit (never a contact). Numbers of one key are only candidates: `meme_numero`
// says which of them is the same number.
QString _numero(const QString& valeur);
QString _numero(const Json& valeur);
// A telephone number whole in a school of `pays`: its digits in international form
// (`tableur::cle_de_numero`: « 089 234 5678 » in Kinshasa gives « 243892345678 »), or its digits
// as typed when the library reads no number in them.
QString numero_entier(const QString& valeur, const QString& pays);
// Whether two numbers are surely one line in a school of `pays`: when the library reads both, the
// same number in international form; else the same digits, or one of them the other with a country
// code in front, a leading trunk 0 (and a "00" international prefix) aside. Two numbers that only
// end alike are not, nor two numbers of two countries.
bool meme_numero(const QString& a, const QString& b, const QString& pays = {});
// Whether two numbers that end alike but are not one may still be one person's: only when the
// library cannot read one of them (two numbers it reads are two numbers, of one country or two).
bool numero_douteux(const QString& a, const QString& b, const QString& pays);
// The verdict on a line whose telephone only ends like that of `proche`, a record the mirror
// holds: probably a duplicate of it, with the sentence that says why.
void _doublon_au_telephone_proche(LigneLue& ligne, const Json& proche);

class MoteurParents : public Moteur {
public:
    static const Descripteur& DESCRIPTEUR();

    MoteurParents(Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
                  const Json& options = Json());

    void preparer() override;
    void juger(LigneLue& ligne) override;
    QList<Ecriture> ecritures(LigneLue& ligne, const QString& action) override;

private:
    // A contact met on an earlier line of the file: that line's number and, for a telephone, the
    // number as the line wrote it.
    struct Vu {
        int numero = 0;
        QString telephone;
    };

    std::map<QString, Json> eleves_par_matricule_;
    std::map<QString, std::vector<Json>> eleves_par_nom_;
    // Every parent of the mirror under the key of its telephone (several numbers may end alike),
    // and under its e-mail (the later row wins).
    std::map<QString, std::vector<Json>> par_telephone_;
    std::map<QString, Json> par_email_;
    std::map<QString, std::vector<Json>> par_nom_;
    std::map<QString, std::vector<Vu>> vus_telephone_;
    std::map<QString, int> vus_email_;
    // The children list each written line gave its account, by line number.
    std::map<int, QStringList> comptes_;
};

}  // namespace importation
