// The documents the demo instance renders from the school's templates, with the workstation's own
// renderer: pupil cards, report cards with their grades table, delivered certificates with their
// register number and verification code, payment receipts and class sheets. The sheets
// are filled under the instance's lock (they read its rows); the PDF is drawn outside it, one at a
// time (the renderer's fonts and painter are shared by the process).
#pragma once

#include "donnees/services.h"
#include "rendu/rendu_modele.h"

#include <QList>

#include <optional>
#include <string>
#include <vector>

namespace instance::imprimes {

// The bytes of the picture a row names under its key `fichier` (a pupil's `photo`, a school's
// `logo`) when that key holds the instance's own address of it; none otherwise.
std::optional<std::string> image_de_la_ligne(Services& s, const std::string& nom, const std::string& id,
                                             const std::string& fichier);

// One sheet each, from the rows.
rendu_modele::Feuille carte(Services& s, const Json& eleve);
rendu_modele::Feuille bulletin(Services& s, const Json& bulletin);
rendu_modele::Feuille document_delivre(Services& s, const Json& document);
// A payment's receipt: the school's letterhead, its number, the pupil, the object, the mode, the
// amount in figures and in words and the date, on the instance's own A5-landscape layout (the
// school's templates hold no receipt).
rendu_modele::Feuille recu(Services& s, const Json& encaissement);
// A class's sheet: its letterhead, its level, teacher, room, roll and monthly fee, then its pupils
// in the order of their names, one page per forty pupils.
QList<rendu_modele::Feuille> fiche_de_classe(Services& s, const Json& classe);

// The school's active template of the type, else the shipped one.
Json modele_de(Services& s, const std::string& ecole, const std::string& type_document);

// The sheets drawn into one PDF, one render at a time across the process.
std::string pdf(const QList<rendu_modele::Feuille>& feuilles);

}  // namespace instance::imprimes
