// The groups of addresses of the instance under /api/v1. Each group registers its routes on
// the router; a later group (the OAuth pages, the snapshot stream, the teacher and office
// views) is one more function of this kind.
#pragma once

#include "donnees/services.h"
#include "serveur/routeur.h"

#include <string>
#include <vector>

namespace instance {

// What the instance says of itself in /capacites/ and /marque/.
inline constexpr int REVISION = 50;
inline constexpr const char* VERSION_INSTANCE = "2.50.0";

// The functions /capacites/ declares: only those the instance really serves.
const std::vector<std::string>& fonctions_servies();

namespace routes {

// /marque/, /capacites/, /version-minimale/ (no token).
void decouverte(Routeur& routeur, Services& services);
// /auth/token/, /auth/token/refresh/, /auth/token/revoquer/ (no token) and /moi/.
void compte(Routeur& routeur, Services& services);
// /ressources/<nom>/ and /ressources/<nom>/<id>/, and the creation of a payment at /encaissements/.
void ressources(Routeur& routeur, Services& services);
// POST /carnets/.
void carnets(Routeur& routeur, Services& services);
// GET /instantane/: the snapshot stream of the first fill.
void instantane(Routeur& routeur, Services& services);
// The teacher's views: /mes-classes/, /emploi-du-temps/, /classes/<id>/eleves/ and /classes/<id>/appel/;
// the judgement of a declared session: /seances/<id>/valider/ and /seances/<id>/rejeter/.
void enseignant(Routeur& routeur, Services& services);
// The timetable's PDF of a view, /emploi-du-temps/pdf/, and the agenda settings, /moi/agenda/.
void emploi(Routeur& routeur, Services& services);
// The school office's views: /encaissements/ (GET), /impayes/, /finances/.
void bureau(Routeur& routeur, Services& services);
// The scope lists and the head's and school life's views: /eleves/, /parents/, /enseignants/,
// /ecoles/, /classes-etablissement/, /direction/, /absences/, /notifications/.
void listes(Routeur& routeur, Services& services);
// The teacher's marks and pay: /classes/<id>/matieres/, /periodes/?classe=, /classes/<id>/moyennes/,
// /evaluations/ (list and creation), /evaluations/<id>/notes/, /recap-heures/ and /fiches-paie/.
void notes(Routeur& routeur, Services& services);
// The records: /eleves/<id>/, /classes/<id>/paiements/, /passage-annee/ (GET and POST).
void dossiers(Routeur& routeur, Services& services);
// The described records of the people: /enseignants/<id>/, /parents/<id>/, /personnel/<id>/.
void fiches_des_personnes(Routeur& routeur, Services& services);
// The body of a write on `r` as every rule of the write then reads it: each field `r` declares
// read once by its kind (`regles::lire`), a number sent as text that number. With `refuser`, a
// value its field refuses is refused here (400, at the field); without, it is left for the
// write's own check of its fields, which refuses it with the others.
Json corps_lu(const Requete& requete, const Ressource& r, bool refuser, bool vide_permis = false);
// Refuses (400, with the reason in `detail`) an official document that the pupil's record says
// cannot be issued now; leaves every other body to the register's own checks.
void verifier_le_document(Services& services, const Json& corps);
// The school's figures: /rentabilite/, /configuration/ and /administration/.
void bilans(Routeur& routeur, Services& services);

}  // namespace routes

}  // namespace instance
